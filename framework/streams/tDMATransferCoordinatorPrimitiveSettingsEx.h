/*
 * Holds the coordinator's parameters as plain fields and, beside them, a mask with one bit per
 * setting. A setter stores its value and raises the bit, the matching accept clears it, and
 * isAccepted reads it. The coordinator's supervisor copies the whole record and uses the two
 * primitive IDs to find its tap and its kernel-mode stream. Sizes and totals are counted in sample
 * aggregates, except the aggregate size itself, which is in bytes.
 */
#pragma once
// Settings of the streaming library's DMA transfer coordinator: it takes what the DMA tap moves
// into its page-locked buffer and hands it on to the kernel-mode stream. Each setting changed is
// marked until its accept operation confirms it.
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSDR100 {
class QV_FRAMEWORK_API tDMATransferCoordinatorPrimitiveSettingsEx final
    : public nQVLMSRL100::tStreamSettings<tDMATransferCoordinatorPrimitiveSettingsEx> {
 public:
  QV_INTERFACE(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx)
  static constexpr const char* kSupervisorClass = "nQVLMSDR100::tDMATransferCoordinatorPrimitiveSupervisor";
  const char* getSupervisorClassName() const override { return kSupervisorClass; }

  // The values are bit positions in unaccepted, so there can be no more than 32 settings; the 14
  // here use bits 0 to 13.
  enum eSetting : u32 {
    kKernelStream,
    kDMATap,
    kSampleAggregateSize,
    kThreshold,
    kPageLockedBufferSize,
    kTotalToTransfer,
    kBufferCoordinator,
    kDeviceGUID,
    kContinuous,
    kOverTransfer,
    kObserveTransferred,
    kObserveComplete,
    kObserveError,
    kObservePause,
    kSettingCount
  };

// Each use makes one set and accept pair around a single field and bit. A wrong bit would make
// accepting one setting confirm another.
#define QV_COORDINATOR_SETTING(name, field, bit)                                                  \
  void set##name(u32 v, nQVMDBG100::tStatus2& s) { change(field, v, bit, s); }                    \
  void accept##name(nQVMDBG100::tStatus2& s, u32) { accept(bit, s); }
  QV_COORDINATOR_SETTING(RuntimeBufferStreamKernelModePrimitiveID, kernelStreamPrimitiveID, kKernelStream)
  QV_COORDINATOR_SETTING(RuntimeDMATapPrimitiveID, dmaTapPrimitiveID, kDMATap)
  QV_COORDINATOR_SETTING(SampleAggregateSizeInBytes, sampleAggregateSize, kSampleAggregateSize)
  QV_COORDINATOR_SETTING(ThresholdInSampleAggregates, threshold, kThreshold)
  QV_COORDINATOR_SETTING(PageLockedBufferSizeInSampleAggregates, pageLockedBufferSize, kPageLockedBufferSize)
  QV_COORDINATOR_SETTING(TotalSampleAggregatesToTransfer, totalToTransfer, kTotalToTransfer)
  QV_COORDINATOR_SETTING(BufferCoordinatorToUse, bufferCoordinator, kBufferCoordinator)
  QV_COORDINATOR_SETTING(IsContinuous, continuous, kContinuous)
  QV_COORDINATOR_SETTING(IsOverTransferInPageLockedBufferAllowed, overTransferAllowed, kOverTransfer)
  QV_COORDINATOR_SETTING(ObserveSampleAggregatesTransferredEvents, observeTransferred, kObserveTransferred)
  QV_COORDINATOR_SETTING(ObserveTransferCompleteEvents, observeComplete, kObserveComplete)
  QV_COORDINATOR_SETTING(ObserveErrorEvents, observeError, kObserveError)
  QV_COORDINATOR_SETTING(ObservePauseEvents, observePause, kObservePause)
#undef QV_COORDINATOR_SETTING
  void setDeviceGUID(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& s) {
    // Written out by hand since change takes only u32 fields; it has to mark its bit in the same
    // way.
    if (s.isFatal()) return;
    deviceGUID = device;
    unaccepted |= 1u << kDeviceGUID;
  }
  void acceptDeviceGUID(nQVMDBG100::tStatus2& s, u32) { accept(kDeviceGUID, s); }
  bool isAccepted(eSetting setting) const { return !(unaccepted & (1u << setting)); }
  bool failed() const { return false; }

  // Visits the parameter fields but not the mask, so acceptance stays local to this object. The
  // GUID comes last here, although its bit lies in the middle of the enumeration.
  template <class S, class F>
  static void visitFields(S& self, F& field) {
    field(self.kernelStreamPrimitiveID);
    field(self.dmaTapPrimitiveID);
    field(self.sampleAggregateSize);
    field(self.threshold);
    field(self.pageLockedBufferSize);
    field(self.totalToTransfer);
    field(self.bufferCoordinator);
    field(self.continuous);
    field(self.overTransferAllowed);
    field(self.observeTransferred);
    field(self.observeComplete);
    field(self.observeError);
    field(self.observePause);
    field(self.deviceGUID);
  }

  u32 kernelStreamPrimitiveID = nQVMRL100::kNoPrimitiveID;
  u32 dmaTapPrimitiveID = nQVMRL100::kNoPrimitiveID;
  // The supervisor refuses 0, as it divides by this size to count aggregates.
  u32 sampleAggregateSize = 2;
  u32 threshold = 0;
  // With 0 the supervisor still allocates room for one aggregate when it prepares.
  u32 pageLockedBufferSize = 0;
  // Counts only for a finite transfer without over-transfer; there, 0 leaves no room for a single
  // byte.
  u32 totalToTransfer = 0;
  u32 bufferCoordinator = 0;
  u32 continuous = 0;
  u32 overTransferAllowed = 0;
  u32 observeTransferred = 0;
  u32 observeComplete = 0;
  u32 observeError = 0;
  u32 observePause = 0;
  nQVORB100::tGUID deviceGUID{};
  u32 unaccepted = 0;  // not serialised

 private:
  // The bit is raised even when the value is the same as before. Setting the threshold, for
  // instance, raises bit 3, which is 8 in the mask.
  void change(u32& field, u32 value, eSetting setting, nQVMDBG100::tStatus2& s) {
    if (s.isFatal()) return;
    field = value;
    unaccepted |= 1u << setting;
  }
  // On a fatal status the bit stays, so the change still shows as unaccepted.
  void accept(eSetting setting, nQVMDBG100::tStatus2& s) {
    if (s.isNotFatal()) unaccepted &= ~(1u << setting);
  }
};
}  // namespace nQVLMSDR100
