#pragma once
// The framework's AO timing: programs the timing chip's update engine from the library's AO timing
// record. Positions read: 6 the update divisor of the 20 MHz timebase, 7 an external update clock,
// 8 to 10 the update count (the last block, the block size, the number of blocks; all 2^24 - 1 for
// a continuous generation), 11 the regeneration code, 17 the start delay in timebase ticks.
//
// Controls: 1 commits (maps the chip and programs the engine), 2 arms it, 3 stops it, 4 stops it and
// uncommits; 262 loads a new divisor (input {u32}; output {u32}: 1 when it lies in [2, 2^24], the
// engine is committed and took it, else 0): it takes effect at the next update; 267 answers the
// aggregates produced so far (output {u32}); 400 waits for the next update, 401 sets the timeout
// (input {u32 milliseconds}, 0xFFFFFFFF: none) and waits: each returns at the next update after
// the one the last wait returned at, +209792 when that update had already passed, -200010 when
// none came within the timeout, -50150 outside a started generation. Any other control: -50256.
// An external update clock is not offered by the emulated chip: commit gives -50003.
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/supervisors/nextClockWait.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAOTimingSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAOTimingSupervisor)
  enum eControl : u32 {
    kCommit = 1,
    kStart = 2,
    kStop = 3,
    kUncommit = 4,
    kSetDivisor = 262,
    kAggregatesProduced = 267,
  };
  static constexpr u32 kContinuousCount = (1u << 24) - 1;
  static constexpr u32 kMinDivisor = 2;
  static constexpr u32 kMaxDivisor = 1u << 24;

  struct tTiming {
    u32 divisor = 50000;
    u32 externalClock = 0;
    u32 lastCount = 400;
    u32 blockSize = 400;
    u32 blocks = 5;
    u32 regeneration = 0;
    u32 startDelay = 2;
  };

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override { control(kCommit, nullptr, nullptr, status); }
  void uncommit(nQVMDBG100::tStatus2& status) override { control(kUncommit, nullptr, nullptr, status); }
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  const tTiming& getTiming() const { return timing_; }
  // Updates of a finite generation; 0 for a continuous one.
  u64 getUpdateCount() const;
  bool isCommitted() const { return window_.isMapped(); }
  bool isStarted() const { return started_; }
  // The engine's updates so far (reading lets the board catch up); 0 while not committed.
  u32 readUpdates() const;
  u16 readEngineState() const;
  const nQVORB100::tGUID& getDevice() const { return identifier_.getDevice(); }

 private:
  const char* component() const override { return "qvtnrsvu"; }
  void program(nQVMDBG100::tStatus2& status);
  u32 loadDivisor(u32 divisor);
  void wait(nQVMDBG100::tStatus2& status);
  tTiming timing_;
  nQVMRL100::tGeneralIdentifier identifier_;
  nQVMRL110::tDeviceWindow window_;
  bool started_ = false;
  nQVMRL110::tNextClockWaits waits_;
};
}  // namespace nQVTNR100
