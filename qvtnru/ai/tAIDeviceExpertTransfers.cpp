// The AI device expert's transfer decisions: the mechanism and buffer of a commit, the on-demand
// taps, the interrupt and DMA streams and the read behaviour.
#include <bit>

#include "framework/pal/tProcessUtility.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/streams/getDefaultContinuousBufferSize.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/ai/tAIDigitizerSubExpert.h"
#include "qvtnru/ai/tAITimingExpert.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "qvtnru/support/timeArithmetic.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;
namespace nReport = nQVTNR100::nQVMORWEN_1_0;

constexpr const char* kSource = "source/qvmfxx/ai/tAIDeviceExpert";

// Transfer mechanisms (6177), conditions (6283), overwrite (4625) and wait modes (8754).
constexpr u32 kDMA = 10054;
constexpr u32 kInterrupts = 10204;
constexpr u32 kProgrammedIO = 10264;
constexpr u32 kConditionFIFONotEmpty = 10241;
constexpr u32 kConditionFIFOHalfFull = 10237;
constexpr u32 kNoOverwrite = 10159;
constexpr u32 kOverwrite = 10252;
constexpr u32 kWaitForInterrupt = 12523;
constexpr u32 kWaitPoll = 12524;
constexpr u32 kWaitYield = 12525;
constexpr u32 kWaitSleep = 12547;
constexpr u32 kNoSampleClock = 10390;  // 4935
constexpr u32 kFinite = 10178;         // 4864
constexpr u32 kSinglePoint = 12522;    // 4864

// These identifiers do two jobs: they name the attributes in conflict reports, and some of them
// are also the keys for looking up attributes of the timing expert and the channels.
constexpr u32 kBufferSizeID = 6252;
constexpr u32 kMechanismID = 6177;
constexpr u32 kOnDemandID = 6284;
constexpr u32 kTimingTypeID = 4935;
constexpr u32 kSampleModeID = 4864;
constexpr u32 kSamplesPerChannelID = 4880;
constexpr u32 kReferenceTriggerTypeID = 5145;
constexpr u32 kBlockSizeID = 8980;
constexpr u32 kWaitModeID = 8754;
constexpr u32 kTimingWaitModeID = 8943;
constexpr u32 kSampleWaitID = 8941;
constexpr u32 kSampleWaitKindID = 8942;

constexpr i32 kReportKeyProperty = 166;
constexpr i32 kReportKeyBufferSize = 84;
constexpr i32 kReportKeyAllowed = 197;

// Lower bound for a buffer size chosen in configureDataTransfer. A size that was set beforehand is
// not raised to it.
constexpr u64 kSmallestBuffer = 34;
constexpr u64 kBufferForUnknownRate = 10000;
constexpr u32 kSmallestTransferSize = 40;
constexpr u32 kSlotCardThreshold = 512;
constexpr u32 kBusKindPod = 4;
constexpr u32 kBusKindSlotCard = 5;
constexpr u32 kKernelEnvironment = 2;
constexpr u32 kUserEnvironment = 1;
constexpr u32 kSmallestSampleWait = 10;

// Behaviour codes handed to the user-mode stream or the DMA expert. Their numbers differ from the
// wait mode values, so configureReadBehavior translates: polling becomes kBlock, yielding kYield
// and sleeping kSleep.
enum eReadBehavior : u32 { kYield = 2, kSleep = 3, kBlock = 4 };

void raise(tStatus2& status, i32 code, i32 line, const nQVMDBG100::iStatus2Description* description = nullptr) {
  nQVTNR100::raiseAtLine(status, code, kSource, line, description);
}

// The FIFO codes of an interrupt transfer condition.
void interruptCodes(u32 condition, i32& first, i32& second) {
  // FIFO-not-empty has no case of its own and takes the default pair 0, 0. The first code matters
  // later: configureInterruptStream works out a larger transfer amount only when it is 1.
  switch (condition) {
    case 10236: first = second = 2; return;
    case kConditionFIFOHalfFull: first = second = 1; return;
    case 10238: first = 1, second = 0; return;
    default: first = second = 0;
  }
}

// An unlisted mode gets the same code as waiting for an interrupt. These codes go into the wait
// record and are unrelated to the waiterKind numbers of the taps.
u32 waitRecordCode(i32 mode) {
  switch (mode) {
    case kWaitForInterrupt: return 0;
    case kWaitPoll: return 1;
    case kWaitYield: return 2;
    case kWaitSleep: return 3;
    default: return 0;
  }
}
}  // namespace

// Converts seconds to signed 64.64 fixed point, with whole seconds in the high word and the
// fraction in the low word. For 1.0 the mantissa 2^52 moves left by 12 to 2^64, giving high 1 and
// low 0; for 0.25 it moves left by 10, giving low 2^62.
nQVTNR100::tTime64x64 doubleToFixed64x64(f64 seconds) {
  const u64 bits = std::bit_cast<u64>(seconds);
  const bool negative = (bits >> 63) != 0;
  const u32 exponent = static_cast<u32>((bits >> 52) & 0x7FF);
  // An exponent of all ones means infinity or NaN, which has no fixed-point value, so the result
  // saturates to the smallest or largest number according to the sign bit.
  if (exponent == 0x7FF) return negative ? nQVTNR100::tTime64x64{0, 0x8000000000000000ull}
                                         : nQVTNR100::tTime64x64{~0ull, 0x7FFFFFFFFFFFFFFFull};
  nQVTNR100::tInt128 v{(bits & ((1ull << 52) - 1)) | (1ull << 52), 0};
  // The mantissa is the value times 2^(1075 - exponent); 64.64 wants it times 2^64.
  nQVTNR100::shiftInt128(v, -(static_cast<i32>(exponent) - 1011), false);
  // Two's complement negation over two words: the carry reaches the high word only when the low
  // word becomes zero. For -1.0 the pair high 1, low 0 turns into high -1, low 0.
  if (negative) {
    v.low = ~v.low + 1;
    v.high = ~v.high + (v.low == 0 ? 1 : 0);
  }
  return {v.low, v.high};
}

