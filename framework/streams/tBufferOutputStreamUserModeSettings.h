#pragma once
// Settings of the user-mode side of a buffered output stream: the sample aggregates (one sample of
// every channel each) it buffers for writers, how they reach the kernel-mode stream and the device
// FIFO, and how a writer waits for room.
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSRL100 {
class QV_FRAMEWORK_API tBufferOutputStreamUserModeSettings final
    : public tStreamSettings<tBufferOutputStreamUserModeSettings> {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferOutputStreamUserModeSettings)
  static constexpr const char* kSupervisorClass = "nQVLMSRL100::tBufferOutputStreamUserModeSupervisor";
  const char* getSupervisorClassName() const override { return kSupervisorClass; }

  void setKernelPrimitiveID(u32 id, nQVMDBG100::tStatus2& s) { change(kernelPrimitiveID, id, s); }
  void setMainBufferSizeInSampleAggregates(u32 v, nQVMDBG100::tStatus2& s) { change(mainBufferSize, v, s); }
  void setSampleAggregateSizeInBytes(u32 v, nQVMDBG100::tStatus2& s) { change(sampleAggregateSize, v, s); }
  void setIsRegenerationFromMainBufferAllowed(u32 v, nQVMDBG100::tStatus2& s) { change(regenerationAllowed, v, s); }
  void setAccessorDeployment(u32 v, nQVMDBG100::tStatus2& s) { change(accessorDeployment, v, s); }
  void setUseOnlyOnboardMemory(u32 v, nQVMDBG100::tStatus2& s) { change(onboardMemoryOnly, v, s); }
  void setSampleAggregatesProducedPrimitiveID(u32 id, nQVMDBG100::tStatus2& s) { change(producedPrimitiveID, id, s); }
  void setSampleAggregatesProducedControlCode(u32 code, nQVMDBG100::tStatus2& s) { change(producedControlCode, code, s); }
  void setDeviceFIFOTransferRequestConditionInBytes(u32 v, nQVMDBG100::tStatus2& s) {
    change(fifoRequestConditionBytes, v, s);
  }
  // How a writer waits for room: 2 blocks, 3 sleeps the sleep time, 4 yields.
  void setBehavior(u32 behavior, nQVMDBG100::tStatus2& s) { change(this->behavior, behavior, s); }
  void setSleepTime(u32 milliseconds, nQVMDBG100::tStatus2& s) { change(sleepTime, milliseconds, s); }

  // Non-zero when a value that the stream's links depend on changed since the last acceptance.
  u32 requiresModifiedLinks() const { return linksChanged; }
  // The values set since the last acceptance become the stream's own.
  void acceptChanges(nQVMDBG100::tStatus2& s) {
    set(changed, 0, s);
    set(linksChanged, 0, s);
  }
  bool hasUnacceptedChanges() const { return changed != 0; }
  bool failed() const { return false; }

  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.kernelPrimitiveID);
    field(self.mainBufferSize);
    field(self.sampleAggregateSize);
    field(self.regenerationAllowed);
    field(self.accessorDeployment);
    field(self.onboardMemoryOnly);
    field(self.producedPrimitiveID);
    field(self.producedControlCode);
    field(self.fifoRequestConditionBytes);
    field(self.behavior);
    field(self.sleepTime);
  }

  u32 kernelPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 mainBufferSize = 0;
  u32 sampleAggregateSize = 2;
  u32 regenerationAllowed = 1;
  u32 accessorDeployment = 1;
  u32 onboardMemoryOnly = 0;
  u32 producedPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 producedControlCode = 0;
  u32 fifoRequestConditionBytes = 0;
  u32 behavior = 3;
  u32 sleepTime = 1;
  u32 changed = 0;       // not serialised
  u32 linksChanged = 0;  // not serialised

 private:
  void change(u32& field, u32 value, nQVMDBG100::tStatus2& s) {
    if (s.isFatal()) return;
    if (field != value && (&field == &kernelPrimitiveID || &field == &producedPrimitiveID)) linksChanged = 1;
    field = value;
    changed = 1;
  }
};
}  // namespace nQVLMSRL100
