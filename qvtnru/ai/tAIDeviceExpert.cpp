/*
 * Builds the AI part of one board and then serves it to the rest of the driver. `initialize` works
 * in stages, each filling members that later ones read: the product ID selects the board row, and
 * the row names the classes to create for calibration, timing and the primitive settings. It stops
 * at a fatal status and leaves the parts made so far to the destructor. Afterwards the object
 * hands out its parts as interfaces, looks up attributes, and creates channels through the
 * digitizer, linked to the accessory's channel expert if there is one.
 */
#include "qvtnru/ai/tAIDeviceExpert.h"

#include "framework/mel/iChannelTaskFacade.h"
#include "framework/mel/iSupportedSyncStrategies.h"
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/routing/tTerminalUtilitiesFactory.h"
#include "framework/scanning/tSynchronousScanningMaster.h"
#include "framework/streams/tDMAExpertFactory.h"
#include "framework/streams/tStreamFlavorFactory.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAIDigitizerSubExpert.h"
#include "qvtnru/ai/tAITimingExpert.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::kPropertyProductID;

constexpr u32 kPropertyDeviceFlag = 0x58C00025;
constexpr i32 kStatusNoStorage = -50004;
constexpr i32 kStatusStoreNotFound = -50401;
// `storeCode` turns this one answer into -50401. Other failures pass through as the same 32 bits
// read as signed: 0x80040005 becomes -2147221499.
constexpr nPRD::HRESULT kStoreNotFound = static_cast<nPRD::HRESULT>(0x80040309);
constexpr const char* kDefaultRetriever = "nQVTNX100::tDummyAICalibrationDataRetriever";
constexpr u32 kUserEnvironment = 1;
constexpr u32 kKernelEnvironment = 2;
constexpr const char* kSource = "source/qvmfxx/ai/tAIDeviceExpert";
constexpr i32 kLineObserverList = 552;
constexpr i32 kLineCreateChannelName = 563;
constexpr i32 kLineRemoveChannelName = 600;
// A part that initialize could not make.
constexpr i32 kStatusNoObject = -50004;

// Sets `code` unless the status already holds an error.
void raiseUnlessFatal(tStatus2& status, i32 code) {
  // The first error wins, so a follow-up failure cannot hide the code that explains it.
  if (status.isNotFatal()) QVTNR_RAISE(status, code);
}

// The status code of a failed store answer.
i32 storeCode(nPRD::HRESULT hr) { return hr == kStoreNotFound ? kStatusStoreNotFound : static_cast<i32>(hr); }

// The immediate-tap instances in table order, with their environments and supervisors.
struct tTapInstance {
  const char* name;
  u32 environment;
  // An index into the board row's supervisorClasses. The kernel and user versions of a tap share
  // it and differ in name and environment.
  nQVTNR100::eAIClassName supervisor;
};
}  // namespace

tAIDeviceExpert::tAIDeviceExpert() {
  // A constructor has no status to report through, so a failed reservation is remembered in
  // observersFailed_ and raised by `addObserver`.
  if (!observers_.reserve(1)) observersFailed_ = true;
}

tAIDeviceExpert::~tAIDeviceExpert() {
  // Nobody can receive an error from a destructor, so the clean-up calls share a status that is
  // dropped at the end.
  tStatus2 local;
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(bufferFlavor_, local);
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(inputFlavor_, local);
  if (terminalUtilities_) nQVMRU220::tTerminalUtilitiesFactory::destroyTerminalUtilities(terminalUtilities_, local);
  // The sequence is made on demand and may still be null, which delete accepts.
  delete sequence_;
  // The digitizer goes before the retriever, because `createChannelExpert` gave it the retriever's
  // pointer for its channels.
  nQVTNR100::deletePlatformObject(digitizer_);
  nQVTNR100::deleteObjectByClass(timingExpert_, local);
  nQVTNR100::deleteObjectByClass(retriever_, local);
  nQVLMSDX100::tDMAExpertFactory::destroyInputExpert(dmaExpert_, local);
  delete waitExpert_;
  nQVMHWCF100::tMHWConfiguration::finalize(hardwareConfiguration_, local);
}

// ---------------------------------------------------------------------------------------------
// initialize

