/*
 * Matches a channel's requested range to one of the board's front-end intervals and derives the
 * coerced limits and the code width from it. resolveInterval stores the channel's class, indexes
 * and descriptor, and the selection and limit methods read them from there. Once it has succeeded
 * on a suitable board, it installs this object as the strategy of the two range limits. A later
 * change then enters through commit, which runs the same selection on the stored state and
 * replaces the interval and code width.
 */
#include "qvtnru/ai/tAIIntervalSubExpert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/boardAccess.h"
#include "qvtnru/ai/tAITerminalSubExpert.h"
#include "qvtnru/runtime/tAIFrontEndIntervalConstraintAlgorithm.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
// Serves as a marker: selectInterval points here before it searches, and resolveInterval raises an
// error when the selection still equals it.
const nQVTNR100::tExactInterval kNullInterval = {{0, 0, 1}, {0, 0, 1}};

namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNR100::f64kRange;
using nQVTNR100::tExactInterval;
using nQVTNR100::tExactValue;
using nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

constexpr const char* kSource = "source/qvmfxx/ai/tAIIntervalSubExpert";
constexpr i32 kLineMinimumNotBelowMaximum = 189;
constexpr i32 kLineNothingFits = 256;
constexpr i32 kLineChangeRefused = 376;
constexpr i32 kLineNoCandidate = 503;
constexpr i32 kLineHighBeyondWidest = 622;
constexpr i32 kLineLowBeyondWidest = 636;

constexpr u32 kMinimumID = 6110;
constexpr u32 kMaximumID = 6109;
constexpr u32 kUnitsID = 4244;
constexpr u32 kLowerInputLimitID = 8901;
constexpr u32 kUpperInputLimitID = 8902;
constexpr u32 kLowLimitID = 6166;
constexpr u32 kHighLimitID = 6165;
constexpr u32 kResolutionUnitsID = 5988;
constexpr u32 kResolutionID = 5989;
constexpr u32 kBridgeConfigurationID = 135;
constexpr i32 kQuarterBridge = 10270;
constexpr u32 kInputFlag = 1;

constexpr i32 kUnitVolts = 1;
constexpr i32 kUnitAmperes = 2;
constexpr i32 kUnitOhms = 5;
constexpr i32 kUnitStrain = -2;

f64k known(f64 value) { return f64k{value, 1}; }
f64kRange knownRange(f64 low, f64 high) { return f64kRange{known(low), known(high)}; }

// The coverage of [low, high] by the interval, its error dropped.
f64 coverageOf(f64 low, f64 high, i32 unit, const tExactInterval& interval) {
  i32 code = 0;
  return tExactInterval::getCoverage(low, high, unit, interval, code);
}

// (a, b) scaled by `factor` when `scale` is set, in ascending order.
f64kRange scaledInOrder(f64 a, f64 b, u32 scale, f64 factor) {
  if (scale) {
    a *= factor;
    b *= factor;
  }
  // A negative factor reverses the pair, so the order is decided after scaling: (-1, 2) times -2
  // becomes (2, -4) and is returned as [-4, 2].
  return a <= b ? knownRange(a, b) : knownRange(b, a);
}
}  // namespace

// The three index values given here last until the first resolveInterval that computes, which
// overwrites them with the caller's.
tAIIntervalSubExpert::tAIIntervalSubExpert()
    : channelClass_(kChannelClassOther),
      minimum_(kMinimumID),
      maximum_(kMaximumID),
      units_(kUnitsID),
      lowerInputLimit_(kLowerInputLimitID),
      upperInputLimit_(kUpperInputLimitID),
      lowLimit_(kLowLimitID),
      highLimit_(kHighLimitID),
      resolutionUnits_(kResolutionUnitsID),
      resolution_(kResolutionID),
      bridgeConfigurationIndex_(4),
      measurementIndex_(33),
      terminalConfigIndex_(5) {}

