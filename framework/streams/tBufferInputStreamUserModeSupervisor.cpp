/*
 * Reads whole sample aggregates out of a byte ring that the kernel-mode side fills. Applying
 * settings only copies them; preparation turns them into a ring size and resets the counts, and a
 * read is refused until then. A read polls the runtime's acquisitions, checks for overflow, counts
 * whole aggregates and waits for the shortfall, looping until there is enough or nothing more is
 * to be expected. It then copies what is there to the writer in small pieces. The running flag
 * plays no part in reads.
 */
#include "framework/streams/tBufferInputStreamUserModeSupervisor.h"

#include <thread>

#include "framework/orb/tClass.h"
#include "framework/pal/clock.h"
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"
#include "framework/supervisors/tBaseAISubsystemSupervisor.h"

namespace nQVLMSRL100 {
namespace {
enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4 };
constexpr u64 kMillisecond = 1'000'000;
constexpr u64 kLongestYield = kMillisecond;
}  // namespace

void tBufferInputStreamUserModeSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                         nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tBufferInputStreamUserModeSettings>(settings, status);
  if (!s) return;
  // The size is a divisor in the reads and in the overwritten count, so zero is refused here,
  // before any field is copied; the earlier settings then stay whole.
  if (s->sampleAggregateSize == 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  kernelPrimitiveID_ = s->kernelPrimitiveID;
  aggregateSize_ = s->sampleAggregateSize;
  mainBufferSize_ = s->mainBufferSize;
  overwrite_ = s->overwriteAllowed != 0;
  rate_ = s->aggregatesPerSecond;
  behavior_ = s->behavior;
  sleepTime_ = s->sleepTime;
}

void tBufferInputStreamUserModeSupervisor::prepare(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  auto* kernel = partner<tBufferInputStreamKernelModeSupervisor>(kernelPrimitiveID_, status);
  if (!kernel) return;
  // Multiplied in 64 bits, because the ring takes a 32-bit size: 70000 aggregates of 65536 bytes
  // are 4587520000 bytes and are refused, where a 32-bit product would wrap to 292552704 and pass.
  const u64 bytes = u64(mainBufferSize_) * aggregateSize_;
  if (bytes > 0xFFFFFFFFu) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  // Configuring empties the ring and ends an earlier overflow, so the count of aggregates read
  // restarts with it.
  kernel->configure(static_cast<u32>(bytes), aggregateSize_, overwrite_, status);
  if (status.isFatal()) return;
  kernel_ = kernel;
  read_ = 0;
  prepared_ = true;
}

void tBufferInputStreamUserModeSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                   nQVMRL100::tFixedSizeControlParameterBlock*,
                                                   nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kPrepare:
      prepare(status);
      return;
    case kStart:
      startWhen(prepared_, running_, status);
      return;
    case kStop:
      running_ = false;
      return;
    case kRelease:
      running_ = prepared_ = false;
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

