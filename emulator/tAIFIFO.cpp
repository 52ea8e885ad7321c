/*
 * Samples sit in a fixed ring described by the oldest one's index and a count. One subtraction is
 * enough to wrap, because the head stays below the depth and the count never exceeds it.
 */
#include "emulator/tAIFIFO.h"

#include <algorithm>

namespace nTarnEmu {
bool tAIFIFO::push(u16 sample) {
  const u32 size = depth();
  if (count_ >= size) {
    overflow_ = true;
    return false;
  }
  const u32 tail = head_ + count_;
  ring_[tail >= size ? tail - size : tail] = sample;
  ++count_;
  return true;
}

u32 tAIFIFO::push(const u16* samples, u32 count) {
  const u32 size = depth();
  const u32 taken = count < size - count_ ? count : size - count_;
  if (taken < count) overflow_ = true;
  u32 tail = head_ + count_;
  if (tail >= size) tail -= size;
  // Splits the copy at the ring's end: with depth 8, head 5 and one sample held, the tail is 6, so
  // of five new samples two go to the end and three to the start.
  const u32 first = taken < size - tail ? taken : size - tail;
  std::copy(samples, samples + first, ring_.begin() + tail);
  std::copy(samples + first, samples + taken, ring_.begin());
  count_ += taken;
  return taken;
}

void tAIFIFO::pop(u16* out, u32 count) {
  const u32 size = depth();
  const u32 taken = count < count_ ? count : count_;
  const u32 first = taken < size - head_ ? taken : size - head_;
  std::copy(ring_.begin() + head_, ring_.begin() + head_ + first, out);
  std::copy(ring_.begin(), ring_.begin() + (taken - first), out + first);
  std::fill(out + taken, out + count, u16{0});
  head_ += taken;
  if (head_ >= size) head_ -= size;
  count_ -= taken;
}

u16 tAIFIFO::pop() {
  if (count_ == 0) return 0;
  const u16 sample = ring_[head_];
  head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
  --count_;
  return sample;
}
}  // namespace nTarnEmu
