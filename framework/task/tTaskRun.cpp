/*
 * Takes a task through commit, start, reads, stop and uncommit, with three flags recording how far
 * it got; the steps test them and the destructor uses them to undo what is still up. Commit finds
 * the stream that readRaw draws on, and start fixes the time origin and takes the first copies of
 * the scalings. delivered_ ties the reading side together: it numbers the next scan, places the
 * time stamp of a buffered read and decides which scaling copies are still needed. readVolts
 * converts what readRaw returned, choosing the expression by scan number.
 */
#include "framework/task/tTaskRun.h"

#include <cmath>

#include "framework/pal/clock.h"
#include "framework/pal/tPALSysInfo.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/iInputStream.h"
#include "framework/streams/iInputStreamPrimitiveSupervisor.h"
#include "framework/streams/tBufferInputStreamUserModeSupervisor.h"
#include "framework/streams/tInputExpressionCopy.h"
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"
#include "framework/vxsl/tArrayWriter2.h"

namespace nQVMTSK100 {
using nQVMDBG100::tStatus2;
using nQVPAL100::tSSTimeAbsolute;

namespace {
constexpr f64 kTwoTo64 = 18446744073709551616.0;

// Splits seconds into whole seconds (high) and a fraction in units of 2^-64 s (low): 2.25 gives
// high 2 and low 2^62. Zero, negative and NaN input fail the comparison and give a zero time.
tSSTimeAbsolute fromSeconds(f64 seconds) {
  if (!(seconds > 0.0)) return {};
  const f64 whole = std::floor(seconds);
  const f64 fraction = (seconds - whole) * kTwoTo64;
  return {fraction >= kTwoTo64 ? ~u64(0) : static_cast<u64>(fraction), static_cast<u64>(whole)};
}

// n × t in 64.64 arithmetic.
tSSTimeAbsolute times(u64 n, const tSSTimeAbsolute& t) {
  // The 128-bit product keeps the carry out of the fraction: 3 × 0.5 s is 3 × 2^63 = 2^64 + 2^63,
  // so low stays 2^63 and one whole second moves to high.
  const unsigned __int128 low = static_cast<unsigned __int128>(t.low) * n;
  return {static_cast<u64>(low), t.high * n + static_cast<u64>(low >> 64)};
}

// Gathers the stamps a stream gives.
class tStamps final : public nQVMSRL100::iTimestampSink {
 public:
  void setStartTime(const tSSTimeAbsolute& t0, tStatus2&) override { t0_ = t0; }
  void setSampleInterval(const tSSTimeAbsolute& dt, tStatus2&) override { dt_ = dt; }
  tSSTimeAbsolute t0_{}, dt_{};
};
}  // namespace

tTaskRun::~tTaskRun() {
  tStatus2 dropped;
  // Stop comes before uncommit because uncommit does not look at running_. Errors end here, as a
  // destructor has no caller to report them to.
  if (running_) stop(dropped);
  if (reserved_) uncommit(dropped);
  releaseScalings(true);
}

void tTaskRun::send(tPhase phase, tStatus2& status) {
  for (const nQVMRL100::tControlOperation& op : task_.getControlOperations(phase)) {
    if (status.isFatal()) return;
    task_.getManager().sendControl(op, nullptr, nullptr, status);
  }
}

void tTaskRun::commit(tStatus2& status) {
  if (status.isFatal() || reserved_) return;
  nQVMRL110::iRuntime& runtime = task_.getRuntime();
  runtime.reserve(status);
  if (status.isFatal()) {
    // Undone on a status of its own, so the caller keeps the error of the reserve. reserved_ is
    // still false, so a later uncommit will not unreserve again.
    tStatus2 local;
    runtime.unreserve(local);
    return;
  }
  // Set before the commit is tried: the uncommit below returns at once without it, and the
  // reservation would stay held.
  reserved_ = true;
  runtime.commit(status);
  send(tPhase::commit, status);
  // Running changes go straight to the committed primitives.
  task_.getManager().runtimeCommitted(status);
  // Set before the stream is looked for, so that a failure in findStream also sends the uncommit
  // operations, while a failure before this point skips them.
  committed_ = status.isNotFatal();
  if (committed_) findStream(status);
  if (status.isNotFatal()) return;
  // A commit that failed leaves nothing held: a later commit starts over.
  tStatus2 local;
  uncommit(local);
}

void tTaskRun::findStream(tStatus2& status) {
  buffered_ = nullptr;
  stream_ = nullptr;
  user_ = nullptr;
  const tTerminalList& terminals = task_.getTerminals();
  const nQVMSEL200::tTerminal* terminal = terminals.empty() ? nullptr : terminals[0];
  nQVMRL100::iPrimitiveSupervisor* supervisor =
      terminal ? task_.getRuntime().getPrimitiveSupervisor(terminal->getPrimitiveID(), status) : nullptr;
  if (status.isFatal()) return;
  // The size of one scan in bytes, by which readRaw sizes its buffer and readVolts steps from scan
  // to scan.
  scanBytes_ = terminal ? terminal->getRawDataWidth() : 0;
  if (auto* b = nQVORB100::castTo<nQVMSRL100::iBufferInputStreamPrimitiveSupervisor>(supervisor)) {
    buffered_ = b->getStream(status);
    user_ = nQVORB100::castTo<nQVLMSRL100::tBufferInputStreamUserModeSupervisor>(supervisor);
    if (user_) rate_ = user_->getAggregatesPerSecond();
  } else if (auto* s = nQVORB100::castTo<nQVMSRL100::iInputStreamPrimitiveSupervisor>(supervisor)) {
    stream_ = s->getStream(status);
  }
  // An output task reads nothing: its writer (tOutputWriter) reaches the primitives.
  const bool input = task_.getChannelCount() > 0 && task_.getInputExpression(0);
  // The expression of channel 0 decides whether this is an input task. An earlier error is kept
  // rather than replaced.
  if (input && !buffered_ && !stream_ && status.isNotFatal()) status.setCode(kStatusNoStream);
}

void tTaskRun::start(tStatus2& status) {
  if (status.isFatal() || !committed_ || running_) return;
  i32 code = 0;
  // Both clocks are read together, before the runtime starts: readRaw takes the engine's start in
  // platform nanoseconds, subtracts startNs_ and adds the difference to start_ to get absolute
  // time.
  start_ = nQVPAL100::tPALSysInfo::getTime(&code);
  startNs_ = nQVPAL100::currentClock().nowNanoseconds();
  delivered_ = 0;
  task_.getRuntime().start(status);
  send(tPhase::start, status);
  running_ = true;  // what started is stopped again
  task_.getManager().setRunning(true);
  // The scan memory was prepared at the start: its changes start over.
  releaseScalings(true);
  frontEnd_ = nullptr;
  changesTaken_ = 0;
  for (const tPublishedRecord& r : task_.getManager().getPublishedRecords()) {
    // A status of its own for each lookup, so a record whose primitive cannot be found does not
    // fail the start. With several front ends the last one found is kept.
    tStatus2 lookup;
    nQVMRL100::iPrimitiveSupervisor* s = task_.getRuntime().getPrimitiveSupervisor(r.primitiveID, lookup);
    if (auto* f = nQVORB100::castTo<nQVTNR100::tBaseAIScanningFrontEndSupervisor>(s)) frontEnd_ = f;
  }
  if (!frontEnd_) return;
  // Scan 0 onwards uses the scaling as it is at the start; without a front end no copies are taken
  // and expressionFor falls back to the channels' own expressions.
  takeScaling(0, status);
  // The listener holds a bare pointer to this object, which is why stop takes it off again.
  frontEnd_->setChangeListener(
      [](void* run, tStatus2& s) { static_cast<tTaskRun*>(run)->takeRunningChanges(s); }, this);
}

// A copy of every channel's expression as it is now, for the scans from `firstScan` on.
void tTaskRun::takeScaling(u64 firstScan, tStatus2& status) {
  for (std::size_t c = 0; c < task_.getChannelCount() && status.isNotFatal(); ++c) {
    const nQVMSEL200::iInputExpression* expression = task_.getInputExpression(c);
    nQVMSEL200::tInputExpressionCopy* copy = expression ? new nQVMSEL200::tInputExpressionCopy() : nullptr;
    if (expression && !copy) status.setCode(nQVPAL100::kStatusMemoryFull);
    if (copy && !copy->copy(*expression, status)) {
      delete copy;
      copy = nullptr;
    }
    // Ownership of the copy passes to scalings_ only when push_back succeeds; otherwise it is
    // deleted here. A channel without an expression is still entered, with a null copy.
    if (status.isFatal() || !scalings_.push_back({c, firstScan, copy})) {
      delete copy;
      if (status.isNotFatal()) status.setCode(nQVPAL100::kStatusMemoryFull);
    }
  }
}

// The channels were scaled again after the last change: that scaling holds from its first scan
// on. Taken before the next change reaches the front end, and at each read.
void tTaskRun::takeRunningChanges(tStatus2& status) {
  if (!frontEnd_ || status.isFatal()) return;
  const auto& changes = frontEnd_->getRunningChanges();
  if (changesTaken_ >= changes.size()) return;
  // One copy serves all changes not yet taken and holds from the first scan of the earliest of
  // them.
  takeScaling(changes[changesTaken_].firstScan, status);
  changesTaken_ = changes.size();
}

// All, or those a later scaling of the same channel replaces for every scan not yet read.
void tTaskRun::releaseScalings(bool all) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < scalings_.size(); ++i) {
    bool replaced = all;
    // Only later entries can replace this one. With scalings of a channel from scans 0 and 500,
    // the first goes once delivered_ reaches 500; at 499 one scan still needs it.
    for (std::size_t j = i + 1; j < scalings_.size() && !replaced; ++j)
      replaced = scalings_[j].channel == scalings_[i].channel && scalings_[j].firstScan <= delivered_;
    if (replaced) {
      delete scalings_[i].copy;
    } else {
      // Packs the kept entries forward in place. kept does not pass i, so the later entries the
      // inner loop compares with are still unmoved.
      scalings_[kept++] = scalings_[i];
    }
  }
  scalings_.resize(kept);
}

