/*
 * Checks a channel attribute against its legal range and reports a violation in the units the user
 * works in. When the value is out of range, verifyValueInRange converts the bounds through the
 * parent scaler, finds the matching attribute through the task facade and compares with the value
 * set there. explainScaledRangeError handles the case where that value looks legal after
 * conversion; otherwise the general range error stands. The parent scaler has to be linked before
 * the bounds are converted.
 */
#include "qvtnru/experts/tScalingChannelExpert.h"

#include <utility>

#include "framework/dbg/tIntrinsicTypeReportable.h"
#include "framework/mel/iChannelTaskFacade.h"
#include "framework/orb/tInterfaceClass.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::nQVMORWEN_1_0::tContinuousRangeErrorDescription;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

constexpr const char* kSource = "tScalingChannelExpert";
// Line values passed to raiseAtLine. They are constants, so moving code does not change what is
// reported.
constexpr i32 kLineNoLookupToExplain = 87;
constexpr i32 kLineExplained = 115;
constexpr i32 kLineBeyondBound = 127;
constexpr i32 kLineRejected = 131;
constexpr i32 kLineBoundsCoincide = 182;
constexpr i32 kLineNoLookup = 220;
constexpr i32 kLineOutOfRange = 249;
constexpr f64 kCloseness = 1e-7;

constexpr u32 kRoleLowBound = 0;
constexpr u32 kRoleHighBound = 2;

bool close(f64 a, f64 b) { return nQVTNR100::tTolerantDouble::equalWithin(a, b, kCloseness); }

// A bound of the range, 0 when it is unset (the error is dropped).
f64 boundOrZero(const nQVTNR100::f64k& bound) {
  tStatus2 dropped;
  return bound.get(dropped);
}

// A failure of a lookup step, copied into the status when it holds no error yet.
void copyFailure(const tStatus2& failure, tStatus2& status) {
  // The first error wins: a lookup failure does not replace one already in the status.
  if (status.isNotFatal()) status.merge(failure);
}
}  // namespace

tScalingChannelExpert::tScalingChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                             nQVORB100::tObject* owner, nQVMEL200::iChannelExpert* next,
                                             tStatus2& status)
    : tChannelExpert(name, owner, next, status), tChannelExpertScaler(next, status) {}

// Gives a default-constructed object the same two steps as the constructor: the channel expert
// part first, then the link to the next scaler.
void tScalingChannelExpert::initialize(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                                       nQVMEL200::iChannelExpert* next, tStatus2& status) {
  tChannelExpert::initialize(name, owner, next, status);
  attachNextScaler(next, status);
}

nQVORB100::tObject* tScalingChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The cast selects the scaler base explicitly, because this class has more than one base and the
  // caller needs the pointer to that part. Any other interface yields null.
  if (nQVORB100::isClassOf(c, nQVMEL200::iChannelExpertScaler::___classID))
    return static_cast<nQVMEL200::iChannelExpertScaler*>(this);
  return nullptr;
}

void tScalingChannelExpert::attachParentScaler(tStatus2& status) {
  // Having no parent is not an error; parentScaler_ is left as it was.
  if (status.isFatal() || !parent_) return;
  nQVORB100::tObject* found = parent_->queryParentInterface(nQVMEL200::iChannelExpertScaler::staticGetClass(), status);
  parentScaler_ = nQVORB100::castTo<nQVMEL200::iChannelExpertScaler>(found);
}

