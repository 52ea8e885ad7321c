// The AO device expert's channels: creation in front of the accessory's channel expert, removal,
// and the verification that makes the channels of one device agree.
#include "framework/orb/tClass.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

// Creates the AO channel experts of one device, removes them, and reduces their settings to one
// device-wide set. createChannelExpert resolves a configuration to a DAC index, checks it against
// the channels already held, gets the accessory's expert first if there is an accessory, and then
// stores the new channel in channelExperts_. verify takes the first channel's attributes as the
// reference, compares the channels with them and leaves the result in members. The commit works
// from those members, so verify has to run before it. Errors travel in the tStatus2 argument, and
// a fatal status on entry makes these methods return without doing their work.
constexpr const char* kSource = "source/qvmfxx/ao/tDeprecatedAODeviceExpert";
constexpr i32 kLineObserverNode = 307;
constexpr i32 kLineDuplicateChannel = 355;
constexpr i32 kLineChannelOrder = 369;
constexpr i32 kLineChannelNode = 411;
constexpr i32 kLineChannelMismatch = 534;
constexpr i32 kLineOnboardWithoutRegeneration = 543;
constexpr i32 kLineOnboardWithoutTransfer = 549;
constexpr i32 kLineUnknownChannel = 1915;

constexpr i32 kStatusUnknownChannel = -200170;
constexpr i32 kStatusDuplicateChannel = -200371;
constexpr i32 kStatusChannelOrder = -200219;
constexpr i32 kStatusChannelMismatch = -200106;
constexpr i32 kStatusOnboardWithoutRegeneration = -200656;
constexpr i32 kStatusOnboardWithoutTransfer = -200819;

constexpr i32 kReportKeyDevice = 1;
constexpr i32 kReportKeyPhysicalChannel = 30;
constexpr i32 kReportKeyTaskChannel = 69;

// The two values of attribute 5203 that verify reacts to. Any other value leaves
// regenerationAllowed_ as it was.
constexpr i32 kRegenerationAllowed = 10097;
constexpr i32 kRegenerationNotAllowed = 10158;
constexpr u32 kTransferNone = 10264;

bool userSet(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() == nQVMEL200::kStateUserSet; }

// The channel's 6202 (onboard memory only), refreshed; -89000 when the channel has none.
u32 onboardMemoryOnly(tAOChannelExpert& channel, tStatus2& status) {
  auto* attribute = nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(channel.getAttribute(6202, status));
  // An error from the lookup itself is kept. The class error is raised only when the status is
  // still usable, so the first cause is the one reported.
  if (!attribute) {
    if (status.isNotFatal()) QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
    return 0;
  }
  return attribute->get(status);
}

// The first physical-channel name of a configuration; empty when it has none.
nQVPAL100::tWString firstPhysicalName(const nQVMEL200::tPhysicalChannelConfiguration& configuration) {
  // The name is returned by value and does not depend on the configuration afterwards. Building it
  // can run out of memory, which is why physicalChannelIndex tests failed() before using it.
  const auto& names = configuration.getPhysicalChannelNameVtrRef();
  return names.empty() ? nQVPAL100::tWString() : nQVPAL100::tWString(names[0]);
}

// A channel's place on the board that cannot be used: item 30 the physical channel, 69 the task's
// channel (when given), 1 the device.
void raiseChannelPlace(tStatus2& status, i32 code, i32 line, const nQVPAL100::tWString& physical,
                       const nQVPAL100::tWString* taskChannel, const nQVORB100::tGUID& device) {
  tGenericStatusDescription description;
  // Failures while the report items are built land in this local status and go no further, so the
  // caller gets the channel error and not a reporting error.
  tStatus2 items;
  nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kReportKeyPhysicalChannel, physical, description, items);
  if (taskChannel) nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kReportKeyTaskChannel, *taskChannel, description, items);
  description.addGUIDItem(kReportKeyDevice, device);
  nQVTNR100::raiseAtLine(status, code, kSource, line, &description);
}
}  // namespace

void tDeprecatedAODeviceExpert::setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* accessory, tStatus2& status) {
  // Only the pointer is stored, and nothing here deletes the accessory. With a fatal status the
  // previous pointer stays in place.
  if (status.isNotFatal()) accessoryDeviceExpert_ = accessory;
}

void tDeprecatedAODeviceExpert::addObserver(nQVMEL200::iDeviceExpert* observer, tStatus2& status) {
  if (status.isNotFatal() && !observers_.push_back(observer))
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineObserverNode);
}

// Takes over the channel in either case: it is stored in the list, or deleted when the list cannot
// grow. After the call the pointer may therefore be used only if the status is not fatal.
void tDeprecatedAODeviceExpert::adoptChannelExpert(tAOChannelExpert* channel, tStatus2& status) {
  if (channelExperts_.push_back(channel)) return;
  delete channel;
  nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineChannelNode);
}

