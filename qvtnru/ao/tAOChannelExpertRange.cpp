// The AO channel expert's range step: the user's reference, offset and DAC range ends checked and
// pinned, then reference, offset and polarity chosen for the requested output limits.
#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/support/floorToU32.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNR100::f64kRange;
using nQVTNR100::tTolerantDouble;
using nQVTNR100::nQVMORWEN_1_0::tContinuousRangeErrorDescription;
using nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription;

// Goes to raiseAtLine together with one of the line numbers below, so that the pair tells which
// check raised. The numbers are plain constants and do not move when code in this file does.
constexpr const char* kSource = "source/qvmfxx/ao/tAOChannelExpert";
constexpr f64 kTolerance = 1e-7;
constexpr i32 kStatusOutOfRange = -200077;
constexpr i32 kStatusNotIncreasing = -200082;

// Lines of the checks of a user-given reference or offset value: outside the external span, not in
// the board's list.
constexpr i32 kLineReferenceExternal = 2146;
constexpr i32 kLineReferenceInternal = 2171;
constexpr i32 kLineOffsetExternal = 2237;
constexpr i32 kLineOffsetInternal = 2262;
// pinDACRange.
constexpr i32 kLineHighAboveFixed = 905;
constexpr i32 kLineReferenceBelowHigh = 930;
constexpr i32 kLineLowBelowReference = 979;
constexpr i32 kLineLowNotBelowHigh = 1023;
constexpr i32 kLineUnipolarOutsideFixed = 1052;
constexpr i32 kLineNoReferenceForUnipolar = 1083;
constexpr i32 kLineBipolarOnFixed = 1099;
constexpr i32 kLineHighOutOfReach = 1136;
constexpr i32 kLineLowOutOfReach = 1147;
constexpr i32 kLineHighAloneOutsideFixed = 1175;
constexpr i32 kLineNoReferenceForHigh = 1205;
constexpr i32 kLineNoReferenceForLow = 1249;

// selectOutputRange: code, line.
struct tRaise {
  i32 code;
  i32 line;
};
// The entries named WithSources are chosen when the board descriptor has a source name list: the
// reference list for this first pair, the offset list for the pairs used by checkRangeConsistency.
constexpr tRaise kOffsetOutOfReachWithSources{-200869, 1386};
constexpr tRaise kOffsetOutOfReach{-200870, 1407};
constexpr tRaise kPinnedNeedsOffsetReference{-200867, 1646};
constexpr tRaise kPinnedNeedsOffsetRange{-200872, 1678};
constexpr tRaise kMinimumReachesReferenceAndOffset{-200866, 1909};
constexpr tRaise kMinimumReachesReferenceWithSources{-200867, 1942};
constexpr tRaise kMinimumReachesReference{-200868, 1963};
constexpr tRaise kRangeWithOffsetMissesLimits{-200871, 2004};
constexpr tRaise kRangeMissesLimitsWithSources{-200872, 2045};
constexpr tRaise kRangeMissesLimits{-200873, 2076};
constexpr tRaise kLimitsReversed{-200082, 2101};

// The steps below ask this again after they have called setValue on the same attributes, for
// example checkRangeConsistency after pinDACRange. The choice of case therefore relies on setValue
// leaving the user-set state as it was.
bool userSet(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() == nQVMEL200::kStateUserSet; }

f64kRange span(f64 low, f64 high) { return f64kRange(f64k{low, 1}, f64k{high, 1}); }

// B within A (tolerance 1e-7); both spans known.
bool spanContains(f64 outerLow, f64 outerHigh, f64 innerLow, f64 innerHigh, tStatus2& status) {
  return f64kRange::containsRange(span(outerLow, outerHigh), span(innerLow, innerHigh), kTolerance, status);
}

// Null means that the DAC range follows the reference. Otherwise the record's low and high replace
// the values derived from the reference in most of the steps below, so callers test the result
// before they use -ref or ref as a range end.
const nQVTNR100::tAOFixedRange* fixedRangeOf(const nQVTNR100::tBoardAODescriptor& ao) {
  return ao.pairRecord && ao.pairRecord->present ? ao.pairRecord : nullptr;
}

// Does not assume a sorted list. An empty list gives 0, and the range errors built from it then
// report an allowed span of 0 to 0.
f64 largestReference(const f64* references, u32 count) {
  f64 largest = 0.0;
  for (u32 i = 0; i < count; ++i)
    if (references[i] > largest) largest = references[i];
  return largest;
}

