// The AO device expert's three data paths: a buffered transfer moved by the buffer output stream
// or the DMA expert, the DAC writer (or the channels' memory-mapped writers) without a buffer, and
// the single-point FIFO. Each publishes its own records and withdraws the other paths'.
#include "framework/dbg/tIntrinsicTypeReportable.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;
namespace nItems = nQVTNR100::nQVMORWEN_1_0;

// The source name and the kLine constants are handed to raiseAtLine as they stand, so editing the
// methods below does not move the position that an error reports.
constexpr const char* kSource = "source/qvmfxx/ao/tDeprecatedAODeviceExpert";
constexpr i32 kLineBufferWithoutTransfer = 888;
constexpr i32 kLineBufferWithMemoryMapping = 900;
constexpr i32 kLineStreamUpdateBlocks = 970;
constexpr i32 kLineStreamBufferBlocks = 977;
constexpr i32 kLineDMAUpdateBlocks = 1053;
constexpr i32 kLineDMABufferBlocks = 1060;
constexpr i32 kLineDMAOnboardBytes = 1083;
constexpr i32 kLineDMAOnboardMultiple = 1111;
constexpr i32 kLineStreamTooSmall = 1299;
constexpr i32 kLineWriterWithTransfer = 1399;
constexpr i32 kLineMemoryMapping8608 = 1442;
constexpr i32 kLineMemoryMappingUnbuffered = 1443;

constexpr i32 kStatusBufferWithoutTransfer = -200767;
constexpr i32 kStatusBufferWithMemoryMapping = -200169;
constexpr i32 kStatusUpdateBlocks = -200692;
constexpr i32 kStatusBufferBlocks = -200693;
constexpr i32 kStatusDMAOnboardBytes = -200917;
constexpr i32 kStatusDMAOnboardMultiple = -200877;
constexpr i32 kStatusStreamTooSmall = -200294;
constexpr i32 kStatusWriterWithTransfer = -200768;
constexpr i32 kStatusMemoryMapping8608 = -200830;
constexpr i32 kStatusMemoryMappingUnbuffered = -200995;
constexpr i32 kStatusBeyondU32 = -50175;

constexpr u32 kTransferStream = 10204;
constexpr u32 kTransferNone = 10264;
constexpr i32 kContinuous = 10123;
constexpr u32 kConditionEmpty = 10235;
constexpr u32 kConditionHalfEmpty = 10239;
constexpr u32 kConditionNotFull = 10242;
constexpr u32 kDMARequestCondition = 0x10003;
constexpr u32 kDMARequestWhenEmpty = 0x1000d;
constexpr u32 kDMARequestOtherwise = 0x1000c;
constexpr u32 kDMABurstAttribute = 3;
constexpr u32 kDMABurstUnits = 4;
constexpr u32 kDMAUnitBytesAttribute = 2;
constexpr u32 kDMAChannelAttribute = 0;
constexpr u32 kProducedControlCode = 267;
constexpr u32 kDACBitsOfTwoByteSamples = 16;
// These three path codes go into fifo.value3, so the FIFO record tells which of stream, DMA or
// single point feeds it.
constexpr u32 kStreamPath = 1;
constexpr u32 kDMAPath = 0;
constexpr u32 kSinglePointPath = 2;
constexpr u32 kUpdate = 1;
// The two modes are passed to the channels' publish calls. The DAC writer path passes kTimedMode
// or a plain 0, the other two paths pass kSinglePointMode.
constexpr u32 kSinglePointMode = 1;
constexpr u32 kTimedMode = 2;
// All bits set in fifo.value8 marks a generation without a sample limit; a finite one stores its
// sample total there.
constexpr u64 kEndless = ~u64{0};

constexpr i32 kReportKeySecondValue = 84;
constexpr i32 kReportKeyPlainAttribute = 166;
constexpr u32 kAttributeChannelCount = 8577;

