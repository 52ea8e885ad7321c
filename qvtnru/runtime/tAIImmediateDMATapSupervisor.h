#pragma once
// The DMA-tap supervisor of a Tarn Series board: creates a DMA tap of its own at commit, opens the
// kernel companion's ring at control 1 and closes it at control 4.
#include "qvtnru/runtime/tAIImmediateDMATap.h"
#include "qvtnru/runtime/tBaseAIImmediateTapSupervisor.h"
#include "qvtnru/support/tSingularCreator.h"

namespace nQVTNR100 {
class tAIImmediateDMATapSupervisor final : public tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateDMATap> {
 public:
  QV_CLASS(nQVTNR100::tAIImmediateDMATapSupervisor)

  tAIImmediateDMATapSupervisor() = default;
  ~tAIImmediateDMATapSupervisor() override = default;

  // A new tap, with the device GUID of the supervisor's identifier.
  void acquire(nQVMDBG100::tStatus2& status) override;
  void release(nQVMDBG100::tStatus2& status) override;
  // Opens the ring and arms the tap for reads; on an error the ring is closed again.
  void startHardware(nQVMDBG100::tStatus2& status) override;
  void stopHardware(nQVMDBG100::tStatus2& status) override;

 private:
  nQVMRTB100::tSingularCreator<nQVTNP100::tAIImmediateDMATap> creator_;
};
}  // namespace nQVTNR100
