#pragma once
// Applies a new update rate (4932) to a running AO task: the rate becomes a divisor of the timebase,
// sent to the running AO timing primitive as control 262; a non-zero answer means it was applied,
// and 4932 then holds the rate that divisor gives. Answers 0 when applied (or nothing to do), 1 when
// not.
#include "framework/mel/iAttributeCommittalStrategy.h"
#include "framework/mel/tAttribute.h"
#include "framework/orb/tClass.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
inline constexpr u32 kAttributeUpdateRate = 4932;
inline constexpr u32 kControlUpdateDivisor = 262;

class tUpdateRateCommittalStrategy : public virtual nQVMEL200::iAttributeCommittalStrategy {
 public:
  QV_CLASS(nQVTNX100::tUpdateRateCommittalStrategy)
  // The allowed range is the timebase rate over the two divisors, read once here. A timebase or
  // divisor attribute of the wrong type leaves a strategy that refuses every commit (-89000).
  tUpdateRateCommittalStrategy(u32 primitiveID, nQVMRU220::iPrimitiveSettingsManager* manager,
                               nQVMEL200::tAttributeBase* timebaseAttribute, f64 currentRate, u32 minUpdateDivisor,
                               u32 maxUpdateDivisor, nQVMEL200::tAttributeBase* divisorAttribute,
                               nQVMDBG100::tStatus2& status);
  ~tUpdateRateCommittalStrategy() override;
  tUpdateRateCommittalStrategy(const tUpdateRateCommittalStrategy&) = delete;
  tUpdateRateCommittalStrategy& operator=(const tUpdateRateCommittalStrategy&) = delete;

  u32 commit(nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) override;

  const nQVTNR100::f64kRange& getAllowedRange() const { return allowed_; }
  f64 getAppliedRate() const { return applied_; }

 private:
  nQVMRU220::iPrimitiveSettingsManager* manager_;
  f64 requested_ = 0.0;
  f64 applied_ = 0.0;
  nQVTNR100::f64kRange allowed_{};
  nQVMEL200::tAttribute<f64>* timebase_ = nullptr;
  nQVMRL100::tControlOperation* control_ = nullptr;
  nQVMEL200::tAttribute<u32>* divisor_ = nullptr;
  u32 (*round_)(f64) = nullptr;
};
}  // namespace nQVTNX100
