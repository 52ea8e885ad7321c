/*
 * Maps a channel of a module in a carrier to the physical channels that serve it. resolve collects
 * the module's product number, carrier, slot and digitizer for one child channel. The map methods
 * check the module channel against the module data, work out the digitizer's channel number and
 * append a record for the digitizer channel. For analog channels a second record can follow that
 * names the module itself and its expert class. The numbers pass through applyConnectorOffset,
 * which shifts them by the connector the carrier is on. Errors travel in status, and a fatal one
 * stops further records.
 */
#include "qvtnru/accessories/tKCMCarrierParentPhysChanMapper.h"

#include <cstdio>

#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/accessories/tKCMDataProvider.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/stringConversion.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMCarrierParentPhysChanMapper";
constexpr i32 kLineNameFull = 297;
constexpr i32 kLineClassFull = 302;
constexpr i32 kLineCounterOffset = 385;
constexpr i32 kStatusCounterOnOtherConnector = -200851;
constexpr const char* kModuleExpert = "nQVTNX100::tKCMDeviceExpert";
constexpr const char* kModuleAOExpert = "nQVTNX100::tKCMAODeviceExpert";

// The format must take exactly one unsigned value. The longest text built here, port0/line with a
// ten-digit number, needs 21 of the 32 bytes including the terminator.
nQVPAL100::tString formatted(const char* format, u32 value) {
  char text[32];
  std::snprintf(text, sizeof(text), format, value);
  return nQVPAL100::tString(text);
}

// The name is compared without regard to case, and a negative index means the module has no such
// channel.
bool knownChannel(u32 moduleType, const nQVPAL100::tWString& moduleChannel, nQVMDBG100::tStatus2& status) {
  return tKCMDataProvider::getModuleChannelIndex(
             moduleType, nQVTVXS100::tCaseInsensitiveBasicString(moduleChannel.view()), status) >= 0;
}

void raiseCounterOffset(nQVMHWCF100::tMHWConfiguration& config, const nQVORB100::tGUID& carrier,
                        const nQVORB100::tGUID& module, u32 channel, u32 connector, nQVMDBG100::tStatus2& status) {
  using namespace nQVTNR100::nQVMORWEN_1_0;
  tGenericStatusDescription description;
  // Lookups for the description report here, so a failure among them only leaves a detail out and
  // the counter error is still raised.
  nQVMDBG100::tStatus2 own;
  nQVMHWCF100::tKCMConfiguration* kcm = config.getKCMConfiguration(own);
  nQVPAL100::tWString identifier;
  nQVORB100::tGUID digitizer;
  // Without this configuration the identifier and the digitizer go into the report with their
  // initial values.
  if (kcm) {
    kcm->getKCMConnectorBlockID(carrier, identifier, own);
    digitizer = kcm->getKCMConnectorBlockDigitizer(carrier, own);
  }
  nQVPAL100::tWString name;
  nQVTNR100::toWideString(formatted("ctr%u", channel), name, own);
  addStringReportItem(30, name, description, own);
  addReportValue<nQVMDBG100::tGUIDReportable>(description, 258, own, module);
  addStringReportItem(259, identifier, description, own);
  addReportValue<nQVMDBG100::tGUIDReportable>(description, 257, own, digitizer);
  addReportValue<nQVMDBG100::tIntrinsicTypeReportable<u32>>(description, 260, own, connector);
  nQVTNR100::raiseAtLine(status, kStatusCounterOnOtherConnector, kSource, kLineCounterOffset, &description);
}
}  // namespace

// Fills the result step by step. The carrier is found from the module, and slot and digitizer are
// found from the carrier, so the order of the lookups matters. After a fatal status the later
// fields are not filled in.
void tKCMCarrierParentPhysChanMapper::resolve(tConfiguration& config,
                                              const nQVMHWCF100::tMappedPhysicalChannel& child,
                                              tModuleChannel& channel, tStatus& status) {
  if (status.isFatal()) return;
  channel.module = child.device;
  if (child.channels.empty()) return QVTNR_RAISE(status, kStatusStoreObjectMissing);
  // The last name in the list is the one that counts; the check above makes sure there is one.
  channel.channel = child.channels.back();
  // The assignment can run out of memory without any other sign, so the copied name is checked
  // itself.
  if (channel.channel.failed()) return QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  channel.moduleType = productNumber(config, channel.module, status);
  nQVMHWCF100::tKCMConfiguration* kcm = config.getKCMConfiguration(status);
  if (!kcm) return;
  channel.carrier = kcm->getConnectorBlockConfigGUIDFromKCMModule(channel.module, status);
  if (status.isNotFatal()) channel.slot = kcm->getKCMModuleSlot(channel.carrier, channel.module, status);
  if (status.isNotFatal()) channel.digitizer = kcm->getKCMConnectorBlockDigitizer(channel.carrier, status);
}