// The FIFO code, request threshold and DMA request value of a transfer condition.
struct tConditionCodes {
  i32 code;
  // Counted in samples, not bytes; configureBufferedOutput doubles it for the output stream.
  u32 threshold;
  u32 dmaRequest;
};
// Half of a FIFO of size 0 or 1 gives a threshold of 0, which the caller lifts to 1. An unknown
// condition does not fail here: it yields code -1 with a threshold of 1.
tConditionCodes conditionCodes(u32 condition, u32 fifoSize) {
  switch (condition) {
    case kConditionEmpty: return {0, 1, kDMARequestWhenEmpty};
    case kConditionHalfEmpty: return {1, fifoSize / 2, kDMARequestOtherwise};
    case kConditionNotFull: return {2, fifoSize, kDMARequestOtherwise};
    default: return {-1, 1, kDMARequestOtherwise};
  }
}

// The n-th channel's place in the sample aggregate.
u32 byteOffset(std::size_t position) { return static_cast<u32>(2 * position); }

// A count that must fit 32 bits; -50175 (the value truncated) when it does not.
u32 narrow(u64 value, tStatus2& status) {
  // An error already in the status is kept rather than replaced. The return value is truncated
  // either way (0x100000002 comes back as 2), so a caller has to look at the status before relying
  // on it.
  if (value > 0xFFFFFFFFull && status.isNotFatal()) QVTNR_RAISE(status, kStatusBeyondU32);
  return static_cast<u32>(value);
}

template <class T>
void addPlainValue(nQVMDBG100::tStatus2Description& description, i32 key, const T& value, tStatus2& items) {
  nItems::addReportValue<nQVMDBG100::tIntrinsicTypeReportable<T>>(description, key, items, value);
}

// The wait expert sends its commands through the runtime of the task's manager.
nQVMRL110::iRuntime* runtimeOf(nQVORB100::tObject* owner) {
  // An owner that is not a tPrimitiveSettingsManager gives a null runtime, which is passed on to
  // the wait expert's initialize.
  auto* manager = nQVORB100::castTo<nQVMRU220::tPrimitiveSettingsManager>(owner);
  return manager ? &manager->getRuntime() : nullptr;
}
}  // namespace

