/*
 * Works out one channel's excitation in a fixed sequence: gather the records the board offers,
 * settle the source, then match the requested value to an offer. The flow starts in verify, which
 * either ends in commitChoice or finishWithoutExcitation, or hands the candidates to one of the
 * report functions, which list the accepted alternatives. The chosen record stays in selected_,
 * which checkSharedExcitation later compares between channels, so verify has to run first. Records
 * are compared by address throughout, while values are compared with a tolerance.
 */
#include "qvtnru/ai/tAIExcitationSubExpert.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/boardAccess.h"
#include "qvtnru/ai/tAITerminalSubExpert.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::tExactValue;
using nQVTNR100::tTolerantDouble;
using nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription;

// kSource and the kLine constants go to raiseAtLine with a status, one constant per raise site.
// They are fixed values, so moving code does not alter what an error reports.
constexpr const char* kSource = "source/qvmfxx/ai/tAIExcitationSubExpert";
constexpr i32 kLineUnknownVoltageOrCurrent = 142;
constexpr i32 kLineShuntMissing = 279;
constexpr i32 kLineExcitationsDiffer = 345;
constexpr i32 kLineUnexpectedKind = 429;
constexpr i32 kLineUnsupportedSource = 440;
constexpr i32 kLineUnexpectedUnit = 465;
constexpr i32 kLineUnsupportedVoltageOrCurrent = 480;
constexpr i32 kLineUnsupportedValue = 511;

constexpr u32 kSourceID = 6132;
constexpr u32 kValueID = 6133;
constexpr u32 kScalingValueID = 6275;
constexpr u32 kVoltageOrCurrentID = 6134;
constexpr u32 kDCOrACID = 6139;
constexpr u32 kShuntID = 6140;

// The first three are values of attribute 6132, the next two of 6134. The units belong to a
// record's value; verify maps 10322 to unit 1 and 10134 to unit 2 before it compares offers.
constexpr i32 kSourceInternal = 10200;
constexpr i32 kSourceExternal = 10167;
constexpr i32 kSourceNone = 10230;
constexpr i32 kCurrent = 10134;
constexpr i32 kVoltage = 10322;
constexpr i32 kUnitVolts = 1;
constexpr i32 kUnitAmperes = 2;

constexpr i32 kHeaderExcitationsDiffer = 86;
constexpr i32 kReportKeyProperty = 166;
// The first tolerance serves the comparison of a request with zero, the ceiling and the offers;
// the second, wider one decides whether two channels' records count as equal in value.
constexpr f64 kValueTolerance = 1e-9;
constexpr f64 kSameRecordTolerance = 1e-7;

f64 valueOf(const tExcitationRecord& record) { return tExactValue::toDouble(record.value); }

bool contains(const tAIExcitationSubExpert::tCandidateSet& set, const tExcitationRecord* record) {
  return std::find(set.begin(), set.end(), record) != set.end();
}

// Inserts `value` into the ascending list unless it is there; false when the list cannot grow.
template <class T, class Less = std::less<T>>
bool insertAscending(nQVPAL100::tVector<T>& list, const T& value, Less less = Less()) {
  // lower_bound finds the first element not less than the value, so equality needs just one more
  // comparison. With {1, 5}, inserting 3 lands at index 1, and inserting 5 changes nothing and
  // still returns true. The list must already be ascending. std::less also gives a total order for
  // pointers to unrelated records, which the candidate set relies on.
  const auto at = std::lower_bound(list.begin(), list.end(), value, less);
  if (at != list.end() && !less(value, *at)) return true;
  return list.insert(static_cast<std::size_t>(at - list.begin()), value);
}

// The value is zero, compared in volts after aligning the exponents.
bool isZeroVolts(const tExcitationRecord& record) {
  // Works on copies, so the shared record keeps its own exponent. A negative code from the
  // alignment counts as not zero.
  tExactValue value = record.value, zero{0, 0, kUnitVolts};
  i32 code = 0;
  tExactValue::alignExponents(value, zero, code);
  return code >= 0 && value.mantissa == zero.mantissa;
}
}  // namespace

