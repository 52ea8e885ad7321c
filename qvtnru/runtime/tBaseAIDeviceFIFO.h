/*
 * Lets a FIFO be identified through cast and serves the record's depth and sample width from
 * copies taken at construction. Derived classes override the operations they support and move
 * state_ through setStateIfOK; until one does so, state_ is 0 and isValid answers false.
 */
#pragma once
// The AI FIFO primitive's base: its identity, state and the board's FIFO record, and no-op defaults.
#include "framework/dbg/tStatus2.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/primitiveIdentity.h"

namespace nQVTNP100 {
class tBaseAIDeviceFIFO {
 public:
  // cast compares the address of this object, not the text in it, so a copy of the ID does not
  // match.
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::tBaseAIDeviceFIFO"};
  // States: 1 idle, 2 committed, 3 running.
  static constexpr i32 kStateIdle = 1;
  static constexpr i32 kStateCommitted = 2;
  static constexpr i32 kStateRunning = 3;

  // A null record is accepted: size and sample width become 0, and isValid stays false whatever
  // the state.
  explicit tBaseAIDeviceFIFO(const nQVTNR100::tBoardAIFIFODescriptor* record)
      : record_(record), size_(record ? record->depth : 0), sampleWidth_(record ? record->sampleWidthBytes : 0) {}
  tBaseAIDeviceFIFO(const tBaseAIDeviceFIFO&) = delete;
  tBaseAIDeviceFIFO& operator=(const tBaseAIDeviceFIFO&) = delete;

  virtual void* cast(const tPrimitiveClassID* id) { return id == &kClassID ? this : nullptr; }
  virtual const void* cast(const tPrimitiveClassID* id) const { return id == &kClassID ? this : nullptr; }
  virtual ~tBaseAIDeviceFIFO() = default;
  virtual bool isValid() const { return state_ >= 1 && state_ <= 3 && record_ != nullptr; }
  virtual void commit(nQVMDBG100::tStatus2&) {}
  virtual void start(nQVMDBG100::tStatus2&) {}
  virtual void idle6(nQVMDBG100::tStatus2&) {}
  virtual void idle7(nQVMDBG100::tStatus2&) {}
  virtual void stop(nQVMDBG100::tStatus2&) {}
  virtual void uncommit(nQVMDBG100::tStatus2&) {}
  virtual bool readOverflowFlag(nQVMDBG100::tStatus2&) { return false; }
  virtual bool readEmptyFlag(nQVMDBG100::tStatus2&) { return false; }
  virtual bool readFlag14(nQVMDBG100::tStatus2&) { return false; }
  virtual bool readFlag13(nQVMDBG100::tStatus2&) { return false; }
  virtual u32 readSamples(u16*, u32, nQVMDBG100::tStatus2&) { return 0; }
  virtual u32 readSample(u16*, nQVMDBG100::tStatus2&) { return 0; }
  virtual void clear(nQVMDBG100::tStatus2&) {}
  // Answers true by default while the default readSample stores nothing, so a loop that takes
  // samples until the FIFO is empty needs an override here to end.
  virtual bool isNotEmpty(nQVMDBG100::tStatus2&) { return true; }

  i32 getState() const { return state_; }
  const nQVTNR100::tBoardAIFIFODescriptor* getRecord() const { return record_; }
  u32 getSize() const { return size_; }
  u32 getSampleWidth() const { return sampleWidth_; }

 protected:
  // A fatal status leaves the previous state in place, so a failed transition does not look
  // completed.
  void setStateIfOK(i32 state, const nQVMDBG100::tStatus2& status) {
    if (status.isNotFatal()) state_ = state;
  }
  const nQVTNR100::tBoardAIFIFODescriptor* record_;
  u32 size_;
  i32 state_ = 0;
  u32 sampleWidth_;
};
}  // namespace nQVTNP100
