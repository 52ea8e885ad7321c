/*
 * Buffers 16-bit output codes in a ring of whole aggregates between a writing thread and the
 * kernel-mode side, which takes them on its interrupt. Two running totals, written and read,
 * describe the ring: their difference is what is pending, and their remainder by the buffer size
 * is the slot. The lock guards the buffer and both totals. Preparation must come before writing
 * and starting; a write fills what room there is and, if the stream runs, waits for takes to free
 * more. With regeneration, a take that has caught up repeats old data instead of stopping.
 */
#include "framework/streams/tBufferOutputStreamUserModeSupervisor.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/pal/clock.h"
#include "framework/pal/memory.h"
#include "framework/streams/tBufferOutputStreamKernelModeSupervisor.h"

namespace nQVLMSRL100 {
namespace {
enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4 };
constexpr u64 kMillisecond = 1'000'000;
constexpr u64 kLook = 10'000;         // ns of the platform clock between two looks when yielding
constexpr u64 kBlockLook = 100'000;   // ns of the platform clock, and of real time, when blocking
}  // namespace

void tBufferOutputStreamUserModeSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                          nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tBufferOutputStreamUserModeSettings>(settings, status);
  if (!s) return;
  // The buffer holds 16-bit codes, so an aggregate must be a whole, non-zero number of them. The
  // test comes before the copying, so refused settings leave the earlier ones in place.
  if (s->sampleAggregateSize == 0 || s->sampleAggregateSize % 2 != 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  kernelPrimitiveID_ = s->kernelPrimitiveID;
  aggregateSize_ = s->sampleAggregateSize;
  mainBufferSize_ = s->mainBufferSize;
  regeneration_ = s->regenerationAllowed;
  onboardOnly_ = s->onboardMemoryOnly;
  producedPrimitiveID_ = s->producedPrimitiveID;
  producedControlCode_ = s->producedControlCode;
  behavior_ = s->behavior;
  sleepTime_ = s->sleepTime;
}