// selected_ starts at the default record and is never set to null, so getSelectedRecord can be
// read before the first verify.
tAIExcitationSubExpert::tAIExcitationSubExpert()
    : source_(kSourceID),
      value_(kValueID),
      scalingValue_(kScalingValueID),
      voltageOrCurrent_(kVoltageOrCurrentID),
      dcOrAC_(kDCOrACID),
      shunt_(kShuntID),
      selected_(&kDefaultExcitationRecord) {}

// descriptor_ ends up null both when the board has no front end and when the front end has no
// excitation; later code treats the two alike. A status that is already fatal leaves the members
// untouched.
void tAIExcitationSubExpert::initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board,
                                        tStatus2& status) {
  if (status.isFatal()) return;
  board_ = board;
  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board);
  descriptor_ = frontEnd ? frontEnd->excitation : nullptr;
  nQVMEL200::iAttribute* const attributes[] = {&source_, &value_, &scalingValue_, &voltageOrCurrent_, &dcOrAC_, &shunt_};
  for (nQVMEL200::iAttribute* a : attributes) map.addAttribute(*a, status);
}

// The status is tested before each mark, so after a failure no new marks are set and the next
// verify does not take its early exit on the strength of a failed pass.
void tAIExcitationSubExpert::markVerified(tStatus2& status) {
  nQVMEL200::iAttribute* const attributes[] = {&source_, &value_, &scalingValue_, &voltageOrCurrent_, &dcOrAC_, &shunt_};
  for (nQVMEL200::iAttribute* a : attributes)
    if (status.isNotFatal()) a->setFlag(1);
}

// Leaves the scaling factors alone, so callers write them beforehand. The shunt check and
// attribute 6275 play no part on this path.
void tAIExcitationSubExpert::finishWithoutExcitation(tStatus2& status) {
  selected_ = &kNoExcitationRecord;
  if (status.isNotFatal()) value_.setValue(0.0, status);
  markVerified(status);
}

// Expects selected_ and *requestFactor to be set already. With a request of 5.0 and a chosen 3.3,
// the request factor stays 5.0 and the result factor becomes 3.3; if 6275 was set to 4.8, both
// become 4.8.
void tAIExcitationSubExpert::commitChoice(u32 channelClass, f64 chosen, f64* requestFactor, f64* resultFactor,
                                          tStatus2& status) {
  if (status.isNotFatal()) value_.setValue(chosen, status);
  // An error only if the shunt attribute was explicitly set to 0 on a bridge channel; one left at
  // its default passes. Returning here skips the result factor and the marks, though 6133 has
  // already been written.
  if (channelClass == kChannelClassBridge && status.isNotFatal() && shunt_.getState() != nQVMEL200::kStateDefault &&
      shunt_.getUserDesiredValue() == 0) {
    nQVTNR100::raiseAtLine(status, kStatusBridgeShuntMissing, kSource, kLineShuntMissing);
    return;
  }
  if (status.isNotFatal() && scalingValue_.getState() != nQVMEL200::kStateDefault) {
    *resultFactor = *requestFactor = scalingValue_.get(status);
  } else {
    *resultFactor = chosen;
  }
  markVerified(status);
}

