#pragma once
// The streaming library's DMA transfer coordinator: connects itself to its DMA tap, stages what the
// tap moves in a page-locked buffer and hands it on to the kernel-mode stream. A finite transfer
// takes at most its total of sample aggregates unless over-transfer is allowed (-200361).
//
// Controls: 1 prepares (allocates the page-locked buffer), 2 starts, 3 stops, 4 releases; any
// other: -50256. Deliveries need a started coordinator (-50150).
#include "framework/pal/tVector.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSDR100 {
inline constexpr i32 kStatusOverTransfer = -200361;

class QV_FRAMEWORK_API tDMATransferCoordinatorPrimitiveSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSupervisor)
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  void deliver(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status);
  u64 getAggregatesTransferred() const { return transferred_ / settings_.sampleAggregateSize; }

 private:
  const char* component() const override { return "qvlmsu"; }
  tDMATransferCoordinatorPrimitiveSettingsEx settings_;
  bool connected_ = false;
  nQVPAL100::tVector<u8> pageLocked_;
  bool running_ = false;
  u64 transferred_ = 0;
};
}  // namespace nQVLMSDR100
