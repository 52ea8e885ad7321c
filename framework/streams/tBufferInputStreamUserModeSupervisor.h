#pragma once
// The user-mode side of a buffered input stream and the stream itself: it sizes its kernel-mode
// side for an acquisition (a ring of the main buffer, overwritten oldest first when the settings
// allow it) and reads the sample aggregates from it, finite or continuous.
//
// Preparation happens at the runtime's commit and again at control 1; 2 starts the stream, 3 stops
// it, 4 releases the preparation; any other control: -50256. Reads need a prepared stream (-50150).
// A read that finds too little data lets the runtime's acquisitions catch up and waits as the
// behaviour says (2 yields between looks, 3 sleeps the sleep time, 4 sleeps until the missing
// aggregates are due at the stream's rate; on the real clock a wait ends as soon as the
// kernel-mode side holds them), within the timeout in milliseconds (0xFFFFFFFF: no
// limit while an acquisition can still deliver); a finite acquisition that has ended, or the
// timeout, ends it with what there is and -200010. A reader that fell behind a ring without
// overwriting gets -200279 and nothing.
#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSRL100 {
class tBufferInputStreamKernelModeSupervisor;

class QV_FRAMEWORK_API tBufferInputStreamUserModeSupervisor final
    : public nQVMRL110::tSupervisorBase,
      public virtual nQVMSRL100::iBufferInputStreamPrimitiveSupervisor,
      public virtual nQVMSRL100::iBufferInputStream {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferInputStreamUserModeSupervisor)
  static constexpr u32 kNoTimeout = 0xFFFFFFFF;

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override { prepare(status); }
  void uncommit(nQVMDBG100::tStatus2&) override { running_ = prepared_ = false; }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iBufferInputStream* getStream(nQVMDBG100::tStatus2& status) override;
  u32 read(u32 position, u32 aggregates, u32 offset, u32 flags, u32 timeout, nQVVXSL100::iWriteable2<u8>* writer,
           void* reserved, nQVMDBG100::tStatus2& status) override;

  bool isRunning() const { return running_; }
  // Aggregates read so far, and those the ring overwrote before they were read, since the
  // preparation.
  u64 getAggregatesRead() const { return read_; }
  u64 getAggregatesOverwritten() const;
  f64 getAggregatesPerSecond() const { return rate_; }
  // When the acquisition that feeds the stream started converting (platform-clock nanoseconds);
  // false while it is not known (not started, or no hardware-timed acquisition in the runtime).
  bool getAcquisitionStart(u64& ns) const;

 private:
  const char* component() const override { return "qvlmsu"; }
  void prepare(nQVMDBG100::tStatus2& status);
  // Waits once as the behaviour says for `aggregates` of which `available` are there, at most
  // `left` ns.
  void wait(tBufferInputStreamKernelModeSupervisor& kernel, u32 aggregates, u32 available, u64 left) const;

  u32 kernelPrimitiveID_ = nQVMRL100::kNoPrimitiveID;
  u32 aggregateSize_ = 2;
  u32 mainBufferSize_ = 0;
  bool overwrite_ = false;
  f64 rate_ = 0.0;
  u32 behavior_ = nQVLMSL100::kBehaviorBlock;
  u32 sleepTime_ = 1;
  bool prepared_ = false;
  bool running_ = false;
  u64 read_ = 0;
  tBufferInputStreamKernelModeSupervisor* kernel_ = nullptr;  // while prepared
};
}  // namespace nQVLMSRL100