u32 tAIDeviceExpert::isHardwareTimed(u32 timingType) const { return timingType != kNoSampleClock ? 1 : 0; }
u32 tAIDeviceExpert::sampleWidth() const { return board_->ai->fifo->sampleWidthBytes; }
// Half the FIFO counted in samples, not bytes, with an odd sample count rounded up. With 2-byte
// samples, 8190 bytes are 4095 samples and give (8192 / 2) / 2 = 2048.
u32 tAIDeviceExpert::halfFIFO() const { return ((fifoBytes_ + sampleWidth()) / 2) / sampleWidth(); }

u64 tAIDeviceExpert::refreshedBufferSize(tStatus2& status) { return attr6252_.get(status); }

// The stream and DMA setters take 32-bit sizes, so a larger value is refused rather than cut off.
// The 0 returned then is no size, and callers must test the status before using it.
u32 tAIDeviceExpert::narrowedBufferSize(tStatus2& status) {
  const u64 size = refreshedBufferSize(status);
  if (status.isFatal()) return 0;
  if (size > 0xFFFFFFFFu) {
    QVTNR_RAISE(status, nQVTNR100::kStatusValueTooLarge);
    return 0;
  }
  return static_cast<u32>(size);
}

// Looks up an attribute of the timing expert as type T. A missing expert and an attribute of
// another type both leave the pointer null and raise the same status, so callers test the status
// before they dereference the result.
template <class T>
T* tAIDeviceExpert::timingAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  T* attribute = nullptr;
  if (timingExpert_) {
    tTimingExpertAttributeProvider provider(timingExpert_);
    attribute = nQVORB100::castTo<T>(provider.getAttribute(id, status));
  }
  if (!attribute && status.isNotFatal()) QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
  return attribute;
}

// ---------------------------------------------------------------------------------------------
// Mechanism and buffer

u32 tAIDeviceExpert::defaultTransferMechanism(u32 hardwareTimed, u32 singlePoint, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!hardwareTimed) return kProgrammedIO;
  // A buffer size that the user explicitly set to 0 asks for unbuffered reading, so it overrides
  // the hardware-timed defaults below.
  if (attr6252_.getState() == nQVMEL200::kStateUserSet && refreshedBufferSize(status) == 0) return kProgrammedIO;
  if (singlePoint) return board_->ai->transfers->singlePointDMADefault ? kDMA : kProgrammedIO;
  // Hardware-timed buffered reading prefers DMA and falls back on interrupts when the board has no
  // DMA channels.
  return board_->interface->dmaChannelCount ? kDMA : kInterrupts;
}