// Searches from the newest entry back. With scalings from scans 0, 100 and 250, scan 120 passes
// over 250, which becomes until, and gets the one from 100, good up to scan 249. If nothing later
// is found, until stays at the largest value.
const nQVMSEL200::iInputExpression* tTaskRun::expressionFor(std::size_t channel, u64 scan, u64& until) const {
  until = ~u64{0};
  for (std::size_t i = scalings_.size(); i-- > 0;) {
    const tScaling& s = scalings_[i];
    if (s.channel != channel) continue;
    if (s.firstScan > scan) {
      until = s.firstScan < until ? s.firstScan : until;
      continue;
    }
    if (s.copy) return s.copy->get();
    break;
  }
  return task_.getInputExpression(channel);
}

void tTaskRun::waitForNextSampleClock(f64 timeoutSeconds, u32* isLate, tStatus2& status) {
  if (nQVMEL200::iWaitForNextSampleClockExpert* wait = task_.getWaitExpert(status))
    wait->wait(timeoutSeconds, isLate, status);
}

void tTaskRun::stop(tStatus2& status) {
  if (!running_) return;
  for (const nQVMRL100::tControlOperation& op : task_.getControlOperations(tPhase::stop)) {
    // Each operation gets a fresh status, so neither the caller's error nor a failed operation
    // keeps the rest from being sent and the runtime from being stopped.
    tStatus2 local;
    task_.getManager().sendControl(op, nullptr, nullptr, local);
    status.merge(local);
  }
  tStatus2 local;
  task_.getRuntime().stop(local);
  status.merge(local);
  if (frontEnd_) frontEnd_->setChangeListener(nullptr, nullptr);
  running_ = false;
  task_.getManager().setRunning(false);
}