// Sets up the buffered path in a fixed order: refuse conflicting settings, withdraw the DAC
// writer, choose the transfer condition, configure the stream or the DMA expert, and only then
// fill and publish the FIFO record, because that record needs the primitive IDs the transfer step
// hands back. The channels' output expressions come last and are tied to the same stream ID.
void tDeprecatedAODeviceExpert::configureBufferedOutput(const nQVMRL100::tEnvironmentID&,
                                                        const nQVMRL100::tEnvironmentID& userMode, tStatus2& status) {
  if (status.isFatal()) return;
  if (transferMechanism_ == kTransferNone) {
    tConflictingAttributesStatusDescription description;
    description.addU64Attribute(6253, attr6253_.getCurrentValue());
    description.addEnumAttribute(308, static_cast<i32>(kTransferNone));
    nQVTNR100::raiseAtLine(status, kStatusBufferWithoutTransfer, kSource, kLineBufferWithoutTransfer, &description);
    return;
  }
  // Both conflict checks stand before the first withdraw, so a refused configuration leaves the
  // records published so far untouched.
  if (memoryMapping_ != 0) {
    tConflictingAttributesStatusDescription description;
    description.addU32Attribute(6287, memoryMapping_);
    description.addEnumAttribute(308, static_cast<i32>(transferMechanism_));
    nQVTNR100::raiseAtLine(status, kStatusBufferWithMemoryMapping, kSource, kLineBufferWithMemoryMapping, &description);
    return;
  }
  dacWriterSettings_.withdraw(status);
  for (tAOChannelExpert* channel : channelExperts_)
    channel->publishChannelSettings(kSinglePointMode, status);

  const u32 n = narrow(channelExperts_.size(), status);
  if (status.isFatal()) return;
  const bool dma = transferMechanism_ == kTransferDMA;
  // The FIFO is shared by all channels. DMA rounds the shares up and the stream rounds them down:
  // with 8191 samples and 4 channels, perChannel is 2048 for DMA and 2047 for the stream, half is
  // 1024 and 1023. A tiny FIFO still gets a half of 1.
  u32 perChannel = fifoSize_ / n;
  if (dma && fifoSize_ % n != 0) ++perChannel;
  u32 half = fifoSize_ / (2 * n);
  if (dma && fifoSize_ % (2 * n) != 0) ++half;
  if (half == 0) half = 1;

  u32 count = 1;
  // Has to run before conditionCodes, since it may replace transferCondition_. For DMA it leaves
  // count at 1.
  chooseTransferCondition(count, n, perChannel, half, status);
  tConditionCodes codes = conditionCodes(transferCondition_, fifoSize_);
  if (codes.threshold == 0) codes.threshold = 1;

  u32 streamID = nQVMRL100::kNoPrimitiveID;
  u32 field10 = 0;
  // The stream wants its threshold in bytes, two per sample, while DMA wants the request code.
  // Both hand back two IDs: streamID for the channel expressions and field10 for the FIFO record.
  // With any other mechanism they keep their initial values.
  if (transferMechanism_ == kTransferStream)
    configureOutputStream(n, 2 * codes.threshold, userMode, streamID, field10, status);
  else if (dma)
    configureDMATransfer(n, codes.dmaRequest, streamID, field10, status);
  if (status.isFatal()) return;

  nQVMEL200::tAttribute<i32>* acquisition = timingAttribute<i32>(tAOTimingExpert::kAcquisitionTypeID, status);
  nQVMEL200::tAttribute<u64>* updates = timingAttribute<u64>(tAOTimingExpert::kUpdateCountID, status);
  // The attribute pointers are used only after this check, because a failed lookup shows in the
  // status.
  if (status.isFatal()) return;
  const bool endless = acquisition->get(status) == kContinuous;
  const u64 updateCount = updates->get(status);
  if (status.isFatal()) return;
  nQVTNR100::tAOFIFOSettings& fifo = fifoSettings_.getSettings();
  fifo.value2 = codes.code;
  fifo.value3 = static_cast<i32>(dma ? kDMAPath : kStreamPath);
  fifo.value7 = count;
  fifo.value1 = fifoSize_;
  fifo.runtimeBufferStreamKernelModePrimitiveID = field10;
  // The total counts samples of all channels: 4 channels with 1000 updates give 4000. With onboard
  // memory only, the buffer size decides instead of the update count, even when the generation is
  // continuous.
  fifo.value8 = onboardMemoryOnly_ != 0 ? u64{n} * attr6253_.getCurrentValue() : (endless ? kEndless : u64{n} * updateCount);
  fifo.value5 = onboardMemoryOnly_;
  fifo.value4 = regenerationAllowed_;
  // The settings object outlives the call, so the list is emptied first; otherwise the DAC numbers
  // of an earlier configuration would stay in front of the new ones.
  fifo.dacNumbers.clear();
  for (const tAOChannelExpert* channel : channelExperts_) fifo.appendValue(channel->getDACIndex(), status);
  if (dma) {
    // The DMA expert's IDs are read here, after configureDMATransfer has applied its settings. The
    // stream path names its kernel-mode record instead and leaves value11 alone.
    fifo.value9 = dmaExpert_->getTransferPrimitiveID(status);
    fifo.value11 = dmaExpert_->getCoordinatorPrimitiveID(status);
  } else {
    fifo.value9 = kernelModeStreamSettings_.getPrimitiveID();
  }
  fifoSettings_.publish(status, kUpdate);
  // Each sample takes two bytes in the aggregate, so the channel at index 2 starts at byte 4. The
  // order of channelExperts_ is thus also the order of samples in the data, and it matches the DAC
  // numbers appended above.
  for (std::size_t k = 0; k < channelExperts_.size(); ++k)
    channelExperts_[k]->configureOutputExpressions(streamID, byteOffset(k), status);
}