// Settles a commit in a fixed order: mechanism, buffer size, checks of the combination, read
// behaviour, then either a stream or the on-demand taps, and last the write-back to the channels.
// The figures are both input and output, since several of them are replaced by the values actually
// used.
void tAIDeviceExpert::configureDataTransfer(tDataTransferFigures& f, tStatus2& status) {
  if (status.isFatal()) return;
  f.timingFlag = 0;
  // Without a user setting the flag starts from 0 on every call, so a default chosen during an
  // earlier commit does not carry over.
  if (!f.value6284SetByUser) f.value6284 = 0;
  const u32 hardwareTimed = isHardwareTimed(f.timingType);
  // A mechanism set on the channels wins over the default. The default needs the timing flag,
  // which is why that is derived first.
  const u32 mechanism = f.mechanismSet ? f.channelMechanism : defaultTransferMechanism(hardwareTimed, f.singlePoint, status);
  if (status.isFatal()) return;

  bool buffered = false;
  if (attr6252_.getState() != nQVMEL200::kStateDefault) {
    const u64 size = refreshedBufferSize(status);
    if (status.isFatal()) return;
    // Only a nonzero size makes the task buffered and has to agree with the other settings; a size
    // of 0 falls through as unbuffered. The tests run in order, so with several conflicts the
    // first one is reported, beginning with the on-demand flag.
    if (size != 0) {
      tConflictingAttributesStatusDescription d;
      d.addU64Attribute(kBufferSizeID, size);
      if (f.value6284) {
        d.addU32Attribute(kOnDemandID, f.value6284);
        raise(status, -200215, 1080, &d);
      } else if (!hardwareTimed) {
        d.addEnumAttribute(kTimingTypeID, static_cast<i32>(f.timingType));
        raise(status, -200217, 1087, &d);
      } else if (mechanism == kProgrammedIO) {
        d.addEnumAttribute(kMechanismID, kProgrammedIO);
        raise(status, -200847, 1094, &d);
      } else if (f.singlePoint) {
        d.addEnumAttribute(kSampleModeID, kSinglePoint);
        raise(status, -200690, 1101, &d);
      }
      if (status.isFatal()) return;
      buffered = true;
    }
  } else if (!hardwareTimed) {
    // With no sample clock and no buffer size set, programmed I/O is the only mechanism accepted.
    // DMA or interrupts set on the channels end here with -200218.
    if (mechanism != kProgrammedIO) {
      tConflictingAttributesStatusDescription d;
      d.addEnumAttribute(kTimingTypeID, static_cast<i32>(f.timingType));
      d.addEnumAttribute(kMechanismID, static_cast<i32>(mechanism));
      raise(status, -200218, 1067, &d);
      return;
    }
  } else if (mechanism == kProgrammedIO || f.singlePoint) {
    // Records the unbuffered choice as an explicit size of 0, so later readers of the attribute
    // see what was decided.
    attr6252_.setValue(0, status);
  } else {
    buffered = true;
    // The default starts from the requested samples and is only ever raised. A finite task of 10
    // samples gets 34. A continuous task of 500 samples with an unknown rate gets 10000, while one
    // of 50000 samples keeps 50000.
    u64 size = f.samplesPerChannel;
    if (f.continuous) {
      const u64 byRate = f.rate.known ? nQVMSEL200::getDefaultContinuousBufferSize(f.rate.value, status)
                                      : kBufferForUnknownRate;
      if (byRate > size) size = byRate;
    }
    if (size < kSmallestBuffer) size = kSmallestBuffer;
    attr6252_.setValue(size, status);
    // On this path the buffer comes from the defaults rather than from a set size, so the conflict
    // with the on-demand flag is reported with a dash in place of the size.
    if (f.value6284 && status.isNotFatal()) {
      tConflictingAttributesStatusDescription d;
      d.addU32Attribute(kOnDemandID, f.value6284);
      d.addEnumAttribute(kMechanismID, static_cast<i32>(mechanism));
      d.addEnumAttribute(kTimingTypeID, static_cast<i32>(f.timingType));
      d.addStringAttribute(kBufferSizeID, nQVPAL100::tWString(u"-"));
      raise(status, -200260, 1051, &d);
    }
  }
  if (status.isFatal()) return;

  // Unbuffered reading rules out interrupts altogether, and allows DMA only where the board's
  // transfer descriptor permits it. Programmed I/O passes both tests.
  if (!buffered) {
    if (mechanism == kInterrupts) {
      tConflictingAttributesStatusDescription d;
      d.addEnumAttribute(kMechanismID, kInterrupts);
      d.addU64Attribute(kBufferSizeID, attr6252_.getCurrentValue());
      raise(status, -200845, 1116, &d);
      return;
    }
    if (mechanism == kDMA && !board_->ai->transfers->onDemandDMAAllowed) {
      tGenericStatusDescription d;
      d.addGUIDItem(1, device_);
      raise(status, -200734, 1126, &d);
      return;
    }
  }

  // This runs before the streams are configured because it stores the behaviour in the user
  // stream's settings or the DMA expert, which are published or prepared further down. It also
  // rejects the sleep wait mode for unbuffered reads, which the on-demand taps have no waiter for.
  configureReadBehavior(buffered ? 2 : 0, hardwareTimed, mechanism, f.singlePoint, f.timingType, status);
  const u32 scanBytes = digitizer_ ? digitizer_->getScanSize(buffered ? 1 : 0, mechanism, status) : 0;
  if (status.isFatal()) return;

  u32 primitiveID = kNoValue;
  if (buffered) {
    // A finite task without pretrigger samples must keep everything it acquires, so overwriting is
    // off by default. Continuous tasks and tasks that hold samples from before a trigger may reuse
    // buffer space. A value already set is left alone.
    if (attr4625_.getState() == nQVMEL200::kStateDefault)
      attr4625_.setValue(!f.continuous && f.pretriggerSamples == 0 ? kNoOverwrite : kOverwrite, status);
    // The stream functions need a number for the rate, so an unknown rate is replaced by the
    // highest scan rate. The caller's figures are changed too.
    if (!f.rate.known) f.rate = f64k{f.maxScanRate, 1};
    if (mechanism == kInterrupts)
      configureInterruptStream(f.channelCount, scanBytes, f.conditionSet, f.condition, f.rate, f.continuous,
                               f.pretriggerSamples, f.samplesPerChannel, f.bufferReadKind, f.value8980, primitiveID,
                               status);
    else
      configureDMAStream(f.channelCount, scanBytes, f.condition, f.threshold, f.rate, f.continuous,
                         f.pretriggerSamples, f.samplesPerChannel, f.bufferReadKind, f.value8980, primitiveID, status);
  } else {
    // The board's default for the on-demand flag applies only if the user gave no value and the
    // mechanism is not DMA.
    if (!f.value6284SetByUser && board_->ai->transfers->onDemandTransferFlagDefault && mechanism != kDMA)
      f.value6284 = 1;
    // Pretrigger samples cannot be combined with programmed I/O. The trigger type is fetched
    // merely to name it in the report.
    if (mechanism == kProgrammedIO && f.pretriggerSamples) {
      auto* triggerType = timingAttribute<nQVMEL200::tAttribute<i32>>(kReferenceTriggerTypeID, status);
      if (status.isFatal()) return;
      tConflictingAttributesStatusDescription d;
      d.addEnumAttribute(kReferenceTriggerTypeID, triggerType->getCurrentValue());
      d.addEnumAttribute(kMechanismID, kProgrammedIO);
      raise(status, -200077, 1262, &d);
      return;
    }
    configureOnDemandTaps(f.value6284, mechanism == kDMA ? 1 : 0, scanBytes, f.timingType, hardwareTimed,
                          f.singlePoint, f.rate, primitiveID, f.value8784, f.code8783, f.timingFlag, status);
  }
  if (status.isFatal() || !digitizer_) return;

  for (tAIChannelExpert* channel : digitizer_->getChannelList()) {
    tMFXAttributeMap& map = channel->attributeMap();
    // The attribute behind an identifier may be signed or unsigned. Both casts are tried, and the
    // one that matches does the write.
    const auto write = [&](u32 id, u32 value) {
      nQVMEL200::iAttribute* a = map.getAttribute(id, status);
      if (auto* e = nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(a)) e->setValue(static_cast<i32>(value), status);
      if (auto* u = nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(a)) u->setValue(value, status);
    };
    // The write-back has to follow the stream configuration, which can change the condition and
    // the threshold. The DMA path, for instance, sets the condition to FIFO-not-empty and rounds
    // the threshold, and the channels should show those results.
    write(kMechanismID, mechanism);
    write(kOnDemandID, f.value6284);
    write(6283, f.condition);
    write(8972, f.threshold);
  }
  // One offset starts at 0 and is passed by address to the channels in list order, so whatever one
  // channel leaves in it is what the next one receives.
  u32 offset = 0;
  for (tAIChannelExpert* channel : digitizer_->getChannelList()) channel->commitInputScaling(&primitiveID, &offset, status);
}