void raiseContinuous(f64 value, u32 id, f64 minimum, f64 maximum, i32 line, tStatus2& status) {
  const tContinuousRangeErrorDescription<f64> description(value, id, minimum, maximum, status);
  nQVTNR100::raiseAtLine(status, kStatusOutOfRange, kSource, line, &description);
}

void raiseDiscrete(f64 value, u32 id, const f64* allowed, u32 count, i32 line, tStatus2& status) {
  nQVPAL100::tVector<f64> list;
  for (u32 i = 0; i < count; ++i) list.push_back(allowed[i]);
  // The failure flag is read once after the loop, which covers all the push_back calls. If the
  // copy failed, the memory error is raised in place of the range error, because the description
  // would need the full list.
  if (list.failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  const tDiscreteRangeErrorDescription<f64> description(value, id, list, status);
  nQVTNR100::raiseAtLine(status, kStatusOutOfRange, kSource, line, &description);
}
}  // namespace

// Tests the limits the user asked for, not the current values. selectOutputRange later overwrites
// the current values with coerced ones, so searching with those would make the choice depend on an
// earlier result.
bool tAOChannelExpert::fits(f64 lo, f64 hi, tStatus2& status) const {
  return spanContains(lo, hi, attr4487_.getUserDesiredValue(), attr4486_.getUserDesiredValue(), status);
}

void tAOChannelExpert::raiseConflict(i32 code, i32 line, std::initializer_list<std::pair<u32, f64>> items,
                                     tStatus2& status) {
  nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription description;
  for (const auto& [id, value] : items) description.addDoubleAttribute(id, value);
  nQVTNR100::raiseAtLine(status, code, kSource, line, &description);
}

// The value handed back is the requested one, or the listed value it matched.
void tAOChannelExpert::verifySourceValue(f64& value, u32 external, nQVMEL200::tAttribute<f64>& attribute,
                                         const f64* list, u32 count, i32 externalLine, i32 internalLine,
                                         tStatus2& status) {
  // Under a fatal status `value` keeps what the caller put in, so callers check the status before
  // they use it.
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const f64 requested = attribute.getUserDesiredValue();
  value = requested;
  if (external) {
    // The external span is inclusive and compared without tolerance, unlike the internal list
    // below.
    if (ao.externalReferenceLow <= requested && requested <= ao.externalReferenceHigh) return;
    raiseContinuous(requested, attribute.getID(), ao.externalReferenceLow, ao.externalReferenceHigh, externalLine,
                    status);
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    // The first entry within the tolerance wins and replaces the request both in the attribute and
    // in `value`, so that later sums and code lookups work with the exact board value. With 10 in
    // the list, a request of 10.00000005 becomes 10. An empty list matches nothing and raises.
    if (!tTolerantDouble::equalWithin(requested, list[i], kTolerance)) continue;
    value = list[i];
    attribute.setValue(list[i], status);
    return;
  }
  raiseDiscrete(requested, attribute.getID(), list, count, internalLine, status);
}

void tAOChannelExpert::verifyReferenceValue(f64& value, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  verifySourceValue(value, externalReference_, attr6194_, ao.rangeMagnitudes, ao.rangeMagnitudeCount,
                    kLineReferenceExternal, kLineReferenceInternal, status);
}

void tAOChannelExpert::verifyOffsetValue(f64& value, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  verifySourceValue(value, externalOffset_, attr8789_, ao.rangeOffsets, ao.rangeOffsetCount, kLineOffsetExternal,
                    kLineOffsetInternal, status);
}