void tAIIntervalSubExpert::initialize(tMFXAttributeMap* map, nQVMEL200::iAttributeOwner* owner,
                                      const nQVTNR100::tBoardDescriptor* board,
                                      iCommittedAttributeChangeHandler* changeHandler,
                                      const nQVTVXS100::tCaseInsensitiveBasicString* channelName, u32 deviceFlag,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  attributeMap_ = map;
  owner_ = owner;
  board_ = board;
  changeHandler_ = changeHandler;
  channelName_ = channelName;
  deviceFlag_ = deviceFlag;
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board);
  class1Limits_ = frontEnd ? frontEnd->class1Limits : nullptr;
  // Without a map the pointers above are still kept, but no attribute is registered.
  if (!map) return;
  nQVMEL200::iAttribute* const attributes[] = {&minimum_,  &maximum_,   &units_,           &lowerInputLimit_, &upperInputLimit_,
                                               &lowLimit_, &highLimit_, &resolutionUnits_, &resolution_};
  for (nQVMEL200::iAttribute* a : attributes) map->addAttribute(*a, status);
}

// The channel class picks a special limit record. When the board has none for that class, the
// front end's general limits apply, and without a front end the range is [0, 0]. The branches run
// parallel to those of getIntervalUnit, so a change to one usually needs the same change in the
// other; otherwise limits and candidates are compared in different units.
f64kRange tAIIntervalSubExpert::getInputLimits(tStatus2& status) {
  if (status.isFatal()) return f64kRange{};
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  if (channelClass_ == kChannelClassBridge && class1Limits_) {
    if (class1Limits_->flag) {
      auto* bridge = nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(
          attributeMap_ ? attributeMap_->getAttribute(kBridgeConfigurationID, status) : nullptr);
      // No bound of its own: when selectInterval narrows these limits, the ends of the widest
      // candidate win. getIntervalUnit answers ohms under the same condition.
      if (bridge && bridge->getUserDesiredValue() == kQuarterBridge) return knownRange(-DBL_MAX, DBL_MAX);
    }
    return knownRange(class1Limits_->low, class1Limits_->high);
  }
  // A record with a nonzero fixed field falls through to the general limits, in step with
  // getIntervalUnit, which then answers volts.
  if (channelClass_ == kChannelClassCurrent && frontEnd && frontEnd->class2Limits && frontEnd->class2Limits->fixed == 0)
    return knownRange(frontEnd->class2Limits->low, frontEnd->class2Limits->high);
  if (channelClass_ == kChannelClassResistance && frontEnd && frontEnd->class0Limits)
    return knownRange(frontEnd->class0Limits->low, frontEnd->class0Limits->high);
  return frontEnd ? knownRange(frontEnd->lowerInputLimit, frontEnd->upperInputLimit) : knownRange(0.0, 0.0);
}

i32 tAIIntervalSubExpert::getIntervalUnit(tStatus2& status) {
  if (status.isFatal()) return kUnitVolts;
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  if (channelClass_ == kChannelClassCurrent && frontEnd && frontEnd->class2Limits)
    return frontEnd->class2Limits->fixed ? kUnitVolts : kUnitAmperes;
  if (channelClass_ == kChannelClassResistance && frontEnd && frontEnd->class0Limits) return kUnitOhms;
  if (channelClass_ == kChannelClassBridge && class1Limits_) {
    if (class1Limits_->flag == 0) return kUnitStrain;
    auto* bridge = nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(
        attributeMap_ ? attributeMap_->getAttribute(kBridgeConfigurationID, status) : nullptr);
    return bridge && bridge->getUserDesiredValue() == kQuarterBridge ? kUnitOhms : kUnitStrain;
  }
  return kUnitVolts;
}

