/*
 * Answers attribute queries about a device by numeric ID, taking the values from the board's
 * constant descriptors and handing them to a sink. setUp has to supply the board first, since a
 * query without one just raises the not-offered status. A query tries the board-wide IDs, then the
 * AI, AO, digital and counter methods, which share one handled flag; if nothing has set it by the
 * end, the not-offered status is raised. Range attributes run the front-end interval algorithm on
 * a channel's two input codes and reduce its candidates to plain numbers.
 */
#include "qvtnru/device/tAttributeReflector.h"

#include <algorithm>

#include "qvtnru/device/reflectorAnswers.h"
#include "qvtnru/runtime/tAIFrontEndIntervalConstraintAlgorithm.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNR100 {
using namespace nReflector;

namespace {
constexpr std::u16string_view kMasterTimebaseName = u"MasterTimebase";
constexpr i32 kStatusNoRangeDescription = -50002;
// The value a range-limit guard is compared with.
constexpr tTaggedExactValue kRangeLimitReference{};

using tRangeList = nQVPAL100::tVector<const tExactInterval*>;

// The ranges of the front end that remain valid for a channel with these input codes, in the
// algorithm's order.
void computeValidRanges(const tAIFrontEndIntervalSet* description, u32 positive, u32 negative, tRangeList& ranges,
                        nQVMDBG100::tStatus2& status) {
  // The algorithm is given the input codes through context slots 1 and 2, so both are filled
  // before it computes. When the list cannot grow the copy stops early, and callers have to look
  // at the list's failed() state.
  nQVTNRLP100::tAIFrontEndIntervalConstraintAlgorithm algorithm(description);
  algorithm.context[1] = positive;
  algorithm.context[2] = negative;
  algorithm.computeValidIntervals(status);
  for (u32 i = 0; i < algorithm.getCandidateCount(); ++i)
    if (!ranges.push_back(algorithm.getCandidate(i))) break;
}

// Null when a link on the way to the interval set is absent. Callers differ in what they make of
// that: answerInputRangeEnds answers an empty list, while answerBoardRanges raises a status first.
const tAIFrontEndIntervalSet* rangeDescription(const tBoardAIDescriptor* ai) {
  return ai && ai->converter && ai->converter->frontEnd ? ai->converter->frontEnd->intervals : nullptr;
}
}  // namespace

tAttributeReflector::~tAttributeReflector() {
  if (configuration_) {
    // A destructor has no caller to report to, so the outcome of finalize goes into a status that
    // is dropped.
    nQVMDBG100::tStatus2 local;
    nQVMHWCF100::tMHWConfiguration::finalize(configuration_, local);
    configuration_ = nullptr;
  }
}

void tAttributeReflector::setUp(const nQVPAL100::tString& host, const nQVORB100::tGUID& device,
                                const tBoardDescriptor* board, nQVMDBG100::tStatus2& status) {
  board_ = board;
  nQVPAL100::tWString wideHost;
  toWideString(host, wideHost, status);
  nQVMHWCF100::tMHWConfiguration* configuration = nQVMHWCF100::tMHWConfiguration::initialize(wideHost, 0, status);
  // The former configuration is released only once a new one exists. If initialize gives null, the
  // former one stays in use, although board_ and device_ still take the new values.
  if (configuration) {
    if (configuration_) {
      nQVMDBG100::tStatus2 local;
      nQVMHWCF100::tMHWConfiguration::finalize(configuration_, local);
    }
    configuration_ = configuration;
  }
  device_ = device;
}

void tAttributeReflector::getAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink,
                                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!board_) {
    QVTNR_RAISE(status, kStatusAttributeNotOffered);
    return;
  }
  if (getOwnAttribute(id, sink, status)) return;
  // The flag, not the status, records whether a group dealt with the ID. A group that knows the ID
  // but lacks the board data for it can leave the flag false, and the query then ends as not
  // offered unless a later group answers.
  bool handled = false;
  getAIAttribute(id, channel, sink, handled, status);
  if (status.isNotFatal()) getAOAttribute(id, channel, sink, handled, status);
  getDigitalAttribute(id, channel, sink, handled, status);
  if (status.isNotFatal()) getCounterAttribute(id, sink, handled, status);
  if (!handled && status.isNotFatal()) QVTNR_RAISE(status, kStatusAttributeNotOffered);
}

