#pragma once
// The export route of the analog-input sample signal on the timing chip: an output route with two
// plain routes inside. The pulse route always drives "ai/SamplePulse" from the owner's source; the
// clock route drives "ai/SampleClock" onto PFI7 when the user exports the signal to the chassis
// trigger line "_qubxPxiTrig1", which is then driven from PFI7 and is the only destination kept.
// Registered by name; all three routes commit and uncommit together, pulse, clock, then export.
#include "qvtnru/experts/tOutputRouteExpert.h"

namespace nQVTNX100 {
class tZRKSampleOutputRouteExpert : public tOutputRouteExpert {
 public:
  QV_CLASS(nQVTNX100::tZRKSampleOutputRouteExpert)
  tZRKSampleOutputRouteExpert() = default;
  // The clock route's strategy goes first, then the pulse route's, then the export route.
  ~tZRKSampleOutputRouteExpert() override = default;

  void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  // The export route, then the pulse route and the clock route, each with a strategy of its own.
  void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                  const nQVORB100::tGUID* device, u32 exportAttributeID,
                  const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status) override;
  void exportToDestinations(const tRouteName& source, u32 modifiers, nQVMDBG100::tStatus2& status,
                            const tRouteName* nativeTerminal = nullptr) override;

  tRouteExpert& getPulseRoute() { return pulse_; }
  tRouteExpert& getClockRoute() { return clock_; }

 private:
  tRouteExpert pulse_;
  tRouteExpert clock_;
};
}  // namespace nQVTNX100
