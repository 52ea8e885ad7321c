// The AO device expert's commit: ground reference, buffer sizes, timing, the choice of the data
// path, the wait mode of buffered writes, and the control operations of the committed task.
#include "framework/dbg/reportables.h"
#include "framework/dbg/tIntrinsicTypeReportable.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::tControlOperationCollector;
using nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;
namespace nItems = nQVTNR100::nQVMORWEN_1_0;

// Turns the device settings agreed by verify into settings for the driver's primitives and lists
// the control operations that run them. commit handles ground reference, memory mapping, buffer
// size, timing and data path in that order, then writes the chosen transfer values back to the
// channels and settles the onboard buffer size. The steps communicate through members such as
// transferMechanism_, nonBuffered_ and attr6253_, so their order matters. The four methods that
// add control operations read the same members and the registration of each settings record, and
// therefore belong after a successful commit.
constexpr const char* kSource = "source/qvmfxx/ao/tDeprecatedAODeviceExpert";
constexpr i32 kLineGroundReference = 607;
constexpr i32 kLineOnboardBound = 688;
constexpr i32 kLineNoTimingPrimitive = 700;
constexpr i32 kLineUnbufferedTransfer = 740;
constexpr i32 kLineUnbufferedBuffer = 749;
constexpr i32 kLineOnboardSteps = 816;
constexpr i32 kLineOnboardSize = 854;
constexpr i32 kLineWaitMode = 1601;

constexpr i32 kStatusGroundReference = -200669;
constexpr i32 kStatusOnboardBound = -200341;
constexpr i32 kStatusNoTimingPrimitive = -200217;
constexpr i32 kStatusUnbufferedTransfer = -200996;
constexpr i32 kStatusUnbufferedBuffer = -200690;
constexpr i32 kStatusOnboardSize = -200077;
constexpr i32 kStatusWaitMode = -200923;
constexpr i32 kStatusBeyondU32 = -50175;

constexpr u32 kEnvironmentUserMode = 1;
constexpr u32 kEnvironmentKernelMode = 2;
constexpr u32 kTransferStream = 10204;
constexpr u32 kTransferNone = 10264;
constexpr i32 kOnDemand = 10390;
constexpr i32 kSampleClock = 10388;
constexpr i32 kHardwareTimedSinglePoint = 12522;
constexpr u64 kBufferForChosenMechanism = 1000;
// Values of attribute 8881. configureWaitMode translates them into the behavior codes below: 12524
// into 4, 12525 into 2 and 12547 into 3.
constexpr i32 kWaitPoll = 12524;
constexpr i32 kWaitBlocking = 12525;
constexpr i32 kWaitSleep = 12547;
constexpr u32 kBehaviorYield = 4;
constexpr u32 kBehaviorBlock = 2;
constexpr u32 kBehaviorSleep = 3;
constexpr u32 kStepBytes = 64;

constexpr i32 kReportKeyDevice = 1;
constexpr i32 kReportKeyTotal = 100;
constexpr i32 kReportKeySize = 141;
constexpr i32 kReportKeyPlainAttribute = 166;
constexpr u32 kAttributeTransferMechanism = 308;
// The wait mode error reports transferMechanism_ under this ID, while the error for unbuffered
// transfer reports the same member under 308.
constexpr u32 kAttributeTransferMechanismReported = 6177;

// Codes that are paired with a primitive ID in a tControlOperation. Each of the four methods at
// the end uses one of them for the primitives it adds itself; the DMA expert adds its own
// operations.
enum eControl : u32 { kCommit = 1, kStart = 2, kStop = 3, kUncommit = 4 };

bool userSet(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() == nQVMEL200::kStateUserSet; }

// After an error nothing more is added, so the collector keeps just the operations gathered up to
// that point.
void addControl(tControlOperationCollector& collector, u32 primitiveID, u32 code, tStatus2& status) {
  if (status.isNotFatal()) collector.add(nQVMRL100::tControlOperation{primitiveID, code}, status);
}