// Works in four steps: collect the intervals that the board's rules allow, sort them, take the one
// with the greatest coverage, and narrow the caller's limits. resolveInterval and applyRangeLimits
// both depend on it, so it reads the channel's state from members and writes its answer only to
// the reference parameters.
void tAIIntervalSubExpert::selectInterval(f64kRange& result, const f64kRange& request,
                                          const tExactInterval*& selected, f64kRange& limits, tStatus2& status) {
  result = f64kRange{};
  if (status.isFatal()) return;
  // Set before anything can fail, so that an early return below leaves a valid pointer that can be
  // compared.
  selected = &kNullInterval;

  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  const nQVTNR100::tAIFrontEndIntervalSet* set = frontEnd ? frontEnd->intervals : nullptr;
  nQVTNRLP100::tAIFrontEndIntervalConstraintAlgorithm algorithm(set);
  // The context has to be filled before computeValidIntervals runs. Its values are told apart only
  // by position, so their order must not change.
  if (set && set->rules) {
    const u32 context[nQVTNRLP100::kIntervalContextSize] = {bridgeConfigurationIndex_, descriptor_.positiveInputCode,
                                                            descriptor_.negativeInputCode, terminalConfigIndex_,
                                                            measurementIndex_};
    std::copy(std::begin(context), std::end(context), algorithm.context);
  }
  algorithm.computeValidIntervals(status);

  const i32 unit = getIntervalUnit(status);
  const f64 low = request.low.get(status);
  const f64 high = request.high.get(status);

  nQVPAL100::tVector<const tExactInterval*> candidates;
  for (u32 i = 0; i < algorithm.getCandidateCount(); ++i)
    if (!candidates.push_back(algorithm.getCandidate(i))) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
  // Sorting against a fixed request just above zero, not the caller's, makes the order independent
  // of what was asked. The first entry is therefore the same widest candidate for any request with
  // the same candidates and unit.
  const nQVTNR100::tCoverageRequest reference{0.0, DBL_EPSILON, static_cast<u32>(unit)};
  std::sort(candidates.begin(), candidates.end(), [&](const tExactInterval* a, const tExactInterval* b) {
    return tExactInterval::isOrderedBefore(reference, a, b);
  });
  // An error already in the status is kept and not replaced by this more general one.
  if (candidates.empty()) {
    if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNoCandidate);
    return;
  }

  const tExactInterval& first = *candidates[0];
  const tExactInterval* best = &first;
  // The strict comparison keeps the earlier candidate on a tie: with coverages 0.5, 1 and 1 the
  // second one is chosen.
  for (std::size_t i = 1; i < candidates.size(); ++i)
    if (coverageOf(low, high, unit, *candidates[i]) > coverageOf(low, high, unit, *best)) best = candidates[i];

  const f64 firstLow = tExactValue::toDouble(first.low);
  const f64 firstHigh = tExactValue::toDouble(first.high);
  const f64 limitLow = limits.low.get(status);
  const f64 limitHigh = limits.high.get(status);
  // Limits of [-11, 11] with a widest candidate of [-10, 10] become [-10, 10]. This happens before
  // the test for a fit, so the caller gets narrowed limits even when nothing fits.
  limits = knownRange(std::max(limitLow, firstLow), std::min(limitHigh, firstHigh));

  // The search above dropped the error codes of getCoverage. The winner is computed again with the
  // status code passed in, so that a failure reaches the caller.
  i32 code = status.getCode();
  const f64 coverage = tExactInterval::getCoverage(low, high, unit, *best, code);
  if (code < 0) status.setCode(code);
  // A coverage within DBL_EPSILON of zero counts as no fit and leaves the selection at
  // kNullInterval.
  if (std::fabs(coverage) > DBL_EPSILON) {
    selected = best;
    result = knownRange(tExactValue::toDouble(best->low), tExactValue::toDouble(best->high));
    return;
  }

  // No interval fits: a user's limit beyond the widest interval is a range error of its own.
  const bool highBeyond = highLimit_.getState() == nQVMEL200::kStateUserSet && high > firstHigh;
  const bool lowBeyond = lowLimit_.getState() == nQVMEL200::kStateUserSet && low < firstLow;
  // With no user-set limit at fault this returns without an error of its own, and resolveInterval
  // goes on to check the minimum and maximum.
  if (status.isFatal() || (!highBeyond && !lowBeyond)) return;
  // The error lists the matching end of each candidate, in sorted order. When both limits lie
  // beyond, only the high one is reported.
  nQVPAL100::tVector<f64> ends;
  for (const tExactInterval* c : candidates)
    if (!ends.push_back(tExactValue::toDouble(highBeyond ? c->high : c->low))) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
  const tDiscreteRangeErrorDescription<f64> description(highBeyond ? high : low, highBeyond ? kHighLimitID : kLowLimitID,
                                                        ends, status);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, highBeyond ? kLineHighBeyondWidest : kLineLowBeyondWidest,
                         &description);
}