// ---------------------------------------------------------------------------------------------
// Terminal and record groups

void tAIDeviceExpert::updateTerminal(const nQVMRL100::tEnvironmentID& environment, u32 rawDataWidth, u32 primitiveID,
                                     const nQVMSEL200::iStreamFlavor* flavor, tStatus2& status) {
  if (status.isFatal()) return;
  // The comparison only decides whether to raise the flag. Once it is raised it stays so here, and
  // later calls store their values without comparing.
  if (!terminalChanged_ &&
      (!(terminal_.getEnvironment() == environment) || terminal_.getRawDataWidth() != rawDataWidth ||
       terminal_.getPrimitiveID() != primitiveID || terminal_.getStreamFlavor() != flavor))
    terminalChanged_ = 1;
  if (!terminalChanged_) return;
  terminal_.setEnvironment(environment);
  terminal_.setRawDataWidth(rawDataWidth);
  terminal_.setPrimitiveID(primitiveID);
  terminal_.setStreamFlavor(flavor);
}

void tAIDeviceExpert::withdrawImmediateTaps(tStatus2& status) {
  for (tTapManager& tap : taps_) tap.withdraw(status);
}

// The on-demand and DMA paths call this before they publish anything of their own, so that the
// interrupt tap and its two streams do not stay registered beside them.
void tAIDeviceExpert::withdrawBufferStreams(tStatus2& status) {
  interruptTap_.withdraw(status);
  userStream_.withdraw(status);
  kernelStream_.withdraw(status);
}

void tAIDeviceExpert::withdrawDMATap(tStatus2& status) {
  // An unregistered tap means there is no DMA transfer to give back, so repeated calls do nothing.
  // Otherwise the tap is withdrawn before the DMA expert releases the transfer it refers to.
  if (status.isFatal() || !dmaTap_.isRegistered()) return;
  dmaTap_.withdraw(status);
  if (dmaExpert_) dmaExpert_->releaseTransfer(status);
}

// ---------------------------------------------------------------------------------------------
// On demand

void tAIDeviceExpert::configureOnDemandTaps(u32 value6284, u32 isDMA, u32 scanBytes, u32 timingType, u32 hardwareTimed,
                                            u32 singlePoint, const f64k& rate, u32& primitiveID, u32 value8784,
                                            u32 code8783, u32& timingFlag, tStatus2& status) {
  // Sets up unbuffered reading with one kernel tap and, in some cases, a second tap in the reading
  // process. The buffered paths are cleared first, and the pair of taps belonging to the other
  // mechanism is withdrawn.
  if (status.isFatal()) return;
  nQVMRL100::tEnvironmentID environment(kKernelEnvironment, 0, status);
  withdrawBufferStreams(status);
  withdrawDMATap(status);
  // The reading-process taps serve a manager that runs the task's runtimes in this process.
  auto* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner_);
  // An owner that is not such a manager counts as kind 0, the same as a manager that reports 0.
  // Kind 0 is what permits a second tap.
  const u32 managerKind = manager ? manager->getManagerKind(status) : 0;
  if (status.isFatal()) return;

  eTap primary = kKernelTap;
  u32 second = kTapCount;  // none
  if (isDMA) {
    if (!hardwareTimed) {
      raise(status, -200734, 1368);
      return;
    }
    primary = kKernelDMATap;
    if (managerKind == 0) second = kUserDMATap;
    taps_[kUserTap].withdraw(status);
    taps_[kKernelTap].withdraw(status);
  } else {
    // Without DMA the reading-process tap needs both the on-demand flag and manager kind 0. If
    // either is missing, a tap left from an earlier commit is withdrawn.
    if (value6284 && managerKind == 0)
      second = kUserTap;
    else
      taps_[kUserTap].withdraw(status);
    taps_[kUserDMATap].withdraw(status);
    taps_[kKernelDMATap].withdraw(status);
  }
  if (status.isFatal()) return;
  nQVTNR100::tAIImmediateTapSettings& tap = taps_[primary].getSettings();
  // With no second tap this is another reference to the primary settings, so the code below can
  // fill it without asking which case applies.
  nQVTNR100::tAIImmediateTapSettings& last = taps_[second != kTapCount ? second : primary].getSettings();

  // Without a sample clock nothing else starts a conversion, so the read itself has to do so
  // first.
  tap.convertBeforeRead = hardwareTimed ? 0 : 1;
  last.convertBeforeRead = tap.convertBeforeRead;
  if (timingType == kNoSampleClock) {
    last.sampleInterval = {};
  } else {
    // The interval is the reciprocal of the rate: 4 scans per second give 0.25 seconds, stored as
    // a low word of 2^62.
    const f64 r = rate.get(status);
    if (status.isFatal()) return;
    last.sampleInterval = doubleToFixed64x64(1.0 / r);
  }

  // This must precede the choice of waiter below, because configureSinglePoint may switch the wait
  // mode attribute to polling.
  if (singlePoint) {
    configureSinglePoint(tap, status);
    if (status.isFatal()) return;
  } else {
    tap.drainToNewest = 0;
    tap.keepUpCheck = 0;
  }

  // With no wait mode set, single-point reads wait for an interrupt and others poll. The choice is
  // stored in the attribute so that it can be read back.
  if (attr8754_.getState() == nQVMEL200::kStateDefault) {
    attr8754_.setValue(static_cast<i32>(singlePoint ? kWaitForInterrupt : kWaitPoll), status);
    tap.waiterKind = singlePoint ? 2 : 1;
  } else {
    switch (static_cast<u32>(attr8754_.getCurrentValue())) {
      case kWaitForInterrupt: tap.waiterKind = 2; break;
      case kWaitPoll: tap.waiterKind = 1; break;
      case kWaitYield: tap.waiterKind = 3; break;
      default: tap.waiterKind = kNoValue;
    }
  }

  // The last value is remembered across commits so that publish is told of a change only when it
  // differs. Going from 5 to 5 leaves the flag at 0, while going from 5 to kNoValue sets it and
  // clears the tap's copy.
  u32 changed = 0;
  if (code8783 == 2) {
    tap.value15 = value8784;
    tap.value16 = 2;
    if (remembered8784_ != value8784) changed = 1;
    remembered8784_ = value8784;
    timingFlag = isDMA;
  } else {
    timingFlag = 0;
  }
  if (value8784 == kNoValue) {
    if (remembered8784_ != kNoValue) changed = 1;
    remembered8784_ = kNoValue;
    tap.value15 = kNoValue;
  }

  u32 id = taps_[primary].getPrimitiveID();
  // When a second tap exists, it is the one the reader talks to, so the terminal gets its
  // identifier and the user environment instead of the kernel ones.
  if (second != kTapCount) {
    last.processID = nQVPAL100::tProcessUtility::getCurrentProcessId();
    last.value22 = scanBytes;
    taps_[second].publish(status, 0);
    environment = nQVMRL100::tEnvironmentID(kUserEnvironment, 0, status);
    id = taps_[second].getPrimitiveID();
  }
  tap.value22 = scanBytes;
  taps_[primary].publish(status, changed);
  // The three paths mark the shared FIFO record differently: value4 is 0 here, 1 for interrupts
  // and 2 for DMA. Each path rewrites it, so no codes from another path remain.
  nQVTNR100::tAIDeviceFIFOSettings& fifo = fifo_.getSettings();
  fifo.value1 = 0;
  fifo.value2 = 0;
  fifo.value4 = 0;
  fifo_.publish(status);
  if (status.isFatal()) return;
  updateTerminal(environment, scanBytes, id, inputFlavor_, status);
  primitiveID = id;
}