void tAIDeviceExpert::initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                                 tStatus2& status) {
  if (status.isFatal()) return;
  // 2: the attribute map and the seven attributes.
  attributeMap_.wire(nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner), attributeHash(1), status);
  // The list has to match kAttributeCount. A larger count would leave null entries at the end,
  // which the loop below would dereference.
  nQVMEL200::iAttribute* const attributes[kAttributeCount] = {&attr6252_, &attr8970_, &attr4625_, &attr8754_,
                                                              &attr8880_, &attr8903_, &attr8985_};
  for (nQVMEL200::iAttribute* a : attributes)
    if (status.isNotFatal()) attributeMap_.addAttribute(*a, status);
  if (status.isFatal()) return;
  // 3, 4
  owner_ = owner;
  // Stored before the helpers run, since they take the storage and the owner from the members and
  // not as arguments.
  storage_ = storage;
  // Reduces the property to 0 or 1, so a value of 4 is kept as 1. The flag is copied into the tap
  // settings later.
  if (nQVTNR100::getDeviceU32Property(storage_, kPropertyDeviceFlag, status) != 0) deviceFlag_ = 1;
  // 5 to 8
  createTerminalUtilities(status);
  if (status.isFatal()) return;
  // No check is needed between these two calls: `openHardwareConfiguration` returns on an error
  // left by `findBoard`, and the check after it covers both. The stages below dereference board_
  // without testing it.
  findBoard(status);
  openHardwareConfiguration(status);
  if (status.isFatal()) return;
  readDeviceGUID(status);
  if (status.isFatal()) return;
  // 9, 10, 11
  createRetriever(status);
  if (status.isFatal()) return;
  fifoBytes_ = board_->ai->fifo->depth;
  nQVMHWCF100::tDeviceConfiguration* devices = hardwareConfiguration_->getDeviceConfiguration(status);
  // device_ is the search key, so the GUID must have been read by now. Without a device
  // configuration the identifier keeps its earlier value.
  if (devices) devices->getDeviceIdentifier(device_, deviceIdentifier_, status);
  if (status.isFatal()) return;
  // 12, 13
  auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner_);
  // The digitizer receives the address of deviceIdentifier_, not a value, which is why the look-up
  // above comes first and the member has to outlive the digitizer.
  digitizer_ = nQVTNR100::newPlatformObject<tAIDigitizerSubExpert>(status, manager, storage_, board_,
                                                                    &deviceIdentifier_, status);
  // The result of the cast is only tested: an owner that is no channel task facade is refused
  // here, before any channel is requested.
  if (!nQVORB100::castTo<nQVMEL200::iChannelTaskFacade>(owner_)) raiseUnlessFatal(status, nQVORB100::kStatusWrongClass);
  if (status.isFatal()) return;
  // 14, 15
  createTimingExpert(status);
  if (status.isFatal()) return;
  dmaExpert_ = nQVLMSDX100::tDMAExpertFactory::createInputExpert(status, 0);
  if (dmaExpert_) dmaExpert_->initialize(owner_, status);
  if (status.isFatal()) return;
  // 16 to 18
  initializeSettingsManagers(status);
  // 19, 20
  applyCapabilities(status);
  // Covers the two calls before it; `applyCapabilities` itself returns at once if a settings
  // manager failed.
  if (status.isFatal()) return;
  createStreamFlavors(status);
}

void tAIDeviceExpert::createTerminalUtilities(tStatus2& status) {
  auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner_);
  // Beyond the next check the manager is known to be non-null: either the cast worked or the
  // status is now fatal.
  if (!manager) raiseUnlessFatal(status, nQVORB100::kStatusWrongClass);
  if (status.isFatal()) return;
  nQVPAL100::tWString name;
  manager->getDeviceName(name, status);
  const u32 kind = manager->getManagerKind(status);
  terminalUtilities_ = nQVMRU220::tTerminalUtilitiesFactory::createTerminalUtilities(kind, name, status);
}

void tAIDeviceExpert::findBoard(tStatus2& status) {
  const u32 productID = nQVTNR100::getDeviceU32Property(storage_, kPropertyProductID, status);
  // Leaves before the catalogue search, so a failed read is reported as such and not as an unknown
  // product.
  if (status.isFatal()) return;
  board_ = nQVTNR100::findBoard(productID, status);
}

void tAIDeviceExpert::openHardwareConfiguration(tStatus2& status) {
  if (!storage_) raiseUnlessFatal(status, kStatusNoStorage);
  if (status.isFatal()) return;
  nPRD::tPrdRef<nPRD::IprdStorage> configuration;
  const nPRD::HRESULT hr = storage_->getStorage(configuration.out());
  if (nPRD::failed(hr)) {
    // The status is known to be free of errors here, so it can be raised without the guard that
    // `raiseUnlessFatal` adds.
    QVTNR_RAISE(status, storeCode(hr));
    return;
  }
  hardwareConfiguration_ = nQVMHWCF100::tMHWConfiguration::initialize(configuration.get(), status);
}

