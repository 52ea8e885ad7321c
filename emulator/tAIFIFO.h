#pragma once
// The AI FIFO of an emulated board: a ring of the model's depth that keeps its samples in order and
// sets its overflow flag for a sample that finds it full (the sample is lost). The board holds its
// lock around every call.
#include <vector>

#include "framework/pal/tTypes.h"

namespace nTarnEmu {
class tAIFIFO {
 public:
  explicit tAIFIFO(u32 depth) : ring_(depth, 0) {}

  u32 count() const { return count_; }
  u32 depth() const { return static_cast<u32>(ring_.size()); }
  bool overflowed() const { return overflow_; }
  // Empties it and clears the overflow flag.
  void clear() {
    head_ = count_ = 0;
    overflow_ = false;
  }
  // False (and the overflow flag) when it is full.
  bool push(u16 sample);
  // Samples in order: what fits is kept, the rest overflows; returns how many were kept.
  u32 push(const u16* samples, u32 count);
  // A sample that found it full: the overflow flag.
  void lose() { overflow_ = true; }
  // The oldest sample, or 0 when it is empty.
  u16 pop();
  // The `count` oldest samples in order, 0 for each one it did not hold.
  void pop(u16* out, u32 count);

 private:
  std::vector<u16> ring_;
  u32 head_ = 0;  // the oldest sample
  u32 count_ = 0;
  bool overflow_ = false;
};
}  // namespace nTarnEmu
