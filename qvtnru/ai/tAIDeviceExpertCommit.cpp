// The AI device expert's verification pass (scan list, timing, transfer decisions, subsystem record)
// and what it hands the framework afterwards: the device terminal and the control operations of
// commit, start, stop and uncommit.
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/ai/tAIDigitizerSubExpert.h"
#include "qvtnru/ai/tAITimingExpert.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::tControlOperationCollector;
using nQVTNR100::f64k;

// Raised in commit when the channel count does not fit the 32-bit count that the timing expert
// takes.
constexpr i32 kStatusTooManyChannels = -50175;
constexpr i32 kStatusNoObject = -50004;
constexpr u32 kCommitCode = 1;
constexpr u32 kStartCode = 2;
constexpr u32 kStopCode = 3;
constexpr u32 kUncommitCode = 4;
// The phase codes bracket the plain ones for the subsystem record: 4100 is collected before the
// sequence's start operations and kStartCode at the very end, while on stop kStopCode is collected
// before the sequence's stop operations and 4101 after them.
constexpr u32 kStartPhaseCode = 4100;
constexpr u32 kStopPhaseCode = 4101;

// {ID, code} of a record while its manager has published it.
template <class M>
void addOperation(M& manager, u32 code, tControlOperationCollector& collector, tStatus2& status) {
  // An unpublished record adds nothing, so callers need not test the manager first. The fatal
  // check lets a row of these calls run on after a failure without collecting more.
  if (status.isFatal() || !manager.isRegistered()) return;
  const nQVMRL100::tControlOperation operation{manager.getPrimitiveID(), code};
  collector.add(operation, status);
}