void tAIDeviceExpert::readDeviceGUID(tStatus2& status) {
  if (!storage_) {
    raiseUnlessFatal(status, kStatusNoStorage);
    return;
  }
  const nPRD::HRESULT hr = storage_->getObjectGUID(&device_);
  // Raises without looking at the status first. That relies on `initialize`, which returns on an
  // error before it calls this.
  if (nPRD::failed(hr)) QVTNR_RAISE(status, storeCode(hr));
}

void tAIDeviceExpert::createRetriever(tStatus2& status) {
  // A board without a calibration entry gets the dummy retriever, so later code has an object to
  // pass to channels in either case.
  const char* name = board_->calibration ? board_->calibration->aiCalibrationDataRetrieverClass.get() : kDefaultRetriever;
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(name, code);
  status.setCode(code);
  if (status.isFatal()) return;
  retriever_ = nQVTNR100::newInstanceAs<iAICalibrationDataRetriever>(*c, status);
  // The dummy is never attached: without a calibration entry the function ends here, with success
  // if the object was created.
  if (status.isFatal() || !board_->calibration) return;
  retriever_->attach(storage_, board_, status);
}

void tAIDeviceExpert::createTimingExpert(tStatus2& status) {
  i32 code = 0;
  const nQVORB100::tClass* c =
      nQVORB100::tClass::forName(board_->ai->supervisorClasses[nQVTNR100::kAITimingExpert], code);
  status.setCode(code);
  if (status.isFatal()) return;
  // The concrete class comes from the board row, so this code knows it only as tAITimingExpert,
  // and another timing class needs a change in the row and not here.
  timingExpert_ = nQVTNR100::newInstanceAs<tAITimingExpert>(*c, status);
  if (status.isFatal()) return;
  timingExpert_->initialize(owner_, storage_, terminalUtilities_, device_, board_, status);
}

void tAIDeviceExpert::initializeSettingsManagers(tStatus2& status) {
  using namespace nQVTNR100;
  auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner_);
  const nQVMRL100::tEnvironmentID kernel(kKernelEnvironment, 0, status);
  const nQVMRL100::tEnvironmentID user(kUserEnvironment, 0, status);
  const char* const* classes = board_->ai->supervisorClasses;
  const auto initialize = [&](auto& settingsManager, const nQVPAL100::tString& name, u32 environment,
                              eAIClassName supervisor) {
    // Once one manager fails, the remaining calls do nothing, so the long list below needs no
    // checks of its own.
    if (status.isFatal()) return;
    // The identifier combines the device GUID with the name, so managers of the same board are
    // told apart by name. The user taps therefore carry names of their own.
    const nQVMRL100::tGeneralIdentifier identifier(device_, name.c_str(), 0, status);
    settingsManager.initialize(manager, environment == kUserEnvironment ? user : kernel, identifier,
                               nQVPAL100::tString(classes[supervisor]), status);
  };
  initialize(subsystem_, primitiveKindName(kKindAISubsystem), kKernelEnvironment, kAISubsystemSupervisor);
  initialize(fifo_, primitiveKindName(kKindAIDeviceFIFO), kKernelEnvironment, kAIDeviceFIFOSupervisor);
  // `initializeTap` uses one index for this table and for taps_. The rows must stay in the order
  // of kKernelTap, kKernelDMATap, kUserTap and kUserDMATap, or a tap would get another one's name
  // and environment.
  const tTapInstance taps[] = {
      {primitiveKindName(kKindAIImmediateTap).c_str(), kKernelEnvironment, kAIImmediateTapSupervisor},
      {primitiveKindName(kKindAIImmediateDMATap).c_str(), kKernelEnvironment, kAIImmediateDMATapSupervisor},
      {"AIImmediateTapUser", kUserEnvironment, kAIImmediateTapSupervisor},
      {"AIImmediateDMATapUser", kUserEnvironment, kAIImmediateDMATapSupervisor},
  };
  const auto initializeTap = [&](u32 index) {
    initialize(taps_[index], nQVPAL100::tString(taps[index].name), taps[index].environment, taps[index].supervisor);
    // Written after the manager has been initialized, and skipped if that failed.
    if (status.isNotFatal()) taps_[index].getSettings().value24 = deviceFlag_;
  };
  initializeTap(kKernelTap);
  initializeTap(kKernelDMATap);
  initialize(wait_, primitiveKindName(kKindAIWFNSCPrimitive), kKernelEnvironment, kAIWFNSCSupervisor);
  initializeTap(kUserTap);
  initializeTap(kUserDMATap);
  initialize(interruptTap_, primitiveKindName(kKindAIInterruptTap), kKernelEnvironment, kAIInterruptTapSupervisor);
  initialize(dmaTap_, primitiveKindName(kKindAIDMATap), kKernelEnvironment, kAIDMATapSupervisor);
  if (status.isNotFatal()) dmaTap_.getSettings().value9 = deviceFlag_;
  // 18: the buffer streams name their own supervisors.
  if (status.isNotFatal())
    userStream_.initialize(manager, user, nQVPAL100::tString(userStream_.getSettings().getSupervisorClassName()),
                           status);
  if (status.isNotFatal())
    kernelStream_.initialize(manager, kernel,
                             nQVPAL100::tString(kernelStream_.getSettings().getSupervisorClassName()), status);
}