// Steps 7.2 and 8.2: the update count and the buffer in whole transfer blocks.
void tDeprecatedAODeviceExpert::checkTransferBlocks(u32 n, i32 lineUpdates, i32 lineBuffer, tStatus2& status) {
  // Applies to finite generations on boards whose transfer block is larger than one sample.
  // Samples of all channels are counted together: with a block of 2, 3 channels and 5 updates make
  // 15 samples and are refused, while 6 updates make 18 and pass.
  if (status.isFatal()) return;
  const u32 block = boardDescriptor_->ao->transferBlockSamples;
  nQVMEL200::tAttribute<i32>* acquisition = timingAttribute<i32>(tAOTimingExpert::kAcquisitionTypeID, status);
  nQVMEL200::tAttribute<u64>* updates = timingAttribute<u64>(tAOTimingExpert::kUpdateCountID, status);
  // The fatal test comes first in this condition so that acquisition is not dereferenced after a
  // failed lookup.
  if (status.isFatal() || acquisition->get(status) == kContinuous || block <= 1) return;
  const struct {
    u32 id;
    u64 value;
    i32 code;
    i32 line;
  } checks[] = {{tAOTimingExpert::kUpdateCountID, updates->get(status), kStatusUpdateBlocks, lineUpdates},
                {6253, attr6253_.getCurrentValue(), kStatusBufferBlocks, lineBuffer}};
  // The update count is tested before the buffer size, and an error from the first ends the loop.
  // The caller's two kLine values keep the stream's and the DMA path's reports apart.
  for (const auto& c : checks) {
    if (status.isFatal()) return;
    // The product is formed in 64 bits, as n times a large count may not fit in 32.
    if ((u64{n} * c.value) % block == 0) continue;
    tGenericStatusDescription description;
    description.addPropertyIDItem(nItems::kReportKeyAttribute, c.id);
    description.addU64Item(nItems::kReportKeyValue, c.value);
    description.addPropertyEnumValue(kAttributeChannelCount, static_cast<i32>(n));
    nQVTNR100::raiseAtLine(status, c.code, kSource, c.line, &description);
  }
}

// Fills and publishes the user-mode and the kernel-mode stream record, then points the terminal at
// the user-mode stream. thresholdBytes is already in bytes. streamID and field10 are written only
// on success.
void tDeprecatedAODeviceExpert::configureOutputStream(u32 n, u32 thresholdBytes, const nQVMRL100::tEnvironmentID& userMode,
                                                      u32& streamID, u32& field10, tStatus2& status) {
  // An earlier configuration may have used DMA, so that transfer is released before the stream
  // takes over.
  if (dmaConfigured_ != 0) dmaExpert_->release(status);
  checkTransferBlocks(n, kLineStreamUpdateBlocks, kLineStreamBufferBlocks, status);
  if (status.isFatal()) return;
  // Both IDs are fetched before anything is published, because the user-mode record has to carry
  // the kernel-mode ID.
  const u32 kernelStream = kernelModeStreamSettings_.getPrimitiveID();
  const u32 userStream = userModeStreamSettings_.getPrimitiveID();
  nQVLMSRL100::tBufferOutputStreamUserModeSettings& user = userModeStreamSettings_.getSettings();
  user.setKernelPrimitiveID(kernelStream, status);
  user.setMainBufferSizeInSampleAggregates(narrow(attr6253_.getCurrentValue(), status), status);
  user.setSampleAggregateSizeInBytes(2 * n, status);
  user.setIsRegenerationFromMainBufferAllowed(regenerationAllowed_, status);
  user.setAccessorDeployment(1, status);
  user.setUseOnlyOnboardMemory(onboardMemoryOnly_, status);
  // The timing primitive is named as the source of the produced count only when the host buffer
  // takes part; with onboard memory only, both setters are skipped.
  if (onboardMemoryOnly_ == 0) {
    user.setSampleAggregatesProducedPrimitiveID(timingExpert_->getRuntimePrimitiveID(), status);
    user.setSampleAggregatesProducedControlCode(kProducedControlCode, status);
  }
  user.setDeviceFIFOTransferRequestConditionInBytes(thresholdBytes, status);
  // Read once, before acceptChanges, so that both records are published with the same link value.
  const u32 links = user.requiresModifiedLinks();
  userModeStreamSettings_.publish(status, links);
  user.acceptChanges(status);
  nQVLMSRL100::tBufferOutputStreamKernelModeSettings& kernel = kernelModeStreamSettings_.getSettings();
  kernel.setAccessorDeployment(1, status);
  kernelModeStreamSettings_.publish(status, links);
  kernel.acceptChanges(status);
  if (status.isFatal()) return;
  // Reached only when both records were published without an error. configureDMATransfer reads
  // this flag to decide whether there are stream records to withdraw.
  streamSettingsInUse_ = 1;
  terminal_.setStreamFlavor(bufferOutputStreamFlavor_);
  terminal_.setEnvironment(userMode);
  terminal_.setRawDataWidth(2 * n);
  terminal_.setPrimitiveID(userStream);
  terminal_.setMaskingEnabled(0);
  // The channel expressions refer to the user-mode stream, the FIFO record to the kernel-mode one.
  streamID = userStream;
  field10 = kernelStream;
}