void tAIExcitationSubExpert::verify(u32 channelClass, u32 measurementIndex,
                                    const nQVTNR100::tChannelDescriptor& descriptor, u32* scaleByExcitation,
                                    f64* requestFactor, f64* resultFactor, tStatus2& status) {
  if (status.isFatal()) return;
  // None of the three outputs is written on this exit, so the caller must still hold those of the
  // earlier pass.
  if (source_.getFlag() && value_.getFlag() && scalingValue_.getFlag() && dcOrAC_.getFlag() && shunt_.getFlag()) return;
  // Also serves as the "nothing found" sign: if it is still the default record after the search
  // below, no offer fitted.
  selected_ = &kDefaultExcitationRecord;

  const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd = frontEndOf(board_);
  // Tested before the descriptor, so it applies even on boards without an excitation offer. With
  // fixed at 0 and an excitation of 0.005, scaling is on and both factors are 0.005, yet the
  // selected record is none and 6133 becomes 0.
  if (frontEnd && frontEnd->class2Limits && channelClass == kChannelClassCurrent) {
    const bool scales = frontEnd->class2Limits->fixed == 0;
    *scaleByExcitation = scales ? 1 : 0;
    *requestFactor = *resultFactor = scales ? frontEnd->class2Limits->excitation : 0.0;
    return finishWithoutExcitation(status);
  }
  if (!descriptor_ || !descriptor_->offer) {
    *scaleByExcitation = 0;
    *requestFactor = *resultFactor = 0.0;
    return finishWithoutExcitation(status);
  }

  const f64 requested = value_.getUserDesiredValue();
  *scaleByExcitation = channelClass == kChannelClassResistance || channelClass == kChannelClassBridge ? 1 : 0;
  *requestFactor = requested;
  f64 value = requested;

  i32 unit = 0;
  switch (voltageOrCurrent_.getUserDesiredValue()) {
    case kCurrent: unit = kUnitAmperes; break;
    case kVoltage: unit = kUnitVolts; break;
    default: nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineUnknownVoltageOrCurrent); return;
  }

  tCandidateSet candidates;
  collectCandidates(candidates, descriptor, measurementIndex, status);
  if (status.isFatal()) return;
  // With a single candidate and no value set by the user, that candidate's value stands in for the
  // request. A value the user did set is kept and checked as it is.
  if (candidates.size() == 1 && value_.getState() == nQVMEL200::kStateDefault) value = valueOf(*candidates[0]);

  const tExcitationRecord* defaultRecord =
      unit == kUnitAmperes ? descriptor_->offer->defaultCurrent : descriptor_->offer->defaultVoltage;
  // The upper limit for a request: the board's default record for the chosen unit if it has one,
  // otherwise the largest candidate value, starting from 0.
  f64 ceiling = 0.0;
  if (defaultRecord && defaultRecord->kind != kExcitationKindNoneChosen) {
    ceiling = valueOf(*defaultRecord);
  } else {
    for (const tExcitationRecord* c : candidates) ceiling = std::max(ceiling, valueOf(*c));
  }

  switch (source_.getUserDesiredValue()) {
    case kSourceNone:
      if (!contains(candidates, &kNoExcitationRecord)) return reportUnsupportedSource(candidates, status);
      selected_ = &kNoExcitationRecord;
      return commitChoice(channelClass, 0.0, requestFactor, resultFactor, status);
    // An external source takes the requested value unchanged; the unit, ceiling and offer checks
    // below apply to the internal source alone.
    case kSourceExternal:
      if (!contains(candidates, &kRequestedExcitationRecord)) return reportUnsupportedSource(candidates, status);
      selected_ = &kRequestedExcitationRecord;
      return commitChoice(channelClass, value, requestFactor, resultFactor, status);
    case kSourceInternal: break;
    default: return reportUnsupportedSource(candidates, status);
  }

  bool offersUnit = false;
  for (const tExcitationRecord* c : candidates) offersUnit |= c->kind == kExcitationKindBoardValue && c->value.unit == unit;
  // A channel offered nothing but the none record passes the unit check, so that a zero request
  // can still succeed and a nonzero one is reported as a wrong value rather than a wrong unit.
  const bool onlyNone = candidates.size() == 1 && candidates[0] == &kNoExcitationRecord;
  if (!offersUnit && !onlyNone) return reportUnsupportedVoltageOrCurrent(candidates, status);

  const tTolerantDouble request{value, kValueTolerance};
  // The negated inequality is a tolerant equality: a request within tolerance of zero means no
  // excitation, even with the internal source, and needs the none record among the candidates.
  if (!(request != tTolerantDouble{0.0, kValueTolerance})) {
    if (!contains(candidates, &kNoExcitationRecord)) return reportUnsupportedValue(candidates, unit, status);
    selected_ = &kNoExcitationRecord;
    return commitChoice(channelClass, 0.0, requestFactor, resultFactor, status);
  }
  if (request.isLessThan(0.0) || request.isGreaterThan(ceiling)) return reportUnsupportedValue(candidates, unit, status);

  // Picks the largest offer that does not exceed the request. With 2.5, 3.3 and 10 V offered, a
  // request of 5 gives 3.3; a request of 2 fits none and is reported. The whole set is scanned
  // because it is ordered by address, not by value; among equal offers the last one scanned wins.
  f64 chosen = 0.0;
  for (const tExcitationRecord* c : candidates) {
    if (c->kind != kExcitationKindBoardValue || c->value.unit != unit) continue;
    const f64 offered = valueOf(*c);
    if (request.isAtLeast(offered) && offered >= chosen) {
      chosen = offered;
      selected_ = c;
    }
  }
  if (selected_ == &kDefaultExcitationRecord) return reportUnsupportedValue(candidates, unit, status);
  commitChoice(channelClass, chosen, requestFactor, resultFactor, status);
}