void tAIDeviceExpert::applyCapabilities(tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(board_);
  // A row whose AI-device slot is still empty is as unknown as a missing row.
  if (!row || !row->aiDeviceRanges) {
    QVTNR_RAISE(status, nQVTNR100::kProductNotInCatalogue);
    return;
  }
  // The row's function works on the attribute map, so the attributes must have been registered
  // before, as the start of `initialize` does.
  row->aiDeviceRanges(&attributeMap_, status);
}

void tAIDeviceExpert::createStreamFlavors(tStatus2& status) {
  inputFlavor_ = nQVMSEL200::tStreamFlavorFactory::createInputStreamFlavor(status);
  nQVMSEL200::iStreamFlavor* flavor = nQVMSEL200::tStreamFlavorFactory::createBufferInputStreamFlavor(status);
  bufferFlavor_ = nQVORB100::castTo<nQVMSEL200::iBufferInputStreamFlavor>(flavor);
  // The cast left bufferFlavor_ null, so the destructor would no longer find this object. It has
  // to be destroyed here through the original pointer.
  if (flavor && !bufferFlavor_) {
    // A separate status keeps a failure of the clean-up from taking the place of the wrong-class
    // error.
    tStatus2 local;
    nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(flavor, local);
    raiseUnlessFatal(status, nQVORB100::kStatusWrongClass);
  }
}

// ---------------------------------------------------------------------------------------------
// Interfaces, attributes, accessory, observers and channels

nQVORB100::tObject* tAIDeviceExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  using nQVORB100::isClassOf;
  using nQVORB100::tObject;
  if (status.isFatal()) return nullptr;
  if (isClassOf(c, nQVMSEL200::iTerminalProviderExpert::___classID)) return static_cast<tObject*>(this);
  if (isClassOf(c, nQVMEL200::iControlProviderExpert::___classID)) return static_cast<tObject*>(this);
  if (isClassOf(c, nQVMEL200::iTimingExpert::___classID))
    return timingExpert_ ? static_cast<tObject*>(timingExpert_) : nullptr;
  if (isClassOf(c, nQVMEL200::iSupportedSyncStrategies::___classID)) {
    // A timing expert without this interface is no error: the tests below find no match either,
    // and the caller gets null.
    if (auto* strategies = nQVORB100::castTo<nQVMEL200::iSupportedSyncStrategies>(timingExpert_))
      return static_cast<tObject*>(strategies);
  }
  if (isClassOf(c, nQVMEL200::iWaitForNextSampleClockExpert::___classID))
    return waitExpert_ ? static_cast<tObject*>(waitExpert_) : nullptr;
  if (isClassOf(c, nQVSCI100::iAccessoryControlOperationSequence::___classID)) {
    // Built at the first request and kept, so later callers receive the same sequence. It belongs
    // to this object, and callers must not delete it.
    if (!sequence_) {
      sequence_ = new nQVSCI100::tAccessoryControlOperationSequence(status);
      if (!sequence_) {
        QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
        return nullptr;
      }
    }
    return static_cast<tObject*>(sequence_);
  }
  if (isClassOf(c, iCapsProvider::___classID)) return static_cast<tObject*>(this);
  if (status.isFatal()) return nullptr;
  if (isClassOf(c, nQVSCI100::iSynchronousScanningMaster::___classID)) {
    // Without a digitizer there is no scanning master, and the answer is null with the status
    // unchanged.
    nQVSCI100::tSynchronousScanningMaster* master = digitizer_ ? digitizer_->getScanningMaster() : nullptr;
    return master ? static_cast<tObject*>(master) : nullptr;
  }
  // An unknown interface is answered with null and no error, so callers must test the pointer as
  // well as the status.
  return nullptr;
}

// No attribute of the device takes an extra argument, so this overload finds nothing and leaves
// the status alone.
nQVMEL200::iAttribute* tAIDeviceExpert::getAttribute(u32, u32, tStatus2&) { return nullptr; }

