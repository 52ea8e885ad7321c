#pragma once
// The streaming library's expert of a buffered DMA input: it takes the task's transfer settings,
// then prepareTransfer builds and hands the task's primitive-settings manager the records of the
// DMA tap, the transfer coordinator and the kernel-mode and user-mode buffer streams; the device
// expert reads the primitive IDs its own records refer to. It gives those primitives' controls and
// is the terminal provider of the user-mode stream.
#include "framework/mel/iControlProviderExpert.h"
#include "framework/orb/tGUID.h"
#include "framework/streams/iTerminalProviderExpert.h"
#include "framework/streams/tDMAConfigParamBlock.h"

namespace nQVLMSDX100 {
class QV_FRAMEWORK_API iInputDMADataTransferExpert : public virtual nQVMEL200::iControlProviderExpert,
                                                     public virtual nQVMSEL200::iTerminalProviderExpert {
  QV_INTERFACE(nQVLMSDX100::iInputDMADataTransferExpert)
  ~iInputDMADataTransferExpert() override = default;

  // The task's settings-manager object; -89000 when it is no primitive-settings manager.
  virtual void initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) = 0;

  virtual void setTransferRequestFlag(u32 flag, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) = 0;
  virtual void setScanSizeInBytes(u32 bytes, nQVMDBG100::tStatus2& status) = 0;
  virtual void setContinuous(u32 continuous, nQVMDBG100::tStatus2& status) = 0;
  // Scans per second; without it the buffer of a continuous transfer is sized for an unknown rate.
  // It and the requested buffer size hold for the next prepareTransfer only.
  virtual void setSampleRate(f64 rate, nQVMDBG100::tStatus2& status) = 0;
  virtual void setPretriggerSamples(u64 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSamplesPerChannel(u64 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setTransferCondition(u32 condition, nQVMDBG100::tStatus2& status) = 0;
  virtual void setBufferReadKind(const u32& kind, nQVMDBG100::tStatus2& status) = 0;
  virtual void setTransferBlockSize(u32 scans, nQVMDBG100::tStatus2& status) = 0;
  virtual void setTransferBlockSizeUsed(u32 used, nQVMDBG100::tStatus2& status) = 0;
  // Samples per channel; without it prepareTransfer chooses the buffer.
  virtual void setRequestedBufferSize(u64 samples, nQVMDBG100::tStatus2& status) = 0;
  virtual void setOverwriteAllowed(u32 allowed, nQVMDBG100::tStatus2& status) = 0;
  virtual void setEngineMode(u32 mode, nQVMDBG100::tStatus2& status) = 0;
  virtual void setConfiguration(const nQVLMSDR100::tDMAConfigParamBlock& block, nQVMDBG100::tStatus2& status) = 0;
  // Builds the records from the settings and hands them over (the first time) or passes the change.
  virtual void prepareTransfer(nQVMDBG100::tStatus2& status) = 0;
  // Samples per channel of the buffer prepareTransfer chose.
  virtual u32 getBufferSize(nQVMDBG100::tStatus2& status) = 0;
  // The DMA tap's and the transfer coordinator's primitive IDs.
  virtual u32 getTapParameterA(nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getTapParameterB(nQVMDBG100::tStatus2& status) = 0;
  // The user-mode stream's primitive ID, which the task's readers read.
  virtual u32 getStreamPrimitiveID(nQVMDBG100::tStatus2& status) = 0;
  // nQVLMSL100::tBehavior of the user-mode stream; the sleep time in milliseconds.
  virtual void setDMAReadBehavior(u32 behavior, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDMASleepTime(u32 milliseconds, nQVMDBG100::tStatus2& status) = 0;
  // Takes the records handed over back from the manager.
  virtual void releaseTransfer(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVLMSDX100
