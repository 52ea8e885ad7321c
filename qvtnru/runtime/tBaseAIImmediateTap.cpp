/*
 * Reads AI scans sample by sample from the device FIFO into the caller's buffer. configure fetches
 * the settings and a list of sample counts from a kernel listener, then picks the routine and the
 * waiter; start resets the run's counters, and read takes scans by that routine, falling back on
 * the waiter when the FIFO runs dry. The lifecycle methods set state_ without testing it, so the
 * caller must keep the order reserve, configure, commit, start and undo it in reverse. remaining_
 * carries an unfinished scan from one read to the next.
 */
#include "qvtnru/runtime/tBaseAIImmediateTap.h"

#include <cstring>

#include "framework/pal/memory.h"
#include "framework/pal/tProcessUtility.h"
#include "qvtnru/runtime/tAIADC.h"
#include "qvtnru/runtime/tAIDeviceFIFO.h"
#include "qvtnru/runtime/tAITimingControllerPrimitive.h"
#include "qvtnru/runtime/tBaseAIADC.h"
#include "qvtnru/runtime/tBaseAIDeviceFIFO.h"
#include "qvtnru/runtime/tBlockingWaiter.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "qvtnru/runtime/tNoneWaiter.h"
#include "qvtnru/runtime/tNopWaiter.h"
#include "qvtnru/runtime/tYieldWaiter.h"
#include "qvtnru/runtime/raiseForDevice.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNP100 {
namespace {
constexpr const char* kSource = kImmediateTapSource;
// These are handed to the raise functions as the line that goes with kSource. They do not follow
// the position of the code here, so moving code leaves them as they are.
constexpr i32 kLineADCError = 1475;
constexpr i32 kLineFIFOOverflow = 1478;
constexpr i32 kLinePollTimeout = 1546;
constexpr i32 kLineDrainTimeout = 1598;
constexpr i32 kLineDrainOverrun = 1827;
constexpr i32 kLineFiniteEnd = 1922;

// configure sends these in order: the count sizes the buffer for the configuration, and the event
// request follows only when a blocking waiter has a handle to register.
constexpr u32 kOpCount = 1;
constexpr u32 kOpConfiguration = 2;
constexpr u32 kOpEvent = 3;
constexpr u32 kRequestSize = 16;
constexpr u32 kCountReplySize = 36;
// The block is eight 4-byte words, 32 bytes, followed by one 4-byte count each. Count i lies at
// byte 32 + 4 x i, so a block with 3 counts takes 44 bytes.
constexpr u32 kBlockFixedSize = 32;

// Configuration block words.
enum : u32 {
  kWordConvert = 0,
  kWordKeepUp = 1,
  kWordKeepUpGrace = 2,
  kWordKeepUpKind = 3,
  kWordDrain = 4,
  kWordWaiterKind = 5,
  kWordTimeout = 6,
  kWordTimeUnit = 7,
};

using eRoutine = tBaseAIImmediateTap::eRoutine;
// Setting a flag moves the routine: convert A>G B>H C>F D>E, keep-up A>B G>H C>D F>E, drain A>C
// G>F B>D H>E. Clearing convert moves back. Routines the mapping does not list stay.
eRoutine withConvert(eRoutine r, bool on) {
  // Both tables are indexed by the routine's numeric value, kA first and kH last, so they depend
  // on the order of eRoutine. A routine already on the wanted side maps to itself.
  constexpr eRoutine kOn[] = {eRoutine::kG, eRoutine::kH, eRoutine::kF, eRoutine::kE,
                              eRoutine::kE, eRoutine::kF, eRoutine::kG, eRoutine::kH};
  constexpr eRoutine kOff[] = {eRoutine::kA, eRoutine::kB, eRoutine::kC, eRoutine::kD,
                               eRoutine::kD, eRoutine::kC, eRoutine::kA, eRoutine::kB};
  return (on ? kOn : kOff)[static_cast<u32>(r)];
}
// The default covers routines that already have the keep-up test, which makes applying the flag
// twice harmless. With convert, keep-up and drain all set, kA goes to kG, then kH, then kE.
eRoutine withKeepUp(eRoutine r) {
  switch (r) {
    case eRoutine::kA: return eRoutine::kB;
    case eRoutine::kG: return eRoutine::kH;
    case eRoutine::kC: return eRoutine::kD;
    case eRoutine::kF: return eRoutine::kE;
    default: return r;
  }
}
eRoutine withDrain(eRoutine r) {
  switch (r) {
    case eRoutine::kA: return eRoutine::kC;
    case eRoutine::kG: return eRoutine::kF;
    case eRoutine::kB: return eRoutine::kD;
    case eRoutine::kH: return eRoutine::kE;
    default: return r;
  }
}
// Relies on the four converting routines being the last in eRoutine; the tests below name their
// routines instead and do not depend on the order.
bool converts(eRoutine r) { return r >= eRoutine::kE; }
bool drains(eRoutine r) {
  return r == eRoutine::kC || r == eRoutine::kD || r == eRoutine::kE || r == eRoutine::kF;
}
bool checksKeepUp(eRoutine r) {
  return r == eRoutine::kB || r == eRoutine::kD || r == eRoutine::kE || r == eRoutine::kH;
}

}  // namespace