nQVMEL200::iAttribute* tAIDeviceExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  return attributeMap_.getAttribute(id, status);
}

void tAIDeviceExpert::setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* accessory, tStatus2& status) {
  // The pointer is borrowed; the destructor does not touch it. Setting null makes
  // `createChannelExpert` and `removeChannelExpert` skip the accessory.
  if (status.isNotFatal()) accessory_ = accessory;
}

void tAIDeviceExpert::addObserver(nQVMEL200::iDeviceExpert* observer, tStatus2& status) {
  if (status.isFatal()) return;
  // The failure flag is never cleared: after one failed growth or reservation every further call
  // raises the memory error without trying again. Observers are not compared, so one added twice
  // is notified twice.
  if (!observersFailed_ && !observers_.push_back(observer)) observersFailed_ = true;
  if (observersFailed_) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineObserverList);
}

void tAIDeviceExpert::notifyObservers(tStatus2& status) {
  if (status.isFatal()) return;
  // Every observer hears the same status, also after one of them set an error.
  for (nQVMEL200::iDeviceExpert* observer : observers_)
    if (observer) observer->notifyObservers(status);
}

nQVMEL200::iChannelExpert* tAIDeviceExpert::createChannelExpert(
    const tWideString& name, const nQVMEL200::tPhysicalChannelConfigurationItr& configuration, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (name.failed()) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineCreateChannelName);
    return nullptr;
  }
  // The accessory's channel expert first: it becomes the next link of the AI channel expert.
  nQVMEL200::iChannelExpert* next = nullptr;
  if (accessory_) {
    // The parent iterator belongs to this function once returned. A null parent means the channel
    // does not run through the accessory, and next stays null.
    nQVMEL200::tPhysicalChannelConfigurationItr* parent = configuration.getParentPhysicalChannelConfigurationItr(status);
    if (parent) {
      next = accessory_->createChannelExpert(name, *parent, status);
      // Deleted before the status is tested, so the iterator is also released when the accessory
      // fails.
      delete parent;
    }
    if (status.isFatal()) return nullptr;
  }
  tAIChannelExpert* channel = nullptr;
  // An iterator at its end has no channel configuration to hand over, so it is refused together
  // with a missing digitizer.
  if (!digitizer_ || configuration.isEnd())
    QVTNR_RAISE(status, kStatusNoObject);
  else
    channel = digitizer_->createChannelExpert(name, configuration.getPhysicalChannelConfigurationRef(), retriever_,
                                              next, status);
  // Both tests are needed: a channel that comes back with an error counts as failed too, and goes
  // on to the removal below.
  if (channel && status.isNotFatal()) return channel;
  // The accessory's expert goes again; its removal runs on a status of its own, which is dropped.
  if (accessory_) {
    tStatus2 removal;
    // Asked by name even when next stayed null, and without touching the caller's status, which
    // still holds the reason for the failure.
    accessory_->removeChannelExpert(name, removal);
  }
  return nullptr;
}

void tAIDeviceExpert::removeChannelExpert(const tWideString& name, tStatus2& status) {
  if (status.isFatal()) return;
  if (name.failed()) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineRemoveChannelName);
    return;
  }
  // This call takes no status, so an error from the removal can only come from the accessory.
  if (digitizer_) digitizer_->removeChannelExpert(name);
  // The accessory is asked whether or not a channel of that name was here.
  if (accessory_) accessory_->removeChannelExpert(name, status);
}

// Writes six of the seven registered attributes. The casts give the list one common pointer type,
// since the attributes differ in type. There is no early return on an error: each attribute is
// handed the status as it is.
void tAIDeviceExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  // 8970 follows the channel count at every commit and is not the user's to keep.
  for (const nQVMEL200::tAttributeBase* a : {static_cast<const nQVMEL200::tAttributeBase*>(&attr6252_),
                                             static_cast<const nQVMEL200::tAttributeBase*>(&attr4625_),
                                             static_cast<const nQVMEL200::tAttributeBase*>(&attr8754_),
                                             static_cast<const nQVMEL200::tAttributeBase*>(&attr8880_),
                                             static_cast<const nQVMEL200::tAttributeBase*>(&attr8903_),
                                             static_cast<const nQVMEL200::tAttributeBase*>(&attr8985_)})
    a->exportUserDesiredValue(writer, status);
}

void tAIDeviceExpert::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  // A missing digitizer is passed over quietly here, while `createChannelExpert` raises -50004 for
  // it.
  if (digitizer_) digitizer_->prepareScanningProtocols(status);
}
}  // namespace nQVTNX100