// Returns 0 when the number could not be read, so callers have to look at the status to tell a
// failure from a type.
u32 tKCMCarrierParentPhysChanMapper::productNumber(tConfiguration& config, const tGUID& device, tStatus& status) {
  u32 number = 0;
  nQVMHWCF100::tDeviceConfiguration* devices = config.getDeviceConfiguration(status);
  if (devices) devices->getProductNumber(device, number, status);
  return status.isFatal() ? 0 : number;
}

// True when the name equals one of the candidates, ignoring case; an empty candidate list gives
// false.
bool tKCMCarrierParentPhysChanMapper::nameAmong(const nQVPAL100::tWString& name,
                                                std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names)
    if (nQVTNR100::equalsCaseInsensitive(candidate, name.view())) return true;
  return false;
}

// Source and line come from the caller, so the error points at the place that refused the channel.
// The report carries the module's GUID and the channel name.
void tKCMCarrierParentPhysChanMapper::refuse(const char* source, i32 line, const tModuleChannel& channel,
                                             tStatus& status) {
  using namespace nQVTNR100::nQVMORWEN_1_0;
  tGenericStatusDescription description;
  nQVMDBG100::tStatus2 own;
  addReportValue<nQVMDBG100::tGUIDReportable>(description, 1, own, channel.module);
  addStringReportItem(30, channel.channel, description, own);
  nQVTNR100::raiseAtLine(status, -200170, source, line, &description);
}

void tKCMCarrierParentPhysChanMapper::setAIFT41RecordFlag(u32 value, tStatus& status) {
  // mapAIChannel reads this flag, so it has to be set before the channels are mapped. A fatal
  // status leaves the earlier value in place.
  if (status.isNotFatal()) aift41RecordFlag_ = value;
}

void tKCMCarrierParentPhysChanMapper::fillMappedChannel(nQVMHWCF100::tMappedPhysicalChannel& record,
                                                        const tGUID& device, const nQVPAL100::tWString& channel,
                                                        const nQVPAL100::tString& expertClass, tStatus& status) {
  if (status.isFatal()) return;
  record.device = device;
  // Two failures are possible: the list cannot grow, or it grows but the new name gets no storage.
  // An empty channel name adds no entry.
  if (!channel.empty() && (!record.channels.push_back(channel) || record.channels.back().failed()))
    return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineNameFull);
  // An empty class leaves the record's expertClass untouched, which is how digitizer channels are
  // recorded.
  if (!expertClass.empty() && !record.expertClass.assign(expertClass.view()))
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineClassFull);
}