// Parts of the board descriptor may be absent: the stride then falls back to 2 bytes, and the scan
// limit offset and FIFO capacity to 0. The two dynamic_casts give null for other implementations,
// and the helpers then call through the base pointers.
tBaseAIImmediateTap::tBaseAIImmediateTap(nQVPAL100::tBus* bus, const nQVORB100::tGUID* device, tBaseAIADC* adc,
                                         tAITimingControllerPrimitive* timing, tBaseAIDeviceFIFO* fifo,
                                         const nQVTNR100::tBoardAIDescriptor* ai, nQVMDBG100::tStatus2& status)
    : bus_(bus),
      device_(device),
      adc_(adc),
      timing_(timing),
      fifo_(fifo),
      boardADC_(dynamic_cast<tAIADC*>(adc)),
      boardFIFO_(dynamic_cast<tAIDeviceFIFO*>(fifo)),
      stride_(ai && ai->fifo ? ai->fifo->sampleWidthBytes : 2),
      scanLimitOffset_(ai && ai->converter && ai->converter->adc ? ai->converter->adc->scanLimitOffset : 0),
      fifoBytes_(ai && ai->fifo ? ai->fifo->depth * stride_ : 0) {
  if (status.isNotFatal()) state_ = kStateFree;
}

// Steps down through the states as the regular teardown would, but without a status. The last
// deleteWaiter runs whatever the state was.
tBaseAIImmediateTap::~tBaseAIImmediateTap() {
  if (state_ == kStateRunning) state_ = kStateCommitted;
  if (state_ == kStateCommitted) state_ = kStateConfigured;
  if (state_ == kStateConfigured) {
    deleteWaiter();
    state_ = kStateReserved;
  }
  if (state_ == kStateReserved) state_ = kStateFree;
  deleteWaiter();
}

void* tBaseAIImmediateTap::cast(const tPrimitiveClassID* id) {
  return id == &kClassID || id == &iAIImmediateTap::kClassID ? this : nullptr;
}
const void* tBaseAIImmediateTap::cast(const tPrimitiveClassID* id) const {
  return id == &kClassID || id == &iAIImmediateTap::kClassID ? this : nullptr;
}

void tBaseAIImmediateTap::reserve(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) state_ = kStateReserved;
}

