#pragma once
// A channel expert that is also a stage of its chain's conversions: the base of every channel
// expert that scales. Derived experts supply the lookups, the export and both conversions.
#include "framework/mel/tAttribute.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "qvtnru/experts/tChannelExpertScaler.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
// Attributes whose text explains, in a range error, why a scaled range rejects a value: 6112 on
// inputs, 4488 on outputs.
inline constexpr u32 kInputScalingExplanationAttribute = 6112;
inline constexpr u32 kOutputScalingExplanationAttribute = 4488;
inline constexpr i32 kReportKeyScalingExplanation = 145;

class tScalingChannelExpert : public tChannelExpert, public tChannelExpertScaler {
 public:
  QV_INTERFACE(nQVTNX100::tScalingChannelExpert)
  tScalingChannelExpert() = default;
  tScalingChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                        nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status);
  ~tScalingChannelExpert() override = default;

  // The chain's part, then the link to the next stage.
  void initialize(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                  nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status) override;
  // The scaler part for iChannelExpertScaler's class; null for any other.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  void attachParentScaler(nQVMDBG100::tStatus2& status) override;

  // Checks the attribute's user-desired value against `legal` (within 1e-7). Out of range: -200077
  // with the range converted into the task's units through the stages in front; -200357 when an
  // input's converted bounds coincide; a more specific error from explainScaledRangeError when the
  // task's own value lies inside the converted range. `alternateAttributeID` names the attribute of
  // the opposite bound, reported when the conversion swaps the bounds.
  void verifyValueInRange(nQVMEL200::tAttribute<f64>& attribute, const nQVTNR100::f64kRange& legal,
                          nQVMDBG100::tStatus2& status, u32 alternateAttributeID, u32 inputFlag);
};

// For a task value inside the converted range [low, high]: -200537 with the explanation text of
// attribute 6112 (inputFlag set) or 4488 as item 145 when there is one, otherwise -200535 when the
// attribute's current value lies beyond the unconverted bound on the side that lowOut names
// (maximum for lowOut 0, minimum otherwise), else -200536. Outside the range it does nothing; a null
// lookup object is -50004.
void explainScaledRangeError(nQVMEL200::tAttribute<f64>& attribute, f64 taskValue, f64 low, f64 high,
                             nQVMEL200::iChannelExpert* lookup, f64 minimum, f64 maximum, u32 lowOut,
                             nQVMDBG100::tStatus2& status, u32 inputFlag);

// The attribute as a double attribute; null with -89000 (when no error is held yet) when it is none.
nQVMEL200::tAttribute<f64>* castToDoubleAttribute(nQVMEL200::iAttribute* attribute, i32& status);
}  // namespace nQVTNX100
