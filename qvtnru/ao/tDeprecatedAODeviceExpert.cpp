/*
 * Builds the device-level side of an analog-output task and answers its lookups. initialize
 * resolves the board descriptor from the product ID in device storage, and createParts then builds
 * on that descriptor in dependency order: terminal utilities, sample and FIFO sizes, attribute
 * ranges, timing expert, DMA expert, settings records, stream flavors and the channel-name map.
 * Errors travel in the caller's status object, and parts made before a failure stay in their
 * members for the destructor to free. After that, the interface, attribute and terminal queries
 * read those members or pass the question on to the DMA expert or the accessory expert.
 */
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"

#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/routing/tTerminalUtilitiesFactory.h"
#include "framework/streams/tDMAExpertFactory.h"
#include "framework/streams/tStreamFlavorFactory.h"
#include "qvtnru/ao/aoCapabilitySlots.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/device/storeDeviceProperties.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::iAttribute;

constexpr const char* kSource = "source/qvmfxx/ao/tDeprecatedAODeviceExpert";
// These fixed numbers go to raiseAtLine together with kSource when memory runs out, so the
// reported position does not follow edits to this file.
constexpr i32 kLineDMAExpert = 205;
constexpr i32 kLineChannelIndexNode = 1931;
constexpr u32 kEnvironmentUserMode = 1;
constexpr u32 kEnvironmentKernelMode = 2;
constexpr u32 kGroundReferenceOnCode = 257;
constexpr u32 kGroundReferenceOffCode = 258;
constexpr const char* kDACWriterKind = "tAODACWriter";
constexpr u32 kDACBitsOfTwoByteSamples = 16;

// A null at any level (board, AO descriptor, class table or the entry itself) gives an empty name
// instead of a null dereference, so callers need no checks of their own.
nQVPAL100::tString supervisorClassName(const nQVTNR100::tBoardDescriptor* board, nQVTNR100::eAOClassName entry) {
  const char* name = board && board->ao && board->ao->supervisorClasses ? board->ao->supervisorClasses[entry] : "";
  return nQVPAL100::tString(name ? name : "");
}

// A failed store read: 0x80040309 is -50401, any other failure its own code.
void storeReadFailure(nPRD::HRESULT hr, tStatus2& status) {
  if (nPRD::failed(hr)) status.setCode(hr == nPRD::kE_NOTFOUND ? nQVTNR100::kStatusStoreNotFound : hr);
}
}  // namespace

tDeprecatedAODeviceExpert::tDeprecatedAODeviceExpert() {
  groundReferenceStrategy_.control = {0xFFFFFFFF, 0};
}

// Works on a half-built object, because the pointer members start as null and are set only as
// initialize gets that far. The order matters: the timing expert was given terminalUtilities_, so
// it is deleted before the utilities are destroyed. Cleanup errors land in a local status and are
// dropped, since a destructor has no caller to report them to.
tDeprecatedAODeviceExpert::~tDeprecatedAODeviceExpert() {
  tStatus2 local;
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(bufferOutputStreamFlavor_, local);
  bufferOutputStreamFlavor_ = nullptr;
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(outputStreamFlavor_, local);
  outputStreamFlavor_ = nullptr;
  for (tAOChannelExpert*& channel : channelExperts_) delete channel;
  channelExperts_.clear();
  // Unlike the plain deletes, this needs a null check, because release is called through the
  // pointer before the object is deleted.
  if (dmaExpert_) {
    dmaExpert_->release(local);
    delete dmaExpert_;
    dmaExpert_ = nullptr;
  }
  delete timingExpert_;
  timingExpert_ = nullptr;
  delete waitForNextSampleClockExpert_;
  waitForNextSampleClockExpert_ = nullptr;
  nQVMRU220::tTerminalUtilitiesFactory::destroyTerminalUtilities(terminalUtilities_, local);
  terminalUtilities_ = nullptr;
  local.clear();
  if (calibrationDataRetriever_) {
    tStatus2 deletion;
    nQVTNR100::deleteObjectByClass(calibrationDataRetriever_, deletion);
    calibrationDataRetriever_ = nullptr;
  }
}

// The map keys are raw pointers, which std::map would otherwise order by address, so a lookup from
// another buffer would fail. Comparing the text without regard to case makes "ao0" and "AO0" one
// key, as neither is less than the other. A null pointer counts as an empty name.
bool tDeprecatedAODeviceExpert::tNameLess::operator()(const char16_t* a, const char16_t* b) const {
  const std::u16string_view left(a ? a : u"");
  const std::u16string_view right(b ? b : u"");
  return nQVTNR100::compareCaseInsensitive(left.data(), left.data() + left.size(), right.data(),
                                           right.data() + right.size()) < 0;
}