// On success the tap is configured with a waiter in place. On failure after the block has been
// applied it is taken back to reserved, while an earlier failure leaves state_ untouched.
void tBaseAIImmediateTap::configure(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  char name[kListenerNameSize];
  buildBusListenerName(bus_, kImmediateTapListener, name, status);
  const u64 pid = nQVPAL100::tProcessUtility::getCurrentProcessId();
  tKernelExchange exchange(name, status);
  exchange.requireListener(status);

  u8 request[kRequestSize] = {};
  putU64(request, pid);
  u8 countReply[kCountReplySize] = {};
  exchange.call(kOpCount, request, sizeof request, countReply, sizeof countReply, status);
  const u32 n = getU32(countReply);
  // Computed in 64 bits because the count comes from the listener: 0x40000000 counts would wrap to
  // a size of 32 in 32 bits, and the range test below would miss it.
  const u64 blockSize = static_cast<u64>(n) * 4 + kBlockFixedSize;
  if (status.isNotFatal() && blockSize > 0xFFFFFFFFull) QVTNR_RAISE(status, kStatusValueTooLarge);
  u8* block = nullptr;
  if (status.isNotFatal()) {
    i32 code = 0;
    block = static_cast<u8*>(nQVPAL100::memAllocate(static_cast<u32>(blockSize), &code));
    if (!block) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }
  if (status.isNotFatal()) {
    // Zeroed first, so a part of the block that the reply does not fill reads as 0.
    std::memset(block, 0, static_cast<u32>(blockSize));
    putU64(request, pid);
    putU32(request + 8, n);
    putU32(request + 12, 0);
    exchange.call(kOpConfiguration, request, sizeof request, block, static_cast<u32>(blockSize), status);
  }
  if (status.isFatal()) {
    // A fresh status for the close keeps the error that led here intact for the caller.
    nQVMDBG100::tStatus2 own;
    exchange.close(own);
    nQVPAL100::memFree(block);
    return;
  }

  applyConfiguration(block, n, status);
  createWaiter(status);
  // The kind tells which class createWaiter built, which is what makes the static_cast below
  // valid.
  if (status.isNotFatal() && waiterKind_ == iWaiter::kKindBlocking) {
    const u64 handle = static_cast<tBlockingWaiter*>(waiter_)->getEventHandle();
    if (handle != 0) {
      u8 eventRequest[kRequestSize] = {};
      putU64(eventRequest, pid);
      putU64(eventRequest + 8, handle);
      u8 reply[kCountReplySize] = {};
      exchange.call(kOpEvent, eventRequest, sizeof eventRequest, reply, sizeof reply, status);
    }
  }
  // By now the block has been received, so a failure to close the exchange does not fail the
  // configuration.
  nQVMDBG100::tStatus2 discarded;
  exchange.close(discarded);
  nQVPAL100::memFree(block);
  if (status.isNotFatal()) {
    state_ = kStateConfigured;
  } else {
    // unconfigure returns at once on a fatal status, so it gets a fresh one; otherwise the waiter
    // and the old state would stay.
    nQVMDBG100::tStatus2 own;
    unconfigure(own);
  }
}

// Reads the block in place and must finish before configure frees it. The waiter kind is checked
// before it is stored, so createWaiter does not see one out of range.
void tBaseAIImmediateTap::applyConfiguration(const u8* block, u32 count, nQVMDBG100::tStatus2& status) {
  auto word = [block](u32 i) { return getU32(block + 4 * i); };
  routine_ = withConvert(routine_, word(kWordConvert) != 0);
  if (word(kWordKeepUp) != 0) routine_ = withKeepUp(routine_);
  keepUpGrace_ = word(kWordKeepUpGrace);
  keepUpReportKind_ = word(kWordKeepUpKind);
  if (word(kWordDrain) != 0) routine_ = withDrain(routine_);

  const u32 kind = word(kWordWaiterKind);
  if (kind >= iWaiter::kKindCount) {
    QVTNR_RAISE(status, kStatusBadWaiterKind);
    return;
  }
  // The old waiter goes before the kind changes, so that waiterKind_ does not describe an object
  // of another class.
  if (kind != waiterKind_) {
    deleteWaiter();
    waiterKind_ = kind;
  }
  timeout_.set(word(kWordTimeout), word(kWordTimeUnit));

  // A new configuration replaces the counts of the last one.
  counts_.clear();
  configuredIndex_ = 0;
  countIndex_ = configuredIndex_;
  remaining_ = 0;
  if (!counts_.reserve(count)) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < count; ++i) counts_.push_back(getU32(block + kBlockFixedSize + 4 * i));
}

// Replaces whatever waiter is held. The blocking waiter is given the address of timeout_, the same
// object that read restarts.
void tBaseAIImmediateTap::createWaiter(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  deleteWaiter();
  switch (waiterKind_) {
    case iWaiter::kKindNone:
      waiter_ = nQVTNR100::newPlatformObject<tNoneWaiter>(status);
      break;
    case iWaiter::kKindNop:
      waiter_ = nQVTNR100::newPlatformObject<tNopWaiter>(status);
      break;
    case iWaiter::kKindBlocking:
      waiter_ = nQVTNR100::newPlatformObject<tBlockingWaiter>(status, device_, timing_, &timeout_, status);
      break;
    default:
      waiter_ = nQVTNR100::newPlatformObject<tYieldWaiter>(status);
      break;
  }
}

