#pragma once
// The abstract base of the AI timing experts: a timing expert initialized for one device, which
// takes over a reference of the device's storage. Created by the class name the board's AI
// class-name record gives.
#include "framework/routing/iTerminalUtilities.h"
#include "framework/store/IprdStorage.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/experts/tTimingExpert.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
class tAITimingExpert : public tTimingExpert {
 public:
  QV_CLASS(nQVTNX100::tAITimingExpert)
  using tTimingExpert::initialize;
  // The base initialization; the storage reference is released on return.
  virtual void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                          nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID& deviceGUID,
                          const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status) {
    tTimingExpert::initialize(owner, utilities, deviceGUID, board, status);
    deviceStorage.reset();
  }

  // The operations the AI device expert's verification pass and control-operation lists call.
  // Each trigger's channel source, null when its source is no channel.
  virtual void getTriggerChannelSourceAttributes(nQVMEL200::tAttributeBase** start, nQVMEL200::tAttributeBase** reference,
                                                 nQVMEL200::tAttributeBase** pause, nQVMDBG100::tStatus2& status) = 0;
  virtual void prepareVerification(nQVTNR100::f64k*, f64*, u32*, u32, nQVMDBG100::tStatus2&) {}
  virtual void verifyTiming(u32 alternateConvertLimit, u32 channelCount, u32 scanningMode, f64 accessoryMinPeriod,
                            f64 trackHoldTime, f64 trackHoldDelay, const void* triggerChannelInfo,
                            u32 scanRepeatCount, nQVTNR100::f64k& convertDelay, nQVTNR100::f64k& convertRate,
                            u32& sampleTimingType, nQVTNR100::f64k& sampleRate, f64& maxSampleRate,
                            u32& continuousAcquisition, u32& packScans, u64& pretriggerSamples,
                            u64& samplesPerChannel, u32& readKind, u32& attribute8784, u32& code8783,
                            u64& attribute8980, nQVMDBG100::tStatus2& status) = 0;
  virtual u32 isHardwareTimed(u32 sampleTimingType) = 0;
  virtual u32 startsWithoutTrigger(nQVMDBG100::tStatus2& status) = 0;
  virtual void publishTimingSettings(u32 recordProcess, u32 dmaTransfer, nQVMDBG100::tStatus2& status) = 0;
  virtual void addStartControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addStopControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNX100