// Sorts the user's settings into cases, and the first that applies decides: a set reference, both
// range ends, the high end alone, the low end alone, nothing. The values written to 6194, 6190 and
// 6189 are those of a range the board can produce, which may be wider than the one asked for. The
// offset plays no part here; selectOutputRange brings it in afterwards.
void tAOChannelExpert::pinDACRange(tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const nQVTNR100::tAOFixedRange* fixed = fixedRangeOf(ao);
  const f64* references = ao.rangeMagnitudes;
  const u32 referenceCount = ao.rangeMagnitudeCount;
  const f64 maxRef = largestReference(references, referenceCount);
  const bool highSet = userSet(attr6190_);
  const bool lowSet = userSet(attr6189_);
  const f64 high = attr6190_.getUserDesiredValue();
  const f64 low = attr6189_.getUserDesiredValue();
  // This also compares `low` when the user never set it, so the result means something only where
  // lowSet holds. The uses below all sit behind that check, and new ones must too.
  const bool unipolarAsked = ao.unipolarFlag != 0 && tTolerantDouble::equalWithin(low, ao.unipolarLow, kTolerance);
  // Set before the cases and cleared only where nothing fixes the size of the range. After an
  // error it stays 1, and the caller must stop on the status.
  rangePinned_ = 1;

  // The first internal reference r whose [-r, r] holds [uLow, uHigh], or null.
  auto coveringReference = [&](f64 uLow, f64 uHigh) -> const f64* {
    // Takes the list in board order and stops at the first match. With references 5 and 10, a
    // request from -3 to 7 fails on 5 and returns the entry for 10. The pointer leads into the
    // board descriptor, so it outlives this call.
    for (u32 i = 0; i < referenceCount; ++i)
      if (spanContains(-references[i], references[i], uLow, uHigh, status)) return &references[i];
    return nullptr;
  };
  // Fixed unipolar range.
  auto pinFixedUnipolar = [&] {
    // On a fixed range the reference does not size the DAC span, so the first entry is used
    // without a fit test. An empty list leaves 6194 unchanged.
    if (referenceCount) attr6194_.setValue(references[0], status);
    attr6190_.setValue(fixed->high, status);
    bipolarRange_ = 0;
  };

  // A set reference takes precedence: the range ends are checked against it and then moved out to
  // the range it gives, instead of being used to find a reference.
  if (userSet(attr6194_)) {
    f64 ref = 0.0;
    verifyReferenceValue(ref, status);
    if (status.isFatal()) return;
    bipolarRange_ = 1;
    const f64 requestedReference = attr6194_.getUserDesiredValue();
    if (highSet && fixed) {
      if (high > fixed->high) {
        raiseDiscrete(high, 6190, &fixed->high, 1, kLineHighAboveFixed, status);
      } else {
        attr6190_.setValue(fixed->high, status);
      }
    } else if (highSet) {
      // The high end may lie below the reference but not above it. With a reference of 10, a high
      // end of 7 is moved up to 10, while 12 raises a conflict that names both attributes.
      if (tTolerantDouble{ref, kTolerance}.isLessThan(high)) {
        raiseConflict(kStatusOutOfRange, kLineReferenceBelowHigh, {{6190, high}, {6194, requestedReference}}, status);
      } else {
        attr6190_.setValue(ref, status);
      }
    } else {
      attr6190_.setValue(fixed ? fixed->high : ref, status);
    }
    // Without a user-set low end, 6189 and the final polarity are left to the rangePinned cases,
    // which can test the requested limits together with the offset.
    if (status.isFatal() || !lowSet) return;
    // For a bipolar request the low end must not go below -ref, or below the fixed low where there
    // is one. With a reference of 10 and no fixed range, -7 is widened to -10 and -12 raises.
    const bool atLeastMinusRef = tTolerantDouble{low, kTolerance}.isAtLeast(-ref);
    const bool ok = fixed ? low >= fixed->low : atLeastMinusRef;
    if (unipolarAsked) bipolarRange_ = 0;
    if (!ok && !unipolarAsked) {
      raiseConflict(kStatusOutOfRange, kLineLowBelowReference, {{6189, low}, {6194, requestedReference}}, status);
      return;
    }
    // A unipolar DAC spans the unipolar low to the reference.
    if (unipolarAsked)
      attr6189_.setValue(fixed ? fixed->low : ao.unipolarLow, status);
    else if (atLeastMinusRef)
      attr6189_.setValue(fixed ? fixed->low : -ref, status);
    return;
  }

  if (highSet && lowSet) {
    // Written as a negated comparison so that equal ends, and also a NaN on either side, count as
    // not increasing.
    if (!(low < high)) {
      nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
      description.addPropertyDoubleValue(6189, low);
      description.addPropertyDoubleValue(6190, high);
      nQVTNR100::raiseAtLine(status, kStatusNotIncreasing, kSource, kLineLowNotBelowHigh, &description);
      return;
    }
    if (unipolarAsked && fixed) {
      if (spanContains(fixed->low, fixed->high, low, high, status))
        pinFixedUnipolar();
      else
        raiseDiscrete(high, 6190, &fixed->high, 1, kLineUnipolarOutsideFixed, status);
      return;
    }
    // coveringReference tests the symmetric span even for a unipolar request. With a unipolar low
    // of 0 and references 5 and 10, a range from 0 to 7 selects 10, and the high end becomes 10.
    if (unipolarAsked) {
      const f64* r = coveringReference(low, high);
      if (!r) {
        raiseContinuous(high, 6190, -maxRef, maxRef, kLineNoReferenceForUnipolar, status);
        return;
      }
      attr6194_.setValue(*r, status);
      attr6190_.setValue(*r, status);
      bipolarRange_ = 0;
      return;
    }
    // Reached only when the low end is not the unipolar low. A fixed range takes no other low end
    // here, which is why the error lists that value as the only allowed one.
    if (fixed) {
      raiseDiscrete(low, 6189, &ao.unipolarLow, 1, kLineBipolarOnFixed, status);
      return;
    }
    // The pinned range is symmetric around zero whatever the request looks like: with references 5
    // and 10, a range from -3 to 7 ends up as -10 to 10.
    const f64* r = coveringReference(low, high);
    if (r) {
      attr6194_.setValue(*r, status);
      attr6190_.setValue(*r, status);
      attr6189_.setValue(-*r, status);
      bipolarRange_ = 1;
    } else if (tTolerantDouble{high, kTolerance}.isGreaterThan(maxRef) ||
               tTolerantDouble{high, kTolerance}.isLessThan(-maxRef)) {
      // The error names the end that is out of reach, testing the high end first. With a largest
      // reference of 10, a range from -12 to 5 passes this test and is reported against the low
      // end.
      raiseContinuous(high, 6190, -maxRef, maxRef, kLineHighOutOfReach, status);
    } else {
      raiseContinuous(low, 6189, -maxRef, maxRef, kLineLowOutOfReach, status);
    }
    return;
  }

  if (highSet) {
    if (fixed) {
      if (spanContains(fixed->low, fixed->high, ao.unipolarLow, high, status))
        pinFixedUnipolar();
      else
        raiseDiscrete(high, 6190, &fixed->high, 1, kLineHighAloneOutsideFixed, status);
      return;
    }
    // The unipolar low stands in for the missing low end. With a unipolar low of 0 and references
    // 5 and 10, a high end of 4 selects 5 and is then raised to 5.
    const f64* r = coveringReference(ao.unipolarLow, high);
    if (!r) {
      raiseContinuous(high, 6190, -maxRef, maxRef, kLineNoReferenceForHigh, status);
      return;
    }
    attr6194_.setValue(*r, status);
    attr6190_.setValue(*r, status);
    return;
  }

  if (lowSet) {
    // The unipolar low settles the polarity but says nothing about the size of the range, so the
    // range counts as free and a rangeFree case picks the reference.
    if (unipolarAsked) {
      bipolarRange_ = 0;
      rangePinned_ = 0;
      return;
    }
    // Mirrors the low end to get a span to cover. With references 5 and 10, a low end of -7 asks
    // for -7 to 7, selects 10 and becomes -10.
    const f64* r = coveringReference(low, -low);
    if (!r) {
      raiseContinuous(low, 6189, -maxRef, maxRef, kLineNoReferenceForLow, status);
      return;
    }
    attr6194_.setValue(*r, status);
    attr6190_.setValue(*r, status);
    attr6189_.setValue(-*r, status);
    bipolarRange_ = 1;
    return;
  }
  rangePinned_ = 0;
}