void tBufferOutputStreamUserModeSupervisor::prepare(nQVMDBG100::tStatus2& status) {
  // A running stream keeps its buffer, since the interrupt may be taking from it.
  if (status.isFatal() || running_) return;
  auto* kernel = partner<tBufferOutputStreamKernelModeSupervisor>(kernelPrimitiveID_, status);
  if (!kernel) return;
  const u64 codes = u64(mainBufferSize_) * getAggregateCodes();
  if (mainBufferSize_ == 0 || codes > 0xFFFFFFFFu) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Filled aside and moved in only when complete, so a failed allocation leaves the old buffer
    // and totals usable. The zeros give each slot a defined value.
    nQVPAL100::tVector<u16> buffer;
    if (!buffer.reserve(codes)) {
      raise(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
    for (u64 i = 0; i < codes; ++i) buffer.push_back(0);
    buffer_ = std::move(buffer);
    written_ = read_ = 0;
  }
  kernel->takeFrom(this, status);
  if (status.isFatal()) return;
  kernel_ = kernel;
  prepared_ = true;
}

void tBufferOutputStreamUserModeSupervisor::stopRunning() {
  {
    // The flag changes under the lock so that a writer between testing it and going to sleep
    // cannot miss the notification; woken, it finds the stream stopped and gives up its wait.
    std::lock_guard<std::mutex> guard(lock_);
    running_ = false;
  }
  taken_.notify_all();
}

void tBufferOutputStreamUserModeSupervisor::release() {
  running_ = false;
  if (kernel_) {
    nQVMDBG100::tStatus2 local;
    // Passing null makes the kernel-mode side detach its interrupt before it forgets this buffer.
    // The local status lets this happen whatever the caller's status is.
    kernel_->takeFrom(nullptr, local);
  }
  kernel_ = nullptr;
  prepared_ = false;
}

void tBufferOutputStreamUserModeSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                    nQVMRL100::tFixedSizeControlParameterBlock*,
                                                    nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kPrepare:
      // Preparing again would zero the buffer and the totals, and so lose samples written ahead of
      // the start.
      if (!prepared_) prepare(status);
      return;
    case kStart:
      if (inState(prepared_, status)) running_ = true;
      return;
    case kStop:
      stopRunning();
      return;
    case kRelease:
      stopRunning();
      release();
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

nQVMSRL100::iOutputStream* tBufferOutputStreamUserModeSupervisor::getStream(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u64 tBufferOutputStreamUserModeSupervisor::getAggregatesWritten() const {
  std::lock_guard<std::mutex> guard(lock_);
  return written_;
}

u64 tBufferOutputStreamUserModeSupervisor::getAggregatesTaken() const {
  std::lock_guard<std::mutex> guard(lock_);
  return read_;
}

u32 tBufferOutputStreamUserModeSupervisor::take(u16* codes, u32 aggregates) {
  std::lock_guard<std::mutex> guard(lock_);
  const u32 n = getAggregateCodes();
  u32 got = 0;
  for (; got < aggregates; ++got) {
    u64 index = read_;
    if (read_ >= written_) {
      if (!regenerates() || written_ == 0) break;
      // Regeneration repeats what was written, at most one buffer of it. With 300 written into a
      // buffer of 1000, reads 300 and 301 give slots 0 and 1. With 2500 written, read 2500 gives
      // slot 500, which holds aggregate 1500, the oldest one left. The read total keeps growing
      // and so passes the written one.
      index = read_ % (written_ < mainBufferSize_ ? written_ : mainBufferSize_);
    }
    std::memcpy(codes + u64(got) * n, buffer_.data() + (index % mainBufferSize_) * n, n * sizeof(u16));
    ++read_;
  }
  if (got) taken_.notify_all();
  return got;
}

u32 tBufferOutputStreamUserModeSupervisor::readAggregatesProduced(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal() || producedPrimitiveID_ == nQVMRL100::kNoPrimitiveID) return 0;
  auto* timing = partner<nQVMRL100::iPrimitiveSupervisor>(producedPrimitiveID_, status);
  if (!timing) return 0;
  u8 bytes[4] = {};
  // The timing primitive puts its answer into this 4-byte block as one u32. Without such a
  // primitive the result is 0 and no error.
  nQVMRL100::tFixedSizeControlParameterBlock out(bytes, sizeof bytes);
  timing->control(producedControlCode_, nullptr, &out, status);
  nQVMRL100::tDelegatingControlParameterBlock reader(out);
  return reader.readU32(status);
}

bool tBufferOutputStreamUserModeSupervisor::underflowed() const { return kernel_ && kernel_->hasUnderflowed(); }

void tBufferOutputStreamUserModeSupervisor::waitForRoom(u64 written) {
  nQVPAL100::iClock& clock = nQVPAL100::currentClock();
  u64 look = kLook;
  switch (behavior_) {
    case kSleep:
      // With a sleep time of 0 the short yielding interval stays in force, so the wait still has a
      // length.
      if (sleepTime_) look = u64(sleepTime_) * kMillisecond;
      break;
    case kBlock:
      look = kBlockLook;
      break;
    default:
      std::this_thread::yield();
      break;
  }
  // Here written is the total after the caller's last copy. With 1200 written and a buffer of
  // 1000, there is no room at 200 read and room for one at 201. A stopped stream also ends the
  // wait, as no take would.
  const auto room = [&] { return read_ + mainBufferSize_ > written || !running_; };
  std::unique_lock<std::mutex> guard(lock_);
  // On the real clock the kernel-mode side's takes end the wait once there is room.
  if (&clock == &nQVPAL100::realClock()) {
    taken_.wait_for(guard, std::chrono::nanoseconds(look), room);
    return;
  }
  // A virtual clock's time passes in the sleep, so that the board catches up; blocking, another
  // thread may take first (a slice of real time).
  if (behavior_ == kBlock && taken_.wait_for(guard, std::chrono::nanoseconds(kBlockLook), room)) return;
  // Unlocked before the sleep, because the interrupt that comes due during it calls take, which
  // needs this lock.
  guard.unlock();
  clock.sleepNanoseconds(look);
}

u32 tBufferOutputStreamUserModeSupervisor::write(u32 count, u32, const void* data, const void*,
                                                 nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || count == 0) return 0;
  if (!inState(prepared_, status)) return 0;
  const u32 n = getAggregateCodes();
  // The count is in codes, over all channels, and so is the result; a partial aggregate would
  // shift the channels of everything after it.
  if (count % n != 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return 0;
  }
  if (!data) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  const u16* codes = static_cast<const u16*>(data);
  const u32 aggregates = count / n;
  u32 done = 0;
  while (done < aggregates) {
    // Looked at on every pass, as the FIFO can run short while this write waits. The result then
    // tells how many codes had gone into the buffer.
    if (underflowed()) {
      raise(status, kStatusOutputUnderflow);
      return done * n;
    }
    u32 room = 0;
    u64 written = 0;
    {
      std::lock_guard<std::mutex> guard(lock_);
      written = written_;
      // Regeneration can carry the read total past the written one; nothing is pending then, and
      // the plain difference would wrap.
      const u64 pending = written_ > read_ ? written_ - read_ : 0;
      // With a buffer of 1000, 1200 written and 500 read, 700 are pending and 300 fit. They go to
      // slots 200 to 499, so nothing pending is overwritten.
      room = static_cast<u32>(mainBufferSize_ - pending);
      if (room > aggregates - done) room = aggregates - done;
      for (u32 k = 0; k < room; ++k) {
        std::memcpy(buffer_.data() + ((written_ + k) % mainBufferSize_) * n, codes + u64(done + k) * n,
                    n * sizeof(u16));
      }
      written_ += room;
    }
    done += room;
    if (done == aggregates) break;
    // Before the start nothing empties the buffer, so a write larger than its room ends here with
    // what fitted instead of waiting for takes that do not come.
    if (!running_) {
      raise(status, nQVMRL110::kStatusSupervisorValue);
      return done * n;
    }
    // The board catches up as the timing primitive answers; the kernel-mode side takes on its
    // interrupt.
    readAggregatesProduced(status);
    if (status.isFatal()) return done * n;
    waitForRoom(written + room);
  }
  return count;
}
}  // namespace nQVLMSRL100