// Skips a record that is not registered, without an error. The callers can thus name the records
// of different data paths and need not know which of them the commit published.
template <class T>
void addControlWhenPublished(tControlOperationCollector& collector, const tSettingsManager<T>& record, u32 code,
                             tStatus2& status) {
  if (record.isRegistered()) addControl(collector, record.getPrimitiveID(), code, status);
}

template <class T>
void addValueItem(nQVMDBG100::tStatus2Description& description, i32 key, const T& value, tStatus2& items) {
  nItems::addReportValue<nQVMDBG100::tIntrinsicTypeReportable<T>>(description, key, items, value);
}
}  // namespace

// Looks an attribute up in the timing expert and checks its value type. The class error is raised
// when no attribute of type T results and no earlier error stands. Callers have to test the status
// before they dereference the result.
template <class T>
nQVMEL200::tAttribute<T>* tDeprecatedAODeviceExpert::timingAttribute(u32 id, tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  nQVMEL200::iAttribute* found = timingExpert_ ? timingExpert_->getAttribute(id, status) : nullptr;
  auto* attribute = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(found);
  if (!attribute && status.isNotFatal()) QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
  return attribute;
}
// The template's body is in this source file, so other source files can link only against the
// types instantiated here. A further value type needs its own line.
template nQVMEL200::tAttribute<i32>* tDeprecatedAODeviceExpert::timingAttribute<i32>(u32, tStatus2&) const;
template nQVMEL200::tAttribute<u64>* tDeprecatedAODeviceExpert::timingAttribute<u64>(u32, tStatus2&) const;
template nQVMEL200::tAttribute<u32>* tDeprecatedAODeviceExpert::timingAttribute<u32>(u32, tStatus2&) const;
template nQVMEL200::tAttribute<f64>* tDeprecatedAODeviceExpert::timingAttribute<f64>(u32, tStatus2&) const;

void tDeprecatedAODeviceExpert::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // A task without channels has no data path to decide.
  if (channelExperts_.empty()) return;
  // Both environments are built before the first setting is touched, so a failure here leaves the
  // published settings as they were.
  const nQVMRL100::tEnvironmentID kernelMode(kEnvironmentKernelMode, 0, status);
  const nQVMRL100::tEnvironmentID userMode(kEnvironmentUserMode, 0, status);
  if (status.isFatal()) return;

  commitGroundReference(status);
  if (status.isFatal()) return;
  // Without a user's choice on any channel, memory mapping is switched off for the device and for
  // each channel. This happens before the data path is configured, so that step already sees the
  // final value.
  if (memoryMappingUserSet_ == 0) {
    memoryMapping_ = 0;
    for (tAOChannelExpert* channel : channelExperts_) {
      if (status.isFatal()) break;
      channel->memoryMappingAttribute().setValue(0, status);
      channel->memoryMappingAttribute().setFlag(1);
    }
  }
  // Has to precede commitDataPath: it decides nonBuffered_ and may change both the buffer size and
  // the transfer mechanism, and the data path is chosen by all three.
  adjustBufferSize(status);
  commitDataPath(kernelMode, userMode, status);
  // The channels are updated only now because commitDataPath may have replaced the mechanism that
  // verify read from them.
  for (tAOChannelExpert* channel : channelExperts_) {
    if (status.isFatal()) break;
    channel->transferMechanismAttribute().setValue(static_cast<i32>(transferMechanism_), status);
    channel->transferConditionAttribute().setValue(static_cast<i32>(transferCondition_), status);
  }
  commitOnboardBufferSize(status);
}