void tScalingChannelExpert::verifyValueInRange(nQVMEL200::tAttribute<f64>& attribute,
                                               const nQVTNR100::f64kRange& legal, tStatus2& status,
                                               u32 alternateAttributeID, u32 inputFlag) {
  if (status.isFatal()) return;
  u32 id = attribute.getID(status);
  const nQVTNR100::tTolerantDouble v{attribute.getUserDesiredValue(), kCloseness};
  const f64 lowest = legal.low.get(status);
  // The value passes when it is neither below the low nor above the high bound, within the
  // tolerance. With a range of 0 to 10, 5 returns here and 12 goes on to the reporting below.
  if (!v.isLessThan(lowest)) {
    const f64 highest = legal.high.get(status);
    if (!v.isGreaterThan(highest)) return;
  }

  // These keep the unconverted bounds for explainScaledRangeError, while low and high are
  // converted below.
  const f64 minimum = boundOrZero(legal.low);
  const f64 maximum = boundOrZero(legal.high);
  f64 low = minimum;
  f64 high = maximum;
  u32 lowOut = 0;
  linkParentOnce(status);
  if (parentScaler_) {
    // Conversion errors are dropped so that they do not hide the range error being reported.
    tStatus2 dropped;
    u32 highOut = 0;
    low = parentScaler_->scale(low, kRoleLowBound, kScaleTowardFront, 1, &lowOut, dropped);
    high = parentScaler_->scale(high, kRoleHighBound, kScaleTowardFront, 1, &highOut, dropped);
    // A scale that maps both ends to nearly the same value leaves no usable range to show, so this
    // is reported as an error of its own. With inputFlag 0 the check is skipped.
    if (inputFlag && close(high, low)) {
      nQVTNR100::raiseAtLine(status, kStatusScaledBoundsCoincide, kSource, kLineBoundsCoincide);
      return;
    }
    // A falling scale reverses the bounds. With a factor of -2, the range 0 to 10 becomes 0 and
    // -20, is swapped to -20 to 0, and the alternate attribute is reported, since the roles of the
    // two ends are exchanged.
    if (low > high) {
      std::swap(low, high);
      id = alternateAttributeID;
    }
  }

  auto* facade = nQVORB100::castTo<nQVMEL200::iChannelTaskFacade>(owner_);
  if (!facade) {
    status.setCode(nQVORB100::kStatusWrongClass);
    return;
  }
  // Lookup errors are collected apart from `status` and merged in by copyFailure.
  tStatus2 local;
  nQVMEL200::iChannelExpert* lookup = facade->getChannelExpert(name_, local);
  if (local.isFatal()) return copyFailure(local, status);
  if (!lookup) {
    nQVTNR100::raiseAtLine(status, kStatusMissingObject, kSource, kLineNoLookup);
    return;
  }
  // `id` may be the alternate attribute by now, so the value compared and reported is that
  // attribute's.
  nQVMEL200::iAttribute* found = lookup->getAttribute(id, local);
  if (local.isFatal()) return copyFailure(local, status);
  i32 code = 0;
  nQVMEL200::tAttribute<f64>* taskAttribute = castToDoubleAttribute(found, code);
  if (!taskAttribute) {
    status.setCode(code);
    return;
  }
  const f64 taskValue = taskAttribute->getUserDesiredValue();

  // Runs before the general report so that a more specific error reaches the status first.
  explainScaledRangeError(*taskAttribute, taskValue, low, high, lookup, minimum, maximum, lowOut, status, inputFlag);
  const tContinuousRangeErrorDescription<f64> description(taskValue, id, low, high, status);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineOutOfRange, &description);
}

void explainScaledRangeError(nQVMEL200::tAttribute<f64>& attribute, f64 taskValue, f64 low, f64 high,
                             nQVMEL200::iChannelExpert* lookup, f64 minimum, f64 maximum, u32 lowOut,
                             tStatus2& status, u32 inputFlag) {
  if (status.isFatal()) return;
  if (!lookup) {
    nQVTNR100::raiseAtLine(status, kStatusMissingObject, kSource, kLineNoLookupToExplain);
    return;
  }
  // Outside the converted range the caller's own report stands.
  if (taskValue > high || taskValue < low) return;

  const u32 id = attribute.getID(status);
  tStatus2 local;
  nQVMEL200::iAttribute* found =
      lookup->getAttribute(inputFlag ? kInputScalingExplanationAttribute : kOutputScalingExplanationAttribute, local);
  auto* explanationAttribute = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(found);
  // Makes `local` fatal when the attribute is missing or of another type, so the return below
  // guarantees that `explanation` is not null when it is dereferenced.
  if (!explanationAttribute) local.setCode(nQVORB100::kStatusWrongClass);
  const nQVMEL200::tWideString* explanation = explanationAttribute ? &explanationAttribute->get(local) : nullptr;
  if (local.isFatal()) return copyFailure(local, status);

  // A text supplied by the channel takes precedence and is attached to the range report; the
  // generic errors below serve when there is none.
  if (!explanation->empty()) {
    tContinuousRangeErrorDescription<f64> description(taskValue, id, low, high, status);
    const nQVMDBG100::tIntrinsicTypeReportable<nQVPAL100::tWString> text(*explanation, status);
    description.addReportItem(kReportKeyScalingExplanation, text, status);
    nQVTNR100::raiseAtLine(status, kStatusScaledRangeExplained, kSource, kLineExplained, &description);
    return;
  }
  tGenericStatusDescription description;
  description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, id);
  description.addDoubleItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyValue, taskValue);
  tStatus2 retrieval;
  const nQVTNR100::tTolerantDouble current{attribute.get(retrieval), kCloseness};
  // Compares the attribute's own value with the unconverted bounds, and lowOut picks the side. For
  // legal bounds 0 to 10 and lowOut 0, a current value of 12 counts as beyond and 5 does not; with
  // lowOut nonzero, -1 counts as beyond.
  const bool beyond = lowOut == 0 ? current.isGreaterThan(maximum) : current.isLessThan(minimum);
  if (beyond)
    nQVTNR100::raiseAtLine(status, kStatusScaledRangeAbove, kSource, kLineBeyondBound, &description);
  else
    nQVTNR100::raiseAtLine(status, kStatusScaledRangeRejected, kSource, kLineRejected, &description);
}

nQVMEL200::tAttribute<f64>* castToDoubleAttribute(nQVMEL200::iAttribute* attribute, i32& status) {
  // A negative code is an earlier error and is left untouched. Callers start from 0, so a null
  // result comes with a code that tells why.
  if (status < 0) return nullptr;
  auto* result = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(attribute);
  if (!result) nQVPAL100::storeCode(status, nQVORB100::kStatusWrongClass);
  return result;
}
}  // namespace nQVTNX100
