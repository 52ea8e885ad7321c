/*
 * Holds what timing controllers share and answers whether one is usable from its state and its
 * board record. The hooks do nothing and leave the status alone, so a derived class overrides only
 * the steps its hardware has.
 */
#pragma once
// The AI timing-controller primitive's base: its identity, state word and the board's timing record,
// and no-op defaults.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/primitiveIdentity.h"
#include "qvtnru/runtime/tPrimitiveState.h"

namespace nQVTNP100 {
class tBaseAITimingControllerPrimitive {
 public:
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::tBaseAITimingControllerPrimitive"};

  // The record is kept by pointer, not copied, so it must outlive the primitive. Null is accepted
  // here but makes isValid false.
  explicit tBaseAITimingControllerPrimitive(const nQVTNR100::tBoardAITimingLimits* record) : record_(record) {}
  tBaseAITimingControllerPrimitive(const tBaseAITimingControllerPrimitive&) = delete;
  tBaseAITimingControllerPrimitive& operator=(const tBaseAITimingControllerPrimitive&) = delete;

  // Compares addresses, so the id must point at this very kClassID.
  virtual void* cast(const tPrimitiveClassID* id) { return id == &kClassID ? this : nullptr; }
  virtual const void* cast(const tPrimitiveClassID* id) const { return id == &kClassID ? this : nullptr; }
  virtual ~tBaseAITimingControllerPrimitive() = default;
  virtual bool isValid() const {
    // Both conditions must hold: state 4 with a record is valid, while state 0 or 5, or a null
    // record, is not.
    const u32 s = state_.getState();
    return s >= 1 && s <= 4 && record_ != nullptr;
  }
  virtual void convert(nQVMDBG100::tStatus2&) {}
  // Does nothing (the subsystem calls it around its transitions).
  virtual void idle(nQVMDBG100::tStatus2&) {}
  virtual void start(nQVMDBG100::tStatus2&) {}
  virtual void stop(nQVMDBG100::tStatus2&) {}
  virtual void idle8(nQVMDBG100::tStatus2&) {}
  virtual void idle9(nQVMDBG100::tStatus2&) {}
  virtual void commit(nQVMDBG100::tStatus2&) {}
  virtual void uncommit(nQVMDBG100::tStatus2&) {}
  virtual void setConvertMode(u32, nQVMDBG100::tStatus2&) {}
  virtual void setPolarity(u16, nQVMDBG100::tStatus2&) {}

  u32 getState() const { return state_.getState(); }

 protected:
  const nQVTNR100::tBoardAITimingLimits* record_;
  tPrimitiveState state_;
};
}  // namespace nQVTNP100