u32 tDeprecatedAODeviceExpert::physicalChannelIndex(const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                                                    tStatus2& status) {
  if (status.isFatal()) return 0;
  const nQVPAL100::tWString name = firstPhysicalName(configuration);
  if (name.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return 0;
  }
  u32 index = 0;
  // index is meaningful only when findChannelIndex returns true. A configuration without names
  // skips the lookup and ends in the same unknown-channel error, with an empty name in the report.
  if (!configuration.getPhysicalChannelNameVtrRef().empty() && findChannelIndex(name.c_str(), index)) return index;
  raiseChannelPlace(status, kStatusUnknownChannel, kLineUnknownChannel, name, nullptr, deviceGUID_);
  // The zero is only a filler after the error. The caller has to test the status and not the
  // index, as createChannelExpert does.
  return 0;
}

void tDeprecatedAODeviceExpert::createChannelRetriever(tStatus2& status) {
  // One retriever serves the whole device: the first channel creates it, and later calls return
  // here and share it.
  if (status.isFatal() || calibrationDataRetriever_) return;
  const char* className = boardDescriptor_->calibration ? boardDescriptor_->calibration->aoCalibrationDataRetrieverClass.get()
                                                        : nullptr;
  // forName reports through a plain integer, which has to go into the status before it can be
  // tested. A null class without an error code is a separate case and becomes the missing-object
  // error.
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className ? className : "", code);
  status.setCode(code);
  if (status.isFatal()) return;
  if (!c) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return;
  }
  calibrationDataRetriever_ = nQVTNR100::newInstanceAs<iAOCalibrationDataRetriever>(*c, status);
  if (status.isFatal()) return;
  calibrationDataRetriever_->attach(deviceStorage_, boardDescriptor_, status);
}

nQVMEL200::iChannelExpert* tDeprecatedAODeviceExpert::createChannelExpert(
    const nQVTVXS100::tCaseInsensitiveBasicString& name, const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
    tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // These are tested up front because the steps below dereference them without asking again: the
  // iterator for its configuration, boardDescriptor_->ao for the rule on consecutive channels.
  if (configuration.isEnd() || !boardDescriptor_ || !boardDescriptor_->ao) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return nullptr;
  }
  const nQVMEL200::tPhysicalChannelConfiguration& physical = configuration.getPhysicalChannelConfigurationRef();
  const u32 index = physicalChannelIndex(physical, status);
  if (status.isFatal()) return nullptr;

  // Duplicates are found by DAC index and not by name, so two different names that resolve to the
  // same index still collide.
  for (const tAOChannelExpert* channel : channelExperts_) {
    if (channel->getDACIndex() != index) continue;
    raiseChannelPlace(status, kStatusDuplicateChannel, kLineDuplicateChannel, firstPhysicalName(physical), &name,
                      deviceGUID_);
    return nullptr;
  }
  // On boards with this rule a new channel must follow the one added last. If that one has index
  // 2, index 3 is accepted while 1 and 4 are refused. The first channel may have any index, as
  // there is nothing to compare it with.
  if (boardDescriptor_->ao->consecutiveChannelsRequired == 1 && !channelExperts_.empty() &&
      index != channelExperts_.back()->getDACIndex() + 1) {
    raiseChannelPlace(status, kStatusChannelOrder, kLineChannelOrder, firstPhysicalName(physical), nullptr,
                      deviceGUID_);
    return nullptr;
  }

  // The accessory's channel expert stays with the accessory when a later step fails.
  nQVMEL200::iChannelExpert* next = nullptr;
  if (accessoryDeviceExpert_) {
    nQVMEL200::tPhysicalChannelConfigurationItr* parent = configuration.getParentPhysicalChannelConfigurationItr(status);
    if (status.isFatal()) return nullptr;
    next = accessoryDeviceExpert_->createChannelExpert(name, *parent, status);
    // The parent iterator belongs to this method. It is freed before the status is tested, so a
    // failure in the accessory does not leak it.
    delete parent;
    if (status.isFatal()) return nullptr;
  }
  // Has to come before the channel is constructed, because the retriever is one of the
  // constructor's arguments.
  createChannelRetriever(status);
  if (status.isFatal()) return nullptr;

  tAOChannelExpert* first = channelExperts_.empty() ? nullptr : channelExperts_[0];
  auto* channel = new tAOChannelExpert(primitiveSettingsManager_, boardDescriptor_, deviceGUID_, next, first, name, index,
                                       calibrationDataRetriever_, terminalUtilities_, devicePropertyFlag_, status);
  if (!channel) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  // The constructor reports through the status, so a non-null object can still be a failed one. It
  // is deleted here, before it could enter channelExperts_.
  if (status.isFatal()) {
    delete channel;
    return nullptr;
  }
  adoptChannelExpert(channel, status);
  if (status.isFatal()) return nullptr;
  // The link back is made last, when the channel is in the list and no failure path can delete it
  // any more. Made earlier, it could leave the accessory's expert pointing at a freed parent.
  if (next) next->setParentExpert(channel);
  return channel;
}

