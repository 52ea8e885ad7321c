#pragma once
// The buffer library's mover of output samples by DMA: an AO device expert configures it step by
// step, applies the configuration, and hands the framework its primitives' control operations and
// its stream's terminal.
#include "framework/mel/iControlProviderExpert.h"
#include "framework/orb/tGUID.h"
#include "framework/streams/iTerminalProviderExpert.h"
#include "framework/streams/tDMAConfigParamBlock.h"

namespace nQVLMSDX100 {
class QV_FRAMEWORK_API iOutputDMADataTransferExpert : public virtual nQVMEL200::iControlProviderExpert,
                                                      public virtual nQVMSEL200::iTerminalProviderExpert {
  QV_INTERFACE(nQVLMSDX100::iOutputDMADataTransferExpert)
  ~iOutputDMADataTransferExpert() override = default;

  // The task's settings-manager object (not owned), which the expert's primitives belong to; -89000
  // when it is no primitive-settings manager.
  virtual void initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) = 0;
  // Withdraws what the last apply published.
  virtual void release(nQVMDBG100::tStatus2& status) = 0;

  // The configuration, in the order a device expert gives it.
  virtual void setTransferThreshold(u32 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setThresholdEnabled(u32 enabled, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDMAParameters(const nQVLMSDR100::tDMAConfigParamBlock& parameters, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSampleAggregateSizeInBytes(u32 bytes, nQVMDBG100::tStatus2& status) = 0;
  virtual void setRegenerationAllowed(u32 allowed, nQVMDBG100::tStatus2& status) = 0;
  virtual void setUseOnlyOnboardMemory(u32 onboardOnly, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSamplesToTransfer(u64 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setContinuous(u32 continuous, nQVMDBG100::tStatus2& status) = 0;
  virtual void setUpdateRate(f64 rate, nQVMDBG100::tStatus2& status) = 0;
  virtual void setBufferSize(u64 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setStartOffset(u32 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSampleAggregatesProducedPrimitiveID(u32 id, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSampleAggregatesProducedControlCode(u32 code, nQVMDBG100::tStatus2& status) = 0;
  virtual void setTransferFlags(u32 flags, nQVMDBG100::tStatus2& status) = 0;
  virtual void apply(nQVMDBG100::tStatus2& status) = 0;

  // The runtime IDs of the expert's user-mode stream, kernel-mode stream, DMA transfer and transfer
  // coordinator; 0xFFFFFFFF before the first apply.
  virtual u32 getStreamPrimitiveID(nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getKernelStreamPrimitiveID(nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getTransferPrimitiveID(nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getCoordinatorPrimitiveID(nQVMDBG100::tStatus2& status) = 0;

  // How a writer waits for room (2 blocks, 3 sleeps, 4 yields) and how long it sleeps.
  virtual void setWaitBehavior(u32 code, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSleepTime(u32 milliseconds, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVLMSDX100