void tBaseAIImmediateTap::deleteWaiter() { nQVTNR100::deletePlatformObject(waiter_); }

void tBaseAIImmediateTap::commit(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // The sense is inverted: the end stop is enabled when the timing controller's flag is 0, and
  // disabled when there is no timing controller.
  endStopEnabled_ = timing_ && timing_->getEndStopFlag() == 0 ? 1 : 0;
  state_ = kStateCommitted;
}

// Clears what the last run left, including a cancel and the finite end flag; without this, reads
// of the new run would leave early or raise the end error.
void tBaseAIImmediateTap::start(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  timestampOriginPending_ = 1;
  scansRead_ = 0;
  cancel_.store(0);
  endFlag_ = 0;
  keepUpReads_ = 0;
  // A run begins with the first count, whatever an earlier run left unread.
  countIndex_ = configuredIndex_;
  remaining_ = 0;
  state_ = kStateRunning;
}

void tBaseAIImmediateTap::stop(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) state_ = kStateCommitted;
}

void tBaseAIImmediateTap::uncommit(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) state_ = kStateConfigured;
}

void tBaseAIImmediateTap::unconfigure(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  deleteWaiter();
  state_ = kStateReserved;
}

void tBaseAIImmediateTap::unreserve(nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) state_ = kStateFree;
}

// The flag is stored before the wake, so that a read woken by it finds the cancel when it next
// checks.
void tBaseAIImmediateTap::cancel() {
  cancel_.store(1);
  if (waiter_) waiter_->wake();
}

inline bool tBaseAIImmediateTap::fifoIsNotEmpty(nQVMDBG100::tStatus2& status) {
  return boardFIFO_ ? boardFIFO_->isNotEmpty(status) : fifo_->isNotEmpty(status);
}

inline void tBaseAIImmediateTap::takeFIFOSample(u16* sample, nQVMDBG100::tStatus2& status) {
  if (boardFIFO_)
    boardFIFO_->readSample(sample, status);
  else
    fifo_->readSample(sample, status);
}

// The ADC error and FIFO overflow flags; true when the read must leave (an error or a cancel).
inline bool tBaseAIImmediateTap::checkErrors(nQVMDBG100::tStatus2& status) {
  // Both flags are read on each call, so an ADC error does not keep the overflow flag from being
  // looked at. A cancel ends the read without adding an error.
  if (boardADC_ ? boardADC_->readErrorFlag(status) : adc_->readErrorFlag(status))
    raiseForDevice(status, kStatusADCError, kSource, kLineADCError, device_);
  if (boardFIFO_ ? boardFIFO_->readOverflowFlag(status) : fifo_->readOverflowFlag(status))
    raiseForDevice(status, kStatusFIFOOverflow, kSource, kLineFIFOOverflow, device_);
  return status.isFatal() || cancel_.load() != 0;
}

[[gnu::always_inline]] inline tBaseAIImmediateTap::tScanResult tBaseAIImmediateTap::readScan(u8* buffer, u32 capacity,
                                                                                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return {false, 0};
  if (!waiter_) {
    QVTNR_RAISE(status, kStatusNotConfigured);
    return {false, 0};
  }
  // A nonzero remainder means that an earlier call left its scan unfinished, and this call goes on
  // with it from the start of the new buffer. The next count is fetched only at 0.
  if (remaining_ == 0) {
    if (counts_.empty()) {
      QVTNR_RAISE(status, kStatusNoCounts);
      return {false, 0};
    }
    // The index wraps, so the list repeats for as long as reads go on: with 3 counts, index 2 is
    // followed by 0.
    countIndex_ = countIndex_ + 1 >= counts_.size() ? 0 : countIndex_ + 1;
    remaining_ = counts_[countIndex_];
  }
  // Room is needed for the rest of the scan, not the whole. With a stride of 2 and a count of 8
  // that is 16 bytes; if 5 samples were taken before a timeout, the next call needs 6.
  const u64 needed = static_cast<u64>(stride_) * remaining_;
  if (needed > capacity) {
    QVTNR_RAISE(status, kStatusBufferTooSmall);
    return {false, 0};
  }
  u8* p = buffer;
  u8* const end = buffer + needed;
  // The first pass, which the samples there usually complete; waits and timeouts in waitForScan.
  while (p < end && status.isNotFatal() && fifoIsNotEmpty(status)) takeSample(p, status);
  // The flags are checked even when the scan is full, so an error raised while it was filling is
  // still reported.
  if (!checkErrors(status)) {
    if (p >= end)
      waiter_->clear();
    else
      waitForScan(p, end, status);
  }
  const u64 bytes = static_cast<u64>(p - buffer);
  if (bytes > 0xFFFFFFFFull) QVTNR_RAISE(status, kStatusValueTooLarge);
  // A count of 0 also ends here as complete, with 0 bytes.
  return {remaining_ == 0, static_cast<u32>(bytes)};
}