void tAIExcitationSubExpert::collectCandidates(tCandidateSet& candidates, const nQVTNR100::tChannelDescriptor& descriptor,
                                               u32 measurementIndex, tStatus2& status) {
  // Cleared before the checks, so an early return leaves an empty set rather than old records.
  candidates.clear();
  if (status.isFatal() || !descriptor_ || !descriptor_->offer) return;
  const nQVTNR100::tAIExcitationOffer& offer = *descriptor_->offer;
  const auto add = [&](const tExcitationRecord* record) {
    if (!insertAscending(candidates, record)) status.setCode(nQVPAL100::kStatusMemoryFull);
  };
  // Both tables end with a null pointer. A record found in both, or under several conditions,
  // enters the set once.
  if (offer.unconditional)
    for (const tExcitationRecord* const* r = offer.unconditional; *r && status.isNotFatal(); ++r) add(*r);
  if (offer.conditional)
    for (const nQVTNR100::tAIExcitationConditionalEntry* const* e = offer.conditional; *e && status.isNotFatal(); ++e) {
      const u32 key = (*e)->key;
      const bool holds = ((*e)->condition == 0 && key == descriptor.positiveInputCode) ||
                         ((*e)->condition == 1 && key == descriptor.negativeInputCode) ||
                         ((*e)->condition == 2 && key == measurementIndex);
      if (holds) add((*e)->record);
    }
}

void tAIExcitationSubExpert::reportUnsupportedSource(const tCandidateSet& candidates, tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::tVector<i32> allowed;
  bool grown = true;
  for (const tExcitationRecord* c : candidates) {
    switch (c->kind) {
      case kExcitationKindBoardValue: grown &= insertAscending(allowed, kSourceInternal); break;
      case kExcitationKindRequested: grown &= insertAscending(allowed, kSourceExternal); break;
      // The none record permits two sources, because verify also accepts the internal source with
      // a zero value as no excitation.
      case kExcitationKindNone:
        grown &= insertAscending(allowed, kSourceInternal);
        grown &= insertAscending(allowed, kSourceNone);
        break;
      default: nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineUnexpectedKind); return;
    }
  }
  // Growth failures are gathered over the loop and turned into a memory status here, so a
  // shortened list of allowed values is never reported.
  if (!grown) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  const tDiscreteRangeErrorDescription<i32> description(source_.getUserDesiredValue(), kSourceID, allowed, status);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineUnsupportedSource, &description);
}

