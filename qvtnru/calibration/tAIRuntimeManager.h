#pragma once
// The AI calibration runtime manager: the whole chain of analog-input primitives of one device, from
// the scanning front end to the buffer stream, in a runtime of its own, driven for single finite
// acquisitions. Boards whose AI transfer descriptor has no DMA (the SlotCard models) move the data
// through an interrupt tap, the others through the DMA tap, transfer coordinator and AI DMA tap;
// a device on another host reads through a network dispatcher and proxy.
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/mrl/tEnvironmentID.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tDMAConfigParamBlock.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"
#include "framework/streams/tNetworkProxyPrimitiveSettings.h"
#include "qvtnru/calibration/tBufferManagedAIRuntimeManager.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/tAIADCSettings.h"
#include "qvtnru/runtime/tAIDMATapSettings.h"
#include "qvtnru/runtime/tAIDeviceFIFOSettings.h"
#include "qvtnru/runtime/tAIInterruptTapSettings.h"
#include "qvtnru/runtime/tAIScanningFrontEndSettings.h"
#include "qvtnru/runtime/tAISubsystemSettings.h"
#include "qvtnru/runtime/tAITimingControllerSettings.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
class tAIRuntimeManager final : public tBufferManagedAIRuntimeManager, public tPlatformObject {
 public:
  // The primitives by index, which is also the order of their IDs in the manager.
  enum ePrimitive : u32 {
    kScanningFrontEnd,
    kTimingController,
    kADC,
    kDeviceFIFO,
    kSubsystem,
    kUserModeStream,
    kKernelModeStream,
    kDMATap,
    kInterruptTap,
    kTransferCoordinator,
    kAIDMATap,
    kNetworkProxy,
    kNetworkDispatcher,
    kPrimitiveCount
  };
  static constexpr u32 kReadTimeout = 3000;
  static constexpr u32 kADCControl = 4102;

  // Takes the device and host from the proxy and a duplicate of it, then opens.
  tAIRuntimeManager(const nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  ~tAIRuntimeManager() override;

  void open(nQVMDBG100::tStatus2& status) override;
  void close(nQVMDBG100::tStatus2& status) override;
  void configureScan(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord, u32 divisor,
                     u32 samples, const nQVPAL100::tVector<u32>& channels, nQVMDBG100::tStatus2& status, u32 entryWord7,
                     u32 entryWord9) override;
  void configureChannel(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord, u32 divisor,
                        u32 samples, nQVMDBG100::tStatus2& status, u32 entryWord7, u32 channel,
                        u32 entryWord9) override;
  u32 readRaw(u8* buffer, nQVMDBG100::tStatus2& status) override;
  void sendADCControl(nQVMDBG100::tStatus2& status) override;

  u32 getPrimitiveID(ePrimitive primitive) const { return ids_[primitive]; }
  u32 getStartStage() const { return startStage_; }
  bool isInterruptTransfer() const { return interruptTransfer_ != 0; }
  bool isOpen() const { return runtime_ != nullptr; }
  u32 getScansToRead() const { return scansToRead_; }
  const nQVORB100::tGUID& getDevice() const { return device_; }
  // The records as the manager fills them.
  const tAIScanningFrontEndSettings& getScanningFrontEnd() const { return frontEnd_; }
  const tAITimingControllerSettings& getTimingController() const { return timing_; }
  const nQVLMSRL100::tBufferInputStreamUserModeSettings& getUserModeStream() const { return userStream_; }
  const nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx& getTransferCoordinator() const { return coordinator_; }
  const nQVLMSDR100::tDMAConfigParamBlock& getDMAConfiguration() const { return dmaConfiguration_; }
  const nQVMSRL100::tNetworkProxyPrimitiveSettings& getNetworkDispatcher() const { return networkDispatcher_; }

 private:
  bool isRemote(nQVMDBG100::tStatus2& status) const;
  u32 sampleWidth() const;
  void configureStreams(nQVMDBG100::tStatus2& status);
  void configureNetwork(nQVMDBG100::tStatus2& status);
  void addChain(nQVMDBG100::tStatus2& status);
  void configureEntries(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord, u32 divisor,
                        u32 samples, const nQVPAL100::tVector<u32>& channels, u32 bufferChannels,
                        nQVMDBG100::tStatus2& status, u32 entryWord7, u32 entryWord9);
  void configureTiming(u32 divisor, u32 channels, u32 samples, nQVMDBG100::tStatus2& status);
  void startAcquisition(nQVMDBG100::tStatus2& status);
  void stopAcquisition(nQVMDBG100::tStatus2& status);

  nQVORB100::tGUID device_{};
  nQVPAL100::tString host_;
  const tBoardDescriptor* board_;
  u32 totalSamples_ = 0;
  u32 scansToRead_ = 0;
  tAIScanningFrontEndSettings frontEnd_;
  tAITimingControllerSettings timing_;
  tAIADCSettings adc_;
  tAIDeviceFIFOSettings fifo_;
  tAISubsystemSettings subsystem_;
  nQVLMSRL100::tBufferInputStreamUserModeSettings userStream_;
  nQVLMSRL100::tBufferInputStreamKernelModeSettings kernelStream_;
  nQVLMSDR100::tDMATapPrimitiveSettings dmaTap_;
  nQVLMSDR100::tDMAConfigParamBlock dmaConfiguration_;
  nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx coordinator_;
  tAIDMATapSettings aiDMATap_;
  tAIInterruptTapSettings interruptTap_;
  nQVMSRL100::tNetworkProxyPrimitiveSettings networkProxy_;
  nQVMSRL100::tNetworkProxyPrimitiveSettings networkDispatcher_;
  u32 ids_[kPrimitiveCount];
  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changeList_ = nullptr;
  nQVMRL100::tEnvironmentID user_;
  nQVMRL100::tEnvironmentID kernel_;
  u32 configured_ = 0;
  u32 interruptTransfer_ = 0;
  u32 startStage_ = 0;
  nQVMRL120::tDriverProxy* proxy_ = nullptr;
};
}  // namespace nQVTNR100
