/*
 * Turns a channel name into a device, a physical-channel record, a chain of device experts and
 * finally a channel expert, then verifies the experts and gathers what they offer. Adding a
 * channel runs findDevice, newChannel, buildChain and place in that order; devices and experts are
 * entered on first use and reused by later channels. Failure travels through the status argument:
 * most steps do nothing once it is fatal, so callers can chain them and test at the end. Indices
 * into the device and expert lists stay valid because entries leave those lists only in the
 * destructor's clear, or not at all.
 */
#include "framework/task/tTask.h"

#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/iTimingExpert.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/pal/memory.h"
#include "framework/streams/iInputProviderExpert.h"
#include "framework/streams/iTerminalProviderExpert.h"
#include "framework/task/createByName.h"

namespace nQVMTSK100 {
using nQVMDBG100::tStatus2;

namespace {
// The configuration store's answer for an object it does not hold, and the code it becomes.
constexpr i32 kStatusStorageNotFound = -50401;

// The interface `T` of what the expert answers for T's class, or null.
template <class T>
T* interfaceOf(nQVMEL200::iDeviceExpertAccessor& expert, tStatus2& status) {
  // A fatal status yields null, so the collecting loop passes over the remaining experts without a
  // check of its own.
  if (status.isFatal()) return nullptr;
  return nQVORB100::castTo<T>(expert.getInterface(T::staticGetClass(), status));
}
}  // namespace

// Being noexcept, this operator makes a new-expression yield null without running the constructor
// when memory runs out, which is why code that creates a task has to test the pointer.
void* tTask::operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
void tTask::operator delete(void* p) noexcept { nQVPAL100::memFree(p); }
// The same null-on-failure contract as the task's operator; newChannel relies on it when it tests
// the pointer it got.
void* tTask::tChannel::operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
void tTask::tChannel::operator delete(void* p) noexcept { nQVPAL100::memFree(p); }

// The members are built in order of dependence, and each early return leaves the later ones null.
// Since the configuration comes last, a non-null configuration_ implies that runtime and manager
// exist, and addChannel needs to test that one pointer only.
tTask::tTask(nPRD::IprdStorage* store, const char* hostName, tStatus2& status) : store_(store) {
  if (status.isFatal()) return;
  runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(hostName, status);
  if (!runtime_) return;
  manager_ = new tTaskSettingsManager(*runtime_);
  if (!manager_) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  configuration_ = nQVMHWCF100::tMHWConfiguration::initialize(store, status);
}

tTask::~tTask() {
  // Experts go first because they were initialized with the manager, and the manager goes before
  // the runtime it was built over. Errors on the way land in a status nobody reads, as a
  // destructor has no caller to tell.
  clear();
  tStatus2 dropped;
  nQVMHWCF100::tMHWConfiguration::finalize(configuration_, dropped);
  delete manager_;
  if (runtime_) nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, dropped);
}

void tTask::clear() {
  for (tChannel* channel : channels_) {
    // Each call gets a fresh status, so one channel's failure cannot keep the next from being
    // withdrawn.
    tStatus2 local;
    experts_[channel->expertIndex].expert->removeChannelExpert(channel->name, local);
    tStatus2 facade;
    manager_->setChannelExpert(channel->name, nullptr, facade);
    delete channel;
  }
  channels_.clear();
  // Backwards, because an expert's delegate was entered before it: the front of a chain is
  // destroyed while the expert behind it still exists.
  for (std::size_t i = experts_.size(); i-- > 0;) nQVMRL100::deleteThroughClass(experts_[i].object);
  experts_.clear();
}