void tDeprecatedAODeviceExpert::commitGroundReference(tStatus2& status) {
  groundReferenceStrategy_.allowed = groundReferenceAllowed_;
  for (tAOChannelExpert* channel : channelExperts_) {
    auto* requested =
        nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(channel->getAttribute(kAttributeGroundReference, status));
    if (status.isFatal()) return;
    if (!requested) {
      QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
      return;
    }
    // A nonzero request on any channel is refused when the device does not allow a ground
    // reference. The report shows both sides of the conflict, the request as 1 and attribute 6192
    // as 0.
    if (groundReferenceAllowed_ == 0 && requested->getUserDesiredValue() != 0) {
      tGenericStatusDescription description;
      description.addPropertyEnumValue(kAttributeGroundReference, 1);
      description.addPropertyEnumValue(6192, 0);
      nQVTNR100::raiseAtLine(status, kStatusGroundReference, kSource, kLineGroundReference, &description);
      return;
    }
    // The channels share one strategy object, a member of the device expert, so it has to outlive
    // their use of it. A value set by the user is committed through it at once; for the others it
    // is only attached.
    requested->setCommittalStrategy(&groundReferenceStrategy_);
    if (userSet(*requested)) groundReferenceStrategy_.commit(*requested, status);
    if (status.isFatal()) return;
  }
  // Reached only when all channels have passed. The withdrawal matters for a repeated commit: a
  // record published while the reference was allowed must not remain once it no longer is.
  if (groundReferenceAllowed_ != 0)
    groundRefSettings_.publish(status);
  else
    groundRefSettings_.withdraw(status);
}

// Steps 5 to 7: a buffer for a mechanism the user chose, none for timing without a buffer, and
// the two flags of an unbuffered task.
void tDeprecatedAODeviceExpert::adjustBufferSize(tStatus2& status) {
  if (status.isFatal()) return;
  const bool bufferUserSet = userSet(attr6253_);
  // A mechanism chosen by the user implies a buffer. With size 0 by default and DMA set by the
  // user, the size becomes 1000. A 0 that the user set is left alone.
  if (attr6253_.get(status) == 0 && !bufferUserSet && transferMechanism_ != kTransferNone &&
      transferMechanismUserSet_ != 0)
    attr6253_.setValue(kBufferForChosenMechanism, status);

  nQVMEL200::tAttribute<i32>* timingType = timingAttribute<i32>(tAOTimingExpert::kSampleTimingTypeID, status);
  nQVMEL200::tAttribute<i32>* acquisition = timingAttribute<i32>(tAOTimingExpert::kAcquisitionTypeID, status);
  if (status.isFatal()) return;
  const i32 sampleTiming = timingType->get(status);
  if (sampleTiming == kOnDemand || acquisition->get(status) == kHardwareTimedSinglePoint) {
    // The buffer is given up only if neither its size nor the mechanism was the user's choice.
    // Otherwise both stay as they are, and commitDataPath raises the error if they do not fit the
    // timing.
    if (attr6253_.get(status) != 0 && (!userSet(attr6253_) || status.isFatal()) && transferMechanismUserSet_ == 0) {
      const u64 byDefault = attr6253_.getDefaultValue();
      attr6253_.setDefaultValue(byDefault, status);
      if (attr6253_.getCommittalStrategy() && status.isNotFatal()) attr6253_._invokeCommittalStrategy(status);
      transferMechanism_ = kTransferNone;
    }
  }
  // Sample clock timing with size 0 sets both flags to 1. On-demand timing alone leaves
  // nonBuffered_ at 0, and commitDataPath recognises it by its zero buffer size instead.
  sampleClockWithoutBuffer_ = sampleTiming == kSampleClock && attr6253_.getCurrentValue() == 0 ? 1 : 0;
  nonBuffered_ = acquisition->getCurrentValue() == kHardwareTimedSinglePoint || sampleClockWithoutBuffer_ ? 1 : 0;
}