void tTaskRun::uncommit(tStatus2& status) {
  if (!reserved_) return;
  if (committed_) {  // the operations of a commit that failed are not undone one by one
    for (const nQVMRL100::tControlOperation& op : task_.getControlOperations(tPhase::uncommit)) {
      tStatus2 local;
      task_.getManager().sendControl(op, nullptr, nullptr, local);
      status.merge(local);
    }
  }
  nQVMRL110::iRuntime& runtime = task_.getRuntime();
  tStatus2 local;
  runtime.uncommit(local);
  status.merge(local);
  task_.getManager().runtimeUncommitted();
  tStatus2 unreserve;
  runtime.unreserve(unreserve);
  status.merge(unreserve);
  reserved_ = committed_ = false;
  // With the stream pointers cleared, a read after this reports kStatusNoStream instead of
  // reaching into an uncommitted runtime.
  buffered_ = nullptr;
  stream_ = nullptr;
  user_ = nullptr;
}

u32 tTaskRun::readRaw(u32 scans, u32 timeoutMs, nQVPAL100::tVector<u8>& raw, tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!buffered_ && !stream_) {
    status.setCode(kStatusNoStream);
    return 0;
  }
  // Multiplied in 64 bits so the limit below sees the true size: 0x40000000 scans of 8 bytes are
  // 2^33, which would wrap to 0 in 32 bits.
  const u64 bytes = u64(scans) * scanBytes_;
  if (bytes > 0xFFFFFFFFu || !raw.resize(static_cast<std::size_t>(bytes))) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return 0;
  }
  u32 n = 0;
  if (buffered_) {
    nQVVXSL100::tVirtualWriter2<nQVVXSL100::tArrayWriter2<u8>, u8> writer(raw.data(), static_cast<u32>(bytes));
    n = buffered_->read(0, scans, 0, 0, timeoutMs, &writer, nullptr, status);
    dt_ = rate_ > 0.0 ? fromSeconds(1.0 / rate_) : tSSTimeAbsolute{};
    // From when the engine started converting, where the stream knows it (a trigger holds it).
    u64 engine = 0;
    // Requiring a start later than startNs_ also keeps the unsigned subtraction below from
    // wrapping.
    const bool known = user_ && user_->getAcquisitionStart(engine) && engine > startNs_;
    // The stamp belongs to the first scan of this read, so delivered_ must not have moved yet:
    // after 500 scans at 1000 per second it lies 0.5 s past the origin.
    t0_ = (known ? start_ + nQVPAL100::fromNanoseconds(engine - startNs_) : start_) + times(delivered_, dt_);
  } else {
    tStamps stamps;
    n = stream_->read(scans, timeoutMs, raw.data(), static_cast<u32>(bytes), &stamps, status);
    t0_ = stamps.t0_;
    dt_ = stamps.dt_;
  }
  delivered_ += n;
  // The buffer was sized for the scans asked for; it is cut to those that came.
  raw.resize(std::size_t{n} * scanBytes_);
  return n;
}

