#include "qvtnru/ao/tAOChannelExpert.h"

#include "framework/dbg/trace.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/streams/tStreamFlavorFactory.h"
#include "qvtnru/ao/aoCapabilitySlots.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/module/kPrimitiveKindNames.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::iAttribute;

constexpr const char* kSource = "source/qvmfxx/ao/tAOChannelExpert";
constexpr i32 kLineIdentifierFailed = 145;
constexpr i32 kTraceKind = 105;
constexpr const char* kMemoryMappedWriterKind = "tAOMemoryMappedWriter";
constexpr u32 kEnvironmentUserMode = 1;
constexpr u32 kEnvironmentKernelMode = 2;

// The narrow class name of the board's AO supervisor entry (empty when the board names none).
nQVPAL100::tString supervisorClassName(const nQVTNR100::tBoardDescriptor* board, nQVTNR100::eAOClassName entry) {
  const char* name = board && board->ao && board->ao->supervisorClasses ? board->ao->supervisorClasses[entry] : "";
  return nQVPAL100::tString(name ? name : "");
}

void traceIdentifierFailure() {
  nQVMDBG100::trace(nQVTNR100::kComponentName, kSource, kLineIdentifierFailed, 0, kTraceKind,
                    "General Identifier Construction Failed.");
}
}  // namespace

tAOChannelExpert::tAOChannelExpert() {
  nQVMEL200::tAttributeBase* attributes[kAttributeCount];
  collectAttributes(attributes);
  for (nQVMEL200::tAttributeBase* attribute : attributes) attribute->setID(0);
}

tAOChannelExpert::tAOChannelExpert(nQVORB100::tObject* owner, const nQVTNR100::tBoardDescriptor* board,
                                   const nQVORB100::tGUID& deviceGUID, nQVMEL200::iChannelExpert* next,
                                   tAOChannelExpert* firstChannel, const tWideString& name, u32 dacIndex,
                                   iAOCalibrationDataRetriever* retriever,
                                   nQVMRU220::iTerminalUtilities* terminalUtilities, u32 devicePropertyFlag,
                                   tStatus2& status)
    : tScalingChannelExpert(name, owner, next, status),
      boardDescriptor_(board),
      deviceGUID_(deviceGUID),
      terminalUtilities_(terminalUtilities),
      bipolarRange_(1),
      offsetSourceCode_(7),
      dacIndex_(dacIndex),
      calibrationDataRetriever_(retriever),
      devicePropertyFlag_(devicePropertyFlag) {
  attr8786_.checkValueStorage(status);
  attr8788_.checkValueStorage(status);
  attr6438_.checkValueStorage(status);
  attr6449_.checkValueStorage(status);
  if (status.isFatal()) return;

  nQVMEL200::tAttributeBase* attributes[kAttributeCount];
  collectAttributes(attributes);
  nQVMEL200::iAttributeOwner* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner);
  for (nQVMEL200::tAttributeBase* attribute : attributes) attribute->setOwner(attributeOwner);

  runCapabilityInitializer(status);
  attr6449_.setDefaultValue(nQVMEL200::tF64List(), status);
  if (status.isFatal()) return;

  const nQVMRL100::tEnvironmentID kernelMode(kEnvironmentKernelMode, 0, status);
  const nQVMRL100::tEnvironmentID userMode(kEnvironmentUserMode, 0, status);
  if (status.isFatal()) return;
  nQVMRU220::iPrimitiveSettingsManager* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);

  const nQVMRL100::tGeneralIdentifier dacIdentifier(deviceGUID_, nQVTNR100::kPrimitiveKindTexts[nQVTNR100::kKindAODAC],
                                                    dacIndex_, status);
  if (status.isFatal()) {
    traceIdentifierFailure();
    return;
  }
  dacSettings_.initialize(manager, kernelMode, dacIdentifier,
                          supervisorClassName(boardDescriptor_, nQVTNR100::kAODACSupervisor), status);
  if (status.isFatal()) return;
  const nQVMRL100::tGeneralIdentifier memoryMappedIdentifier(deviceGUID_, kMemoryMappedWriterKind, dacIndex_, status);
  if (status.isFatal()) {
    traceIdentifierFailure();
    return;
  }
  memoryMappedSettings_.initialize(manager, userMode, memoryMappedIdentifier,
                                   supervisorClassName(boardDescriptor_, nQVTNR100::kAOMemoryMappedSupervisor), status);
  if (status.isFatal()) return;

  outputStreamFlavor_ = nQVMSEL200::tStreamFlavorFactory::createOutputStreamFlavor(status);
  if (status.isFatal()) return;
  if (firstChannel) takeOverFirstChannel(*firstChannel, status);
}

tAOChannelExpert::~tAOChannelExpert() {
  tStatus2 dropped;
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(outputStreamFlavor_, dropped);
  outputStreamFlavor_ = nullptr;
}