nQVMEL200::tAttribute<nQVTVXS100::tCaseInsensitiveBasicString>* sourceAttribute(nQVMEL200::tAttributeBase* a) {
  return nQVORB100::castTo<nQVMEL200::tAttribute<nQVTVXS100::tCaseInsensitiveBasicString>>(a);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Verification pass

void tAIDeviceExpert::commit(tStatus2& status) {
  if (status.isFatal()) return;
  // A failed initialize keeps only the members made before the failure, so either expert can still
  // be null here.
  if (!timingExpert_ || !digitizer_) {
    QVTNR_RAISE(status, kStatusNoObject);
    return;
  }
  // The figures the steps hand each other, for this call only.
  tAISharedSettingsBlock shared;
  tScanListResult scan;
  tAnalogTriggerSourceRecord triggerRecord;
  // Both buildScanList and verifyTiming get this pointer to the local record, so it is valid only
  // until commit returns.
  tAnalogTriggerSourceRecord* triggerSource = &triggerRecord;
  nQVMEL200::tAttributeBase* startSource = nullptr;
  nQVMEL200::tAttributeBase* referenceSource = nullptr;
  nQVMEL200::tAttributeBase* pauseSource = nullptr;
  f64k convertDelay, convertRate, sampleRate;
  f64 maxSampleRate = 0.0;
  u32 sampleTimingType = 0, continuous = 0, packScans = 0, readKind = 0, value8784 = 0, code8783 = 0;
  u64 pretriggerSamples = 0, samplesPerChannel = 0, value8980 = 0;

  // 1 to 3
  timingExpert_->getTriggerChannelSourceAttributes(&startSource, &referenceSource, &pauseSource, status);
  const std::size_t channels = digitizer_->getChannelList().size();
  // The count is checked before the cast below, which would turn 0x100000001 channels into 1. An
  // earlier fatal status is kept rather than replaced.
  if (channels > 0xFFFFFFFFu && status.isNotFatal()) QVTNR_RAISE(status, kStatusTooManyChannels);
  timingExpert_->prepareVerification(&sampleRate, &maxSampleRate, &sampleTimingType, static_cast<u32>(channels),
                                     status);
  // 4, 5
  if (status.isNotFatal())
    digitizer_->buildScanList(shared, sourceAttribute(startSource), sourceAttribute(referenceSource),
                              sourceAttribute(pauseSource), triggerSource, scan, status);
  // This needs the scan list's figures (channel count, entries and the accessory's times), so it
  // must follow buildScanList. The timing figures it is handed here are the ones the transfer
  // decision and the sample times use further down.
  timingExpert_->verifyTiming(shared.reference6146, scan.channelCount, scan.accessory.mode,
                              scan.accessory.minimumInterval, scan.accessory.trackHoldTimeA,
                              scan.accessory.trackHoldTimeB, triggerSource, scan.channelsPerEntry, convertDelay,
                              convertRate, sampleTimingType, sampleRate, maxSampleRate, continuous, packScans,
                              pretriggerSamples, samplesPerChannel, readKind, value8784, code8783, value8980, status);
  // 6, 7
  tDataTransferFigures transfer;
  // Set outside the check below because publishTimingSettings receives this value even when the
  // transfer decision is skipped; the other fields matter only to configureDataTransfer.
  transfer.value6284 = shared.reference6284;
  if (status.isNotFatal()) {
    transfer.channelCount = scan.channelCount;
    transfer.mechanismSet = shared.anySet6177;
    transfer.channelMechanism = shared.reference6177;
    transfer.value6284SetByUser = shared.anyUserSet6284;
    transfer.conditionSet = shared.anySet6283;
    transfer.condition = shared.reference6283;
    transfer.threshold = shared.reference8972;
    transfer.timingType = sampleTimingType;
    transfer.rate = sampleRate;
    transfer.maxScanRate = maxSampleRate;
    transfer.continuous = continuous;
    // The same figure is kept in waitFlag_ at the end of the pass, so the single-point transfer
    // decision and the wait record's control operations follow one value.
    transfer.singlePoint = packScans;
    transfer.pretriggerSamples = pretriggerSamples;
    transfer.samplesPerChannel = samplesPerChannel;
    transfer.bufferReadKind = readKind;
    transfer.value8784 = value8784;
    transfer.code8783 = code8783;
    transfer.value8980 = value8980;
    configureDataTransfer(transfer, status);
  }
  // Must come after configureDataTransfer, which can change value6284 and sets timingFlag in the
  // same structure. If that step was skipped, timingFlag is still 0.
  timingExpert_->publishTimingSettings(transfer.value6284, transfer.timingFlag, status);
  // 8, 9
  if (status.isNotFatal()) {
    const u32 startsAtOnce = timingExpert_->startsWithoutTrigger(status);
    // Written before the publish below so that the published record carries it.
    // addStartControlOperations asks the timing expert the same question again to decide on the
    // subsystem's start code.
    if (status.isNotFatal()) subsystem_.getSettings().value2 = startsAtOnce;
  }
  subsystem_.publish(status);
  // A failure up to here leaves the sequence, waitFlag_ and attribute 8970 as the last pass that
  // got further left them.
  if (status.isFatal()) return;

  // 10 to 13
  f64k firstSampleTime = convertDelay;
  f64k spacing;
  // The spacing is the reciprocal of the convert rate, so a known 250000 per second gives 4
  // microseconds. An unknown, zero or negative rate leaves the spacing at its default and avoids a
  // division by zero.
  if (convertRate.known && convertRate.value > 0.0) spacing = f64k{1.0 / convertRate.value, 1};
  digitizer_->assignSampleTimes(firstSampleTime, spacing, status);
  // The sequence exists only once something has requested it, hence the null test here and in the
  // control operation methods.
  if (sequence_) sequence_->clear(status);
  // All four control operation methods read this flag, so the wait record takes part in commit,
  // start, stop and uncommit alike until the next pass changes it.
  waitFlag_ = packScans;
  const u32 width = sampleWidth();
  // No channel (or a board record without a sample width) leaves 8970 as it is.
  if (status.isNotFatal() && scan.channelCount != 0 && width != 0) {
    // Whole samples per channel that fit in the FIFO, rounded down: 8192 bytes at 2 bytes a sample
    // hold 4096 samples, which is 1024 for each of 4 channels or 1365 for each of 3.
    const u64 perChannel = (fifoBytes_ / width) / scan.channelCount;
    if (perChannel != attr8970_.getCurrentValue()) attr8970_.setValue(perChannel, status);
  }
}

// ---------------------------------------------------------------------------------------------
// Terminal and control operations

void tAIDeviceExpert::getTerminals(nQVMSEL200::tTerminalCollector& collector, u32& provided, tStatus2& status) {
  if (status.isFatal()) return;
  // While the DMA tap is published the DMA expert supplies the terminals, and this expert's own
  // terminal and its changed flag stay untouched.
  if (dmaTap_.isRegistered() && dmaExpert_) {
    provided = 1;
    dmaExpert_->getTerminals(collector, provided, status);
    return;
  }
  const nQVMSEL200::tTerminal* terminal = &terminal_;
  collector.add(terminal, status);
  terminalChanged_ = 0;
  provided = 1;
}

// The tap that reads go through takes the commit and uncommit operations (its supervisor starts and
// stops the hardware then): the user tap where one is published, else the kernel tap, which is then
// the only tap of its kind and the one the terminal names.
void tAIDeviceExpert::addReadingTapOperation(const tTapPair& pair, u32 code, tControlOperationCollector& collector,
                                             tStatus2& status) {
  tTapManager& user = taps_[pair.user];
  // With neither tap published the kernel manager is passed on and addOperation drops it, so no
  // operation is collected for the pair.
  addOperation(user.isRegistered() ? user : taps_[pair.kernel], code, collector, status);
}

// The order matters: routing, timing, wait, subsystem, FIFO tap, DMA ring tap, scanning, then the
// DMA expert. addUncommitControlOperations collects the exact reverse, so a step added here needs
// its counterpart at the mirrored place there.
void tAIDeviceExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  if (sequence_) sequence_->addTriggerRoutingCommitOperations(collector, status);
  if (timingExpert_ && status.isNotFatal()) timingExpert_->addCommitControlOperations(collector, status);
  if (waitFlag_) addOperation(wait_, kCommitCode, collector, status);
  addOperation(subsystem_, kCommitCode, collector, status);
  addReadingTapOperation(kTapPairs[0], kCommitCode, collector, status);
  addReadingTapOperation(kTapPairs[1], kCommitCode, collector, status);
  if (sequence_ && status.isNotFatal()) sequence_->addScanningCommitOperations(collector, status);
  if (dmaExpert_ && dmaTap_.isRegistered() && status.isNotFatal())
    dmaExpert_->addCommitControlOperations(collector, status);
}

