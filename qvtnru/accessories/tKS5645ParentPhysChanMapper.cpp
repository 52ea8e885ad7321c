/*
 * Turns a channel of a module in this carrier into the digitizer channel and module records that
 * serve it. map resolves the module's slot, looks for a module stacked above it, then uses the
 * channel name to pick a kind of channel and the slot ranges that kind may occupy. Slots 0 to 7
 * and 8 to 15 are the lower and upper banks, 16 and 17 are analog output, 18 and 19 counters. A
 * name in the wrong range is refused. Stacked pairs go through mapStackedAIChannel, whichever of
 * the two modules was asked for.
 */
#include "qvtnru/accessories/tKS5645ParentPhysChanMapper.h"

#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/accessories/tKCMDataProvider.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKS5645ParentPhysChanMapper";
constexpr i32 kLineUnknownName = 331;
constexpr i32 kLineCounterSlot = 306;
constexpr i32 kLineOutputSlot = 279;
constexpr i32 kLineDigitalSlot = 252;
constexpr i32 kLineLowerStage = 217;
constexpr i32 kLineInputSlot = 199;
constexpr u32 kUpperBank = 8;
constexpr const char* kModuleExpert = "nQVTNX100::tKCMDeviceExpert";
constexpr const char* kFirstStageExpert = "nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert";
}  // namespace

tKS5645ParentPhysChanMapper::tKS5645ParentPhysChanMapper() {
  tStatus status;
  // A constructor has no caller's status to report through, so the setter gets a local one.
  setAIFT41RecordFlag(1, status);
}

void tKS5645ParentPhysChanMapper::map(tConfiguration& config, const nQVMHWCF100::tMappedPhysicalChannel& child,
                                      tList& out, tStatus& status) {
  if (status.isFatal()) return;
  nPRD::tPrdRef<nPRD::IprdStorage> store = config.getStorage(status);
  if (!store) {
    if (status.isNotFatal()) QVTNR_RAISE(status, kStatusStoreObjectMissing);
    return;
  }
  tModuleChannel c;
  resolve(config, child, c, status);
  nQVMHWCF100::tKCMConfiguration* kcm = config.getKCMConfiguration(status);
  if (status.isFatal() || !kcm) return;

  // The module stacked above a lower-bank module, if any.
  bool stacked = false;
  tGUID upper;
  u32 upperType = 0;
  // Only a lower-bank module can have one above it, eight slots on: for slot 3 the search looks in
  // slot 11. The module found there counts as stacked only if its capabilities say so, since an
  // upper slot may also hold a module that does not use the one below.
  if (c.slot < kUpperBank) {
    upper = kcm->getKCMModuleGUID(c.carrier, c.slot + kUpperBank, status);
    nPRD::IprdObjectEZPtr object = storeObject(store.get(), upper, status);
    if (isModule(object, status) && (moduleCapabilities(*kcm, object, status) & kStackedModule) != 0 &&
        status.isNotFatal()) {
      stacked = true;
      upperType = productNumber(config, upper, status);
    }
  }
  if (status.isFatal()) return;

  if (nameAmong(c.channel, {u"ai0", u"ai1", u"cjtemp"})) {
    if (c.slot < kUpperBank && !stacked)
      return mapAIChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot, c.channel, out, status);
    if (c.slot < kUpperBank)
      return mapStackedAIChannel(config, c.carrier, c.digitizer, upper, c.module, upperType, c.moduleType, c.slot,
                                 c.channel, out, status);
    if (c.slot > 15) return refuse(kSource, kLineInputSlot, c, status);
    // The request came from the upper module, so its partner is eight slots down (11 gives 3). The
    // call below passes the lower slot number, as the branch above does, so both modules of a pair
    // lead to the same digitizer channels.
    const tGUID lower = kcm->getKCMModuleGUID(c.carrier, c.slot - kUpperBank, status);
    const u32 lowerType = status.isFatal() ? 0 : productNumber(config, lower, status);
    if (status.isNotFatal())
      mapStackedAIChannel(config, c.carrier, c.digitizer, c.module, lower, c.moduleType, lowerType,
                          c.slot - kUpperBank, c.channel, out, status);
    return;
  }
  if (nameAmong(c.channel, {u"_ai0", u"_ai1"})) {
    // The underscore names address the lower module's own input while another module is stacked on
    // it, so they are refused without a stack. With the underscore removed, "_ai1" is mapped as
    // "ai1" of an unstacked module, and the upper module gets no record.
    if (c.slot >= kUpperBank || !stacked) return refuse(kSource, kLineLowerStage, c, status);
    const nQVPAL100::tWString name(c.channel.view().substr(1));
    if (name.failed()) return QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return mapAIChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot, name, out, status);
  }
  if (nameAmong(c.channel, {u"di0", u"do0"})) {
    // Digital lines exist only in the upper bank; slot 11 is passed on as position 3.
    if (c.slot < kUpperBank || c.slot > 15) return refuse(kSource, kLineDigitalSlot, c, status);
    return mapDigitalLine(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot - kUpperBank, c.channel, out,
                          status);
  }
  if (nameAmong(c.channel, {u"ao0", u"ao1"})) {
    // Output slots are passed on counted from 0, so 16 becomes 0 and 17 becomes 1.
    if (c.slot < 16 || c.slot > 17) return refuse(kSource, kLineOutputSlot, c, status);
    return mapAOChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot - 16, c.channel, out, status);
  }
  if (nameAmong(c.channel, {u"ctr0", u"ctr1"})) {
    if (c.slot < 18 || c.slot > 19) return refuse(kSource, kLineCounterSlot, c, status);
    return mapCounterChannel(config, c.carrier, c.digitizer, c.module, c.moduleType, c.slot - 18, c.channel, out,
                             status);
  }
  refuse(kSource, kLineUnknownName, c, status);
}

