/*
 * Gives ADC primitives a common interface in which an operation that a derived class leaves alone
 * does nothing and a flag read answers false. The defaults do not touch the state, so an object
 * stays at 0, and invalid, until a derived class moves it on.
 */
#pragma once
// The ADC primitive's base: its identity, its state and the board's ADC record, and no-op defaults
// for every operation.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/primitiveIdentity.h"

namespace nQVTNP100 {
class tBaseAIADC {
 public:
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::tBaseAIADC"};
  // States: 0 construction failed, 1 idle, 3 committed, 4 running.
  static constexpr i32 kStateIdle = 1;
  static constexpr i32 kStateCommitted = 3;
  static constexpr i32 kStateRunning = 4;

  explicit tBaseAIADC(const nQVTNR100::tBoardADCDescriptor* record) : record_(record) {}
  tBaseAIADC(const tBaseAIADC&) = delete;
  tBaseAIADC& operator=(const tBaseAIADC&) = delete;

  // Compares the address of the ID, not its text, so an equal name held in another object yields
  // null.
  virtual void* cast(const tPrimitiveClassID* id) { return id == &kClassID ? this : nullptr; }
  virtual const void* cast(const tPrimitiveClassID* id) const { return id == &kClassID ? this : nullptr; }
  virtual ~tBaseAIADC() = default;
  // Accepts states 1, 3 and 4; 0 and 2 are refused, as is any state without an ADC record.
  virtual bool isValid() const { return state_ >= 1 && state_ <= 4 && state_ != 2 && record_ != nullptr; }
  virtual void prepare(nQVMDBG100::tStatus2&) {}
  virtual void commit(nQVMDBG100::tStatus2&) {}
  virtual void start(nQVMDBG100::tStatus2&) {}
  virtual void idle7(nQVMDBG100::tStatus2&) {}
  virtual void idle8(nQVMDBG100::tStatus2&) {}
  virtual void stop(nQVMDBG100::tStatus2&) {}
  virtual void uncommit(nQVMDBG100::tStatus2&) {}
  virtual void beginReset(bool, nQVMDBG100::tStatus2&) {}
  virtual bool readErrorFlag(nQVMDBG100::tStatus2&) { return false; }
  virtual void acknowledgeError(nQVMDBG100::tStatus2&) {}
  virtual bool readFlag5(nQVMDBG100::tStatus2&) { return false; }

  i32 getState() const { return state_; }
  const nQVTNR100::tBoardADCDescriptor* getRecord() const { return record_; }

 protected:
  // A fatal status leaves the state unchanged, so a step that failed is not recorded as done: a
  // failed move from 3 to 4 stays at 3.
  void setStateIfOK(i32 state, const nQVMDBG100::tStatus2& status) {
    if (status.isNotFatal()) state_ = state;
  }
  // Not owned: the destructor leaves it alone, so the record must outlive this object.
  const nQVTNR100::tBoardADCDescriptor* record_;
  i32 state_ = 0;
};
}  // namespace nQVTNP100
