/*
 * Replaces bus hardware with a target that appends each read and write to one list, in the order
 * they come and across its windows. A read answers readValue as it stands at that moment, and a
 * write is only recorded, so a written value does not come back. The windows refer to the target
 * that built them, so a target must stay in place and not be copied.
 */
#pragma once
// A bus target for framework tests: plain 16-bit storage per window, every access recorded.
#include <vector>

#include "framework/pal/iRegisterWindow.h"

namespace nTestSupport {
struct tAccess {
  bool write;
  u32 window;
  u32 offset;
  u16 value;
  bool operator==(const tAccess& o) const {
    return write == o.write && window == o.window && offset == o.offset && value == o.value;
  }
};

class tFakeBusTarget : public nQVPAL100::iBusTarget {
 public:
  explicit tFakeBusTarget(u32 windowCount = 2, u32 windowSize = 0x10) {
    for (u32 i = 0; i < windowCount; ++i) windows_.emplace_back(*this, i, windowSize);
  }
  // The windows are made in the constructor and the vector does not grow later, so the addresses
  // handed out stay valid.
  nQVPAL100::iRegisterWindow* getWindow(u32 index) override { return index < windows_.size() ? &windows_[index] : nullptr; }
  void lock() override { ++lockDepth; }
  void unlock() override { --lockDepth; }

  std::vector<tAccess> accesses;
  int lockDepth = 0;
  u16 readValue = 0x1234;  // what every read answers

 private:
  class tWindow : public nQVPAL100::iRegisterWindow {
   public:
    tWindow(tFakeBusTarget& t, u32 index, u32 size) : t_(t), index_(index), size_(size) {}
    u32 getSize() const override { return size_; }
    u16 read16(u32 offset) override {
      t_.accesses.push_back({false, index_, offset, t_.readValue});
      return t_.readValue;
    }
    void write16(u32 offset, u16 value) override { t_.accesses.push_back({true, index_, offset, value}); }

   private:
    tFakeBusTarget& t_;
    u32 index_;
    u32 size_;
  };
  std::vector<tWindow> windows_;
};
}  // namespace nTestSupport
