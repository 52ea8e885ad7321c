#pragma once
// One stage of a channel's conversion chain. It links to the nearest stage behind it (next) and
// the nearest in front of it (parent, looked up on first use) and walks the chain:
//   direction 0: own scaleValue, then the stages in front;
//   direction 1: own unscaleValue, then the stages behind;
//   direction 2: the stages behind, then own scaleValue;
//   direction 3: the stages in front, then own unscaleValue;
// any other direction leaves the value as it is. So scaleValue always runs from the back of the
// chain to the front (the task's units) and unscaleValue from the front to the back.
#include "framework/mel/iChannelExpert.h"
#include "framework/mel/iChannelExpertScaler.h"

namespace nQVTNX100 {
inline constexpr u32 kScaleTowardFront = 0;
inline constexpr u32 kUnscaleTowardBack = 1;
inline constexpr u32 kScaleFromBack = 2;
inline constexpr u32 kUnscaleFromFront = 3;

class tChannelExpertScaler : public virtual nQVMEL200::iChannelExpertScaler {
 public:
  QV_INTERFACE(nQVTNX100::tChannelExpertScaler)
  tChannelExpertScaler() = default;
  explicit tChannelExpertScaler(nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status);
  ~tChannelExpertScaler() override;
  tChannelExpertScaler(const tChannelExpertScaler&) = delete;
  tChannelExpertScaler& operator=(const tChannelExpertScaler&) = delete;

  // The next stage: the nearest scaler that `next`'s chain offers toward the back. Unchanged
  // under an error or without `next`.
  virtual void attachNextScaler(nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status);
  // This stage's conversion toward the front (the task's units), and back.
  virtual f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) = 0;
  virtual f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) = 0;
  // The parent stage, found toward the front of the chain.
  virtual void attachParentScaler(nQVMDBG100::tStatus2& status) = 0;

  // Allocates nothing and visits each stage at most once.
  f64 scale(f64 value, u32 valueRole, u32 direction, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;

  nQVMEL200::iChannelExpertScaler* getNextScaler() const { return nextScaler_; }
  nQVMEL200::iChannelExpertScaler* getParentScaler() const { return parentScaler_; }

 protected:
  // Looks the parent stage up once; the mark stays set even when none was found.
  void linkParentOnce(nQVMDBG100::tStatus2& status);

  nQVMEL200::iChannelExpertScaler* nextScaler_ = nullptr;
  u32 parentLinked_ = 0;
  nQVMEL200::iChannelExpertScaler* parentScaler_ = nullptr;
};
}  // namespace nQVTNX100