// Checks the onboard threshold and the buffer against the board's rules, hands the complete
// settings to the DMA expert, applies them, and reads back the stream IDs. The terminal is not
// touched here, unlike in configureOutputStream.
void tDeprecatedAODeviceExpert::configureDMATransfer(u32 n, u32 dmaRequest, u32& streamID, u32& field10,
                                                     tStatus2& status) {
  if (streamSettingsInUse_ != 0) {
    // The FIFO record goes first, since it refers to the kernel-mode stream that is withdrawn
    // after it.
    fifoSettings_.withdraw(status);
    userModeStreamSettings_.withdraw(status);
    kernelModeStreamSettings_.withdraw(status);
    if (status.isFatal()) return;
  }
  checkTransferBlocks(n, kLineDMAUpdateBlocks, kLineDMABufferBlocks, status);
  nQVMEL200::tAttribute<u64>* onboard = timingAttribute<u64>(tAOTimingExpert::k8981ID, status);
  nQVMEL200::tAttribute<u64>* updates = timingAttribute<u64>(tAOTimingExpert::kUpdateCountID, status);
  nQVMEL200::tAttribute<i32>* acquisition = timingAttribute<i32>(tAOTimingExpert::kAcquisitionTypeID, status);
  nQVMEL200::tAttribute<f64>* rate = timingAttribute<f64>(4932, status);
  // Catches an error from the block check as well as from the four lookups.
  if (status.isFatal()) return;
  const u64 onboardSize = onboard->get(status);
  const u64 buffer = attr6253_.getCurrentValue();
  // With samples of two bytes, the onboard threshold must fill whole groups of 4 bytes. One
  // channel with a threshold of 3 gives 6 bytes and is refused; with an even number of channels
  // each threshold passes.
  if (boardDescriptor_->ao->dacBits <= kDACBitsOfTwoByteSamples && (2 * u64{n} * onboardSize) % 4 != 0) {
    nQVMDBG100::tStatus2Description description;
    // Building the report uses its own status, so trouble there does not mix with the error that
    // is raised.
    tStatus2 items;
    nItems::addPropertyIDReportItem(kReportKeyPlainAttribute, tAOTimingExpert::k8981ID, description, items);
    addPlainValue<u64>(description, nItems::kReportKeyRejectedValue, onboardSize, items);
    nQVTNR100::raiseAtLine(status, kStatusDMAOnboardBytes, kSource, kLineDMAOnboardBytes, &description);
    return;
  }
  // The buffer has to hold a whole number of thresholds: 1024 with 256 passes, 1000 with 256
  // leaves 232 and is refused. A threshold of 0 means none is set; testing it first also avoids a
  // division by zero.
  if (onboardSize != 0 && buffer % onboardSize != 0) {
    nQVMDBG100::tStatus2Description description;
    tStatus2 items;
    nItems::addPropertyIDReportItem(kReportKeyPlainAttribute, tAOTimingExpert::k8981ID, description, items);
    addPlainValue<u64>(description, nItems::kReportKeyRejectedValue, onboardSize, items);
    addPlainValue<u64>(description, kReportKeySecondValue, buffer, items);
    nQVTNR100::raiseAtLine(status, kStatusDMAOnboardMultiple, kSource, kLineDMAOnboardMultiple, &description);
    return;
  }
  if (status.isFatal()) return;
  nQVLMSDX100::iOutputDMADataTransferExpert& mover = *dmaExpert_;
  mover.setTransferThreshold(narrow(onboardSize, status), status);
  mover.setThresholdEnabled(onboardSize != 0 ? 1 : 0, status);
  // The parameter set must be complete before setDMAParameters passes it to the expert below. The
  // request code comes from conditionCodes, so it differs only between the empty condition and the
  // others.
  dmaParameters_.setEnumeratedAttribute(kDMARequestCondition, dmaRequest, status);
  dmaParameters_.set32BitAttribute(kDMABurstAttribute, kDMABurstUnits, status);
  // Two bytes per sample: a transfer block of 2 samples gives units of 4 bytes.
  dmaParameters_.set32BitAttribute(kDMAUnitBytesAttribute, 2 * boardDescriptor_->ao->transferBlockSamples, status);
  dmaParameters_.set32BitAttribute(kDMAChannelAttribute, 2 * n, status);
  mover.setDevice(deviceGUID_, status);
  mover.setDMAParameters(dmaParameters_, status);
  mover.setSampleAggregateSizeInBytes(2 * n, status);
  mover.setRegenerationAllowed(regenerationAllowed_, status);
  mover.setUseOnlyOnboardMemory(onboardMemoryOnly_, status);
  // With onboard memory only, the transfer is one finite pass over the buffer, so the continuous
  // flag below is 0 even for a continuous generation.
  mover.setSamplesToTransfer(onboardMemoryOnly_ != 0 ? buffer : updates->get(status), status);
  mover.setContinuous(onboardMemoryOnly_ != 0 ? 0 : (acquisition->get(status) == kContinuous ? 1 : 0), status);
  mover.setUpdateRate(rate->get(status), status);
  // Called for its check alone: a buffer beyond 32 bits puts an error in the status, though
  // setBufferSize takes the 64-bit value.
  narrow(buffer, status);
  mover.setBufferSize(buffer, status);
  mover.setStartOffset(0, status);
  if (onboardMemoryOnly_ == 0) {
    mover.setSampleAggregatesProducedPrimitiveID(timingExpert_->getRuntimePrimitiveID(), status);
    mover.setSampleAggregatesProducedControlCode(kProducedControlCode, status);
  }
  mover.setTransferFlags(0, status);
  mover.apply(status);
  if (status.isFatal()) return;
  // Set after a successful apply; the other paths read it to decide whether the DMA expert has to
  // be released. The two IDs are asked for after apply, too.
  dmaConfigured_ = 1;
  streamID = mover.getStreamPrimitiveID(status);
  field10 = mover.getKernelStreamPrimitiveID(status);
}