// Steps 8 to 10: the onboard bound, the timing and the data path.
void tDeprecatedAODeviceExpert::commitDataPath(const nQVMRL100::tEnvironmentID& kernelMode,
                                               const nQVMRL100::tEnvironmentID& userMode, tStatus2& status) {
  if (status.isFatal()) return;
  const u64 n = channelExperts_.size();
  // The size of attribute 6253 counts per channel, so the FIFO has to hold the product: 4 channels
  // of 1000 need 4000 and do not fit a fifoSize_ of 2048. The bound applies only to buffered tasks
  // restricted to onboard memory.
  const u64 total = n * attr6253_.getCurrentValue();
  if (nonBuffered_ == 0 && onboardMemoryOnly_ != 0 && total > fifoSize_) {
    tGenericStatusDescription description;
    description.addU32Item(kReportKeySize, fifoSize_);
    description.addU64Item(kReportKeyTotal, total);
    nQVTNR100::raiseAtLine(status, kStatusOnboardBound, kSource, kLineOnboardBound, &description);
  }
  // The timing expert is configured also after the bound's error; it decides what that means.
  u32 timingPrimitiveUsed = 0;
  u32 value8608 = 0;
  // timingPrimitiveUsed and value8608 are filled in by this call, and the choice of the data path
  // below depends on them. configure therefore has to come before any of the branches.
  timingExpert_->configure(total, &timingPrimitiveUsed, &value8608, status);
  if (status.isFatal()) return;

  if (nonBuffered_ == 0 && attr6253_.getCurrentValue() != 0) {
    // A buffer needs a timing primitive to pace it. Without one the commit stops here, before a
    // mechanism is chosen or any transfer is configured.
    if (timingPrimitiveUsed == 0) {
      tConflictingAttributesStatusDescription description;
      description.addU64Attribute(6253, attr6253_.getCurrentValue());
      description.addEnumAttribute(tAOTimingExpert::kSampleTimingTypeID, kOnDemand);
      nQVTNR100::raiseAtLine(status, kStatusNoTimingPrimitive, kSource, kLineNoTimingPrimitive, &description);
      return;
    }
    // The board's default applies only when no channel has a mechanism set by the user. It has to
    // be settled before configureWaitMode, which addresses either the stream settings or the DMA
    // expert depending on the mechanism.
    if (transferMechanismUserSet_ == 0)
      transferMechanism_ = boardDescriptor_->ao->interruptTransferDefault != 0 ? kTransferStream : kTransferDMA;
    configureWaitMode(timingPrimitiveUsed, status);
    configureBufferedOutput(kernelMode, userMode, status);
    return;
  }

  // In this branch the call matters for its check: a wait mode that is no longer in its default
  // state is refused when there is no buffered write to wait for.
  configureWaitMode(timingPrimitiveUsed, status);
  if (status.isFatal()) return;
  // An unbuffered task must have arrived at mechanism 10264. adjustBufferSize sets it when it
  // gives up a default buffer, whereas a mechanism chosen by the user is still present here and is
  // refused.
  if (nonBuffered_ == 1 && transferMechanism_ != kTransferNone) {
    nQVMDBG100::tStatus2Description description;
    tStatus2 items;
    nItems::addPropertyIDReportItem(kReportKeyPlainAttribute, kAttributeTransferMechanism, description, items);
    nItems::addEnumValueItem(kAttributeTransferMechanism, static_cast<i32>(transferMechanism_), description, items);
    nItems::addPropertyIDReportItem(kReportKeyPlainAttribute, tAOTimingExpert::kAcquisitionTypeID, description, items);
    nItems::addEnumValueItem(tAOTimingExpert::kAcquisitionTypeID, kHardwareTimedSinglePoint, description, items);
    nQVTNR100::raiseAtLine(status, kStatusUnbufferedTransfer, kSource, kLineUnbufferedTransfer, &description);
    return;
  }
  // Sample clock tasks enter nonBuffered_ with size 0, so a size other than 0 points to
  // hardware-timed single point, which is the acquisition type the report names.
  if (nonBuffered_ == 1 && attr6253_.get(status) != 0) {
    tConflictingAttributesStatusDescription description;
    description.addU64Attribute(6253, attr6253_.getCurrentValue());
    description.addEnumAttribute(tAOTimingExpert::kAcquisitionTypeID, kHardwareTimedSinglePoint);
    nQVTNR100::raiseAtLine(status, kStatusUnbufferedBuffer, kSource, kLineUnbufferedBuffer, &description);
    return;
  }
  // On-demand output has nonBuffered_ at 0 and so takes the DAC writer even on a board with a
  // single-point FIFO.
  if (nonBuffered_ == 1 && boardDescriptor_->ao->singlePointFIFO != 0)
    configureSinglePointFIFOOutput(kernelMode, userMode, status);
  else
    configureDACWriterOutput(timingPrimitiveUsed, value8608, kernelMode, userMode, status);
}