// Case: range pinned, offset set by the user.
void tAOChannelExpert::rangePinnedWithOffset(f64 off, f64& lo, f64& hi, tStatus2& status) {
  // The reference was settled by pinDACRange, so only the polarity may still be open. Neither
  // outcome raises when the request does not fit; the coercion and the consistency check in
  // selectOutputRange deal with that.
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const f64 ref = attr6194_.getCurrentValue();
  hi = off + ref;
  if (!userSet(attr6189_)) {
    // Unipolar is tried first. With a unipolar low of 0, offset 5 and reference 5, its window is 5
    // to 10: a request from 6 to 9 fits, while 2 to 8 does not and gets the bipolar window 0 to
    // 10.
    if (ao.unipolarFlag && fits(off + ao.unipolarLow, off + ref, status)) {
      attr6189_.setValue(ao.unipolarLow, status);
      bipolarRange_ = 0;
    } else {
      attr6189_.setValue(-ref, status);
      bipolarRange_ = 1;
    }
  }
  lo = bipolarRange_ == 0 ? off + ao.unipolarLow : off - ref;
}

// Case: range pinned, offset not set; the search only confirms that no offset is needed.
bool tAOChannelExpert::rangePinnedWithoutOffset(f64& lo, f64& hi, tStatus2& status) {
  // Searches the board's offsets, first with a unipolar window where that is possible, then with a
  // bipolar one. An offset of zero is accepted. A nonzero one that would make the request fit ends
  // in an error, since neither the range nor the offset is then changed on the user's behalf. If
  // no offset helps, the first one is used and the request is coerced later.
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const nQVTNR100::tAOFixedRange* fixed = fixedRangeOf(ao);
  const f64* offsets = ao.rangeOffsets;
  const u32 offsetCount = ao.rangeOffsetCount;
  const f64 firstOffset = offsetCount ? offsets[0] : 0.0;
  const f64 high = attr6190_.getCurrentValue();
  f64 off = 0.0;
  // A low end set by the user has already fixed the polarity in pinDACRange. Without one, unipolar
  // is tried whenever the board offers it, and the bipolar search remains as the fallback.
  bool tryUnipolar = false;
  if (userSet(attr6189_)) {
    tryUnipolar = bipolarRange_ == 0;
  } else if (ao.unipolarFlag) {
    tryUnipolar = true;
  } else {
    attr6189_.setValue(fixed ? fixed->low : -attr6194_.getCurrentValue(), status);
    bipolarRange_ = 1;
  }

  auto useFirstOffset = [&] {
    // Stores the select code as well as the value, because the two must describe the same offset.
    attr8789_.setValue(firstOffset, status);
    offsetSourceCode_ = offsetCode(firstOffset, status);
  };
  bool decided = false;  // reached the offset check
  bool searchBipolar = !tryUnipolar;
  if (tryUnipolar) {
    for (u32 i = 0; i < offsetCount && !decided; ++i) {
      // With offsets 0 and 5, a unipolar low of 0 and a high end of 10, a request from 6 to 12
      // misses 0 to 10 but fits 5 to 15. That leaves `off` at 5, and the check further down
      // raises.
      if (!fits(offsets[i] + ao.unipolarLow, offsets[i] + high, status)) continue;
      off = offsets[i];
      attr8789_.setValue(offsets[i], status);
      bipolarRange_ = 0;
      attr6189_.setValue(fixed ? fixed->low : ao.unipolarLow, status);
      decided = true;
    }
    // The channel is held to unipolar, so there is no bipolar retry. `off` is still 0 here, which
    // lets the fallback pass the offset check below even if the first offset is not zero.
    if (!decided && bipolarRange_ == 0) {
      useFirstOffset();
      decided = true;
    } else if (!decided) {
      bipolarRange_ = 1;
      attr6189_.setValue(fixed ? fixed->low : -high, status);
      searchBipolar = true;
    }
  }
  if (searchBipolar) {
    const f64 low = attr6189_.getCurrentValue();
    for (u32 i = 0; i < offsetCount && !decided; ++i) {
      if (!fits(offsets[i] + low, offsets[i] + high, status)) continue;
      off = offsets[i];
      attr8789_.setValue(offsets[i], status);
      decided = true;
    }
    if (!decided) {
      useFirstOffset();
      lo = attr8789_.getCurrentValue() + low;
      hi = attr8789_.getCurrentValue() + high;
      return true;
    }
  }
  // `off` holds only an offset found by a search, not the fallback. Zero therefore means that no
  // offset was needed or that none would have helped.
  if (tTolerantDouble::equalWithin(off, 0.0, kTolerance)) {
    lo = attr8789_.getCurrentValue() + attr6189_.getCurrentValue();
    hi = attr8789_.getCurrentValue() + attr6190_.getCurrentValue();
    return true;
  }
  // Keeps an error raised during the search from being followed by a conflict that rests on
  // incomplete values.
  if (status.isFatal()) return false;
  const f64 minimum = attr4487_.getUserDesiredValue();
  const f64 maximum = attr4486_.getUserDesiredValue();
  // Blames what the user pinned: the reference if it was set, otherwise whichever range ends were
  // set.
  if (userSet(attr6194_)) {
    raiseConflict(kPinnedNeedsOffsetReference.code, kPinnedNeedsOffsetReference.line,
                  {{4487, minimum}, {4486, maximum}, {6194, attr6194_.getUserDesiredValue()}}, status);
    return false;
  }
  nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription description;
  description.addDoubleAttribute(4487, minimum);
  description.addDoubleAttribute(4486, maximum);
  if (userSet(attr6190_)) description.addDoubleAttribute(6190, attr6190_.getUserDesiredValue());
  if (userSet(attr6189_)) description.addDoubleAttribute(6189, attr6189_.getUserDesiredValue());
  nQVTNR100::raiseAtLine(status, kPinnedNeedsOffsetRange.code, kSource, kPinnedNeedsOffsetRange.line, &description);
  return false;
}