// Picks the FIFO condition that triggers a transfer and, for the stream, the number of samples
// that condition asks for at once. perChannel and half are the FIFO shares worked out by
// configureBufferedOutput.
void tDeprecatedAODeviceExpert::chooseTransferCondition(u32& count, u32 n, u32 perChannel, u32 half,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  const u64 total = u64{n} * attr6253_.getCurrentValue();
  // A condition set by the user is kept. Otherwise, a small buffer that is not regenerated gets a
  // weaker condition. For one channel on a stream with an 8192-sample FIFO, 5000 samples stay at
  // half empty, while 3000, not above the half of 4096, fall back to empty.
  if (transferConditionUserSet_ == 0) {
    transferCondition_ = transferMechanism_ == kTransferDMA ? kConditionNotFull : kConditionHalfEmpty;
    if (total < perChannel && regenerationAllowed_ == 0)
      transferCondition_ = total > half ? kConditionHalfEmpty : kConditionEmpty;
  }
  if (transferMechanism_ != kTransferStream) return;
  // With 4 channels and a FIFO of 8191 samples, the counts are 4 for empty, 8188 for not full and
  // 4092 for half empty, so they are whole multiples of the channel count.
  switch (transferCondition_) {
    case kConditionEmpty: count = n; break;
    case kConditionNotFull: count = n * perChannel; break;
    default: count = n * half; break;
  }
  if (count == 0) count = 1;
  // Without regeneration, the buffer has to cover one full request. A not-full condition on 4
  // channels and an 8192-sample FIFO asks for 8192 samples, so a buffer of 1000 per channel (4000
  // in total) is refused.
  if (total < count && regenerationAllowed_ == 0)
    nQVTNR100::raiseAtLine(status, kStatusStreamTooSmall, kSource, kLineStreamTooSmall);
}