// Returns the index of a known device, or builds the entry completely before adding it. A failure
// on the way adds nothing, so a later channel of the same device tries again from the start.
std::size_t tTask::findDevice(const tName& identifier, tStatus2& status) {
  if (status.isFatal()) return kNone;
  for (std::size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].identifier == identifier) return i;
  // Space is taken before the costly lookup, so the final push_back needs no failure path.
  if (!devices_.reserve(devices_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return kNone;
  }
  tDevice device{{}, identifier, {}};
  if (device.identifier.failed()) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return kNone;
  }
  nQVMHWCF100::tDeviceConfiguration* devices = configuration_->getDeviceConfiguration(status);
  if (devices) devices->getDeviceGuidByDeviceIdentifier(identifier, device.guid, status);
  // The identifier as the configuration spells it, whatever the letter case of the channel's.
  nQVPAL100::tWString spelled;
  if (devices) devices->getDeviceIdentifier(device.guid, spelled, status);
  if (status.isNotFatal() && !device.identifier.assign(spelled.view())) status.setCode(nQVPAL100::kStatusMemoryFull);
  nQVORB100::tObject* object = nullptr;
  auto* supplier = createAs<nQVMHWCF100::iPhysicalChannelSupplier>(kPhysicalChannelSupplierClass, object, status);
  if (supplier) supplier->enumerate(device.guid, device.records, *configuration_, status);
  // The supplier is needed just for the enumeration; the records it wrote are kept in the device
  // entry.
  nQVMRL100::deleteThroughClass(object);
  if (status.isFatal()) return kNone;
  // The first device entered becomes the manager's device; later ones leave that setting alone.
  if (devices_.empty()) manager_->setDevice(device.guid);
  devices_.push_back(std::move(device));  // storage reserved above
  return devices_.size() - 1;
}