// resolveInterval marks seven of these attributes itself. The resolution and its units are not
// among them, so the computation is skipped only once those two carry a flag as well.
bool tAIIntervalSubExpert::allMarked() const {
  const nQVMEL200::iAttribute* const attributes[] = {&minimum_,  &maximum_,   &units_,           &lowerInputLimit_, &upperInputLimit_,
                                                     &lowLimit_, &highLimit_, &resolutionUnits_, &resolution_};
  for (const nQVMEL200::iAttribute* a : attributes)
    if (a->getFlag() == 0) return false;
  return true;
}

void tAIIntervalSubExpert::resolveInterval(const tExactInterval** outInterval, f64* outCodeWidth, f64* outCodeOffset,
                                           u32 channelClass, tScalingChannelExpert& channel,
                                           u32 bridgeConfigurationIndex, const nQVTNR100::tChannelDescriptor& descriptor,
                                           u32 measurementIndex, u32 terminalConfigIndex, u32 adcBits,
                                           f64kRange* outRange, tStatus2& status) {
  if (status.isFatal()) return;
  if (!allMarked()) {
    // These must be stored before the calls below, which read them as members; a later commit
    // works from them too.
    channelClass_ = channelClass;
    bridgeConfigurationIndex_ = bridgeConfigurationIndex;
    descriptor_ = descriptor;
    measurementIndex_ = measurementIndex;
    terminalConfigIndex_ = terminalConfigIndex;

    // Each end is decided on its own, so a low limit can be paired with the maximum. The user's
    // desired value is read to keep the request apart from the coerced values that setValue stores
    // further down.
    const bool lowFromLimit = lowLimit_.getState() != nQVMEL200::kStateDefault;
    const bool highFromLimit = highLimit_.getState() != nQVMEL200::kStateDefault;
    nQVMEL200::tAttribute<f64>& lowSource = lowFromLimit ? lowLimit_ : minimum_;
    nQVMEL200::tAttribute<f64>& highSource = highFromLimit ? highLimit_ : maximum_;
    f64 low = lowSource.getUserDesiredValue();
    f64 high = highSource.getUserDesiredValue();
    // Equal ends are refused too. The report names the attributes that really supplied the two
    // values.
    if (low >= high) {
      tGenericStatusDescription description;
      description.addPropertyDoubleValue(lowSource.getID(), low);
      description.addPropertyDoubleValue(highSource.getID(), high);
      nQVTNR100::raiseAtLine(status, kStatusMinimumNotBelowMaximum, kSource, kLineMinimumNotBelowMaximum, &description);
      return;
    }
    // Only the minimum and maximum are divided; the range limits are already in the interval's
    // units. With a factor of -0.5, -1 and 2 become 2 and -4 and are swapped to [-4, 2]. Both
    // factors start at 0, so they must be filled in before scaling is switched on.
    if (scaleByExcitation_) {
      if (!lowFromLimit) low /= requestFactor_;
      if (!highFromLimit) high /= requestFactor_;
      if (low > high) std::swap(low, high);
    }

    f64kRange limits = getInputLimits(status);
    f64kRange result;
    selectInterval(result, knownRange(low, high), selectedInterval_, limits, status);
    if (status.isFatal()) return;

    f64 reportedLow = limits.low.get(status);
    f64 reportedHigh = limits.high.get(status);
    if (scaleByExcitation_) {
      reportedLow *= resultFactor_;
      reportedHigh *= resultFactor_;
    }
    // A negative result factor turns the range round: [-10, 5] times -2 gives 20 and -10, which
    // are swapped and recorded in inverted_.
    if (knownRange(reportedLow, reportedHigh).isInverted(status)) {
      std::swap(reportedLow, reportedHigh);
      inverted_ = 1;
    } else {
      inverted_ = 0;
    }
    // Stored ahead of the range check, so the input limits are set even when the request then
    // fails it.
    lowerInputLimit_.setValue(reportedLow, status);
    upperInputLimit_.setValue(reportedHigh, status);

    // Multiplying by the request factor undoes the division above and brings the limits back to
    // the user's units. With a factor of 0.5, limits of [-10, 10] allow [-5, 5], and a maximum of
    // 4 was looked up as 8.
    const f64kRange valid =
        scaledInOrder(limits.low.get(status), limits.high.get(status), scaleByExcitation_, requestFactor_);
    channel.verifyValueInRange(minimum_, valid, status, kMaximumID, kInputFlag);
    channel.verifyValueInRange(maximum_, valid, status, kMinimumID, kInputFlag);
    if (status.isFatal()) return;

    i32 code = 0;
    // Comes after the range checks, so a request outside the limits gets their specific error and
    // not this general one.
    if (!selectedInterval_ || tExactInterval::equals(*selectedInterval_, kNullInterval, code)) {
      nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNothingFits);
      return;
    }

    const f64 resultLow = result.low.get(status);
    const f64 resultHigh = result.high.get(status);
    lowLimit_.setValue(resultLow, status);
    highLimit_.setValue(resultHigh, status);
    // The range limits take the interval's full ends, whereas the minimum and maximum are cut to
    // the input limits and scaled. Without scaling, an interval of [-10, 10] under limits of [-9,
    // 9] gives range limits of -10 and 10 but a minimum of -9 and a maximum of 9.
    const f64kRange coerced = scaledInOrder(std::max(limits.low.get(status), resultLow),
                                            std::min(limits.high.get(status), resultHigh), scaleByExcitation_,
                                            resultFactor_);
    minimum_.setValue(coerced.low.get(status), status);
    maximum_.setValue(coerced.high.get(status), status);

    codeOffset_ = 0.0;
    // With 16 bits there are 65536 codes, or 65534 when the device flag is set. An interval of
    // [-10, 10] over 65536 codes gives about 0.000305 per code.
    const f64 codes = std::ldexp(1.0, static_cast<int>(adcBits)) - (deviceFlag_ ? 2.0 : 0.0);
    codeCount_ = codes;
    codeWidth_ = (resultHigh - resultLow) / codes;
    // Marking comes last, so an error on the way leaves the flags alone and the next call computes
    // again.
    nQVMEL200::iAttribute* const marked[] = {&lowLimit_, &highLimit_, &minimum_,       &maximum_,
                                             &units_,    &lowerInputLimit_, &upperInputLimit_};
    for (nQVMEL200::iAttribute* a : marked)
      if (status.isNotFatal()) a->setFlag(1);
    // From here on a change of either range limit goes to commit, which needs the state stored
    // above.
    if (allowsRunningChanges(board_) && changeHandler_) {
      if (status.isNotFatal()) highLimit_.setCommittalStrategy(this);
      if (status.isNotFatal()) lowLimit_.setCommittalStrategy(this);
    }
  }

  // Also runs when the computation was skipped; the outputs then come from the last computation or
  // running change.
  if (outRange) {
    highLimit_._invokeRetrievalStrategy(status);
    lowLimit_._invokeRetrievalStrategy(status);
    *outRange = knownRange(lowLimit_.getCurrentValue(), highLimit_.getCurrentValue());
  }
  if (outInterval) *outInterval = selectedInterval_;
  if (outCodeWidth) *outCodeWidth = codeWidth_;
  if (outCodeOffset) *outCodeOffset = codeOffset_;
}