// Case: range free, offset set by the user. False also when no unipolar reference fits a unipolar
// channel: the reference attributes are then written and the step ends there.
bool tAOChannelExpert::rangeFreeWithOffset(f64 off, f64& lo, f64& hi, tStatus2& status) {
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const nQVTNR100::tAOFixedRange* fixed = fixedRangeOf(ao);
  const f64* references = ao.rangeMagnitudes;
  const u32 referenceCount = ao.rangeMagnitudeCount;
  // The fallback when no reference fits is the last entry, which is the largest only if the
  // board's list ascends.
  const f64 lastReference = referenceCount ? references[referenceCount - 1] : 0.0;
  const f64 requestedOffset = attr8789_.getUserDesiredValue();
  const f64 minimum = attr4487_.getUserDesiredValue();
  const f64 maximum = attr4486_.getUserDesiredValue();
  const f64kRange reach = span(bipolarRange_ == 1 ? ao.bipolarLow : off + ao.unipolarLow,
                               fixed ? fixed->high : ao.bipolarHigh);
  // The limits are compared after taking the offset off, that is, as voltages the DAC itself must
  // reach. On a bipolar range up to 10 with an offset of 5, a requested maximum of 16 needs 11 and
  // raises.
  if (!f64kRange::containsValue(reach, tTolerantDouble{minimum - requestedOffset, kTolerance}, status) ||
      !f64kRange::containsValue(reach, tTolerantDouble{maximum - requestedOffset, kTolerance}, status)) {
    if (status.isFatal()) return false;
    const tRaise raise = ao.referenceSourceNames ? kOffsetOutOfReachWithSources : kOffsetOutOfReach;
    raiseConflict(raise.code, raise.line, {{4487, minimum}, {4486, maximum}, {8789, requestedOffset}}, status);
    return false;
  }
  bool found = false;
  if (ao.unipolarFlag || bipolarRange_ == 0) {
    for (u32 i = 0; i < referenceCount && !found; ++i) {
      if (!fits(off + ao.unipolarLow, off + references[i], status)) continue;
      attr6194_.setValue(references[i], status);
      attr6190_.setValue(fixed ? fixed->high : references[i], status);
      attr6189_.setValue(ao.unipolarLow, status);
      bipolarRange_ = 0;
      found = true;
    }
    // A channel held to unipolar gets no bipolar search. This return raises nothing itself, and
    // the caller then skips the reference code, the limit coercion and both stored ranges.
    if (!found && bipolarRange_ == 0) {
      attr6194_.setValue(lastReference, status);
      attr6189_.setValue(ao.unipolarLow, status);
      attr6190_.setValue(fixed ? fixed->high : lastReference, status);
      return false;
    }
  }
  for (u32 i = 0; i < referenceCount && !found; ++i) {
    // With an offset of 5 and references 5 and 10, a request from 1 to 9 fits the first window, 0
    // to 10, and takes reference 5.
    if (!fits(off - references[i], off + references[i], status)) continue;
    attr6194_.setValue(references[i], status);
    attr6190_.setValue(fixed ? fixed->high : references[i], status);
    attr6189_.setValue(-references[i], status);
    bipolarRange_ = 1;
    found = true;
  }
  // No window holds the request. The fallback range is handed on as it is, and selectOutputRange
  // coerces the limits to it.
  if (!found) {
    attr6194_.setValue(lastReference, status);
    attr6189_.setValue(fixed ? fixed->low : -lastReference, status);
    attr6190_.setValue(fixed ? fixed->high : lastReference, status);
  }
  lo = attr6189_.getCurrentValue() + attr8789_.getCurrentValue();
  hi = attr6190_.getCurrentValue() + attr8789_.getCurrentValue();
  return true;
}