inline void tBaseAIImmediateTap::takeSample(u8*& p, nQVMDBG100::tStatus2& status) {
  // Starts at 0 because the base FIFO's readSample stores nothing, and the copy below must not
  // take an indeterminate value.
  u16 sample = 0;
  takeFIFOSample(&sample, status);
  std::memcpy(p, &sample, sizeof sample);
  --remaining_;
  p += stride_;
}

// The inner read after a first pass that left the scan incomplete without an error: the timeout
// test, the waiter, and more polling, or after a blocking wait the samples as they arrive.
[[gnu::noinline]] void tBaseAIImmediateTap::waitForScan(u8*& p, u8* end, nQVMDBG100::tStatus2& status) {
  // The waiter chooses between the two loops: while keepPolling holds, each wait is followed by
  // another pass over the FIFO; otherwise control moves to the second loop for good.
  for (;;) {
    if (timeout_.hasExpired()) {
      raiseForDevice(status, kStatusTimeout, kSource, kLinePollTimeout, device_);
      return;
    }
    // True from the waiter ends the read here, leaving the scan incomplete and remaining_ ready
    // for the next call.
    if (waiter_->wait(status)) return;
    if (!waiter_->keepPolling()) break;
    while (p < end && status.isNotFatal() && fifoIsNotEmpty(status)) takeSample(p, status);
    if (checkErrors(status)) return;
    if (p >= end) {
      waiter_->clear();
      return;
    }
  }
  // After a blocking wait: take what arrives until the scan is complete.
  for (;;) {
    // Takes at most one sample a turn, so errors, a cancel and the timeout are looked at between
    // samples.
    if (fifoIsNotEmpty(status)) takeSample(p, status);
    if (checkErrors(status)) return;
    // Tested before the timeout, so a scan whose last sample has just arrived is not reported as
    // timed out.
    if (p >= end) return;
    if (timeout_.hasExpired()) {
      raiseForDevice(status, kStatusTimeout, kSource, kLineDrainTimeout, device_);
      return;
    }
  }
}

// Passes of the inner read until the FIFO reports empty; each pass overwrites the one before, so
// the buffer ends with the newest scan. The guarded form also leaves on a cancel and refuses more
// data than the FIFO can hold. Counts of 0 from the companion take no sample: a round of the
// count list that took none ends the drain.
tBaseAIImmediateTap::tScanResult tBaseAIImmediateTap::drain(u8* buffer, u32 capacity, bool guarded, u32& passes,
                                                            nQVMDBG100::tStatus2& status) {
  tScanResult last{false, 0};
  // Sums the bytes of all passes, although each one writes to the same buffer. A FIFO of 4096
  // samples with a stride of 2 allows 8192 bytes before the guarded form raises an overrun.
  u64 total = 0;
  passes = 0;
  std::size_t idle = 0;  // passes in a row that took no sample
  do {
    last = readScan(buffer, capacity, status);
    total += last.bytes;
    ++passes;
    // A whole round of the counts that took nothing (every count 0) would go round for ever.
    idle = last.bytes == 0 ? idle + 1 : 0;
    // With counts 0 and 0, the second empty pass makes idle 2 and ends the loop. One pass that
    // takes samples sets idle back to 0, so a list with some zero counts goes on.
    if (idle >= counts_.size()) break;
    if (guarded && cancel_.load() != 0) break;
  } while (status.isNotFatal() && fifoIsNotEmpty(status));
  // The FIFO's depth counts samples; its capacity in bytes is what a drain may not exceed.
  if (guarded && total > fifoBytes_ && status.isNotFatal())
    nQVTNR100::raiseAtLine(status, kStatusDrainOverrun, kSource, kLineDrainOverrun, nullptr);
  return last;
}