// The input limits and the resolution attributes take no part. Evaluation stops at the first
// difference, so later attributes may go unread.
bool tAIIntervalSubExpert::hasSameRange(tAIIntervalSubExpert& other, tStatus2& status) {
  if (status.isFatal()) return false;
  return minimum_.get(status) == other.minimum_.get(status) && maximum_.get(status) == other.maximum_.get(status) &&
         units_.get(status) == other.units_.get(status) && lowLimit_.get(status) == other.lowLimit_.get(status) &&
         highLimit_.get(status) == other.highLimit_.get(status);
}

u32 tAIIntervalSubExpert::commit(nQVMEL200::tAttributeBase& attribute, tStatus2& status) {
  if (status.isFatal()) return nQVMEL200::kChangeNotApplied;
  if (owner_ && owner_->refusesChange(attribute, status)) {
    tGenericStatusDescription description;
    description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, attribute.getID());
    nQVTNR100::raiseAtLine(status, kStatusChangeRefused, kSource, kLineChangeRefused, &description);
    return nQVMEL200::kChangeApplied;
  }
  f64 low = 0.0, high = 0.0;
  // The changed end is paired with the other end as the user asked for it, not as it was coerced.
  // If a high limit of 3 was widened to 5 and the low limit now becomes -1, the request is [-1,
  // 3].
  switch (attribute.getID()) {
    case kHighLimitID:
      low = (lowLimit_.getState() != nQVMEL200::kStateDefault ? lowLimit_ : minimum_).getUserDesiredValue();
      high = highLimit_.get(status);
      break;
    case kLowLimitID:
      low = lowLimit_.get(status);
      high = (highLimit_.getState() != nQVMEL200::kStateDefault ? highLimit_ : maximum_).getUserDesiredValue();
      break;
    default: return status.isFatal() ? nQVMEL200::kChangeNotApplied : nQVMEL200::kChangeApplied;
  }
  applyRangeLimits(low, high, status);
  return status.isFatal() ? nQVMEL200::kChangeNotApplied : nQVMEL200::kChangeApplied;
}

