#pragma once
// The AO calibration runtime manager: in a runtime of its own, per AO channel a DAC primitive with
// an output-stream pipeline that carries single 16-bit codes to it, and on the boards that have one
// the ground-reference primitive, switched with the channel configuration.
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tEnvironmentID.h"
#include "framework/pal/memory.h"
#include "framework/pal/tVector.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tNetworkProxyPrimitiveSettings.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/tAODACSettings.h"
#include "qvtnru/runtime/tAOGroundRefSettings.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
class tAORuntimeManager final : public iAORuntimeManager, public tPlatformObject {
 public:
  // Manager states: no runtime, runtime ready, then the highest channel state reached.
  enum eState : u32 { kNoRuntime = 0, kReady = 1, kApplied = 2, kReserved = 3, kCommitted = 4, kStarted = 5 };

  tAORuntimeManager(const char* hostName, const nQVORB100::tGUID& device, const tBoardDescriptor* board,
                    nQVMDBG100::tStatus2& status);
  ~tAORuntimeManager() override;
  tAORuntimeManager(const tAORuntimeManager&) = delete;
  tAORuntimeManager& operator=(const tAORuntimeManager&) = delete;

  // A channel at or above the board's DAC count: -50003.
  void configureChannel(u32 channel, u32 word2, u32 word3, u32 word4, u32 word5, u32 groundReference,
                        nQVMDBG100::tStatus2& status) override;
  void writeCode(u32 channel, u16 code, nQVMDBG100::tStatus2& status) override;
  void stopAll(nQVMDBG100::tStatus2& status) override;

  // The supervisor as an output-stream supervisor; null and -88999 when it is none or missing.
  static nQVMSRL100::iOutputStreamPrimitiveSupervisor* castToOutputStreamSupervisor(
      nQVMRL100::iPrimitiveSupervisor* supervisor, nQVMDBG100::tStatus2& status);

  u32 getState() const { return state_; }
  u32 getChannelState(u32 channel) const;
  bool isGroundReferenceOn() const { return groundReferenceOn_ != 0; }

 private:
  struct tChannel : tPlatformObject {
    u32 state = 0;
    nQVMSRL100::iOutputStream* stream = nullptr;
    nQVLMSRL100::tUserKernelProxyPrimitiveSettings proxy;
    nQVLMSRL100::tUserKernelProxyPrimitiveSettings dispatcher;
    nQVMSRL100::tNetworkProxyPrimitiveSettings networkProxy;
    nQVMSRL100::tNetworkProxyPrimitiveSettings networkDispatcher;
    u32 proxyID = 0xFFFFFFFF;
    u32 dispatcherID = 0xFFFFFFFF;
    nQVMRL100::iRuntimeSpecificationChangeList* changeList = nullptr;
    u32 dacID = 0xFFFFFFFF;
    nQVMRL100::tGeneralIdentifier identifier;
    tAODACSettings dac;
  };

  bool hasGroundReference() const;
  const char* aoClass(u32 entry) const;
  void raiseState(u32 state);
  void setUpGroundReference(nQVMDBG100::tStatus2& status);
  tChannel* createChannel(u32 channel, nQVMDBG100::tStatus2& status);
  void buildPipeline(u32 channel, tChannel& c, nQVMDBG100::tStatus2& status);
  void startChannel(tChannel* c, nQVMDBG100::tStatus2& status);
  void teardown(nQVMDBG100::tStatus2& status);

  nQVORB100::tGUID device_;
  const tBoardDescriptor* board_;
  nQVPAL100::tString host_;
  u32 state_ = kNoRuntime;
  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* groundReferenceChanges_ = nullptr;
  tAOGroundRefSettings groundReference_;
  u32 groundReferenceID_ = 0xFFFFFFFF;
  nQVMRL100::tEnvironmentID user_;
  nQVMRL100::tEnvironmentID kernel_;
  nQVPAL100::tVector<tChannel*> channels_;
  u32 groundReferenceReady_ = 0;
  u32 groundReferenceOn_ = 0;
};
}  // namespace nQVTNR100