void tKCMCarrierParentPhysChanMapper::appendRecord(const tGUID& device, const nQVPAL100::tWString& channel,
                                                   const char* expertClass, tList& out, tStatus& status) {
  nQVMHWCF100::tMappedPhysicalChannel record;
  // A class or channel name that did not get its storage would read as none.
  const nQVPAL100::tString className(expertClass);
  if (className.failed() || channel.failed()) return QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  fillMappedChannel(record, device, channel, className, status);
  if (status.isFatal()) return;
  // The record is moved into the list and must not be used afterwards.
  if (!out.push_back(std::move(record)) || out.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

void tKCMCarrierParentPhysChanMapper::addDeviceChannel(const tGUID& device, const nQVPAL100::tString& channel,
                                                       tList& out, tStatus& status) {
  if (status.isFatal()) return;
  nQVPAL100::tWString wide;
  nQVTNR100::toWideString(channel, wide, status);
  // The empty class name marks a plain device channel, in contrast to the module records, which
  // name an expert.
  if (status.isNotFatal()) appendRecord(device, wide, "", out, status);
}

// Changes channel in place from a number on the carrier's connector to a number on the whole
// digitizer. The connector index is read from the carrier's object in the store.
void tKCMCarrierParentPhysChanMapper::applyConnectorOffset(tConfiguration& config, const tGUID& carrier,
                                                           const tGUID& module, u32 kind, u32& channel,
                                                           tStatus& status) {
  if (status.isFatal()) return;
  nPRD::tPrdRef<nPRD::IprdStorage> store = config.getStorage(status);
  if (!store) {
    if (status.isNotFatal()) QVTNR_RAISE(status, kStatusStoreObjectMissing);
    return;
  }
  nPRD::IprdObjectEZPtr object;
  if (!storeCall(store->getObjectByGUID(carrier, object.out()), status) || !object) return;
  const u32 connector = storeU32(object, nQVMHWCF100::kPropertyConnectorIndex, status);
  if (status.isFatal()) return;
  switch (kind) {
    case kAnalogInput: channel += 16 * connector; break;
    case kAnalogOutput: channel += 2 * connector; break;
    case kDigitalLine: channel += 8 * connector; break;
    case kCounter:
      // Counters have no offset per connector, so a carrier on a connector other than 0 is
      // reported as an error.
      if (connector != 0) raiseCounterOffset(config, carrier, module, channel, connector, status);
      break;
    default: break;
  }
}

void tKCMCarrierParentPhysChanMapper::appendDigitizerChannel(tConfiguration& config, const tGUID& carrier,
                                                             const tGUID& digitizer, const tGUID& module, u32 kind,
                                                             u32 channel, const char* format, tList& out,
                                                             tStatus& status) {
  // channel is a by-value parameter, so the shift stays local and the caller's position is
  // unchanged.
  applyConnectorOffset(config, carrier, module, kind, channel, status);
  // The check keeps a refused counter or a failed store lookup from producing a record with a
  // wrong number.
  if (status.isNotFatal()) addDeviceChannel(digitizer, formatted(format, channel), out, status);
}

void tKCMCarrierParentPhysChanMapper::mapAIChannel(tConfiguration& config, const tGUID& carrier,
                                                   const tGUID& digitizer, const tGUID& module, u32 moduleType,
                                                   u32 position, const nQVPAL100::tWString& moduleChannel, tList& out,
                                                   tStatus& status) {
  if (status.isFatal()) return;
  // The index is needed as a number here, not just as proof that the channel exists, because it
  // enters the channel calculation.
  const i32 k = tKCMDataProvider::getModuleChannelIndex(
      moduleType, nQVTVXS100::tCaseInsensitiveBasicString(moduleChannel.view()), status);
  if (k < 0 || status.isFatal()) return;
  // Each further module channel lies 8 inputs above the one before. Position 3 with k = 1 gives
  // 11, and on connector 1 the offset of 16 makes it ai27.
  appendDigitizerChannel(config, carrier, digitizer, module, kAnalogInput, position + 8 * static_cast<u32>(k), "ai%u",
                         out, status);
  // The module's own record follows the digitizer's. For kModuleAIFT41 it is added only when the
  // record flag is 1; other module types get it regardless of the flag.
  if (status.isNotFatal() && !(moduleType == kModuleAIFT41 && aift41RecordFlag_ != 1))
    appendRecord(module, moduleChannel, kModuleExpert, out, status);
}

// Here the module channel name is only checked for existence; the output number is the position
// plus the connector offset. An unknown name adds no record.
void tKCMCarrierParentPhysChanMapper::mapAOChannel(tConfiguration& config, const tGUID& carrier,
                                                   const tGUID& digitizer, const tGUID& module, u32 moduleType,
                                                   u32 position, const nQVPAL100::tWString& moduleChannel, tList& out,
                                                   tStatus& status) {
  if (status.isFatal() || !knownChannel(moduleType, moduleChannel, status)) return;
  appendDigitizerChannel(config, carrier, digitizer, module, kAnalogOutput, position, "ao%u", out, status);
  // kModuleAIFT41 gets no module record for outputs, and the record flag plays no part here.
  if (status.isNotFatal() && moduleType != kModuleAIFT41)
    appendRecord(module, moduleChannel, kModuleAOExpert, out, status);
}

// Adds only the digitizer's counter record, with no module record after it. A carrier on a
// connector other than 0 ends in the error from applyConnectorOffset.
void tKCMCarrierParentPhysChanMapper::mapCounterChannel(tConfiguration& config, const tGUID& carrier,
                                                        const tGUID& digitizer, const tGUID& module, u32 moduleType,
                                                        u32 position, const nQVPAL100::tWString& moduleChannel,
                                                        tList& out, tStatus& status) {
  if (status.isFatal() || !knownChannel(moduleType, moduleChannel, status)) return;
  appendDigitizerChannel(config, carrier, digitizer, module, kCounter, position, "ctr%u", out, status);
}

// Works like the counter mapping but with an offset of 8 lines per connector: position 2 on
// connector 1 becomes port0/line10.
void tKCMCarrierParentPhysChanMapper::mapDigitalLine(tConfiguration& config, const tGUID& carrier,
                                                     const tGUID& digitizer, const tGUID& module, u32 moduleType,
                                                     u32 position, const nQVPAL100::tWString& moduleChannel,
                                                     tList& out, tStatus& status) {
  if (status.isFatal() || !knownChannel(moduleType, moduleChannel, status)) return;
  appendDigitizerChannel(config, carrier, digitizer, module, kDigitalLine, position, "port0/line%u", out, status);
}
}  // namespace nQVTNX100
