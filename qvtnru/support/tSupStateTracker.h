#pragma once
// Follows a supervisor through the lifecycle events and control actions it reports. The states form
// a ladder (10 attached, 20 reserved, 30 committed, 40 running) with three nested control levels
// above it: 50 (action 1 to action 4), 60 (event 4100 to event 4101), 70 (action 2 to action 3).
// Each flag bit says that the supervisor takes part in the control step of one code.
#include "qvtnru/support/iStateTracker.h"

namespace nQVMRTB100 {
// Lifecycle events the supervisors report.
inline constexpr u32 kEventAttach = 4096;
inline constexpr u32 kEventReserve = 4097;
inline constexpr u32 kEventCommit = 4098;
inline constexpr u32 kEventStart = 4099;
inline constexpr u32 kEventEnterLevel60 = 4100;
inline constexpr u32 kEventLeaveLevel60 = 4101;
inline constexpr u32 kEventStop = 4102;
inline constexpr u32 kEventUncommit = 4103;
inline constexpr u32 kEventUnreserve = 4104;
inline constexpr u32 kEventFinish = 4105;
// Control actions.
inline constexpr u32 kActionEnterLevel50 = 1;
inline constexpr u32 kActionEnterLevel70 = 2;
inline constexpr u32 kActionLeaveLevel70 = 3;
inline constexpr u32 kActionLeaveLevel50 = 4;

inline constexpr u32 kStateNew = 0;
inline constexpr u32 kStateAttached = 10;
inline constexpr u32 kStateReserved = 20;
inline constexpr u32 kStateCommitted = 30;
inline constexpr u32 kStateRunning = 40;
inline constexpr u32 kStateLevel50 = 50;
inline constexpr u32 kStateLevel60 = 60;
inline constexpr u32 kStateLevel70 = 70;

class tSupStateTracker : public iStateTracker {
 public:
  tSupStateTracker() = default;
  ~tSupStateTracker() override = default;

  void onBeforeEvent(u32, nQVMDBG100::tStatus2&) override {}
  // Upward steps only on success; downward steps (4101 to 4105, actions 3 and 4) always.
  void onEvent(u32 event, nQVMDBG100::tStatus2& status) override;
  bool hasFlag0() const override { return (flags_ & 1u) != 0; }
  bool hasFlag1() const override { return (flags_ & 2u) != 0; }
  bool hasFlag2() const override { return (flags_ & 4u) != 0; }
  bool hasFlag3() const override { return (flags_ & 8u) != 0; }
  bool hasFlag4() const override { return (flags_ & 16u) != 0; }
  bool hasFlag5() const override { return (flags_ & 32u) != 0; }
  // The bit tied to an event or action code; false for every other code.
  bool isEventFlagged(u32 event) const override;
  u32 getState() const override { return state_; }

  // Each sets (on) or clears its bit; nothing under an error.
  virtual void setFlag0(bool on, nQVMDBG100::tStatus2& status) { setBit(0, on, status); }
  virtual void setFlag1(bool on, nQVMDBG100::tStatus2& status) { setBit(1, on, status); }
  virtual void setFlag2(bool on, nQVMDBG100::tStatus2& status) { setBit(2, on, status); }
  virtual void setFlag3(bool on, nQVMDBG100::tStatus2& status) { setBit(3, on, status); }
  virtual void setFlag4(bool on, nQVMDBG100::tStatus2& status) { setBit(4, on, status); }
  virtual void setFlag5(bool on, nQVMDBG100::tStatus2& status) { setBit(5, on, status); }

  u32 getFlags() const { return flags_; }

 private:
  void setBit(u32 bit, bool on, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    if (on)
      flags_ |= 1u << bit;
    else
      flags_ &= ~(1u << bit);
  }
  u32 state_ = kStateNew;
  u32 flags_ = 0;
};
}  // namespace nQVMRTB100