// Step 12: the onboard buffer size per channel.
void tDeprecatedAODeviceExpert::commitOnboardBufferSize(tStatus2& status) {
  if (status.isFatal()) return;
  const u64 n = channelExperts_.size();
  // Guards the narrowing of n in the division below. n cannot be 0 there, because commit returns
  // early when there are no channels.
  if (n > 0xFFFFFFFFull) {
    QVTNR_RAISE(status, kStatusBeyondU32);
    return;
  }
  // The integer division drops the remainder: a FIFO of 8191 shared by 4 channels gives 2047 each.
  const u32 perChannel = fifoSize_ / static_cast<u32>(n);
  if (!userSet(attr8971_)) {
    attr8971_.setValue(perChannel, status);
    return;
  }
  const u64 wanted = attr8971_.getUserDesiredValue();
  const u32 inSteps = boardDescriptor_->ao->onboardBufferInSteps;
  nQVPAL100::tVector<u32> allowed;
  if (inSteps != 0) {
    // The FIFO is offered in doubling steps from 64 bytes, converted to samples per channel. With
    // 1024 bytes, 2 bytes per sample and 2 channels the list is 16, 32, 64, 128 and 256. It
    // ascends, which the search below relies on.
    for (u64 k = kStepBytes; k <= fifoBytes_; k *= 2) {
      if (!allowed.push_back(static_cast<u32>((k / bytesPerSample_) / n))) {
        QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
        return;
      }
    }
    // The first allowed size at or above the user's value; none (an empty list, or every size
    // below it) is refused with the list as for a size the FIFO cannot give.
    for (u32 size : allowed) {
      // With that list and a share of 256, a wish for 100 is rounded up to 128. A wish for 300
      // exceeds the share, so each entry is skipped and the error follows.
      if (size < wanted || perChannel < wanted) continue;
      attr8971_.setValue(size, status);
      return;
    }
  } else if (wanted == perChannel) {
    return;
  }
  nQVMDBG100::tStatus2Description description;
  tStatus2 items;
  nItems::addReportValue<nQVMDBG100::tGUIDReportable>(description, kReportKeyDevice, items, deviceGUID_);
  description.addNewline(items);
  nItems::addPropertyIDReportItem(nItems::kReportKeyAttribute, 8971, description, items);
  addValueItem<u64>(description, nItems::kReportKeyRejectedValue, wanted, items);
  description.addNewline(items);
  if (inSteps != 0)
    nItems::addReportValue<nQVMDBG100::tIntrinsicTypeReportable<u32>>(description, nItems::kReportKeyAllowedValues,
                                                                       items, allowed);
  else
    addValueItem<u32>(description, nItems::kReportKeyAllowedValues, perChannel, items);
  // The list of allowed sizes may fail to fit into the report for lack of memory. That is raised
  // as the memory error, so a size error does not go out without its list.
  if (inSteps != 0 && items.getCode() == nQVPAL100::kStatusMemoryFull) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  nQVTNR100::raiseAtLine(status, kStatusOnboardSize, kSource, inSteps != 0 ? kLineOnboardSteps : kLineOnboardSize,
                         &description);
}