void tAIDeviceExpert::addStartControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  // The receiving side comes first, user stream and then DMA, ahead of the subsystem and the
  // timing expert. Stop collects these two last, in reverse.
  addOperation(userStream_, kStartCode, collector, status);
  if (dmaExpert_ && dmaTap_.isRegistered() && status.isNotFatal())
    dmaExpert_->addStartControlOperations(collector, status);
  addOperation(subsystem_, kStartPhaseCode, collector, status);
  if (sequence_ && status.isNotFatal()) {
    sequence_->addPreScanningStartOperations(collector, status);
    sequence_->addScanningStartOperations(collector, status);
  }
  if (waitFlag_) addOperation(wait_, kStartPhaseCode, collector, status);
  if (timingExpert_ && status.isNotFatal()) timingExpert_->addStartControlOperations(collector, status);
  // The subsystem's own start code comes after everything else, and only if the timing expert
  // reports a start without a trigger; otherwise the subsystem gets just the start phase code.
  if (timingExpert_ && status.isNotFatal() && timingExpert_->startsWithoutTrigger(status) != 0)
    addOperation(subsystem_, kStartCode, collector, status);
}

void tAIDeviceExpert::addStopControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  if (timingExpert_) timingExpert_->addStopControlOperations(collector, status);
  // Added whenever the subsystem record is published, whether or not start had collected
  // kStartCode for it.
  addOperation(subsystem_, kStopCode, collector, status);
  if (waitFlag_) addOperation(wait_, kStopPhaseCode, collector, status);
  if (sequence_ && status.isNotFatal()) {
    sequence_->addScanningStopOperations(collector, status);
    sequence_->addPostScanningStopOperations(collector, status);
  }
  // The closing phase waits until the sequence's scanning and post-scanning stops are collected,
  // mirroring start, where the opening phase precedes the sequence.
  addOperation(subsystem_, kStopPhaseCode, collector, status);
  if (dmaExpert_ && dmaTap_.isRegistered() && status.isNotFatal())
    dmaExpert_->addStopControlOperations(collector, status);
  addOperation(userStream_, kStopCode, collector, status);
}

void tAIDeviceExpert::addUncommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  if (dmaExpert_ && dmaTap_.isRegistered()) dmaExpert_->addUncommitControlOperations(collector, status);
  if (sequence_ && status.isNotFatal()) sequence_->addScanningUncommitOperations(collector, status);
  // The DMA ring pair goes before the FIFO pair, the opposite of commit.
  addReadingTapOperation(kTapPairs[1], kUncommitCode, collector, status);
  addReadingTapOperation(kTapPairs[0], kUncommitCode, collector, status);
  addOperation(subsystem_, kUncommitCode, collector, status);
  if (waitFlag_) addOperation(wait_, kUncommitCode, collector, status);
  if (timingExpert_ && status.isNotFatal()) timingExpert_->addUncommitControlOperations(collector, status);
  if (sequence_ && status.isNotFatal()) sequence_->addTriggerRoutingUncommitOperations(collector, status);
}
}  // namespace nQVTNX100