// The key is device plus class. Level and delegate count only when the expert is created; a match
// returns the existing expert with those it was given then.
std::size_t tTask::findExpert(const nQVORB100::tGUID& device, const nQVPAL100::tString& className, std::size_t level,
                              nQVMEL200::iDeviceExpert* delegate, tStatus2& status) {
  if (status.isFatal()) return kNone;
  for (std::size_t i = 0; i < experts_.size(); ++i)
    if (experts_[i].device == device && experts_[i].className == className) return i;
  tExpert entry{device, level, className, nullptr, nullptr};
  if (entry.className.failed() || !experts_.reserve(experts_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return kNone;
  }
  entry.expert = createAs<nQVMEL200::iDeviceExpert>(className.c_str(), entry.object, status);
  if (!entry.expert) return kNone;
  nPRD::tPrdRef<nPRD::IprdObject> storage;
  // Without a store the expert is initialized with an empty storage reference and no error. With
  // one, a missing object becomes -50401 and other failures keep their HRESULT as the code.
  if (store_) {
    const nPRD::HRESULT hr = store_->getObjectByGUID(device, storage.out());
    if (nPRD::failed(hr)) status.setCode(hr == nPRD::kE_NOTFOUND ? kStatusStorageNotFound : static_cast<i32>(hr));
  }
  // Initialized even then: it takes over the storage reference on every path.
  entry.expert->initialize(manager_, std::move(storage), status);
  // Level 0 is the board's own expert, which has nothing behind it.
  if (level > 0) entry.expert->setAccessoryDeviceExpert(delegate, status);
  if (status.isFatal()) {
    // An expert that failed to initialize serves no channel of the task.
    nQVMRL100::deleteThroughClass(entry.object);
    return kNone;
  }
  experts_.push_back(std::move(entry));  // storage reserved above
  return experts_.size() - 1;
}

tTask::tChannel* tTask::findChannel(const tName& name) const {
  for (tChannel* channel : channels_)
    if (channel->name == name) return channel;
  return nullptr;
}

// Splits at the first slash: "Dev1/ai0" has it at index 4, giving device "Dev1" and physical
// channel "ai0", while "Dev1/port0/line0" keeps "port0/line0" whole. The result belongs to its
// device expert, not to the caller.
nQVMEL200::iChannelExpert* tTask::addChannel(const tName& name, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (!configuration_ || name.failed()) {
    // The task was not built, or the name did not get its storage.
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  const std::u16string_view text = name.view();
  const std::size_t slash = text.find(u'/');
  // Refuses "ai0" (no slash), "/ai0" (slash at 0), "Dev1/" (4 + 1 equals the size 5) and a name
  // already in the task, all before a device is looked up.
  if (slash == std::u16string_view::npos || slash == 0 || slash + 1 == text.size() || findChannel(name)) {
    status.setCode(kStatusInvalidChannelName);
    return nullptr;
  }
  const tName identifier(nQVPAL100::tWString(text.substr(0, slash)));
  const std::u16string_view physical = text.substr(slash + 1);
  if (identifier.failed()) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  const std::size_t device = findDevice(identifier, status);
  if (device == kNone) return nullptr;
  // This points into the device's own record list. It stays valid through buildChain, which adds
  // experts but no devices.
  const nQVMHWCF100::tPhysicalChannelInfo* record = nullptr;
  for (const nQVMHWCF100::tPhysicalChannelInfo& r : devices_[device].records)
    if (r.getName() == physical) {
      record = &r;
      break;
    }
  if (!record || record->getExpert().empty()) {
    status.setCode(kStatusNotFound);
    return nullptr;
  }
  tChannel* channel = newChannel(name, status);
  // No status test is needed here: buildChain leaves early on a fatal status, and place then
  // deletes the channel.
  if (channel) buildChain(*channel, device, *record, status);
  return place(channel, status);
}

tTask::tChannel* tTask::newChannel(const tName& name, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // addChannel has tested this already, but addModuleChannel relies on the test here.
  if (findChannel(name)) {
    status.setCode(kStatusInvalidChannelName);
    return nullptr;
  }
  tChannel* channel = new tChannel;
  // Reserving now lets place append without a failure path; nothing may add another channel in
  // between.
  if (!channel || !channels_.reserve(channels_.size() + 1)) {
    delete channel;
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  channel->name = name;
  // The channel is still returned when its name failed. The fatal status makes place delete it, so
  // callers must pass every non-null result on to place.
  if (channel->name.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
  return channel;
}

// Takes ownership of the channel: it ends up either in the task's list or deleted. Device experts
// created for a failed channel remain in the task.
nQVMEL200::iChannelExpert* tTask::place(tChannel* channel, tStatus2& status) {
  if (!channel) return nullptr;
  nQVMEL200::iDeviceExpert* expert =
      status.isNotFatal() && channel->links ? experts_[channel->expertIndex].expert : nullptr;
  if (expert) {
    // The position starts at the front, the last configuration filled, and leads back to the board
    // through the parents. Those parents are elements of the same array, so a channel must keep
    // its address; the task therefore holds channels by pointer.
    const nQVMEL200::tPhysicalChannelConfigurationItr position(&channel->configurations[channel->links - 1]);
    channel->expert = expert->createChannelExpert(channel->name, position, status);
    if (!channel->expert && status.isNotFatal()) status.setCode(kStatusNotFound);
  }
  if (channel->expert) manager_->setChannelExpert(channel->name, channel->expert, status);
  if (status.isFatal()) {
    if (channel->expert) {
      // The caller's status is already fatal and must keep its first error, so the withdrawal
      // reports into its own.
      tStatus2 local;
      expert->removeChannelExpert(channel->name, local);
    }
    delete channel;
    return nullptr;
  }
  channels_.push_back(channel);  // storage reserved by newChannel
  return channel->expert;
}

void tTask::removeChannel(const tName& name, tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    tChannel* channel = channels_[i];
    if (!(channel->name == name)) continue;
    // The channel leaves the task even if this call fails; the caller then sees the error. Its
    // device experts stay, which keeps the indices of the others unchanged.
    experts_[channel->expertIndex].expert->removeChannelExpert(channel->name, status);
    tStatus2 facade;
    manager_->setChannelExpert(channel->name, nullptr, facade);
    channels_.erase(i);
    delete channel;
    return;
  }
  status.setCode(kStatusNotFound);
}

// An index past the last expert and an attribute the expert lacks both end as null with -50004,
// while an error set by the expert itself is kept.
nQVMEL200::iAttribute* tTask::getDeviceAttribute(u32 id, tStatus2& status, std::size_t expert) {
  if (status.isFatal()) return nullptr;
  nQVMEL200::iAttribute* attribute =
      expert < experts_.size() ? experts_[expert].expert->getAttribute(id, status) : nullptr;
  if (!attribute && status.isNotFatal()) status.setCode(kStatusNotFound);
  return attribute;
}

nQVMEL200::iAttribute* tTask::getTimingAttribute(u32 id, tStatus2& status, std::size_t expert) {
  if (status.isFatal()) return nullptr;
  auto* timing =
      expert < experts_.size() ? interfaceOf<nQVMEL200::iTimingExpert>(*experts_[expert].expert, status) : nullptr;
  nQVMEL200::iAttribute* attribute = timing ? timing->getAttribute(id, status) : nullptr;
  if (!attribute && status.isNotFatal()) status.setCode(kStatusNotFound);
  return attribute;
}

nQVMEL200::iWaitForNextSampleClockExpert* tTask::getWaitExpert(tStatus2& status, std::size_t expert) {
  if (status.isFatal()) return nullptr;
  auto* wait = expert < experts_.size()
                   ? interfaceOf<nQVMEL200::iWaitForNextSampleClockExpert>(*experts_[expert].expert, status)
                   : nullptr;
  if (!wait && status.isNotFatal()) status.setCode(kStatusNotFound);
  return wait;
}

nQVMEL200::iAttribute* tTask::getChannelAttribute(const tName& name, u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (name.failed()) {
    // A name that did not get its storage names no channel.
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  const tChannel* channel = findChannel(name);
  nQVMEL200::iAttribute* attribute = channel ? channel->expert->getAttribute(id, status) : nullptr;
  if (!attribute && status.isNotFatal()) status.setCode(kStatusNotFound);
  return attribute;
}

void tTask::verify(tStatus2& status) {
  // Dropped before the status test, so even a call that comes in with a fatal status leaves no
  // results of an earlier verification behind.
  for (tControlOperationList& list : operations_) list.clear();
  terminals_.clear();
  for (tChannel* channel : channels_) channel->expression = nullptr;
  if (status.isFatal()) return;
  std::size_t levels = 0;
  // One more than the highest level. With levels 0 and 1 this is 2: experts are prepared in the
  // order 1, 0 and committed in the order 0, 1. Without experts it is 0 and both loops are
  // skipped.
  for (const tExpert& e : experts_) levels = e.level + 1 > levels ? e.level + 1 : levels;
  // From the front of the chains down to the board's experts, then back up.
  for (std::size_t level = levels; level-- > 0;)
    for (const tExpert& e : experts_)
      if (e.level == level) e.expert->prepare(status);
  manager_->setCommitting(true);
  for (std::size_t level = 0; level < levels; ++level)
    for (const tExpert& e : experts_)
      if (e.level == level && status.isNotFatal()) e.expert->commit(status);
  // Reached after a failed commit too, so the manager never stays in its committing state.
  manager_->setCommitting(false);
  collect(status);
}

// Experts are asked in creation order, and an interface an expert does not offer is simply
// skipped. On a fatal status the rest is left out, but what was gathered up to then stays in the
// lists until the next verification.
void tTask::collect(tStatus2& status) {
  for (const tExpert& e : experts_) {
    if (auto* controls = interfaceOf<nQVMEL200::iControlProviderExpert>(*e.expert, status)) {
      controls->addCommitControlOperations(operations_[static_cast<u32>(tPhase::commit)], status);
      controls->addStartControlOperations(operations_[static_cast<u32>(tPhase::start)], status);
      controls->addStopControlOperations(operations_[static_cast<u32>(tPhase::stop)], status);
      controls->addUncommitControlOperations(operations_[static_cast<u32>(tPhase::uncommit)], status);
    }
    if (auto* terminals = interfaceOf<nQVMSEL200::iTerminalProviderExpert>(*e.expert, status)) {
      u32 provided = 0;
      terminals->getTerminals(terminals_, provided, status);
    }
  }
  for (tChannel* channel : channels_) {
    if (status.isFatal()) return;
    auto* provider = nQVORB100::castTo<nQVMSEL200::iInputProviderExpert>(
        channel->expert->queryInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), status));
    u32 changed = 0;
    // A channel whose expert is no input provider keeps the null that verify set.
    if (provider) channel->expression = provider->getInputExpression(&changed, status);
  }
}
}  // namespace nQVMTSK100