// Configures output without a buffer. It settles first whether memory mapping is used, then
// withdraws the FIFO and stream records, and publishes each channel's own record. The shared DAC
// writer record is published only when memory mapping is off.
void tDeprecatedAODeviceExpert::configureDACWriterOutput(u32 timingPrimitiveUsed, u32 value8608,
                                                         const nQVMRL100::tEnvironmentID& kernelMode,
                                                         const nQVMRL100::tEnvironmentID&, tStatus2& status) {
  if (status.isFatal()) return;
  if (transferMechanism_ != kTransferNone) {
    tConflictingAttributesStatusDescription description;
    description.addU64Attribute(6253, attr6253_.getCurrentValue());
    description.addEnumAttribute(308, static_cast<i32>(transferMechanism_));
    nQVTNR100::raiseAtLine(status, kStatusWriterWithTransfer, kSource, kLineWriterWithTransfer, &description);
    return;
  }
  // The default is chosen only when the user made no choice and the board can do it: mapping is on
  // without a manager or with a manager of kind 0, and off for other kinds.
  if (memoryMappingUserSet_ == 0 && boardDescriptor_->ao->memoryMappedWriteCapable != 0) {
    auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(primitiveSettingsManager_);
    memoryMapping_ = !manager || manager->getManagerKind(status) == 0 ? 1 : 0;
  }
  // Memory mapping cannot be combined with a nonzero value8608 or with nonBuffered_ equal to 1. A
  // mapping the user asked for is an error; one chosen by default is just switched off.
  if (memoryMapping_ != 0 && (value8608 != 0 || nonBuffered_ == 1)) {
    if (memoryMappingUserSet_ != 0) {
      if (value8608 != 0)
        nQVTNR100::raiseAtLine(status, kStatusMemoryMapping8608, kSource, kLineMemoryMapping8608);
      if (nonBuffered_ == 1)
        nQVTNR100::raiseAtLine(status, kStatusMemoryMappingUnbuffered, kSource, kLineMemoryMappingUnbuffered);
      return;
    }
    memoryMapping_ = 0;
  }
  // Each channel gets the final decision, because the publish loop below and
  // configureSinglePointFIFOOutput read it from the channel and not from memoryMapping_.
  for (tAOChannelExpert* channel : channelExperts_) {
    channel->memoryMappingAttribute().setValue(memoryMapping_, status);
    channel->memoryMappingAttribute().setFlag(1);
  }
  fifoSettings_.withdraw(status);
  userModeStreamSettings_.withdraw(status);
  kernelModeStreamSettings_.withdraw(status);
  if (dmaConfigured_ != 0) dmaExpert_->release(status);
  if (status.isFatal()) return;

  const u32 timingHandle = timingExpert_->getRuntimePrimitiveID();
  nQVTNR100::tAODACWriterSettings& writer = dacWriterSettings_.getSettings();
  writer.value1 = devicePropertyFlag_ == 0 && timingPrimitiveUsed == 0 ? 1 : 0;
  writer.value2 = value8608;
  if (value8608 != 0 || nonBuffered_ == 1) writer.value4 = timingHandle;
  const u32 mode = timingPrimitiveUsed != 0 || value8608 != 0 ? kTimedMode : 0;

  // The wait expert exists only while nonBuffered_ is set. Clearing the pointer after the delete
  // lets a later call create a new one.
  if (nonBuffered_ == 0) {
    delete waitForNextSampleClockExpert_;
    waitForNextSampleClockExpert_ = nullptr;
  } else {
    if (!waitForNextSampleClockExpert_) {
      waitForNextSampleClockExpert_ = new tWaitForNextSampleClockExpert();
      if (!waitForNextSampleClockExpert_) {
        QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
        return;
      }
    }
    // Runs on each call, so an expert kept from before also gets the current timing handle and
    // runtime.
    waitForNextSampleClockExpert_->initialize(timingHandle, runtimeOf(primitiveSettingsManager_), status);
    if (status.isNotFatal()) writer.value3 = 1;
  }

  writer.values.clear();
  // The handle is needed by the channel expressions before the writer record itself is published.
  const u32 writerHandle = dacWriterSettings_.getPrimitiveID();
  for (std::size_t k = 0; k < channelExperts_.size(); ++k) {
    tAOChannelExpert& channel = *channelExperts_[k];
    if (channel.memoryMappingAttribute().get(status) != 0)
      channel.publishMemoryMappedSettings(mode, status);
    else
      channel.publishDACSettings(mode, status);
    channel.addChannelNameToStatus(status);
    channel.configureOutputExpressions(writerHandle, byteOffset(k), status);
    // The writer lists the channels' DAC records in the same order as the byte offsets, so sample
    // k reaches channel k.
    if (status.isNotFatal()) writer.appendValue(channel.dacSettings().getPrimitiveID(), status);
  }
  // Mapped channels write through their own records, so the shared writer is withdrawn and the
  // terminal is left as it was.
  if (memoryMapping_ != 0) {
    dacWriterSettings_.withdraw(status);
    return;
  }
  dacWriterSettings_.publish(status, kUpdate);
  if (status.isFatal()) return;
  terminal_.setStreamFlavor(outputStreamFlavor_);
  terminal_.setEnvironment(kernelMode);
  terminal_.setRawDataWidth(narrow(2 * u64{channelExperts_.size()}, status));
  terminal_.setPrimitiveID(writerHandle);
  // Masking is enabled on this path only; the stream and single-point paths switch it off.
  terminal_.setMaskingEnabled(1);
}