// True means that the ID belongs to this method, even if the board has no data for it; the
// not-offered status is then raised here and the later groups are not asked. False leaves sink and
// status untouched.
bool tAttributeReflector::getOwnAttribute(u32 id, tSink& sink, nQVMDBG100::tStatus2& status) {
  const tBoardTimebaseDescriptor* timebase = board_->timebase;
  bool handled = false;
  switch (id) {
    case 9020:
      if (board_->interface) answer(sink, board_->interface->reportedCount, handled, status);
      break;
    case 10628:
      answer(sink, u32(board_->ai && board_->ai->analogTrigger ? 1 : 0), handled, status);
      break;
    case 10629:
      answer(sink, u32(board_->timingChipTag == kTimingChipTagZRK && registrarNamed() ? 1 : 0), handled, status);
      break;
    case 10739:
      if (timebase) answer(sink, timebase->has20MHzTimebase, handled, status);
      break;
    case 10740:
      if (timebase && timebase->has20MHzTimebase && timebase->divisors && timebase->internalNames) {
        // Divisors and names run in parallel and end at a zero divisor or a null name. The rate is
        // the master rate over the divisor at the matching index: 80e6 with divisor 4 gives 20e6.
        // Without a match the flag stays false and the ID ends as not offered.
        for (u32 i = 0; timebase->divisors[i] != 0 && timebase->internalNames[i]; ++i)
          if (text(timebase->internalNames[i]) == kMasterTimebaseName) {
            answer(sink, timebase->masterTimebaseRate / timebase->divisors[i], handled, status);
            break;
          }
      }
      break;
    case 10741:
      if (timebase) answer(sink, timebase->hasReferenceClock, handled, status);
      break;
    case 10742:
      if (timebase && timebase->hasReferenceClock) answer(sink, timebase->referenceClockRate, handled, status);
      break;
    case 10743:
      if (timebase) answer(sink, u32(0), handled, status);
      break;
    default:
      return false;
  }
  if (!handled) QVTNR_RAISE(status, kStatusAttributeNotOffered);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Analog input

void tAttributeReflector::getAIAttribute(u32 id, const nQVPAL100::tWString& channel, tSink& sink, bool& handled,
                                         nQVMDBG100::tStatus2& status) {
  const tBoardAIDescriptor* ai = board_->ai;
  if (handled || !ai) return;
  const tBoardTimebaseDescriptor* timebase = board_->timebase;
  const tBoardAIConverter* converter = ai->converter;
  const tBoardAIFrontEndDescriptor* frontEnd = converter ? converter->frontEnd : nullptr;
  const tBoardAuxiliaryRates* auxiliaryRates = board_->auxiliary ? board_->auxiliary->first : nullptr;
  // Cases treat absent data in two ways. Those that leave handled false pass the query on to the
  // later groups, while those that set it before their checks can end without a value and without
  // a not-offered status from getAttribute.
  switch (id) {
    case 9016:
      if (auxiliaryRates && auxiliaryRates->rates) {
        tF64List list;
        // A rate of 0.0 ends the table and is not part of the answer.
        for (const f64* r = auxiliaryRates->rates; *r != 0.0; ++r)
          if (!list.push_back(*r)) break;
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 9017:
      if (ai->fifo) answer(sink, f64(ai->fifo->depth), handled, status);
      break;
    case 9018:
      answer(sink, u32(1), handled, status);
      break;
    case 9019:
      answer(sink, nQVAVL100::tStringList(), handled, status);
      break;
    case 9021:
      // The sink gets 0.0 first and, when the converter's period is known, a second value after
      // it. The period counts master timebase ticks: 80e6 over 320 gives 250000.0. IDs 9025 and
      // 9047 also put a default first.
      answer(sink, 0.0, handled, status);
      if (timebase && converter && converter->convertPeriodOneChannel != 0)
        answer(sink, timebase->masterTimebaseRate / converter->convertPeriodOneChannel, handled, status);
      break;
    case 9022:
    case 9023:
      // Set before the lookup, so that an unknown channel is reported by findAIChannel alone.
      handled = true;
      if (const tChannelDescriptor* c = findAIChannel(channel, status)) answerInputRangeEnds(*c, id == 9022, sink, status);
      break;
    case 9025:
      answer(sink, i32(0), handled, status);
      if (timebase && converter && converter->adc) answer(sink, i32(converter->adc->resolutionBits), handled, status);
      break;
    case 9026: {
      handled = true;
      const tChannelDescriptor* c = findAIChannel(channel, status);
      if (!c) break;
      // Fixes the order of the answer whatever order the channel lists its codes in: a channel
      // with 0 and 2 gives the value for 2, then the one for 0. Each code is also the index into
      // kTerminalConfigurationValues.
      static constexpr u32 kOrder[] = {2, 3, 0, 1};
      tI32List list;
      for (u32 code : kOrder)
        if (holdsCode(c->terminalConfigurations, code, kTerminalConfigurationEnd) &&
            !list.push_back(kTerminalConfigurationValues[code]))
          break;
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 9038:
      if (auxiliaryRates && auxiliaryRates->auxiliaryValue != 0.0)
        answer(sink, auxiliaryRates->auxiliaryValue, handled, status);
      break;
    case 9043: {
      // Without a transfer descriptor the answer is an empty list rather than not offered.
      tI32List list;
      if (const tBoardAITransferDescriptor* t = ai->transfers) {
        if (t->dmaFlag) list.push_back(10054);
        if (t->interruptFlag && !list.failed()) list.push_back(10204);
        if (t->programmedFlag && !list.failed()) list.push_back(10264);
      }
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 9047:
      answer(sink, u32(0), handled, status);
      if (frontEnd && frontEnd->multiplexer) answer(sink, frontEnd->multiplexer->scanListDepth, handled, status);
      break;
    case 10630:
      if (board_->timingChipTag == kTimingChipTagZRK) {
        tI32List list;
        if (ai->capabilityD) list.push_back(12489);
        if (ai->capabilityC && !list.failed()) list.push_back(12490);
        if (ai->capabilityB && !list.failed()) list.push_back(12491);
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 12252:
      if (ai->timingController) {
        tI32List list = clockSources(ai->flagG != 0);
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 10636:
    case 10637: {
      handled = true;
      // A missing converter counts as period 0, which must not become a divisor; the query then
      // ends handled but without a value.
      const u32 period =
          converter ? (id == 10636 ? converter->convertPeriodOneChannel : converter->convertPeriodSeveralChannels) : 0;
      if (timebase && period != 0) answer(sink, timebase->masterTimebaseRate / period, handled, status);
      break;
    }
    case 10638: {
      handled = true;
      const tBoardAITimingLimits* limits = ai->timingController;
      if (!limits || !timebase || limits->maxSampleDivisor == 0) break;
      // The lowest rate is the slowest timebase over the largest divisor. With several converters
      // the higher of two floors counts: 100000.0 over 50000 gives 2.0, but a master rate of 80e6
      // over a multi-converter period of 8000000 gives 10.0, so 10.0 is answered.
      f64 rate = slowestTimebaseRate() / limits->maxSampleDivisor;
      if (ai->converterCount > 1 && converter && converter->adc && converter->adc->multiConverterPeriod != 0)
        rate = std::max(rate, timebase->masterTimebaseRate / converter->adc->multiConverterPeriod);
      answer(sink, rate, handled, status);
      break;
    }
    case 10639:
      answer(sink, u32(ai->converterCount > 1 ? 1 : 0), handled, status);
      break;
    case 10640:
      // This case and the next three pair a usage code, which at least one AI channel must hold,
      // with the unit of the ranges to answer. Without such a channel the ID stays unhandled here.
      if (aiChannelHasUsage(8)) answerBoardRanges(1, sink, handled, status);
      break;
    case 10641:
      if (aiChannelHasUsage(0)) answerBoardRanges(2, sink, handled, status);
      break;
    case 10773:
      if (aiChannelHasUsage(2)) answerBoardRanges(5, sink, handled, status);
      break;
    case 10774:
      if (aiChannelHasUsage(10)) answerBoardRanges(-2, sink, handled, status);
      break;
    case 10644: {
      // Collects the three lowest flag bits over the whole channel list, so one channel with a bit
      // is enough. Channels with flags 1 and 4 together give 10050 and 10066.
      bool bit[3] = {};
      if (board_->channels && board_->channels->aiChannels)
        for (const tChannelDescriptor* const* c = board_->channels->aiChannels; *c; ++c)
          for (u32 b = 0; b < 3; ++b) bit[b] = bit[b] || ((*c)->channelFlags >> b & 1u);
      tI32List list;
      if (bit[1]) list.push_back(10045);
      if (bit[0] && !list.failed()) list.push_back(10050);
      if (bit[2] && !list.failed()) list.push_back(10066);
      QVTNR_ANSWER_LIST(sink, list, handled, status);
      break;
    }
    case 10645:
      if (frontEnd && frontEnd->filterValues) {
        tF64List list;
        for (u32 i = 0; i < frontEnd->filterCount; ++i)
          if (!list.push_back(frontEnd->filterValues[i])) break;
        QVTNR_ANSWER_LIST(sink, list, handled, status);
      }
      break;
    case 10697:
      answerRangeLimits(1, sink, handled, status);
      break;
    case 10699:
      answerRangeLimits(2, sink, handled, status);
      break;
    default:
      break;
  }
}

// A name found in more than one list resolves to the earliest list searched, with aiChannels
// first. A miss raises the not-offered status and returns null, so callers must test the result.
const tChannelDescriptor* tAttributeReflector::findAIChannel(const nQVPAL100::tWString& name,
                                                              nQVMDBG100::tStatus2& status) const {
  const tChannelDescriptor* found = nullptr;
  if (const tBoardChannelList* lists = board_->channels) {
    found = findChannelByName(lists->aiChannels, name.view());
    if (!found) found = findChannelByName(lists->internalAIChannels2, name.view());
    if (!found) found = findChannelByName(lists->internalAIChannels, name.view());
  }
  if (!found) QVTNR_RAISE(status, kStatusAttributeNotOffered);
  return found;
}

void tAttributeReflector::answerInputRangeEnds(const tChannelDescriptor& channel, bool high, tSink& sink,
                                               nQVMDBG100::tStatus2& status) {
  // Needed only by the answering macro; the caller has already marked its own flag.
  bool handled = false;
  tF64List list;
  if (const tAIFrontEndIntervalSet* description = rangeDescription(board_->ai)) {
    tRangeList ranges;
    computeValidRanges(description, channel.positiveInputCode, channel.negativeInputCode, ranges, status);
    // The low and high ends are separate queries over the same computation, so entries at the same
    // index belong to the same range.
    for (const tExactInterval* range : ranges)
      if (range && !list.push_back(tExactValue::toDouble(high ? range->high : range->low))) break;
    // Carries the failure over to the list that is answered, so that a shortened result raises the
    // memory status.
    if (ranges.failed()) list.setFailed();
  }
  QVTNR_ANSWER_LIST(sink, list, handled, status);
}

// Merges the valid ranges of the AI channels into one sorted set, keeps those of the given unit,
// reverses their order and answers them as a flat list of low, high pairs.
void tAttributeReflector::answerBoardRanges(i16 unit, tSink& sink, bool& handled, nQVMDBG100::tStatus2& status) {
  const tAIFrontEndIntervalSet* description = rangeDescription(board_->ai);
  if (!description) QVTNR_RAISE(status, kStatusNoRangeDescription);
  // The unit is sign-extended before it becomes unsigned, so -2 turns into 0xFFFFFFFE.
  const tCoverageRequest request{0.0, 1e-15, static_cast<u32>(static_cast<i32>(unit))};
  const auto before = [&request](const tExactInterval* a, const tExactInterval* b) {
    if (!a || !b) return !a && b;  // a null range sorts first; it ends the attribute below
    return tExactInterval::isOrderedBefore(request, a, b);
  };
  // The ordered set of every channel's valid ranges, without duplicates.
  tRangeList merged;
  if (description && board_->channels && board_->channels->aiChannels) {
    for (const tChannelDescriptor* const* c = board_->channels->aiChannels; *c && !merged.failed(); ++c) {
      tRangeList ranges;
      computeValidRanges(description, (*c)->positiveInputCode, (*c)->negativeInputCode, ranges, status);
      if (ranges.failed()) merged.setFailed();
      for (const tExactInterval* range : ranges) {
        const auto at = std::lower_bound(merged.begin(), merged.end(), range, before);
        // The search gives the first element that is not before the range. If the range is not
        // before that element either, the two are equivalent and the range is skipped. Inserting
        // at this position keeps the set sorted, which the next search relies on.
        if (at != merged.end() && !before(range, *at)) continue;
        if (!merged.insert(static_cast<std::size_t>(at - merged.begin()), range)) break;
      }
    }
  }
  // The ranges of the unit, in the merged set's order, which is already sorted.
  tRangeList kept;
  // Null ranges pass the unit filter on purpose, so that the loop below can report them.
  for (const tExactInterval* range : merged)
    if ((!range || range->low.unit == unit) && !kept.push_back(range)) break;
  std::reverse(kept.begin(), kept.end());

  // No test of ai is needed, because getAIAttribute returns early without one.
  const tBoardAIFrontEndDescriptor* frontEnd = board_->ai->converter ? board_->ai->converter->frontEnd : nullptr;
  bool clamp = false;
  f64 minimum = 0.0, maximum = 0.0;
  // Unit 1 is clamped whenever there is a front end, units 2 and 5 only if their limits are
  // present, and -2 is not clamped.
  if (frontEnd && unit == 1) {
    clamp = true;
    minimum = frontEnd->lowerInputLimit;
    maximum = frontEnd->upperInputLimit;
  } else if (frontEnd && unit == 2 && frontEnd->class2Limits) {
    clamp = true;
    minimum = frontEnd->class2Limits->low;
    maximum = frontEnd->class2Limits->high;
  } else if (frontEnd && unit == 5 && frontEnd->class0Limits) {
    clamp = true;
    minimum = frontEnd->class0Limits->low;
    maximum = frontEnd->class0Limits->high;
  }
  tF64List list;
  if (merged.failed() || kept.failed()) list.setFailed();
  for (const tExactInterval* range : kept) {
    // Since null sorts first, the reversal has put it last. The pairs gathered so far are then
    // dropped, and handled is set so that getAttribute adds no status of its own.
    if (!range) {
      QVTNR_RAISE(status, kStatusUnsupportedCase);
      handled = true;
      return;
    }
    f64 low = tExactValue::toDouble(range->low);
    f64 high = tExactValue::toDouble(range->high);
    if (clamp) {
      // Only an end outside the limits moves: a range of -10 to 10 with limits -8 and 12 becomes
      // -8 to 10.
      low = std::max(low, minimum);
      high = std::min(high, maximum);
    }
    if (!list.push_back(low) || !list.push_back(high)) break;
  }
  QVTNR_ANSWER_LIST(sink, list, handled, status);
}

void tAttributeReflector::answerRangeLimits(i16 unit, tSink& sink, bool& handled, nQVMDBG100::tStatus2& status) {
  const tBoardAIConverter* converter = board_->ai->converter;
  const tBoardAIFrontEndDescriptor* frontEnd = converter ? converter->frontEnd : nullptr;
  if (!frontEnd || !frontEnd->rangeLimits || !*frontEnd->rangeLimits) return;
  const tAIRangeLimitRecord& record = **frontEnd->rangeLimits;
  // A guard equal to the reference value withdraws the attribute: the method returns with handled
  // unchanged. A null guard sets no condition.
  if (const tExactValue* guard = unit == 1 ? record.guard2 : record.guard1) {
    if (tExactValue::equals(tTaggedExactValue{0, *guard}, kRangeLimitReference, status)) return;
  }
  tF64List list;
  if (record.entries) {
    for (const tAIRangeLimitEntry* const* e = record.entries; *e && status.isNotFatal(); ++e) {
      // Stays true for entries that are passed over, so only a failed push ends the loop. Kind 1
      // counts if its unit matches, kind 3 adds 0.0 whatever the unit. For unit 1, entries of 5.0
      // in unit 1, a kind 3 and 0.2 in unit 2 give 5.0 and 0.0, sorted below to 0.0, 5.0.
      bool ok = true;
      if ((*e)->kind == 1 && (*e)->value.unit == unit)
        ok = list.push_back(tExactValue::toDouble((*e)->value));
      else if ((*e)->kind == 3)
        ok = list.push_back(0.0);
      if (!ok) break;
    }
  }
  std::sort(list.begin(), list.end());
  QVTNR_ANSWER_LIST(sink, list, handled, status);
}

bool tAttributeReflector::aiChannelHasUsage(u32 usage) const {
  return board_->channels && listHasUsage(board_->channels->aiChannels, usage);
}

// ---------------------------------------------------------------------------------------------
// Shared

bool tAttributeReflector::registrarNamed() const {
  // An empty registrar text counts as none.
  return board_->channels && board_->channels->routableRegistrar && board_->channels->routableRegistrar[0] != '\0';
}

// Starts from the master rate, which is therefore the result when there are no divisors. A rate of
// 80e6 with divisors 4 and 800 gives 100000.0. The timebase must not be null; the case for 10638
// checks it before calling.
f64 tAttributeReflector::slowestTimebaseRate() const {
  const tBoardTimebaseDescriptor* timebase = board_->timebase;
  f64 rate = timebase->masterTimebaseRate;
  if (timebase->divisors)
    for (const u32* d = timebase->divisors; *d != 0; ++d) rate = std::min(rate, timebase->masterTimebaseRate / *d);
  return rate;
}

// Considers only the divided rates, so the master rate itself counts just when a divisor is 1:
// 80e6 with 4 and 800 gives 20e6. Both the timebase and its divisor list must be present, and an
// empty list gives 0.0.
f64 tAttributeReflector::fastestTimebaseRate() const {
  const tBoardTimebaseDescriptor* timebase = board_->timebase;
  f64 rate = 0.0;
  bool any = false;
  for (const u32* d = timebase->divisors; *d != 0; ++d) {
    const f64 r = timebase->masterTimebaseRate / *d;
    rate = any ? std::max(rate, r) : r;
    any = true;
  }
  return rate;
}
}  // namespace nQVTNR100