// Case: range free, offset not set: the narrowest fitting range wins, ties keep the earlier one.
void tAOChannelExpert::rangeFreeWithoutOffset(f64& lo, f64& hi, tStatus2& status) {
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const nQVTNR100::tAOFixedRange* fixed = fixedRangeOf(ao);
  const f64* references = ao.rangeMagnitudes;
  const u32 referenceCount = ao.rangeMagnitudeCount;
  // Only the first offset is considered. Other offsets come into use on a free range only when the
  // user sets one.
  const f64 o = ao.rangeOffsetCount ? ao.rangeOffsets[0] : 0.0;
  const bool lowSet = userSet(attr6189_);
  // The largest u32 stands for no range chosen yet, so a first fitting range of ordinary width
  // always passes the comparison.
  u32 best = 4294967295u;
  f64 ref = 0.0;
  f64 off = 0.0;
  bool unipolar = false;
  auto narrower = [&](f64 width) {
    // The exact width is compared with the whole part of the best one so far. After 10.8 is stored
    // as 10, a width of 10.5 is not narrower but 9.5 is. The strict comparison is what lets ties
    // keep the earlier range.
    if (!(static_cast<f64>(best) > width)) return false;
    best = nQVTNR100::floorToU32(width);
    return true;
  };
  if (ao.unipolarFlag) {
    bool taken = false;
    for (u32 i = 0; i < referenceCount && !taken; ++i) {
      const f64 tLow = o + ao.unipolarLow;
      const f64 tHigh = o + references[i];
      // The order of the two tests matters: narrower also records the width, so it may run only
      // for a range that fits. The other way round, a narrow range that misses the request would
      // shut out the wider one that holds it. The bipolar loop below depends on the same order.
      if (!fits(tLow, tHigh, status) || !narrower(tHigh - tLow)) continue;
      ref = references[i];
      off = o;
      unipolar = true;
      taken = true;
    }
    // With the range free, a user-set low end can only be the unipolar low, so the bipolar loop is
    // skipped. The last reference is used and the limits are coerced to its range.
    if (!taken && lowSet && referenceCount) {
      ref = references[referenceCount - 1];
      off = o;
      unipolar = true;
    }
  }
  if (!lowSet) {
    for (u32 i = 0; i < referenceCount; ++i) {
      // With offset 0, a unipolar low of 0 and references 5 and 10, a request from 0 to 4 has
      // already taken the unipolar width 5, and the bipolar 10 does not beat it. A request from -3
      // to 4 fits no unipolar range and takes reference 5 here, since 20 is not narrower than 10.
      if (!fits(o - references[i], o + references[i], status) || !narrower(2.0 * references[i])) continue;
      ref = references[i];
      off = o;
      unipolar = false;
    }
  }
  if (unipolar) {
    bipolarRange_ = 0;
    attr6189_.setValue(fixed ? fixed->low : ao.unipolarLow, status);
  } else {
    bipolarRange_ = 1;
    attr6189_.setValue(fixed ? fixed->low : -ref, status);
  }
  attr6194_.setValue(ref, status);
  attr6190_.setValue(fixed ? fixed->high : ref, status);
  attr8789_.setValue(off, status);
  lo = attr8789_.getCurrentValue() + attr6189_.getCurrentValue();
  hi = attr8789_.getCurrentValue() + attr6190_.getCurrentValue();
}