void tAIExcitationSubExpert::reportUnsupportedVoltageOrCurrent(const tCandidateSet& candidates, tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::tVector<i32> allowed;
  bool grown = true;
  for (const tExcitationRecord* c : candidates) {
    // Only board values carry a choice between volts and amperes; without any, the reported list
    // is empty.
    if (c->kind != kExcitationKindBoardValue) continue;
    switch (c->value.unit) {
      case kUnitVolts: grown &= insertAscending(allowed, kVoltage); break;
      case kUnitAmperes: grown &= insertAscending(allowed, kCurrent); break;
      default: nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineUnexpectedUnit); return;
    }
  }
  if (!grown) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  const tDiscreteRangeErrorDescription<i32> description(voltageOrCurrent_.getUserDesiredValue(), kVoltageOrCurrentID,
                                                        allowed, status);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineUnsupportedVoltageOrCurrent, &description);
}

void tAIExcitationSubExpert::reportUnsupportedValue(const tCandidateSet& candidates, i32 unit, tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::tVector<f64> allowed;
  bool grown = true;
  for (const tExcitationRecord* c : candidates) {
    // Lists offers in the requested unit only, but adds zero whenever the none record is offered
    // in volts, even for a request in amperes. The description carries the user's own value, not
    // one taken from a sole candidate.
    if (c->kind == kExcitationKindBoardValue && c->value.unit == unit) grown &= insertAscending(allowed, valueOf(*c));
    if (c->kind == kExcitationKindNone && c->value.unit == kUnitVolts && isZeroVolts(*c))
      grown &= insertAscending(allowed, 0.0);
  }
  if (!grown) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  const tDiscreteRangeErrorDescription<f64> description(value_.getUserDesiredValue(), kValueID, allowed, status);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineUnsupportedValue, &description);
}

void tAIExcitationSubExpert::checkSharedExcitation(u32 firstChannel, const tExcitationRecord** slot, tStatus2& status) {
  if (status.isFatal() || !slot) return;
  // Where channels choose for themselves, the slot is overwritten on every call and nothing is
  // compared.
  if (firstChannel || (descriptor_ && descriptor_->perChannel)) {
    *slot = selected_;
    return;
  }
  if (!descriptor_ || *slot == selected_) return;

  nQVMDBG100::tStatus2Description description;
  // A separate status collects failures from building the description, so they cannot replace the
  // error raised at the end.
  tStatus2 filling;
  using namespace nQVTNR100::nQVMORWEN_1_0;
  addHeaderItem(kHeaderExcitationsDiffer, description, filling);
  const tExcitationRecord* other = *slot;
  // Decides only which attributes the message names; the error is raised either way. Board values
  // of 10 V and 2.5 V name 6132 and 6133, while 10 V against 10 A names just 6134. An empty slot
  // names all three.
  const bool sameKindAndValue = other && other->kind == selected_->kind &&
                                !(tTolerantDouble{valueOf(*other), kSameRecordTolerance} !=
                                  tTolerantDouble{valueOf(*selected_), kSameRecordTolerance});
  if (!sameKindAndValue) {
    description.addNewline(filling);
    addPropertyIDReportItem(kReportKeyProperty, kSourceID, description, filling);
    addEnumReportItem(kReportKeyValue, kSourceID, source_.getUserDesiredValue(), description, filling);
    description.addNewline(filling);
    addPropertyIDReportItem(kReportKeyProperty, kValueID, description, filling);
    addDoubleReportItem(kReportKeyValue, value_.getUserDesiredValue(), description, filling);
  }
  if (!other || other->value.unit != selected_->value.unit) {
    description.addNewline(filling);
    addPropertyIDReportItem(kReportKeyProperty, kVoltageOrCurrentID, description, filling);
    addEnumReportItem(kReportKeyValue, kVoltageOrCurrentID, voltageOrCurrent_.getUserDesiredValue(), description, filling);
  }
  nQVTNR100::raiseAtLine(status, kStatusExcitationsDiffer, kSource, kLineExcitationsDiffer, &description);
}
}  // namespace nQVTNX100