// A fatal status at entry leaves the object untouched. The owner and storage are stored before any
// check, so they remain set even when a later step fails.
void tDeprecatedAODeviceExpert::initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                                           tStatus2& status) {
  if (status.isFatal()) return;
  primitiveSettingsManager_ = owner;
  deviceStorage_ = storage;
  streamSettingsInUse_ = 0;
  dmaConfigured_ = 0;
  memoryMapping_ = 0;
  memoryMappingUserSet_ = 0;
  groundReferenceAllowed_ = 0;

  // Must come before the property and GUID reads, which go through this reference.
  if (!deviceStorage_) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return;
  }
  const u32 productID = nQVTNR100::getDeviceU32Property(deviceStorage_, nQVTNR100::kPropertyProductID, status);
  boardDescriptor_ = nQVTNR100::findBoard(productID, status);
  // One check covers both the product ID read and the board lookup. Past this point
  // boardDescriptor_ is used without a null test.
  if (status.isFatal()) return;
  // The GUID has to be known before createParts, where it goes to the timing expert and into the
  // identifiers of the ground reference, FIFO and DAC writer records.
  storeReadFailure(deviceStorage_->getObjectGUID(&deviceGUID_), status);
  if (status.isFatal()) return;

  nQVMRU220::iPrimitiveSettingsManager* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);
  if (!manager) {
    QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
    return;
  }
  createParts(*manager, status);
}

void tDeprecatedAODeviceExpert::createParts(nQVMRU220::iPrimitiveSettingsManager& manager, tStatus2& status) {
  nQVPAL100::tWString deviceName;
  manager.getDeviceName(deviceName, status);
  const u32 kind = manager.getManagerKind(status);
  // The name, the kind and the factory call share the single check that follows.
  terminalUtilities_ = nQVMRU220::tTerminalUtilitiesFactory::createTerminalUtilities(kind, deviceName, status);
  if (status.isFatal()) return;

  const nQVTNR100::tBoardAODescriptor* ao = boardDescriptor_->ao;
  if (!ao) {
    QVTNR_RAISE(status, kStatusUnsupportedCase);
    return;
  }
  // Samples of up to 16 bits take 2 bytes and wider ones take 4. With a FIFO depth of 2048, a
  // 16-bit DAC gives 4096 FIFO bytes and an 18-bit one gives 8192.
  bytesPerSample_ = ao->dacBits <= kDACBitsOfTwoByteSamples ? 2 : 4;
  fifoSize_ = ao->aoFIFODepth;
  fifoBytes_ = fifoSize_ * bytesPerSample_;

  nQVMEL200::iAttributeOwner* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(primitiveSettingsManager_);
  // The owner is attached before the board's ranges are applied to the attributes. An attribute
  // added to this class also needs an entry here, in exportUserDesiredValues and in the switch of
  // getAttribute.
  nQVMEL200::tAttributeBase* attributes[] = {&attr6253_, &attr8971_, &attr5203_, &attr8881_, &attr8882_};
  for (nQVMEL200::tAttributeBase* attribute : attributes) attribute->setOwner(attributeOwner);
  applyAODeviceRanges(boardDescriptor_, *this, status);
  if (status.isFatal()) return;

  timingExpert_ = nQVTNR100::newPlatformObject<tAOTimingExpert>(status);
  if (status.isFatal()) return;
  timingExpert_->initialize(primitiveSettingsManager_, deviceStorage_, terminalUtilities_, deviceGUID_,
                            boardDescriptor_, status);
  if (status.isFatal()) return;

  dmaExpert_ = nQVLMSDX100::tDMAExpertFactory::createOutputExpert(status, 0);
  // The factory can return null without setting an error. Raising memory-full here makes the next
  // check return before dmaExpert_ is dereferenced.
  if (!dmaExpert_ && status.isNotFatal())
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineDMAExpert);
  if (status.isFatal()) return;
  dmaExpert_->initialize(primitiveSettingsManager_, status);
  if (status.isFatal()) return;

  initializeSettingsRecords(&manager, status);
  if (status.isFatal()) return;
  outputStreamFlavor_ = nQVMSEL200::tStreamFlavorFactory::createOutputStreamFlavor(status);
  bufferOutputStreamFlavor_ = nQVMSEL200::tStreamFlavorFactory::createBufferOutputStreamFlavor(status);
  fillChannelIndexMap(status);

  // Any nonzero property value is reduced to 1, so a stored 5 becomes 1. The flag then seeds the
  // ground reference setting, which is why this runs after initializeSettingsRecords has set up
  // that record, and only if no fatal error occurred.
  devicePropertyFlag_ = nQVTNR100::getDeviceU32Property(deviceStorage_, kPropertyDeviceFlag, status) != 0 ? 1 : 0;
  if (status.isNotFatal()) groundRefSettings_.getSettings().groundReference = static_cast<i32>(devicePropertyFlag_);
}