void tDeprecatedAODeviceExpert::configureWaitMode(u32 timingPrimitiveUsed, tStatus2& status) {
  if (status.isFatal()) return;
  const f64 seconds = attr8882_.getCurrentValue();
  // The product is cut to whole units, so 0.0025 becomes 2 and anything below 0.001 becomes 0.
  // Zero and negative values give 0 and never reach the unsigned conversion.
  const u32 sleep = seconds > 0.0 ? static_cast<u32>(seconds * 1000.0) : 0;
  const bool applicable = timingPrimitiveUsed != 0 && attr6253_.get(status) != 0 && nonBuffered_ == 0;
  // Sends the behavior to whichever part carries the data, the stream settings or the DMA expert.
  // With any other mechanism it does nothing. The sleep time goes along only for the sleep
  // behavior.
  auto send = [&](u32 behavior, bool withSleep) {
    if (transferMechanism_ == kTransferStream) {
      userModeStreamSettings_.getSettings().setBehavior(behavior, status);
      if (withSleep) userModeStreamSettings_.getSettings().setSleepTime(sleep, status);
    } else if (transferMechanism_ == kTransferDMA) {
      dmaExpert_->setWaitBehavior(behavior, status);
      if (withSleep) dmaExpert_->setSleepTime(sleep, status);
    }
  };
  // An untouched wait mode is not an error for an unbuffered task. For a buffered one sleeping is
  // chosen, and the attribute is set to 12547 so that it shows the mode in use.
  if (attr8881_.getState() == nQVMEL200::kStateDefault) {
    if (!applicable) return;
    send(kBehaviorSleep, true);
    attr8881_.setValue(kWaitSleep, status);
    return;
  }
  if (applicable) {
    switch (attr8881_.get(status)) {
      case kWaitPoll: send(kBehaviorYield, false); return;
      case kWaitBlocking: send(kBehaviorBlock, false); return;
      case kWaitSleep: send(kBehaviorSleep, true); return;
      default: return;
    }
  }
  // Only a wait mode outside its default state gets here, and only when no buffered write exists.
  // The timing attributes are fetched just for the report, which lists the settings that decide
  // whether a wait mode applies.
  nQVMEL200::tAttribute<i32>* timingType = timingAttribute<i32>(tAOTimingExpert::kSampleTimingTypeID, status);
  nQVMEL200::tAttribute<i32>* acquisition = timingAttribute<i32>(tAOTimingExpert::kAcquisitionTypeID, status);
  if (status.isFatal()) return;
  tConflictingAttributesStatusDescription description;
  description.addEnumAttribute(8881, attr8881_.getCurrentValue());
  description.addEnumAttribute(tAOTimingExpert::kSampleTimingTypeID, timingType->getCurrentValue());
  description.addEnumAttribute(tAOTimingExpert::kAcquisitionTypeID, acquisition->getCurrentValue());
  description.addU64Attribute(6253, attr6253_.getCurrentValue());
  description.addEnumAttribute(kAttributeTransferMechanismReported, static_cast<i32>(transferMechanism_));
  nQVTNR100::raiseAtLine(status, kStatusWaitMode, kSource, kLineWaitMode, &description);
}

void tDeprecatedAODeviceExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  // Tests the same condition under which commitGroundReference published the record, and so needs
  // no look at its registration.
  if (groundReferenceAllowed_ != 0) addControl(collector, groundRefSettings_.getPrimitiveID(), kCommit, status);
  if (transferMechanism_ == kTransferDMA && status.isNotFatal()) dmaExpert_->addCommitControlOperations(collector, status);
  // Both stream records are offered, and each is added only if it is registered. With another
  // mechanism they are passed over even if they are.
  if (transferMechanism_ == kTransferStream) {
    addControlWhenPublished(collector, userModeStreamSettings_, kCommit, status);
    addControlWhenPublished(collector, kernelModeStreamSettings_, kCommit, status);
  }
  for (tAOChannelExpert* channel : channelExperts_) {
    addControlWhenPublished(collector, channel->dacSettings(), kCommit, status);
    addControlWhenPublished(collector, channel->memoryMappedSettings(), kCommit, status);
  }
  addControlWhenPublished(collector, dacWriterSettings_, kCommit, status);
  addControlWhenPublished(collector, fifoSettings_, kCommit, status);
  if (status.isNotFatal()) timingExpert_->addCommitControlOperations(collector, status);
}

void tDeprecatedAODeviceExpert::addStartControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  if (transferMechanism_ == kTransferDMA) dmaExpert_->addStartControlOperations(collector, status);
  if (transferMechanism_ == kTransferStream) {
    addControlWhenPublished(collector, userModeStreamSettings_, kStart, status);
    addControlWhenPublished(collector, kernelModeStreamSettings_, kStart, status);
  }
  addControlWhenPublished(collector, fifoSettings_, kStart, status);
  // The timing primitive is added last, after transfer and FIFO, so the parts that supply data
  // come before the one that paces them. The stop list begins with it for the same reason.
  if (timingExpert_->isRegistered()) addControl(collector, timingExpert_->getRuntimePrimitiveID(), kStart, status);
}

void tDeprecatedAODeviceExpert::addStopControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  if (timingExpert_->isRegistered()) addControl(collector, timingExpert_->getRuntimePrimitiveID(), kStop, status);
  addControlWhenPublished(collector, fifoSettings_, kStop, status);
  // The DAC writer and the channels' memory-mapped settings get a stop operation although the
  // start list does not contain them.
  addControlWhenPublished(collector, dacWriterSettings_, kStop, status);
  for (tAOChannelExpert* channel : channelExperts_)
    addControlWhenPublished(collector, channel->memoryMappedSettings(), kStop, status);
  if (transferMechanism_ == kTransferDMA && status.isNotFatal()) dmaExpert_->addStopControlOperations(collector, status);
  if (transferMechanism_ == kTransferStream) {
    addControlWhenPublished(collector, userModeStreamSettings_, kStop, status);
    addControlWhenPublished(collector, kernelModeStreamSettings_, kStop, status);
  }
}

void tDeprecatedAODeviceExpert::addUncommitControlOperations(tControlOperationCollector& collector,
                                                             tStatus2& status) {
  if (status.isFatal()) return;
  // The ground reference comes first here as it does in the commit list; the remaining groups
  // follow in the reverse of their commit order. Both lists cover the same records, so a record
  // added to one belongs in the other as well.
  if (groundReferenceAllowed_ != 0) addControl(collector, groundRefSettings_.getPrimitiveID(), kUncommit, status);
  if (status.isNotFatal()) timingExpert_->addUncommitControlOperations(collector, status);
  addControlWhenPublished(collector, fifoSettings_, kUncommit, status);
  addControlWhenPublished(collector, dacWriterSettings_, kUncommit, status);
  for (tAOChannelExpert* channel : channelExperts_) {
    addControlWhenPublished(collector, channel->dacSettings(), kUncommit, status);
    addControlWhenPublished(collector, channel->memoryMappedSettings(), kUncommit, status);
  }
  // The mechanism is read from the member at the time of this call. It must still be the one the
  // task was committed with, or the operations would go to the wrong transfer path.
  if (transferMechanism_ == kTransferDMA && status.isNotFatal())
    dmaExpert_->addUncommitControlOperations(collector, status);
  if (transferMechanism_ == kTransferStream) {
    addControlWhenPublished(collector, userModeStreamSettings_, kUncommit, status);
    addControlWhenPublished(collector, kernelModeStreamSettings_, kUncommit, status);
  }
}
}  // namespace nQVTNX100
