#pragma once
// One setting of a shared resource claimed within a verify pass: the first claimant owns it, a
// later claim with the same value changes nothing, one with a different value is -200261 (the new
// claimant's report items first, then the owner's). Owners are not compared: a trigger that claims
// one setting twice with different values conflicts with itself.
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "qvtnru/experts/iTriggerAttributeDescriptionSetter.h"
#include "qvtnru/support/f64k.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusClaimConflict = -200261;
using tTriggerDescriber = void (iTriggerAttributeDescriptionSetter::*)(tTriggerDescription&);

namespace nClaimedSetting {
// u32 and f64 exactly (a NaN never equals), strings without regard to case, ranges end by end.
inline bool equal(u32 a, u32 b) { return a == b; }
inline bool equal(f64 a, f64 b) { return a == b; }
inline bool equal(const nQVTVXS100::tCaseInsensitiveBasicString& a, const nQVTVXS100::tCaseInsensitiveBasicString& b) {
  return a == b;
}
inline bool equal(const nQVTNR100::f64kRange& a, const nQVTNR100::f64kRange& b) { return !a.differsFrom(b); }
// -50352 for a value that could not be stored.
inline void check(u32, nQVMDBG100::tStatus2&) {}
inline void check(f64, nQVMDBG100::tStatus2&) {}
inline void check(const nQVTNR100::f64kRange&, nQVMDBG100::tStatus2&) {}
void check(const nQVTVXS100::tCaseInsensitiveBasicString& value, nQVMDBG100::tStatus2& status);
// Raises -200261 with the new claimant's items, then the owner's.
void raiseConflict(iTriggerAttributeDescriptionSetter* claimant, iTriggerAttributeDescriptionSetter* owner,
                   tTriggerDescriber describer, nQVMDBG100::tStatus2& status);
}  // namespace nClaimedSetting

template <class T>
class tClaimedSetting {
 public:
  tClaimedSetting(const T& defaultValue, tTriggerDescriber describer)
      : value_(defaultValue), default_(defaultValue), describer_(describer) {}

  void claim(const T& value, iTriggerAttributeDescriptionSetter* trigger, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    if (!owner_) {
      value_ = value;
      nClaimedSetting::check(value_, status);
      owner_ = trigger;
      return;
    }
    if (!nClaimedSetting::equal(value, value_)) nClaimedSetting::raiseConflict(trigger, owner_, describer_, status);
  }
  // The default back, no owner.
  void reset(nQVMDBG100::tStatus2& status) {
    value_ = default_;
    nClaimedSetting::check(value_, status);
    owner_ = nullptr;
  }

  const T& getValue() const { return value_; }
  const T& getDefault() const { return default_; }
  iTriggerAttributeDescriptionSetter* getOwner() const { return owner_; }
  bool isClaimed() const { return owner_ != nullptr; }

 private:
  iTriggerAttributeDescriptionSetter* owner_ = nullptr;
  T value_;
  T default_;
  tTriggerDescriber describer_;
};
}  // namespace nQVTNX100
