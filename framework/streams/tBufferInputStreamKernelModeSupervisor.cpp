/*
 * Keeps a byte ring that append fills and take drains in arrival order, with one mutex guarding
 * the ring, its counters and the overflow flag. Calling configure sizes the ring and discards
 * earlier contents and counts. When a block does not fit, append either drops the oldest whole
 * aggregates or keeps what fits and reports an overflow. A reader can sleep in awaitBytes before
 * it calls take.
 */
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"

#include <chrono>
#include <cstring>

#include "framework/orb/tClass.h"

namespace nQVLMSRL100 {
void tBufferInputStreamKernelModeSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                           nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tBufferInputStreamKernelModeSettings>(settings, status);
  if (!s) return;
  accessorDeployment_ = s->accessorDeployment;
}

void tBufferInputStreamKernelModeSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                     nQVMRL100::tFixedSizeControlParameterBlock*,
                                                     nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBufferInputStreamKernelModeSupervisor::configure(u32 bytes, u32 aggregateBytes, bool overwrite,
                                                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> g(lock_);
  head_ = count_ = 0;
  // At least 1, because append divides by it.
  aggregate_ = aggregateBytes ? aggregateBytes : 1;
  overwrite_ = overwrite;
  overflowed_ = false;
  appended_ = overwritten_ = 0;
  if (!buffer_.resize(bytes)) {
    buffer_.clear();
    raise(status, nQVPAL100::kStatusMemoryFull);
  }
}

void tBufferInputStreamKernelModeSupervisor::append(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> g(lock_);
  const u32 size = static_cast<u32>(buffer_.size());
  // A ring smaller than one aggregate takes the overflow path instead. This bound also keeps the
  // skip below smaller than the block, since rounding adds less than one aggregate.
  if (overwrite_ && size >= aggregate_ && count > size - count_) {
    // Whole aggregates of the oldest data go; of a block larger than the ring only its newest part stays.
    u64 drop = u64(count) - (size - count_);
    // Rounded up to whole aggregates: with size 16, aggregate 4, 14 bytes held and 5 arriving, 3
    // bytes are short, so 4 go.
    drop = (drop + aggregate_ - 1) / aggregate_ * aggregate_;
    if (drop > count_) {
      // Everything held goes, and the rest of the drop comes off the front of the new block.
      // Skipped bytes count as both appended and overwritten, so the totals still cover the whole
      // block.
      const u64 skip = drop - count_;
      overwritten_ += count_;
      head_ = count_ = 0;
      bytes += skip;
      count -= static_cast<u32>(skip);
      appended_ += skip;
      overwritten_ += skip;
    } else {
      head_ = static_cast<u32>((head_ + drop) % size);
      count_ -= static_cast<u32>(drop);
      overwritten_ += drop;
    }
  }
  const u32 room = size - count_;
  const u32 taken = count < room ? count : room;
  // At most two passes, the second after wrapping to the start. An empty ring takes nothing, so
  // the modulo by zero is not reached.
  for (u32 done = 0; done < taken;) {
    const u32 at = static_cast<u32>((u64(head_) + count_ + done) % size);
    const u32 step = taken - done < size - at ? taken - done : size - at;
    std::memcpy(buffer_.data() + at, bytes + done, step);
    done += step;
  }
  count_ += taken;
  appended_ += taken;
  // The lock is still held, so woken waiters also see an overflow flag set below.
  arrived_.notify_all();
  if (taken < count) {
    overflowed_ = true;
    raise(status, kStatusBufferOverflow);
  }
}

bool tBufferInputStreamKernelModeSupervisor::awaitBytes(u32 bytes, u64 ns) {
  std::unique_lock<std::mutex> g(lock_);
  // An overflow ends the wait with true as well, so fewer bytes than asked for may be there. The
  // flag stays up until configure.
  return arrived_.wait_for(g, std::chrono::nanoseconds(ns), [&] { return count_ >= bytes || overflowed_; });
}

u32 tBufferInputStreamKernelModeSupervisor::available() const {
  std::lock_guard<std::mutex> g(lock_);
  return count_;
}

bool tBufferInputStreamKernelModeSupervisor::hasOverflowed() const {
  std::lock_guard<std::mutex> g(lock_);
  return overflowed_;
}

u64 tBufferInputStreamKernelModeSupervisor::appended() const {
  std::lock_guard<std::mutex> g(lock_);
  return appended_;
}

u64 tBufferInputStreamKernelModeSupervisor::overwritten() const {
  std::lock_guard<std::mutex> g(lock_);
  return overwritten_;
}

u32 tBufferInputStreamKernelModeSupervisor::take(u8* out, u32 count) {
  std::lock_guard<std::mutex> g(lock_);
  const u32 size = static_cast<u32>(buffer_.size());
  const u32 n = count < count_ ? count : count_;
  for (u32 done = 0; done < n;) {
    const u32 at = static_cast<u32>((u64(head_) + done) % size);
    const u32 step = n - done < size - at ? n - done : size - at;
    std::memcpy(out + done, buffer_.data() + at, step);
    done += step;
  }
  // The test keeps an unsized ring out of the modulo by zero.
  if (n) head_ = static_cast<u32>((u64(head_) + n) % size);
  count_ -= n;
  return n;
}
}  // namespace nQVLMSRL100
