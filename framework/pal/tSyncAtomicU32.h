#pragma once
// The platform's atomic 32-bit word: stores are atomic, reads are plain loads.
#include <atomic>

#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class tSyncAtomicU32 {
 public:
  explicit tSyncAtomicU32(u32 value = 0) : value_(value) {}
  tSyncAtomicU32(const tSyncAtomicU32&) = delete;
  tSyncAtomicU32& operator=(const tSyncAtomicU32&) = delete;

  void set(u32 value) { value_.store(value, std::memory_order_release); }
  u32 get() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<u32> value_;
};
}  // namespace nQVPAL100