// The checks of the chosen range against the requested limits; false after a raise.
bool tAOChannelExpert::checkRangeConsistency(tStatus2& status) {
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  // Uses the requested limits although the attributes already hold coerced ones. Otherwise a
  // request that lies wholly outside the range would have been pulled toward it before it could be
  // noticed.
  const f64 minimum = attr4487_.getUserDesiredValue();
  const f64 maximum = attr4486_.getUserDesiredValue();
  const f64 ref = attr6194_.getCurrentValue();
  const f64 off = attr8789_.getCurrentValue();
  const bool refSet = userSet(attr6194_);
  const bool offSet = userSet(attr8789_);
  if (refSet && offSet && minimum >= ref + off) {
    raiseConflict(kMinimumReachesReferenceAndOffset.code, kMinimumReachesReferenceAndOffset.line,
                  {{4487, minimum}, {4486, maximum}, {6194, ref}, {8789, off}}, status);
    return false;
  }
  // Only a request with no overlap is refused. With reference 5, asking for 6 to 8 raises, while 3
  // to 8 passes and keeps the maximum already coerced to 5.
  if (refSet && !offSet && (minimum >= ref || -ref >= maximum)) {
    if (ao.offsetSourceNames)
      raiseConflict(kMinimumReachesReferenceWithSources.code, kMinimumReachesReferenceWithSources.line,
                    {{4487, minimum}, {4486, maximum}, {6194, attr6194_.getUserDesiredValue()}}, status);
    else
      raiseConflict(kMinimumReachesReference.code, kMinimumReachesReference.line,
                    {{4487, minimum}, {4486, maximum}, {6194, ref}}, status);
    return false;
  }
  const bool highSet = userSet(attr6190_);
  const bool lowSet = userSet(attr6189_);
  // With neither range end set by the user there is no such setting to conflict with the limits,
  // and the reference tests above are enough.
  if (!highSet && !lowSet) return true;
  if (offSet) {
    if (minimum >= ref + off || -ref - off >= maximum) {
      raiseConflict(kRangeWithOffsetMissesLimits.code, kRangeWithOffsetMissesLimits.line,
                    {{4487, minimum},
                     {4486, maximum},
                     {6189, attr6189_.getCurrentValue()},
                     {6190, attr6190_.getCurrentValue()},
                     {8789, off}},
                    status);
      return false;
    }
    return true;
  }
  // The same comparison as for a set reference, but here the reference may be one that pinDACRange
  // derived from the range ends, so the error lists those ends instead.
  if (!(minimum >= ref || -ref >= maximum)) return true;
  const tRaise raise = ao.offsetSourceNames ? kRangeMissesLimitsWithSources : kRangeMissesLimits;
  nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription description;
  description.addDoubleAttribute(4487, minimum);
  description.addDoubleAttribute(4486, maximum);
  if (highSet) description.addDoubleAttribute(6190, attr6190_.getUserDesiredValue());
  if (lowSet) description.addDoubleAttribute(6189, attr6189_.getUserDesiredValue());
  nQVTNR100::raiseAtLine(status, raise.code, kSource, raise.line, &description);
  return false;
}