void tKS5645ParentPhysChanMapper::mapStackedAIChannel(tConfiguration& config, const tGUID& carrier,
                                                      const tGUID& digitizer, const tGUID& upper, const tGUID& lower,
                                                      u32 upperType, u32 lowerType, u32 lowerSlot,
                                                      const nQVPAL100::tWString& moduleChannel, tList& out,
                                                      tStatus& status) {
  if (status.isFatal()) return;
  const i32 k = tKCMDataProvider::getModuleChannelIndex(
      upperType, nQVTVXS100::tCaseInsensitiveBasicString(moduleChannel.view()), status);
  // A negative index must leave before the cast to unsigned, which would turn it into a huge
  // channel number.
  if (k < 0 || status.isFatal()) return;
  const u32 index = static_cast<u32>(k);
  // The two inputs of a pair lie eight digitizer channels apart. For lower slot 3, index 0 gives
  // channel 3 and index 1 gives 11; above a kModuleFV41 the order is swapped, giving 11 and 3.
  const u32 channel = lowerType == kModuleFV41 ? lowerSlot + 8 - 8 * index : lowerSlot + 8 * index;
  appendDigitizerChannel(config, carrier, digitizer, upper, kAnalogInput, channel, "ai%u", out, status);
  if (status.isFatal()) return;
  if (lowerType != kModuleAIFT41) {
    if (nQVTNR100::equalsCaseInsensitive(u"cjtemp", moduleChannel.view())) {
      // The lower module is not asked for "cjtemp" but for the plain input with the same index, so
      // index 1 becomes "ai1". The name has room for a single digit.
      const char16_t name[] = {u'a', u'i', static_cast<char16_t>(u'0' + index), u'\0'};
      appendRecord(lower, nQVPAL100::tWString(name), kModuleExpert, out, status);
    } else {
      appendRecord(lower, moduleChannel, kModuleExpert, out, status);
    }
  }
  // Records go out in the order digitizer, lower module, upper module, and either module record
  // may be left out depending on the two types.
  if (status.isFatal() || upperType == kModuleAIFT41 || lowerType == kModuleFV41) return;
  const bool firstStage = isLP4X(upperType) && lowerType != kModuleAIFT41;
  appendRecord(upper, moduleChannel, firstStage ? kFirstStageExpert : kModuleExpert, out, status);
}
}  // namespace nQVTNX100