// Configures the single-point FIFO. The FIFO record is reused rather than withdrawn, and the
// channel expressions refer to its handle directly, as no stream lies between.
void tDeprecatedAODeviceExpert::configureSinglePointFIFOOutput(const nQVMRL100::tEnvironmentID& kernelMode,
                                                               const nQVMRL100::tEnvironmentID&, tStatus2& status) {
  if (status.isFatal()) return;
  dacWriterSettings_.withdraw(status);
  userModeStreamSettings_.withdraw(status);
  kernelModeStreamSettings_.withdraw(status);
  if (dmaConfigured_ != 0) dmaExpert_->release(status);
  const u32 fifoHandle = fifoSettings_.getPrimitiveID();
  for (std::size_t k = 0; k < channelExperts_.size(); ++k) {
    tAOChannelExpert& channel = *channelExperts_[k];
    if (channel.memoryMappingAttribute().get(status) != 0)
      channel.publishMemoryMappedSettings(kSinglePointMode, status);
    else
      channel.publishDACSettings(kSinglePointMode, status);
    channel.addChannelNameToStatus(status);
    channel.configureOutputExpressions(fifoHandle, byteOffset(k), status);
  }
  if (status.isFatal()) return;
  nQVTNR100::tAOFIFOSettings& fifo = fifoSettings_.getSettings();
  // Code 0 is the one conditionCodes gives for the empty condition. Onboard-only use and
  // regeneration are both set to 0, since no buffer is involved.
  fifo.value2 = 0;
  fifo.value3 = static_cast<i32>(kSinglePointPath);
  fifo.value6 = nonBuffered_;
  fifo.value1 = fifoSize_;
  fifo.value5 = 0;
  fifo.value4 = 0;
  fifo.dacNumbers.clear();
  for (const tAOChannelExpert* channel : channelExperts_) fifo.appendValue(channel->getDACIndex(), status);
  fifoSettings_.publish(status, kUpdate);
  if (status.isFatal()) return;
  terminal_.setStreamFlavor(outputStreamFlavor_);
  terminal_.setEnvironment(kernelMode);
  terminal_.setRawDataWidth(narrow(2 * u64{channelExperts_.size()}, status));
  terminal_.setPrimitiveID(fifoHandle);
  terminal_.setMaskingEnabled(0);
  // The wait expert is created on first use and then kept, here without regard to nonBuffered_. It
  // is initialized last, after the FIFO record has been published without an error.
  if (!waitForNextSampleClockExpert_) {
    waitForNextSampleClockExpert_ = new tWaitForNextSampleClockExpert();
    if (!waitForNextSampleClockExpert_) {
      QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
  }
  waitForNextSampleClockExpert_->initialize(timingExpert_->getRuntimePrimitiveID(), runtimeOf(primitiveSettingsManager_),
                                            status);
}
}  // namespace nQVTNX100
