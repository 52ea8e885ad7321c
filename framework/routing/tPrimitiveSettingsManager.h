#pragma once
// The task object that manages a task's primitive settings over the task's runtime (not owned).
// IDs come from the runtime; every record handed over, changed or taken back reaches the runtime at
// once through a change list, which keeps its own copy of the record, so the runtime never refers
// to the caller's record. The same object is the task's channel facade: the task enters the first
// expert of each channel's chain, and experts look channels up by name (without regard to case).
#include "framework/mel/iChannelTaskFacade.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tRuntimeChangeList.h"
#include "framework/routing/iPrimitiveSettingsManager.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tPrimitiveSettingsManager : public virtual iPrimitiveSettingsManager,
                                                  public virtual nQVMEL200::iChannelTaskFacade {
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

  // The expert entered for the channel; null when none is.
  nQVMEL200::iChannelExpert* getChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                              nQVMDBG100::tStatus2& status) override;
  // The task's side: enters (or replaces) the first expert of a channel's chain, not owned; -50352
  // when the table cannot grow. Null withdraws the channel.
  void setChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel, nQVMEL200::iChannelExpert* expert,
                        nQVMDBG100::tStatus2& status);

  nQVMRL110::iRuntime& getRuntime() const { return runtime_; }
  // The ID was allocated here and not freed since.
  bool holdsPrimitiveID(u32 primitiveID) const;

 private:
  // Applies the change list's one change to the runtime and empties the list.
  void applyChange(nQVMDBG100::tStatus2& status);

  nQVMRL110::iRuntime& runtime_;
  nQVMRL100::tRuntimeSpecificationChangeList changes_;
  nQVPAL100::tVector<u32> heldIDs_;
  struct tChannel {
    nQVTVXS100::tCaseInsensitiveBasicString name;
    nQVMEL200::iChannelExpert* expert;
  };
  nQVPAL100::tVector<tChannel> channels_;
};
}  // namespace nQVMRU220
