#pragma once
// Settings of the user-mode side of a buffered input stream: the sample aggregates (one scan each)
// it buffers and hands to readers, and the kernel-mode stream it is fed from. A reader waits for
// data as the behaviour says (nQVLMSL100::tBehavior).
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSL100 {
// How a read waits for data it does not have yet.
enum tBehavior : u32 { kBehaviorYield = 2, kBehaviorSleep = 3, kBehaviorBlock = 4 };
}  // namespace nQVLMSL100

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tBufferInputStreamUserModeSettings final
    : public tStreamSettings<tBufferInputStreamUserModeSettings> {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferInputStreamUserModeSettings)
  static constexpr const char* kSupervisorClass = "nQVLMSRL100::tBufferInputStreamUserModeSupervisor";
  const char* getSupervisorClassName() const override { return kSupervisorClass; }

  void setKernelPrimitiveID(u32 id, nQVMDBG100::tStatus2& s) {
    if (s.isNotFatal() && id != kernelPrimitiveID) linksChanged = 1;
    change(kernelPrimitiveID, id, s);
  }
  void setSampleAggregatesPerSecond(f64 rate, nQVMDBG100::tStatus2& s) {
    if (s.isFatal()) return;
    aggregatesPerSecond = rate;
    changed = 1;
  }
  // 2 yields while it waits, 3 sleeps the sleep time (milliseconds), 4 blocks until data.
  void setBehavior(u32 v, nQVMDBG100::tStatus2& s) { change(behavior, v, s); }
  void setSleepTime(u32 milliseconds, nQVMDBG100::tStatus2& s) { change(sleepTime, milliseconds, s); }
  // Non-zero when the stream it is fed from changed since the last acceptance.
  u32 requiresModifiedLinks() const { return linksChanged; }
  void setAccessorDeployment(u32 v, nQVMDBG100::tStatus2& s) { change(accessorDeployment, v, s); }
  void setMirrorBufferSizeInSampleAggregates(u32 v, nQVMDBG100::tStatus2& s) { change(mirrorBufferSize, v, s); }
  void setSampleAggregateSizeInBytes(u32 v, nQVMDBG100::tStatus2& s) { change(sampleAggregateSize, v, s); }
  void setIsContinuous(u32 v, nQVMDBG100::tStatus2& s) { change(continuous, v, s); }
  void setIsOverwritingInMainBufferAllowed(u32 v, nQVMDBG100::tStatus2& s) { change(overwriteAllowed, v, s); }
  void setPreReferenceTriggerSampleAggregates(u32 v, nQVMDBG100::tStatus2& s) { change(preReferenceTrigger, v, s); }
  void setTotalSampleAggregatesToAcquire(u32 v, nQVMDBG100::tStatus2& s) { change(totalToAcquire, v, s); }
  void setMainBufferSizeInSampleAggregates(u32 v, nQVMDBG100::tStatus2& s) { change(mainBufferSize, v, s); }
  void setIsDAQEventMessagingEnabled(u32 v, nQVMDBG100::tStatus2& s) { change(eventMessaging, v, s); }
  void setBufferUpdaterDispatcherName(const char* name, nQVMDBG100::tStatus2& s) {
    set(dispatcherName, name, s);
    if (s.isNotFatal()) changed = 1;
  }
  // The values set since the last acceptance become the stream's own.
  void acceptChanges(nQVMDBG100::tStatus2& s) {
    set(changed, 0, s);
    set(linksChanged, 0, s);
  }
  bool hasUnacceptedChanges() const { return changed != 0; }
  bool failed() const { return dispatcherName.failed(); }

  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.kernelPrimitiveID);
    field(self.accessorDeployment);
    field(self.mirrorBufferSize);
    field(self.sampleAggregateSize);
    field(self.continuous);
    field(self.overwriteAllowed);
    field(self.preReferenceTrigger);
    field(self.totalToAcquire);
    field(self.mainBufferSize);
    field(self.eventMessaging);
    field(self.dispatcherName);
    field(self.aggregatesPerSecond);
    field(self.behavior);
    field(self.sleepTime);
  }

  u32 kernelPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 accessorDeployment = 1;
  u32 mirrorBufferSize = 0;
  u32 sampleAggregateSize = 2;
  u32 continuous = 0;
  u32 overwriteAllowed = 0;
  u32 preReferenceTrigger = 0;
  u32 totalToAcquire = 0;
  u32 mainBufferSize = 0;
  u32 eventMessaging = 0;
  nQVPAL100::tString dispatcherName;
  f64 aggregatesPerSecond = 0.0;
  u32 behavior = nQVLMSL100::kBehaviorBlock;
  u32 sleepTime = 1;
  u32 changed = 0;       // not serialised
  u32 linksChanged = 0;  // not serialised

 private:
  void change(u32& field, u32 value, nQVMDBG100::tStatus2& s) {
    set(field, value, s);
    if (s.isNotFatal()) changed = 1;
  }
};
}  // namespace nQVLMSRL100
