#pragma once
// Switches the ground-referenced DAC reference of a running AO task (attribute 304): the on or the
// off code goes to the AO ground-reference primitive when the value changed or a first send is
// pending, and only while the ground reference is allowed. Answers 1 when the status ends with an
// error, else 0.
#include "framework/mel/iAttributeCommittalStrategy.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/orb/tClass.h"
#include "framework/routing/iPrimitiveSettingsManager.h"

namespace nQVTNX100 {
inline constexpr u32 kAttributeGroundReference = 304;

class tGroundDACReferenceCommittalStrategy : public virtual nQVMEL200::iAttributeCommittalStrategy {
 public:
  QV_CLASS(nQVTNX100::tGroundDACReferenceCommittalStrategy)
  tGroundDACReferenceCommittalStrategy() = default;
  ~tGroundDACReferenceCommittalStrategy() override = default;

  u32 commit(nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) override;

  // Set by the AO device expert.
  u32 primitiveID = 0;
  u32 onCode = 0;
  u32 offCode = 0;
  nQVMRU220::iPrimitiveSettingsManager* settingsManager = nullptr;  // not owned
  nQVMRL100::tControlOperation control{0xFFFFFFFF, 0};
  u32 allowed = 0;
  u32 lastValue = 0;
  u32 newValue = 0;
  u32 pending = 1;
};
}  // namespace nQVTNX100