void tAIDeviceExpert::configureSinglePoint(nQVTNR100::tAIImmediateTapSettings& tap, tStatus2& status) {
  tap.drainToNewest = 1;
  tap.value14 = 0;
  auto* timingWait = timingAttribute<nQVMEL200::tAttribute<i32>>(kTimingWaitModeID, status);
  auto* sampleWait = timingAttribute<nQVMEL200::tAttribute<u32>>(kSampleWaitID, status);
  auto* sampleWaitKind = timingAttribute<nQVMEL200::tAttribute<u32>>(kSampleWaitKindID, status);
  // One test covers all three lookups, because timingAttribute returns at once when the status is
  // already fatal.
  if (status.isFatal()) return;
  // Raises a short wait to the minimum and stores it back, so a value of 3 reads as 10 afterwards.
  // The tap and the wait record below both take the raised value.
  if (sampleWait->getCurrentValue() < kSmallestSampleWait) sampleWait->setValue(kSmallestSampleWait, status);
  // The read may wait for an interrupt only if the timing side does so too. A mismatch is an error
  // when the user chose the read's wait mode; otherwise the mode quietly becomes polling.
  if (static_cast<u32>(attr8754_.getCurrentValue()) == kWaitForInterrupt &&
      static_cast<u32>(timingWait->getCurrentValue()) != kWaitForInterrupt) {
    if (attr8754_.getState() == nQVMEL200::kStateUserSet) {
      nQVMDBG100::tStatus2Description d;
      // Building the report uses its own status, so a failure while filling it in cannot replace
      // the error that is about to be raised.
      tStatus2 filling;
      nReport::addPropertyIDReportItem(kReportKeyProperty, kTimingWaitModeID, d, filling);
      nReport::addEnumReportItem(nReport::kReportKeyValue, kTimingWaitModeID, timingWait->getCurrentValue(), d, filling);
      nReport::addPropertyIDReportItem(kReportKeyProperty, kWaitModeID, d, filling);
      nReport::addEnumReportItem(nReport::kReportKeyValue, kWaitModeID, attr8754_.getCurrentValue(), d, filling);
      raise(status, -200989, 1523, &d);
      return;
    }
    attr8754_.setValue(static_cast<i32>(kWaitPoll), status);
  }
  tap.keepUpGrace = sampleWait->getCurrentValue();
  tap.keepUpCheck = attr8985_.getCurrentValue() != 0 ? 1 : 0;
  tap.keepUpReportKind = sampleWaitKind->getCurrentValue();
  nQVTNR100::tAIWFNSCSettings& wait = wait_.getSettings();
  wait.value1 = static_cast<i32>(sampleWaitKind->getCurrentValue());
  wait.waitCode = static_cast<i32>(waitRecordCode(timingWait->getCurrentValue()));
  wait.value3 = sampleWait->getCurrentValue();
  wait.value5 = deviceFlag_;
  // The wait expert is created on first use and kept, but it is initialized again on every commit
  // so that it follows the current record and runtime.
  if (!waitExpert_) {
    waitExpert_ = new tWaitForNextSampleClockExpert();
    if (!waitExpert_) {
      QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
  }
  // The wait expert sends its commands through the runtime of the task's manager.
  auto* manager = nQVORB100::castTo<nQVMRU220::tPrimitiveSettingsManager>(owner_);
  waitExpert_->initialize(wait_.getPrimitiveID(), manager ? &manager->getRuntime() : nullptr, status);
  wait_.publish(status);
}

// ---------------------------------------------------------------------------------------------
// Buffered

void tAIDeviceExpert::configureInterruptStream(u32 channelCount, u32 scanBytes, u32 conditionSet, u32& condition,
                                               const f64k& rate, u32 continuous, u64 pretriggerSamples,
                                               u64 samplesPerChannel, u32 bufferReadKind, u64 value8980,
                                               u32& primitiveID, tStatus2& status) {
  if (status.isFatal()) return;
  withdrawDMATap(status);
  withdrawImmediateTaps(status);
  if (status.isFatal()) return;

  const u32 half = halfFIFO();
  // A condition set by the user is kept. Otherwise half-full is the default, except when the whole
  // buffer holds fewer samples than half the FIFO, or when a block size is given at 1000 scans per
  // second or less. With 100 scans of 4 channels and a half FIFO of 1024, 400 is less than 1024,
  // so FIFO-not-empty is used.
  if (!conditionSet) {
    const u64 channels = digitizer_ ? digitizer_->getChannelCount() : 0;
    const u64 total = attr6252_.getCurrentValue() * channels;
    if (total < half) {
      condition = kConditionFIFONotEmpty;
    } else if (value8980 && rate.get(status) <= 1000.0) {
      condition = kConditionFIFONotEmpty;
    } else {
      condition = kConditionFIFOHalfFull;
    }
    if (status.isFatal()) return;
  }
  i32 first = 0, second = 0;
  interruptCodes(condition, first, second);

  const nQVTNR100::tBoardAIFIFODescriptor& fifoRecord = *board_->ai->fifo;
  // The number of samples in one FIFO transfer unit. It is the transfer amount for every condition
  // except those whose first code is 1.
  const u32 unit = fifoRecord.transferUnitBytes / sampleWidth();
  u64 t = unit;
  if (first == 1) {
    // Half the FIFO is an upper limit, lowered to one block over all channels and, on a slot card,
    // to 512 samples. With a half of 1024, 3 channels, blocks of 100 and a unit of 8, the amount
    // becomes 300 and is then cut to 296.
    t = half;
    if (value8980 && u64(channelCount) * value8980 < t) t = u64(channelCount) * value8980;
    if (board_->interface->kind == kBusKindSlotCard && t > kSlotCardThreshold) t = kSlotCardThreshold;
  }
  // Transfers consist of whole units, so the remainder is dropped. The test prevents a division by
  // zero when a transfer unit is smaller than a sample.
  if (unit) t -= t % unit;

  nQVTNR100::tAIDeviceFIFOSettings& fifo = fifo_.getSettings();
  fifo.value3 = static_cast<u32>(t);
  fifo.value1 = first;
  fifo.value2 = second;
  fifo.value4 = 1;
  fifo.value5 = 0;
  fifo.value6 = 0;
  fifo_.publish(status);

  nQVLMSRL100::tBufferInputStreamUserModeSettings& user = userStream_.getSettings();
  // The user stream finds its kernel partner through this identifier, so it is set before the user
  // stream is published.
  user.setKernelPrimitiveID(kernelStream_.getPrimitiveID(), status);
  const u32 size = narrowedBufferSize(status);
  if (status.isFatal()) return;
  user.setMainBufferSizeInSampleAggregates(size, status);
  user.setMirrorBufferSizeInSampleAggregates(0, status);
  user.setSampleAggregateSizeInBytes(scanBytes, status);
  user.setAccessorDeployment(1, status);
  user.setIsContinuous(continuous, status);
  user.setIsOverwritingInMainBufferAllowed(static_cast<u32>(attr4625_.getCurrentValue()) == kOverwrite ? 1 : 0, status);
  // A continuous task has no end and no pretrigger part, so both counts are given as 0. Finite
  // tasks pass their own numbers.
  u64 total = 0;
  if (!continuous) {
    user.setPreReferenceTriggerSampleAggregates(static_cast<u32>(pretriggerSamples), status);
    total = samplesPerChannel;
  } else {
    user.setPreReferenceTriggerSampleAggregates(0, status);
  }
  user.setTotalSampleAggregatesToAcquire(static_cast<u32>(total), status);
  const f64 r = rate.get(status);
  user.setSampleAggregatesPerSecond(r, status);
  // The answer is taken before the changes are published and accepted, and is kept because the
  // interrupt tap published below needs the same one.
  const u32 linksModified = user.requiresModifiedLinks();
  userStream_.publish(status, linksModified);
  user.acceptChanges(status);

  nQVLMSRL100::tBufferInputStreamKernelModeSettings& kernel = kernelStream_.getSettings();
  kernel.setAccessorDeployment(1, status);
  kernelStream_.publish(status);
  kernel.acceptChanges(status);

  // The tap refers to the kernel stream and the FIFO by identifier, so it is published after both
  // of them.
  nQVTNR100::tAIInterruptTapSettings& interrupt = interruptTap_.getSettings();
  interrupt.runtimeBufferStreamKernelModePrimitiveID = kernelStream_.getPrimitiveID();
  interrupt.runtimeDeviceFIFOPrimitiveID = fifo_.getPrimitiveID();
  interruptTap_.publish(status, linksModified);
  if (status.isFatal()) return;

  if (bufferFlavor_) bufferFlavor_->setBufferReadKind(bufferReadKind, status);
  const nQVMRL100::tEnvironmentID environment(kUserEnvironment, 0, status);
  updateTerminal(environment, scanBytes, userStream_.getPrimitiveID(), bufferFlavor_, status);
  primitiveID = userStream_.getPrimitiveID();
}

void tAIDeviceExpert::configureDMAStream(u32, u32 scanBytes, u32& condition, u32& threshold, const f64k& rate,
                                         u32 continuous, u64 pretriggerSamples, u64 samplesPerChannel,
                                         u32 bufferReadKind, u64 value8980, u32& primitiveID, tStatus2& status) {
  if (status.isFatal()) return;
  withdrawBufferStreams(status);
  withdrawImmediateTaps(status);
  if (status.isFatal()) return;
  // Everything below goes through the DMA expert, so its absence ends the commit here with an
  // error.
  if (!dmaExpert_) {
    QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
    return;
  }
  nQVLMSDX100::iInputDMADataTransferExpert& dma = *dmaExpert_;
  dma.setTransferRequestFlag(1, status);
  nQVTNR100::tAIDMATapSettings& tap = dmaTap_.getSettings();
  tap.value6 = 0;

  dma.setDevice(device_, status);
  dma.setScanSizeInBytes(scanBytes, status);
  dma.setContinuous(continuous, status);
  if (rate.known) dma.setSampleRate(rate.value, status);
  dma.setPretriggerSamples(pretriggerSamples, status);
  dma.setSamplesPerChannel(samplesPerChannel, status);
  dma.setTransferCondition(condition, status);
  dma.setBufferReadKind(bufferReadKind, status);

  // A block size of 0 means none was given. It is passed on together with a cleared used flag, so
  // a setting from an earlier commit does not persist.
  if (value8980 == 0) {
    dma.setTransferBlockSize(0, status);
    dma.setTransferBlockSizeUsed(0, status);
  } else {
    const u64 size = refreshedBufferSize(status);
    if (status.isFatal()) return;
    // The buffer must hold a whole number of blocks: 900 with blocks of 300 is accepted, while
    // 1000 leaves a remainder of 100 and is refused.
    if (size % value8980 != 0) {
      nQVMDBG100::tStatus2Description d;
      tStatus2 filling;
      nReport::addPropertyIDReportItem(kReportKeyProperty, kBlockSizeID, d, filling);
      nReport::addReportValue<nQVMDBG100::tIntrinsicTypeReportable<u64>>(d, nReport::kReportKeyRejectedValue, filling,
                                                                         value8980);
      nReport::addReportValue<nQVMDBG100::tIntrinsicTypeReportable<u64>>(d, kReportKeyBufferSize, filling, size);
      raise(status, -200877, 2150, &d);
      return;
    }
    if (value8980 > 0xFFFFFFFFu) {
      QVTNR_RAISE(status, nQVTNR100::kStatusValueTooLarge);
      return;
    }
    dma.setTransferBlockSize(static_cast<u32>(value8980), status);
    dma.setTransferBlockSizeUsed(1, status);
  }
  // A size is requested only if the attribute holds one. Otherwise the DMA expert picks the size,
  // which is copied into the attribute after prepareTransfer.
  if (attr6252_.getState() != nQVMEL200::kStateDefault) {
    const u32 size = narrowedBufferSize(status);
    if (status.isFatal()) return;
    dma.setRequestedBufferSize(size, status);
  }
  dma.setOverwriteAllowed(static_cast<u32>(attr4625_.getCurrentValue()) == kOverwrite ? 1 : 0, status);
  dma.setEngineMode(3, status);

  const nQVTNR100::tBoardAIFIFODescriptor& fifoRecord = *board_->ai->fifo;
  nQVLMSDR100::tDMAConfigParamBlock block;
  block.set32BitAttribute(2, fifoRecord.transferUnitBytes, status);
  block.set32BitAttribute(3, 4, status);
  block.set32BitAttribute(0, scanBytes, status);
  if (board_->interface->kind == kBusKindPod) {
    // On this bus a finite task must have a buffer of exactly the samples per channel. Only a size
    // set by the user is tested.
    if (!continuous && attr6252_.getState() == nQVMEL200::kStateUserSet &&
        attr6252_.getCurrentValue() != samplesPerChannel) {
      tConflictingAttributesStatusDescription d;
      d.addU64Attribute(kBufferSizeID, attr6252_.getCurrentValue());
      d.addU64Attribute(kSamplesPerChannelID, samplesPerChannel);
      d.addU32Attribute(kSampleModeID, kFinite);
      raise(status, -200737, 2250, &d);
      return;
    }
    const f64 r = rate.get(status);
    if (status.isFatal()) return;
    // Starts from the bytes per second and makes the number of whole twenties even, with 40 as the
    // minimum. 2020 holds 101 twenties and becomes 2040, 2000 holds 100 and stays, and 10 is
    // raised to 40.
    u64 t = static_cast<u64>(r * scanBytes);
    if ((t / 20) % 2 == 1) t += 20;
    if (t < kSmallestTransferSize) t = kSmallestTransferSize;
    block.set32BitAttribute(0x30000, static_cast<u32>(t), status);
    block.setEnumeratedAttribute(0x30000, 1, status);
    block.setEnumeratedAttribute(0x30001, 1, status);
    block.set32BitAttribute(6, fifoRecord.stream ? fifoRecord.stream->dmaAttribute6 : 0, status);
  }
  dma.setConfiguration(block, status);
  // The configuration block must be in place before this call. The buffer size and the tap
  // parameters are read from the expert only after it has succeeded.
  dma.prepareTransfer(status);
  if (status.isFatal()) return;
  if (attr6252_.getState() == nQVMEL200::kStateDefault) attr6252_.setValue(dma.getBufferSize(status), status);

  tap.runtimeDeviceFIFOPrimitiveID = fifo_.getPrimitiveID();
  tap.runtimeDMATapPrimitiveID = dma.getTapParameterA(status);
  tap.runtimeDMATransferCoordinatorPrimitiveID = dma.getTapParameterB(status);
  tap.value5 = 0;
  dmaTap_.publish(status, 1);

  // The requested condition has already gone to the DMA expert, so this replaces just the value
  // that the caller writes back to the channels.
  condition = kConditionFIFONotEmpty;
  nQVTNR100::tAIDeviceFIFOSettings& fifo = fifo_.getSettings();
  fifo.value1 = 0;
  fifo.value2 = 0;
  fifo.value4 = 2;
  // The FIFO takes its threshold in 4-byte units, and the caller's value is replaced by what those
  // units amount to. With 2-byte samples, 5 gives 6 * 2 / 4 = 3 units and comes back as 6, while 4
  // gives 2 units and stays 4.
  const u32 g = static_cast<u32>((u64(threshold) + 1) * sampleWidth() / 4);
  fifo.value5 = g;
  fifo.value6 = 0;
  threshold = g * 4 / sampleWidth();
  fifo_.publish(status);
  primitiveID = dma.getStreamPrimitiveID(status);
}

// ---------------------------------------------------------------------------------------------
// Read behaviour

void tAIDeviceExpert::configureReadBehavior(u32 mode, u32 hardwareTimed, u32 mechanism, u32, u32 timingType,
                                            tStatus2& status) {
  if (status.isFatal()) return;
  // The attribute is in seconds and the stream wants whole milliseconds; a fraction is dropped, so
  // 0.0015 becomes 1.
  const u32 sleepMs = static_cast<u32>(attr8880_.getCurrentValue() * 1000.0);
  const bool bufferedRead = hardwareTimed && mode == 2;
  // With no wait mode set, a buffered read sleeps, and that choice is recorded. An unbuffered read
  // leaves the attribute at its default so that configureOnDemandTaps can still choose.
  if (attr8754_.getState() == nQVMEL200::kStateDefault) {
    if (!bufferedRead) return;
    applyReadBehavior(mechanism, kSleep, sleepMs, status);
    attr8754_.setValue(static_cast<i32>(kWaitSleep), status);
    return;
  }
  const u32 wait = static_cast<u32>(attr8754_.getCurrentValue());
  // Unbuffered reads accept every wait mode but sleeping, which is reported together with the
  // three modes listed as allowed.
  if (!bufferedRead) {
    if (wait != kWaitSleep) return;
    tGenericStatusDescription d;
    nQVPAL100::tVector<i32> allowed;
    for (i32 v : {i32(kWaitForInterrupt), i32(kWaitPoll), i32(kWaitYield)})
      if (!allowed.push_back(v)) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    tStatus2 filling;
    nReport::addEnumReportItem(nReport::kReportKeyRejectedValue, kWaitModeID, i32(kWaitSleep), d, filling);
    nReport::addReportValue<nQVMDBG100::tEnumPropertyReportable>(d, kReportKeyAllowed, filling, kWaitModeID, allowed);
    d.addPropertyEnumValue(kTimingTypeID, static_cast<i32>(timingType));
    d.addPropertyEnumValue(kMechanismID, static_cast<i32>(mechanism));
    d.addPropertyIDItem(nReport::kReportKeyAttribute, kBufferSizeID);
    d.addU64Item(nReport::kReportKeyValue, attr6252_.getCurrentValue());
    raise(status, -200924, 2513, &d);
    return;
  }
  // Buffered reads are the other way round: sleeping, yielding and polling are accepted, while
  // waiting for an interrupt is an error.
  switch (wait) {
    case kWaitForInterrupt: {
      tConflictingAttributesStatusDescription d;
      d.addEnumAttribute(kWaitModeID, kWaitForInterrupt);
      d.addEnumAttribute(kTimingTypeID, static_cast<i32>(timingType));
      d.addEnumAttribute(kMechanismID, static_cast<i32>(mechanism));
      d.addU64Attribute(kBufferSizeID, attr6252_.getCurrentValue());
      raise(status, -200691, 2452, &d);
      return;
    }
    case kWaitPoll: applyReadBehavior(mechanism, kBlock, sleepMs, status); return;
    case kWaitYield: applyReadBehavior(mechanism, kYield, sleepMs, status); return;
    case kWaitSleep: applyReadBehavior(mechanism, kSleep, sleepMs, status); return;
    default: return;
  }
}

// Passes the behaviour to whichever object serves the buffered read: the user stream for
// interrupts, the DMA expert for DMA. Other mechanisms are ignored. The sleep time is passed only
// with kSleep. Nothing is published here; configureInterruptStream does that later for the user
// stream.
void tAIDeviceExpert::applyReadBehavior(u32 mechanism, u32 behavior, u32 sleepMs, tStatus2& status) {
  if (mechanism == kInterrupts) {
    userStream_.getSettings().setBehavior(behavior, status);
    if (behavior == kSleep) userStream_.getSettings().setSleepTime(sleepMs, status);
  } else if (mechanism == kDMA && dmaExpert_) {
    dmaExpert_->setDMAReadBehavior(behavior, status);
    if (behavior == kSleep) dmaExpert_->setDMASleepTime(sleepMs, status);
  }
}
}  // namespace nQVTNX100