// pinDACRange must run first, because its rangePinned_ result together with a set offset picks one
// of four cases. Each case that succeeds leaves the reference, offset and range ends in the
// attributes and the output window in lo and hi. The two stored ranges are written last, so a step
// that stops early leaves them as they were.
void tAOChannelExpert::selectOutputRange(tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *boardDescriptor_->ao;
  const nQVTNR100::tAOFixedRange* fixed = fixedRangeOf(ao);
  pinDACRange(status);
  if (status.isFatal()) return;

  f64 off = 0.0;
  const bool offsetSet = userSet(attr8789_);
  if (offsetSet) {
    verifyOffsetValue(off, status);
    // An external offset keeps the select code stored when its source name was parsed; a lookup by
    // voltage would overwrite it.
    if (!externalOffset_) offsetSourceCode_ = offsetCode(off, status);
  }
  if (status.isFatal()) return;

  f64 limLo = fixed ? fixed->low : ao.bipolarLow;
  f64 limHi = fixed ? fixed->high : ao.bipolarHigh;
  // With an external reference its span replaces the board's limits, even where the board has a
  // fixed range.
  if (externalReference_) {
    limLo = ao.externalReferenceLow;
    limHi = ao.externalReferenceHigh;
  }
  const f64kRange limits = span(limLo, limHi);
  verifyValueInRange(attr4486_, limits, status, 4487, 0);
  verifyValueInRange(attr4487_, limits, status, 4486, 0);
  if (status.isFatal()) return;

  f64 lo = 0.0;
  f64 hi = 0.0;
  if (rangePinned_ && offsetSet) {
    rangePinnedWithOffset(off, lo, hi, status);
  } else if (rangePinned_) {
    if (!rangePinnedWithoutOffset(lo, hi, status)) return;
  } else if (offsetSet) {
    if (!rangeFreeWithOffset(off, lo, hi, status)) return;
  } else {
    rangeFreeWithoutOffset(lo, hi, status);
  }
  if (status.isFatal()) return;

  // Looked up from the current values, because the case that ran may have written an offset or
  // reference other than the one requested.
  if (!externalOffset_) offsetSourceCode_ = offsetCode(attr8789_.getCurrentValue(), status);
  if (!externalReference_) referenceSourceCode_ = referenceCode(attr6194_.getCurrentValue(), status);
  if (status.isFatal()) return;

  const f64 minimum = attr4487_.getUserDesiredValue();
  const f64 maximum = attr4486_.getUserDesiredValue();
  // The requested minimum is kept if the window reaches down to it within the board's limits. With
  // limits from -10 and a window from -5, a minimum of -3 stays, -7 becomes -5, and a window
  // starting below -10 gives -10. The maximum mirrors this.
  const f64 currentMinimum = (limLo <= lo && lo <= minimum) ? minimum : (lo < limLo ? limLo : lo);
  const f64 currentMaximum = (maximum <= hi && hi <= limHi) ? maximum : (hi > limHi ? limHi : hi);
  attr4487_.setValue(currentMinimum, status);
  attr4486_.setValue(currentMaximum, status);
  if (status.isFatal() || !checkRangeConsistency(status)) return;

  // Keeping one limit while coercing the other can cross them: a window from 0 to 10 and a request
  // from 12 to 14 give 12 and 10. The error reports the requested values. Equal limits pass.
  if (currentMinimum > currentMaximum) {
    raiseConflict(kLimitsReversed.code, kLimitsReversed.line,
                  {{4486, maximum}, {4487, minimum}, {8789, attr8789_.getUserDesiredValue()}}, status);
    return;
  }
  outputLimitRange_ = span(currentMinimum, currentMaximum);
  const f64 offset = attr8789_.getCurrentValue();
  // A fixed range is stored without the offset. Otherwise the offset shifts both ends: offset 5
  // with a DAC range from -5 to 5 gives 0 to 10.
  dacOutputRange_ = fixed ? span(fixed->low, fixed->high)
                          : span(offset + attr6189_.getCurrentValue(), offset + attr6190_.getCurrentValue());
}
}  // namespace nQVTNX100