void tAOChannelExpert::collectAttributes(nQVMEL200::tAttributeBase** out) {
  nQVMEL200::tAttributeBase* all[kAttributeCount] = {
      &attr6202_, &attr307_,  &attr6190_, &attr6189_, &attr6286_, &attr6271_, &attr4360_, &attr4484_, &attr4486_,
      &attr4487_, &attr4361_, &attr308_,  &attr6204_, &attr6287_, &attr6192_, &attr304_,  &attr8786_, &attr306_,
      &attr6194_, &attr8788_, &attr8787_, &attr8789_, &attr6449_, &attr6438_, &attr6187_, &attr6188_};
  for (u32 i = 0; i < kAttributeCount; ++i) out[i] = all[i];
}

// 8787, 8788 and 8789 are visible to the initializer while it runs.
void tAOChannelExpert::runCapabilityInitializer(tStatus2& status) {
  capabilitiesInitialized_ = 0;
  tChannelExpertAttributeProvider provider(this);
  runAOCapabilitySlot(boardDescriptor_, &nQVTNR100::tBoardRangeInitializerEntry::aoChannelRanges, provider, kSource,
                      status);
  capabilitiesInitialized_ = 1;
}

// The current values only; default, user-desired values and state words stay this channel's.
void tAOChannelExpert::takeOverFirstChannel(tAOChannelExpert& first, tStatus2& status) {
  const i32 mechanism = first.attr308_.get(status);
  if (status.isNotFatal()) attr308_.setValue(mechanism, status);
  const i32 condition = first.attr6204_.get(status);
  if (status.isNotFatal()) attr6204_.setValue(condition, status);
  const u32 memoryMapping = first.attr6287_.get(status);
  if (status.isNotFatal()) attr6287_.setValue(memoryMapping, status);
  const u32 groundReference = first.attr6192_.get(status);
  if (status.isNotFatal()) attr6192_.setValue(groundReference, status);
}

iAttribute* tAOChannelExpert::getAttribute(u32, u32, tStatus2&) { return nullptr; }

iAttribute* tAOChannelExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  switch (id) {
    case 6202: return &attr6202_;
    case 307: return &attr307_;
    case 6190: return &attr6190_;
    case 6189: return &attr6189_;
    case 6286: return &attr6286_;
    case 6271: return &attr6271_;
    case 4360: return &attr4360_;
    case 4484: return &attr4484_;
    case 4486: return &attr4486_;
    case 4487: return &attr4487_;
    case 4361: return &attr4361_;
    case 308: return &attr308_;
    case 6204: return &attr6204_;
    case 6287: return &attr6287_;
    case 6192: return &attr6192_;
    case 304: return &attr304_;
    case 8786: return &attr8786_;
    case 306: return &attr306_;
    case 6194: return &attr6194_;
    case 6449: return &attr6449_;
    case 6438: return &attr6438_;
    case 6187: return &attr6187_;
    case 6188: return &attr6188_;
    case 8787:
    case 8788:
    case 8789: {
      const bool visible = capabilitiesInitialized_ == 0 ||
                           (boardDescriptor_ && boardDescriptor_->ao && boardDescriptor_->ao->rangeOffsetCount > 1);
      if (!visible) return nullptr;
      if (id == 8787) return &attr8787_;
      return id == 8788 ? static_cast<iAttribute*>(&attr8788_) : &attr8789_;
    }
    default:
      return next_ ? next_->getAttribute(id, status) : nullptr;
  }
}

void tAOChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVMEL200::tAttributeBase* exported[kExportedCount] = {
      &attr6202_, &attr307_,  &attr6190_, &attr6189_, &attr6286_, &attr6271_, &attr4360_, &attr4484_,
      &attr4486_, &attr4487_, &attr4361_, &attr308_,  &attr6204_, &attr6287_, &attr8786_, &attr306_,
      &attr6194_, &attr6192_, &attr8788_, &attr8787_, &attr8789_, &attr304_,  &attr6438_, &attr6187_};
  for (const nQVMEL200::tAttributeBase* attribute : exported) attribute->exportUserDesiredValue(writer, status);
}

nQVORB100::tObject* tAOChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  return outputChannelInterface(*this, c, status);
}

nQVORB100::tObject* tAOChannelExpert::outputChannelInterface(nQVORB100::tObject& expert, const nQVORB100::tClass& c,
                                                             tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVORB100::isClassOf(c, nQVMSEL200::iOutputProviderExpert::___classID) ||
      nQVORB100::isClassOf(c, nQVMEL200::iChannelExpertScaler::___classID))
    return &expert;
  return nullptr;
}

f64 tAOChannelExpert::scaleValue(f64 value, u32, u32, u32*, tStatus2&) { return value; }
f64 tAOChannelExpert::unscaleValue(f64 value, u32, u32, u32*, tStatus2&) { return value; }

nQVMSEL200::iOutputExpression* tAOChannelExpert::getOutputExpression(u32& count) {
  count = 1;
  return &limitVerifyingExpression_;
}
}  // namespace nQVTNX100