// Uses the live expression, not the copies, so a raw scan converted before a running change is
// scaled with the settings after it.
f64 tTaskRun::scaleScan(std::size_t channel, const u8* scan, tStatus2& status) const {
  const nQVMSEL200::iInputExpression* expression = task_.getInputExpression(channel);
  return expression ? expression->evaluate(scan, status) : 0.0;
}

u32 tTaskRun::readVolts(u32 scans, u32 timeoutMs, nQVPAL100::tVector<f64>& volts, tStatus2& status) {
  takeRunningChanges(status);
  // Kept before readRaw advances delivered_: scan s of this read has the number first + s, by
  // which its scaling is looked up.
  const u64 first = delivered_;
  const std::size_t channels = task_.getChannelCount();
  // Before the read, so that memory it cannot have costs no scans.
  if (status.isNotFatal() && !current_.resize(channels)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return 0;
  }
  const u32 n = readRaw(scans, timeoutMs, raw_, status);
  if (!volts.resize(std::size_t{n} * channels)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return 0;
  }
  // Each channel's scaling is looked up at the first scan and again where the next one takes over.
  for (tCurrentScaling& current : current_) current.until = first;
  // Scaling begins with a clean status even if the read ended in an error, so the scans that did
  // arrive are still converted.
  tStatus2 scaling;
  for (u32 s = 0; s < n; ++s)
    for (std::size_t c = 0; c < channels; ++c) {
      tCurrentScaling& current = current_[c];
      // Since until was set to first, scan 0 of the read looks up afresh, and no pointer is used
      // from an earlier read, whose copy may have been deleted since.
      if (first + s >= current.until) current.expression = expressionFor(c, first + s, current.until);
      const u8* scan = raw_.data() + std::size_t{s} * scanBytes_;
      // Interleaved by scan: with 3 channels, channel 1 of scan 2 lands at index 7.
      volts[s * channels + c] = current.expression ? current.expression->evaluate(scan, scaling) : 0.0;
    }
  status.merge(scaling);
  // Only after the loop, because current_ points into the copies that may be deleted here.
  releaseScalings(false);
  return n;
}

f64 tTaskRun::getSampleIntervalSeconds() const { return nQVPAL100::toSeconds(dt_); }
}  // namespace nQVMTSK100