void tAIIntervalSubExpert::applyRangeLimits(f64 low, f64 high, tStatus2& status) {
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  f64kRange limits = frontEnd ? knownRange(frontEnd->lowerInputLimit, frontEnd->upperInputLimit) : knownRange(0.0, 0.0);
  f64kRange result;
  // A local pointer, so that selectedInterval_ still holds the old interval for the comparison
  // below.
  const tExactInterval* chosen = nullptr;
  selectInterval(result, knownRange(low, high), chosen, limits, status);
  if (status.isFatal()) return;
  const f64 newLow = result.low.get(status);
  const f64 newHigh = result.high.get(status);
  if (status.isFatal()) return;
  lowLimit_.setValue(newLow, status);
  highLimit_.setValue(newHigh, status);
  i32 code = 0;
  // The same interval needs no notice and no new code width; refreshing the two limits was enough.
  if (selectedInterval_ && tExactInterval::equals(*chosen, *selectedInterval_, code)) return;
  const bool told = !deviceFlag_ && changeHandler_ && channelName_;
  // The handler hears of the interval before the members change, so its failure leaves the old
  // interval and code width in place.
  if (told) changeHandler_->rangeChanged(*channelName_, chosen, status);
  if (status.isFatal()) return;
  selectedInterval_ = chosen;
  // Reuses the count from the last resolveInterval, as the ADC resolution is not passed in here. A
  // move to [-5, 5] with 65536 codes gives about 0.000153; a count of 0 means that nothing has
  // been computed yet.
  if (codeCount_ > 0.0) codeWidth_ = (newHigh - newLow) / codeCount_;
  // The channel's conversions read the interval and the code width.
  nQVMEL200::tAttributeGeneration::advance();
  // Sent last, when the new interval and code width are stored and the attribute generation has
  // advanced.
  if (told) changeHandler_->channelChanged(*channelName_, status);
}
}  // namespace nQVTNX100