nQVMSRL100::iBufferInputStream* tBufferInputStreamUserModeSupervisor::getStream(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

bool tBufferInputStreamUserModeSupervisor::getAcquisitionStart(u64& ns) const {
  return nQVTNR100::tBaseAISubsystemSupervisor::engineStartOf(getContext()->getRuntime(), ns);
}

u64 tBufferInputStreamUserModeSupervisor::getAggregatesOverwritten() const {
  // Release leaves kernel_ set, so prepared_ must be tested as well. The ring counts bytes, hence
  // the division.
  return kernel_ && prepared_ ? kernel_->overwritten() / aggregateSize_ : 0;
}

void tBufferInputStreamUserModeSupervisor::wait(tBufferInputStreamKernelModeSupervisor& kernel, u32 aggregates,
                                                u32 available, u64 left) const {
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  // When the missing aggregates are due at the stream's rate (a millisecond without a rate).
  u64 due = kMillisecond;
  if (rate_ > 0.0) {
    // The caller waits only while available is below aggregates, so the unsigned difference cannot
    // wrap. With 1000 wanted, 400 there and 1000 per second, 600 are missing and due in 600000000
    // ns. The limits of 1 ns and 1000 s apply before the cast, as a tiny rate could give a value
    // that does not fit the integer.
    const f64 ns = (aggregates - available) * 1e9 / rate_;
    due = ns < 1.0 ? 1 : (ns > 1e12 ? 1'000'000'000'000u : static_cast<u64>(ns));
  }
  u64 step = due;
  switch (behavior_) {
    case nQVLMSL100::kBehaviorSleep:
      // A sleep time of 0 would give a step of no length, so it is treated as yielding.
      if (sleepTime_ != 0) {
        step = u64(sleepTime_) * kMillisecond;
        break;
      }
      [[fallthrough]];
    case nQVLMSL100::kBehaviorYield:
      std::this_thread::yield();
      // Yielding looks again after a millisecond at the latest, even when the data is due much
      // later.
      step = due < kLongestYield ? due : kLongestYield;
      break;
    default:
      break;
  }
  if (step > left) step = left;
  // On the real clock the producer's appends (the engine's interrupts, the DMA ring's transfers)
  // end the wait once the aggregates are there; a virtual clock's time passes in the sleep.
  if (&clock == &nQVPAL100::realClock()) {
    // The ring counts in 32 bits, so a larger request is capped instead of wrapping to a small
    // number that would end the wait too early.
    const u64 bytes = u64(aggregates) * aggregateSize_;
    kernel.awaitBytes(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(bytes), step);
    return;
  }
  clock.sleepNanoseconds(step);
}

u32 tBufferInputStreamUserModeSupervisor::read(u32, u32 aggregates, u32, u32, u32 timeout,
                                               nQVVXSL100::iWriteable2<u8>* writer, void*,
                                               nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!writer) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  if (!inState(prepared_, status)) return 0;
  auto* kernel = partner<tBufferInputStreamKernelModeSupervisor>(kernelPrimitiveID_, status);
  if (!kernel) return 0;
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  const u64 start = clock.nowNanoseconds();
  const bool unlimited = timeout == kNoTimeout;
  // A timeout of 0 makes the limit 0, so such a read looks once and does not wait.
  const u64 limit = u64(timeout) * kMillisecond;
  const nQVMRL110::iRuntime& runtime = getContext()->getRuntime();
  for (;;) {
    // The acquisitions of this runtime move what fell due into the kernel-mode side.
    const bool more = nQVTNR100::tBaseAISubsystemSupervisor::pollRuntime(runtime, status);
    if (status.isFatal()) return 0;
    // Tested before the available bytes, so that a stream with a gap delivers nothing even if the
    // ring still holds enough.
    if (kernel->hasOverflowed()) {
      raise(status, kStatusBufferOverflow);
      return 0;
    }
    const u32 available = kernel->available() / aggregateSize_;
    if (available >= aggregates) break;
    const u64 now = clock.nowNanoseconds();
    const u64 spent = now - start;
    // Without acquisitions in the runtime, a false result of the poll does not mean the end of the
    // data, so only the timeout ends the read; with no limit set it ends at once, as nothing could
    // bound the wait.
    if (!more && !nQVTNR100::tBaseAISubsystemSupervisor::hasAcquisitions(runtime)) {
      // Nothing of this runtime feeds it: whatever does has the timeout to deliver.
      if (unlimited || spent >= limit) break;
    } else if (!more || (!unlimited && spent >= limit)) {
      break;
    }
    // Both branches above have left the loop once a limited read has spent its limit, so the
    // subtraction cannot wrap.
    wait(*kernel, aggregates, available, unlimited ? ~u64(0) : limit - spent);
  }
  const u32 available = kernel->available() / aggregateSize_;
  const u32 n = available < aggregates ? available : aggregates;
  u8 chunk[512];
  // Copies through the stack buffer, so a read needs no allocation: 1300 bytes go as 512, 512 and
  // 276.
  for (u32 left = n * aggregateSize_; left && status.isNotFatal();) {
    const u32 step = left < sizeof(chunk) ? left : static_cast<u32>(sizeof(chunk));
    kernel->take(chunk, step);
    writer->write(chunk, step, status);
    left -= step;
  }
  read_ += n;
  // Raised after the copying, because the loop above stops at a fatal status and the partial data
  // would not reach the writer.
  if (n < aggregates) raise(status, nQVMSRL100::kStatusReadTimeout);
  return n;
}
}  // namespace nQVLMSRL100
