#pragma once
// The streaming library's DMA tap: one DMA channel of a device, moving blocks from the device into
// the page-locked buffer of the transfer coordinator that connects to it.
//
// Settings need the device GUID and the configuration block; the block's 32-bit attribute 0 must be
// set and non-zero (the channel in use: the calibration runtime gives 1, a task its scan bytes) and
// attribute 2, when set, gives the transfer unit in bytes (every block
// is a whole number of units). Controls: 1 prepares, 2 starts, 3 stops, 4 releases; any other:
// -50256. Transfers need a started channel with a coordinator (-50150).
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSDR100 {
class QV_FRAMEWORK_API tDMATapPrimitiveSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVLMSDR100::tDMATapPrimitiveSupervisor)
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  // The coordinator primitive of this runtime that takes the transfers (0xFFFFFFFF: none).
  void connect(u32 coordinatorPrimitiveID) { coordinator_ = coordinatorPrimitiveID; }
  void transfer(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status);
  const nQVORB100::tGUID& getDevice() const { return device_; }
  u64 getBytesTransferred() const { return transferred_; }

 private:
  const char* component() const override { return "qvlmsu"; }
  nQVORB100::tGUID device_{};
  tDMAConfigParamBlock configuration_;
  u32 unitBytes_ = 1;
  u32 coordinator_ = nQVMRL100::kNoPrimitiveID;
  bool prepared_ = false;
  bool running_ = false;
  u64 transferred_ = 0;
};
}  // namespace nQVLMSDR100
