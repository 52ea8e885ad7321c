#pragma once
// The output DMA expert of this framework: it records the configuration it receives, in order,
// and on apply takes runtime IDs for its primitives from the task's manager and publishes (or
// updates) the records of its buffer output stream: the user-mode side holding the task's buffer
// and the kernel-mode side, which the AO FIFO of the DMA path names and which moves the buffer into
// the device FIFO whenever its fill is at or below the request threshold (the emulated DMA
// channel). The transfer and coordinator IDs are taken and answered; on the emulated boards they
// serve no record of their own. Its terminal is its user-mode stream's (environment kind 1, the
// last aggregate size, the stream's ID).
#include "framework/pal/tVector.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/streams/iOutputDMADataTransferExpert.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/streams/tOutputStreamFlavors.h"

namespace nQVLMSDX100 {
class QV_FRAMEWORK_API tOutputDMADataTransferExpert final : public virtual iOutputDMADataTransferExpert {
 public:
  QV_INTERFACE(nQVLMSDX100::tOutputDMADataTransferExpert)
  // One configuration step as received: its position in the interface's order (1 to 16; 20 wait
  // behaviour, 21 sleep time) and its value (a GUID's first word, a block's attribute count).
  struct tStep {
    u32 step;
    u64 value;
    f64 rate;
  };
  static constexpr u32 kStepApply = 16;
  static constexpr u32 kStepWaitBehavior = 20;
  static constexpr u32 kStepSleepTime = 21;
  static constexpr i32 kStatusNoManager = -50004;

  tOutputDMADataTransferExpert() = default;
  ~tOutputDMADataTransferExpert() override;

  void initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) override;
  void release(nQVMDBG100::tStatus2& status) override;

  void setTransferThreshold(u32 v, nQVMDBG100::tStatus2& s) override { record(1, v, s); }
  void setThresholdEnabled(u32 v, nQVMDBG100::tStatus2& s) override { record(2, v, s); }
  void setDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& s) override { record(3, device.data1, s); }
  void setDMAParameters(const nQVLMSDR100::tDMAConfigParamBlock& p, nQVMDBG100::tStatus2& s) override {
    record(4, p.getAttributeCount(), s);
  }
  void setSampleAggregateSizeInBytes(u32 v, nQVMDBG100::tStatus2& s) override {
    record(5, v, s);
    if (s.isNotFatal()) aggregateBytes_ = v;
    user_.setSampleAggregateSizeInBytes(v, s);
  }
  void setRegenerationAllowed(u32 v, nQVMDBG100::tStatus2& s) override {
    record(6, v, s);
    user_.setIsRegenerationFromMainBufferAllowed(v, s);
  }
  void setUseOnlyOnboardMemory(u32 v, nQVMDBG100::tStatus2& s) override {
    record(7, v, s);
    user_.setUseOnlyOnboardMemory(v, s);
  }
  void setSamplesToTransfer(u64 v, nQVMDBG100::tStatus2& s) override { record(8, v, s); }
  void setContinuous(u32 v, nQVMDBG100::tStatus2& s) override { record(9, v, s); }
  void setUpdateRate(f64 rate, nQVMDBG100::tStatus2& s) override { record(10, 0, s, rate); }
  void setBufferSize(u64 v, nQVMDBG100::tStatus2& s) override {
    record(11, v, s);
    if (s.isNotFatal()) bufferSize_ = v;
  }
  void setStartOffset(u32 v, nQVMDBG100::tStatus2& s) override { record(12, v, s); }
  void setSampleAggregatesProducedPrimitiveID(u32 v, nQVMDBG100::tStatus2& s) override {
    record(13, v, s);
    user_.setSampleAggregatesProducedPrimitiveID(v, s);
  }
  void setSampleAggregatesProducedControlCode(u32 v, nQVMDBG100::tStatus2& s) override {
    record(14, v, s);
    user_.setSampleAggregatesProducedControlCode(v, s);
  }
  void setTransferFlags(u32 v, nQVMDBG100::tStatus2& s) override { record(15, v, s); }
  // Records the step, takes the four runtime IDs once and publishes the stream's two records (the
  // first time) or updates them; -50175 for a buffer beyond 32 bits.
  void apply(nQVMDBG100::tStatus2& status) override;

  u32 getStreamPrimitiveID(nQVMDBG100::tStatus2& s) override { return query(0, s); }
  u32 getKernelStreamPrimitiveID(nQVMDBG100::tStatus2& s) override { return query(1, s); }
  u32 getTransferPrimitiveID(nQVMDBG100::tStatus2& s) override { return query(2, s); }
  u32 getCoordinatorPrimitiveID(nQVMDBG100::tStatus2& s) override { return query(3, s); }

  void setWaitBehavior(u32 code, nQVMDBG100::tStatus2& s) override {
    record(kStepWaitBehavior, code, s);
    user_.setBehavior(code, s);
  }
  void setSleepTime(u32 ms, nQVMDBG100::tStatus2& s) override {
    record(kStepSleepTime, ms, s);
    user_.setSleepTime(ms, s);
  }

  // Each control goes to the user-mode stream, then to the kernel-mode stream, while the records
  // are published.
  void addCommitControlOperations(nQVMEL200::tControlOperationCollector& c, nQVMDBG100::tStatus2& s) override {
    collect(c, 1, s);
  }
  void addStartControlOperations(nQVMEL200::tControlOperationCollector& c, nQVMDBG100::tStatus2& s) override {
    collect(c, 2, s);
  }
  void addStopControlOperations(nQVMEL200::tControlOperationCollector& c, nQVMDBG100::tStatus2& s) override {
    collect(c, 3, s);
  }
  void addUncommitControlOperations(nQVMEL200::tControlOperationCollector& c, nQVMDBG100::tStatus2& s) override {
    collect(c, 4, s);
  }

  // Adds the stream's terminal and sets `provided`.
  void getTerminals(nQVMSEL200::tTerminalCollector& terminals, u32& provided, nQVMDBG100::tStatus2& status) override;

  nQVMRU220::iPrimitiveSettingsManager* getManager() const { return manager_; }
  const nQVPAL100::tVector<tStep>& getSteps() const { return steps_; }
  u32 getReleaseCount() const { return releases_; }
  const nQVMSEL200::tTerminal& getTerminal() const { return terminal_; }
  bool isPublished() const { return published_; }
  const nQVLMSRL100::tBufferOutputStreamUserModeSettings& userStream() const { return user_; }

 private:
  void record(u32 step, u64 value, nQVMDBG100::tStatus2& status, f64 rate = 0.0);
  u32 query(u32 index, nQVMDBG100::tStatus2& status) const;
  void collect(nQVMEL200::tControlOperationCollector& collector, u32 code, nQVMDBG100::tStatus2& status);

  nQVMRU220::iPrimitiveSettingsManager* manager_ = nullptr;
  nQVPAL100::tVector<tStep> steps_;
  u32 ids_[4] = {nQVMRL100::kNoPrimitiveID, nQVMRL100::kNoPrimitiveID, nQVMRL100::kNoPrimitiveID,
                 nQVMRL100::kNoPrimitiveID};
  u32 aggregateBytes_ = 0;
  u64 bufferSize_ = 0;
  u32 releases_ = 0;
  bool published_ = false;
  nQVLMSRL100::tBufferOutputStreamUserModeSettings user_;
  nQVLMSRL100::tBufferOutputStreamKernelModeSettings kernel_;
  nQVMSEL200::tBufferOutputStreamFlavor flavor_;
  nQVMSEL200::tTerminal terminal_;
};
}  // namespace nQVLMSDX100
