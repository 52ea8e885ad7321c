#pragma once
// The framework's AI timing controller: programs the timing chip's acquisition engine from its
// record. Positions read: 3 the timing mode (3 hardware-timed, 2 software-timed), 10 the convert
// divisor and 11 the convert delay (ticks of the convert timebase), 26 the start delay and 27 the
// sample divisor (ticks of the sample timebase), 29 the conversions of each scan-memory entry, 35
// the sample mode (1 continuous, 2 finite), 40 and 41 the pre- and posttrigger scans of a finite
// acquisition.
//
// Settings: the wire form of the library's timing-controller record. No controls: -50256.
#include "framework/supervisors/tBaseAIChainSupervisor.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tBaseAITimingControllerSupervisor final : public tBaseAIChainSupervisor {
 public:
  QV_INTERFACE(nQVTNR100::tBaseAITimingControllerSupervisor)
  static constexpr u32 kHardwareTimed = 3;
  static constexpr u32 kFinite = 2;

  struct tTiming {
    u32 mode = 0;  // position 3
    u32 convertDivisor = 0;
    u32 convertDelay = 0;
    u32 startDelay = 0;
    u32 sampleDivisor = 0;
    u32 repeat = 1;
    u32 sampleMode = 1;
    u32 pretrigger = 0;
    u32 posttrigger = 0;
  };

  tBaseAITimingControllerSupervisor() : tBaseAIChainSupervisor(eAIChainPart::kTimingController) {}
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2&) override { window_.unmap(); }
  void finish(nQVMDBG100::tStatus2&) override { window_.unmap(); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  const tTiming& getTiming() const { return timing_; }
  bool isHardwareTimed() const { return timing_.mode == kHardwareTimed; }
  // Scans of a finite acquisition; 0 for a continuous one.
  u32 getScanCount() const;
  // The engine's divisors, delays and scan count (nothing while the window is not mapped: -50150).
  void program(nQVMDBG100::tStatus2& status) const;
  // Starts the engine (at once, or at its routed start trigger) and stops it.
  void startEngine() const;
  void stopEngine() const;
  // The engine's state register and its sample clocks so far; reading lets the board catch up.
  u16 readEngineState() const;
  u32 readSampleClocks() const;
  // Nanoseconds since the engine started (0 while idle or waiting for its start trigger).
  u64 readEngineElapsed() const;

 private:
  tTiming timing_;
  nQVMRL110::tDeviceWindow window_;
};
}  // namespace nQVTNR100