// Steps 11 to 17: the ground reference with its strategy, the two streams, the FIFO, the DAC writer.
void tDeprecatedAODeviceExpert::initializeSettingsRecords(nQVMRU220::iPrimitiveSettingsManager* manager,
                                                          tStatus2& status) {
  // Only the user-mode stream record lives in the user-mode environment; the other four use kernel
  // mode. The ground reference, FIFO and DAC writer records are identified by device GUID, kind
  // text and 0, while the two stream records are initialized without such an identifier.
  const nQVMRL100::tEnvironmentID kernelMode(kEnvironmentKernelMode, 0, status);
  const nQVMRL100::tEnvironmentID userMode(kEnvironmentUserMode, 0, status);
  if (status.isFatal()) return;

  const nQVMRL100::tGeneralIdentifier groundIdentifier(
      deviceGUID_, nQVTNR100::kPrimitiveKindTexts[nQVTNR100::kKindAOGroundRef], 0, status);
  if (status.isFatal()) return;
  groundRefSettings_.initialize(manager, kernelMode, groundIdentifier,
                                supervisorClassName(boardDescriptor_, nQVTNR100::kAOGroundRefSupervisor), status);
  if (status.isFatal()) return;
  // The strategy is filled in only now because it copies the primitive ID from the ground
  // reference record, which has just been initialized.
  groundReferenceStrategy_.settingsManager = manager;
  groundReferenceStrategy_.primitiveID = groundRefSettings_.getPrimitiveID();
  groundReferenceStrategy_.onCode = kGroundReferenceOnCode;
  groundReferenceStrategy_.offCode = kGroundReferenceOffCode;
  groundReferenceStrategy_.lastValue = 0;
  groundReferenceStrategy_.pending = 1;

  userModeStreamSettings_.initialize(
      manager, userMode, nQVPAL100::tString(nQVLMSRL100::tBufferOutputStreamUserModeSettings::kSupervisorClass), status);
  if (status.isFatal()) return;
  kernelModeStreamSettings_.initialize(
      manager, kernelMode, nQVPAL100::tString(nQVLMSRL100::tBufferOutputStreamKernelModeSettings::kSupervisorClass),
      status);
  if (status.isFatal()) return;

  const nQVMRL100::tGeneralIdentifier fifoIdentifier(deviceGUID_,
                                                     nQVTNR100::kPrimitiveKindTexts[nQVTNR100::kKindAOFIFO], 0, status);
  if (status.isFatal()) return;
  fifoSettings_.initialize(manager, kernelMode, fifoIdentifier,
                           supervisorClassName(boardDescriptor_, nQVTNR100::kAOFIFOSupervisor), status);
  if (status.isFatal()) return;
  const nQVMRL100::tGeneralIdentifier writerIdentifier(deviceGUID_, kDACWriterKind, 0, status);
  if (status.isFatal()) return;
  dacWriterSettings_.initialize(manager, kernelMode, writerIdentifier,
                                supervisorClassName(boardDescriptor_, nQVTNR100::kAODACWriterSupervisor), status);
}

// Walks a table of pointers that ends with a null entry; a board without a channel table leaves
// the map empty. The keys point at the descriptor's own names and are not copied, so the
// descriptor must outlive the map. If two names differ only in case, emplace keeps the first and
// ignores the second.
void tDeprecatedAODeviceExpert::fillChannelIndexMap(tStatus2& status) {
  const nQVTNR100::tChannelDescriptor* const* channels =
      boardDescriptor_->channels ? boardDescriptor_->channels->aoChannels : nullptr;
  for (; channels && *channels && status.isNotFatal(); ++channels) {
    // Anything thrown by the insertion is turned into a memory-full status, which also ends the
    // loop, so no exception leaves initialize from here.
    try {
      channelIndexByName_.emplace((*channels)->name, (*channels)->aoChannelIndex);
    } catch (...) {
      nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineChannelIndexNode);
    }
  }
}

// On a miss, index keeps its old value, so callers must test the result first. A null name is
// looked up as an empty one.
bool tDeprecatedAODeviceExpert::findChannelIndex(const char16_t* name, u32& index) const {
  const auto found = channelIndexByName_.find(name);
  if (found == channelIndexByName_.end()) return false;
  index = found->second;
  return true;
}

