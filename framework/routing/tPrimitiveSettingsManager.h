#pragma once
// The task object that manages a task's primitive settings over the task's runtime (not owned).
// IDs come from the runtime; every record handed over, changed or taken back reaches the runtime at
// once through a change list, which keeps its own copy of the record, so the runtime never refers
// to the caller's record. The same object is the task's channel facade: the task enters the first
// expert of each channel's chain, and experts look channels up by name (without regard to case).
#include "framework/mel/iChannelTaskFacade.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tRuntimeChangeList.h"
#include "framework/mel/iAttributeOwner.h"
#include "framework/orb/tGUID.h"
#include "framework/routing/iPrimitiveSettingsManager.h"

namespace nQVMRU220 {
// Told of each control the manager has delivered to the runtime (held ones when they go out), with
// its blocks and the status the primitive left.
class QV_FRAMEWORK_API iControlListener {
 public:
  virtual ~iControlListener() = default;
  virtual void controlDelivered(const nQVMRL100::tControlOperation& operation,
                                const nQVMRL100::tFixedSizeControlParameterBlock* input,
                                const nQVMRL100::tFixedSizeControlParameterBlock* output,
                                const nQVMDBG100::tStatus2& status) = 0;
};

// It owns the attributes of the task's experts: their values are frozen while controls can reach
// the running primitives.
//
// A control without output block for a primitive of this manager (its ID allocated here, or its
// settings handed over) that has not had its commit control (code 1) yet is held, and sent, in
// order, right after that commit control.
// The control state is non-zero from the first commit control until the first uncommit control
// (code 4).
class QV_FRAMEWORK_API tPrimitiveSettingsManager : public virtual iPrimitiveSettingsManager,
                                                  public virtual nQVMEL200::iChannelTaskFacade,
                                                  public virtual nQVMEL200::iAttributeOwner {
 public:
  QV_INTERFACE(nQVMRU220::tPrimitiveSettingsManager)
  explicit tPrimitiveSettingsManager(nQVMRL110::iRuntime& runtime) : runtime_(runtime) {}
  ~tPrimitiveSettingsManager() override = default;

  // -50352 (and 0xFFFFFFFF) when the ID cannot be kept.
  u32 allocatePrimitiveID(nQVMDBG100::tStatus2& status) override;
  // An ID this manager does not hold is ignored.
  void freePrimitiveID(u32 primitiveID, nQVMDBG100::tStatus2& status) override;
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                            const nQVPAL100::tString& supervisorClassName,
                            const nQVMRL100::tEnvironmentID& environment, nQVMDBG100::tStatus2& status) override;
  void removePrimitiveSettings(const u32& primitiveID, const nQVMRL100::tEnvironmentID& environment,
                               nQVMDBG100::tStatus2& status) override;
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                               const nQVMRL100::tEnvironmentID& environment, u32 change,
                               nQVMDBG100::tStatus2& status) override;
  void sendControl(const nQVMRL100::tControlOperation& operation, nQVMRL100::tFixedSizeControlParameterBlock* input,
                   nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  u32 getControlState(nQVMDBG100::tStatus2& status) override;
  u32 getManagerKind(nQVMDBG100::tStatus2& status) override { return status.isFatal() ? 0 : managerKind_; }
  void getDeviceName(nQVPAL100::tWString& name, nQVMDBG100::tStatus2& status) override;
  bool areValuesFrozen(const nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) override;

  // Tests: 1 answers 0 whatever the task's state; 0 answers the state again.
  void forceControlStateOff(bool off) { controlStateForcedOff_ = off; }
  bool isControlStateForcedOff() const { return controlStateForcedOff_; }
  void setManagerKind(u32 kind) { managerKind_ = kind; }
  // Null: none.
  void setControlListener(iControlListener* listener) { controlListener_ = listener; }
  // The device whose identifier getDeviceName answers (from the hardware configuration).
  void setDevice(const nQVORB100::tGUID& device) {
    device_ = device;
    hasDevice_ = true;
  }

  // The expert entered for the channel; null when none is.
  nQVMEL200::iChannelExpert* getChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                              nQVMDBG100::tStatus2& status) override;
  // The task's side: enters (or replaces) the first expert of a channel's chain, not owned; -50352
  // when the table cannot grow. Null withdraws the channel.
  void setChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel, nQVMEL200::iChannelExpert* expert,
                        nQVMDBG100::tStatus2& status);

  nQVMRL110::iRuntime& getRuntime() const { return runtime_; }
  // The runtime committed every published record: each counts as committed and its held controls
  // go out; -50352 when the list cannot grow. `runtimeUncommitted`: none counts as committed.
  void runtimeCommitted(nQVMDBG100::tStatus2& status);
  void runtimeUncommitted();
  // The ID was allocated here and not freed since.
  bool holdsPrimitiveID(u32 primitiveID) const;

 private:
  // Applies the change list's one change to the runtime and empties the list.
  void applyChange(nQVMDBG100::tStatus2& status);
  bool isPublished(u32 primitiveID) const;
  bool isCommitted(u32 primitiveID) const;
  // Sends, in order, the controls held for the primitive, and drops them.
  void releaseHeld(u32 primitiveID, nQVMDBG100::tStatus2& status);

  struct tHeldControl {
    nQVMRL100::tControlOperation operation;
    bool hasInput;
    nQVPAL100::tVector<u8> input;
  };

  nQVMRL110::iRuntime& runtime_;
  nQVMRL100::tRuntimeSpecificationChangeList changes_;
  nQVPAL100::tVector<u32> heldIDs_;
  struct tChannel {
    nQVTVXS100::tCaseInsensitiveBasicString name;
    nQVMEL200::iChannelExpert* expert;
  };
  nQVPAL100::tVector<tChannel> channels_;
  nQVPAL100::tVector<u32> publishedIDs_;
  nQVPAL100::tVector<u32> committedIDs_;
  nQVPAL100::tVector<tHeldControl> held_;
  bool controlsOn_ = false;
  bool controlStateForcedOff_ = false;
  u32 managerKind_ = 0;
  iControlListener* controlListener_ = nullptr;
  nQVORB100::tGUID device_{};
  bool hasDevice_ = false;
};
}  // namespace nQVMRU220