void tDeprecatedAODeviceExpert::removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                    tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < channelExperts_.size(); ++i) {
    tAOChannelExpert* channel = channelExperts_[i];
    if (!(channel->getName() == name)) continue;
    // The settings are withdrawn while the channel still exists. The deletion below follows even
    // when this reports an error, so the channel leaves the list in either case.
    channel->withdrawChannelSettings(status);
    delete channel;
    channelExperts_.erase(i);
    if (accessoryDeviceExpert_) accessoryDeviceExpert_->removeChannelExpert(name, status);
    // Leaving at the first match means that the positions shifted by erase are not used again. A
    // name that matches no channel changes nothing, raises no error and is not passed to the
    // accessory.
    return;
  }
}

void tDeprecatedAODeviceExpert::verify(tStatus2& status) {
  if (status.isFatal()) return;
  const i32 regeneration = attr5203_.get(status);
  if (regeneration == kRegenerationAllowed) regenerationAllowed_ = 1;
  if (regeneration == kRegenerationNotAllowed) regenerationAllowed_ = 0;
  // Each channel verifies itself before its attributes are read below, so the comparison sees the
  // values as that step left them.
  for (tAOChannelExpert* channel : channelExperts_) channel->verify(status);
  // A task without channels has nothing to agree on and nothing to keep for the commit.
  if (channelExperts_.empty()) return;

  tAOChannelExpert& first = *channelExperts_[0];
  onboardMemoryOnly_ = onboardMemoryOnly(first, status);
  memoryMapping_ = first.memoryMappingAttribute().get(status);
  transferMechanism_ = static_cast<u32>(first.transferMechanismAttribute().get(status));
  transferCondition_ = static_cast<u32>(first.transferConditionAttribute().get(status));
  groundReferenceAllowed_ = first.groundReferenceAllowedAttribute().get(status);
  // The user-set flags are taken over only when all the reads above went through. After an error
  // they become 0.
  const bool clean = status.isNotFatal();
  memoryMappingUserSet_ = clean && userSet(first.memoryMappingAttribute()) ? 1 : 0;
  transferConditionUserSet_ = clean && userSet(first.transferConditionAttribute()) ? 1 : 0;
  transferMechanismUserSet_ = clean && userSet(first.transferMechanismAttribute()) ? 1 : 0;

  tGenericStatusDescription description;
  for (tAOChannelExpert* channel : channelExperts_) {
    // The comparison order decides which attribute the report names.
    const struct {
      u32 id;
      u32 value;
      u32 reference;
    } compared[] = {
        {308, static_cast<u32>(channel->transferMechanismAttribute().get(status)), transferMechanism_},
        {6204, static_cast<u32>(channel->transferConditionAttribute().get(status)), transferCondition_},
        {6287, channel->memoryMappingAttribute().get(status), memoryMapping_},
        {6192, channel->groundReferenceAllowedAttribute().get(status), groundReferenceAllowed_},
        {6202, onboardMemoryOnly(*channel, status), onboardMemoryOnly_},
    };
    // Only the first difference of a channel is reported. If 308 and 6287 both differ, the report
    // names 308 and the break skips the rest. Once the status is fatal, further differences add
    // nothing to the shared description.
    for (const auto& c : compared) {
      if (c.value == c.reference) continue;
      if (status.isNotFatal()) {
        description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, c.id);
        description.addGUIDItem(kReportKeyDevice, deviceGUID_);
        nQVTNR100::raiseAtLine(status, kStatusChannelMismatch, kSource, kLineChannelMismatch, &description);
      }
      break;
    }
    // One channel is enough to make a setting the user's choice for the device. If only the third
    // channel has its transfer mechanism set by the user, transferMechanismUserSet_ still becomes
    // 1, and the commit will not replace the mechanism.
    if (status.isNotFatal()) {
      if (userSet(channel->transferConditionAttribute())) transferConditionUserSet_ = 1;
      if (userSet(channel->transferMechanismAttribute())) transferMechanismUserSet_ = 1;
      if (userSet(channel->memoryMappingAttribute())) memoryMappingUserSet_ = 1;
    }
    // Using onboard memory only needs regeneration to be allowed and a transfer mechanism other
    // than none. The value 10264 is refused only if a user set it. As a default it passes, because
    // the commit can still pick a mechanism.
    if (onboardMemoryOnly_ != 0 && status.isNotFatal()) {
      if (regenerationAllowed_ == 0)
        nQVTNR100::raiseAtLine(status, kStatusOnboardWithoutRegeneration, kSource, kLineOnboardWithoutRegeneration);
      else if (transferMechanism_ == kTransferNone && transferMechanismUserSet_ != 0)
        nQVTNR100::raiseAtLine(status, kStatusOnboardWithoutTransfer, kSource, kLineOnboardWithoutTransfer);
    }
    // Runs for each channel, whether its checks passed or not. It stands at the end of the pass so
    // that an error raised for this channel is already in the status.
    channel->addChannelNameToStatus(status);
  }
}
}  // namespace nQVTNX100