void tDeprecatedAODeviceExpert::notifyObservers(tStatus2&) {}

void tDeprecatedAODeviceExpert::prepare(tStatus2& status) { verify(status); }

void tDeprecatedAODeviceExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  // The array order is the order in which the values reach the writer.
  const nQVMEL200::tAttributeBase* exported[] = {&attr5203_, &attr6253_, &attr8971_, &attr8881_, &attr8882_};
  for (const nQVMEL200::tAttributeBase* attribute : exported) attribute->exportUserDesiredValue(writer, status);
}

// Null comes back without an error both for an unknown class and for a part that does not exist
// yet, so callers must test the pointer and not just the status. The result is typed as the common
// base and needs a cast to the requested interface.
nQVORB100::tObject* tDeprecatedAODeviceExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVORB100::isClassOf(c, nQVMSEL200::iTerminalProviderExpert::___classID) ||
      nQVORB100::isClassOf(c, nQVMEL200::iControlProviderExpert::___classID))
    return static_cast<nQVORB100::tObject*>(this);
  if (nQVORB100::isClassOf(c, nQVMEL200::iTimingExpert::___classID))
    return timingExpert_ ? static_cast<nQVORB100::tObject*>(timingExpert_) : nullptr;
  if (nQVORB100::isClassOf(c, nQVMEL200::iWaitForNextSampleClockExpert::___classID))
    return waitForNextSampleClockExpert_ ? static_cast<nQVORB100::tObject*>(waitForNextSampleClockExpert_) : nullptr;
  return nullptr;
}

// The second argument is ignored, and the accessory is asked through its one-argument overload.
iAttribute* tDeprecatedAODeviceExpert::getAttribute(u32 id, u32, tStatus2& status) {
  if (status.isFatal() || !accessoryDeviceExpert_) return nullptr;
  return accessoryDeviceExpert_->getAttribute(id, status);
}

// The returned pointers refer to members of this object, so they are valid only as long as it
// lives and must not be deleted.
iAttribute* tDeprecatedAODeviceExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  switch (id) {
    case 5203: return &attr5203_;
    case 6253: return &attr6253_;
    case 8881: return &attr8881_;
    case 8882: return &attr8882_;
    case 8971: return &attr8971_;
    default:
      return accessoryDeviceExpert_ ? accessoryDeviceExpert_->getAttribute(id, status) : nullptr;
  }
}

void tDeprecatedAODeviceExpert::getTerminals(nQVMSEL200::tTerminalCollector& terminals, u32& provided,
                                             tStatus2& status) {
  if (status.isFatal()) return;
  // This is a flag and not a count: with memory mapping on and three channels, three terminals are
  // added and it stays 1. The DMA expert receives it by reference and may change it.
  provided = 1;
  if (transferMechanism_ == kTransferDMA) {
    if (isMissing(dmaExpert_, status)) return;
    dmaExpert_->getTerminals(terminals, provided, status);
    return;
  }
  if (memoryMapping_ == 0) {
    const nQVMSEL200::tTerminal* own = &terminal_;
    terminals.add(own, status);
    return;
  }
  // The status is tested before each channel, so the first fatal error stops the list and
  // terminals already added stay in the collector. Without channels nothing is added.
  for (tAOChannelExpert* channel : channelExperts_) {
    if (status.isFatal()) return;
    const nQVMSEL200::tTerminal* each = &channel->terminal();
    terminals.add(each, status);
  }
}

void tDeprecatedAODeviceExpert::applyAODeviceRanges(const nQVTNR100::tBoardDescriptor* board,
                                                    nQVMEL200::iAttributeProvider& provider, tStatus2& status) {
  // The adapter lives on the stack for this call only, so a capability initializer must not keep a
  // pointer to it. The member pointer selects which initializer of the board's table row is run.
  tDeviceExpertAttributeProvider adapter(&provider);
  runAOCapabilitySlot(board, &nQVTNR100::tBoardRangeInitializerEntry::aoDeviceRanges, adapter, kSource, status);
}

void tDeprecatedAODeviceExpert::applyAOTimingRanges(const nQVTNR100::tBoardDescriptor* board,
                                                    nQVMEL200::iTimingExpert& expert, tStatus2& status) {
  // Same lookup as for the device ranges, but with the timing column of the row and an adapter
  // that wraps a timing expert instead of an attribute provider.
  tTimingExpertAttributeProvider adapter(&expert);
  runAOCapabilitySlot(board, &nQVTNR100::tBoardRangeInitializerEntry::aoTimingRanges, adapter, kSource, status);
}
}  // namespace nQVTNX100