// Returns the number of reads before this one and stops counting at one past the grace. With a
// grace of 2, successive reads get 0, 1, 2, 3, 3.
u32 tBaseAIImmediateTap::takeKeepUpRead() {
  const u32 before = keepUpReads_;
  if (keepUpReads_ <= keepUpGrace_) ++keepUpReads_;
  return before;
}

// Stays silent while the earlier reads are within the grace: with a grace of 2, the fourth read is
// the first that can report. A code already in the status is kept. The report kind selects the
// sign of the code.
void tBaseAIImmediateTap::reportFellBehind(u32 before, nQVMDBG100::tStatus2& status) {
  if (before > keepUpGrace_ && status.getCode() == 0)
    status.setCode(keepUpReportKind_ != 0 ? kStatusFellBehind : -kStatusFellBehind);
}

tBaseAIImmediateTap::tScanResult tBaseAIImmediateTap::runRoutine(u8* buffer, u32 capacity,
                                                                 nQVMDBG100::tStatus2& status) {
  // The conversion is requested before any sample is taken, since the read below waits for the
  // samples of a scan.
  if (converts(routine_) && status.isNotFatal()) timing_->convert(status);
  const bool keepUp = checksKeepUp(routine_);
  // Counts the read before its outcome is known, so reads that kept up use up the grace as well.
  const u32 before = keepUp ? takeKeepUpRead() : 0;
  tScanResult result{false, 0};
  bool behind = false;
  if (drains(routine_)) {
    u32 passes = 0;
    result = drain(buffer, capacity, keepUp, passes, status);
    // A second pass means that more data was in the FIFO after the first scan, so the reader was
    // behind.
    behind = passes > 1;
  } else {
    result = readScan(buffer, capacity, status);
    // Only the keep-up test asks whether the FIFO is still not empty.
    behind = keepUp && fifoIsNotEmpty(status);
  }
  if (keepUp && behind) reportFellBehind(before, status);
  return result;
}

// Returns the number of complete scans; lastBytes gets the bytes of the last scan tried, not the
// total. A null buffer counts as one with no room.
u32 tBaseAIImmediateTap::read(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status,
                              u32* lastBytes, u32 timeout) {
  if (lastBytes) *lastBytes = 0;
  // Set when a finite run reaches its limit, and kept until start clears it.
  if (endFlag_) {
    raiseForDevice(status, kStatusFiniteEnd, kSource, kLineFiniteEnd, device_);
    return 0;
  }
  const u32 limit = timing_->getScanLimit() - scanLimitOffset_;
  // Restarted once a call, so all the scans of this read share one timeout.
  timeout_.restart(timeout, nQVPAL100::kTimeUnitMillisecond);
  const bool finite = timing_->getConvertMode() == tAITimingControllerPrimitive::kConvertWritten1 &&
                      timing_->getFiniteModeSelector() == tAITimingControllerPrimitive::kFiniteModeSelector;
  u8* p = static_cast<u8*>(buffer);
  u32 left = buffer ? bufferSize : 0;
  u32 complete = 0;
  u32 bytes = 0;
  // complete equals scan only while each earlier scan was complete, so the loop ends after the
  // first one that was not.
  for (u32 scan = 0; scan < scanCount && complete == scan; ++scan) {
    tScanResult r{false, 0};
    // kA neither converts, drains nor checks keep-up, so runRoutine would come down to the same
    // readScan; the direct call skips those tests.
    if (status.isNotFatal()) r = routine_ == eRoutine::kA ? readScan(p, left, status) : runRoutine(p, left, status);
    // Counts attempts over the whole run, including those that did not complete.
    ++scansRead_;
    complete += r.complete ? 1 : 0;
    p += r.bytes;
    left -= r.bytes;
    bytes = r.bytes;
    // With a limit of 100, the 100th attempt sets the flag and ends the loop even if more scans
    // were asked for. This call still returns its scans; the next one raises the end error.
    if (scansRead_ >= limit && finite && endStopEnabled_) {
      endFlag_ = 1;
      break;
    }
  }
  if (lastBytes) *lastBytes = bytes;
  return complete;
}
}  // namespace nQVTNP100
