/*
 * Filters a board's input ranges in three passes: copy the range pointers into the candidate list,
 * let the matching rules null entries in it, then close the gaps. Callers set the context before
 * computeValidIntervals(), since the rules read it there. The filter compares intervals by
 * address, whereas containsInterval() compares values against the unfiltered ranges.
 */
#include "qvtnru/runtime/tAIFrontEndIntervalConstraintAlgorithm.h"

#include <algorithm>

#include "qvtnru/support/raise.h"

namespace nQVTNRLP100 {
namespace {
using nQVTNR100::tExactInterval;

constexpr u32 kNoKey = 0xFFFFFFFF;

// By rule kind: the context values that keys a and b must match (b: kNoKey, none), and whether the
// rule keeps only its interval rather than removing it.
struct tRuleKind {
  u32 contextA;
  u32 contextB;
  bool keepOnly;
};
// Indexed by rule.kind, so the order of the rows is part of the rule encoding. Row 3, for example,
// is {1, 3, false}: keyA must equal context[1] and keyB context[3], which in the default context
// means 0xFFFFFFFF and 5.
constexpr tRuleKind kRuleKinds[] = {
    {1, kNoKey, false}, {2, kNoKey, false}, {3, kNoKey, false}, {1, 3, false},      {2, 3, false},
    {1, kNoKey, true},  {2, kNoKey, true},  {3, kNoKey, true},  {1, 3, true},       {2, 3, true},
    {4, kNoKey, false}, {0, kNoKey, false},
};
constexpr u32 kRuleKindCount = sizeof(kRuleKinds) / sizeof(kRuleKinds[0]);

// The algorithm's source and its inline part, and the lines of their errors.
constexpr const char* kSource = "source/qvmfxrlp/tAIFrontEndIntervalConstraintAlgorithm";
constexpr const char* kInlineSource = "source/qvmfxrlp/tAIFrontEndIntervalConstraintAlgorithm.ipp";
constexpr i32 kLineUnknownRule = 213;
constexpr i32 kLineNoInterval = 28;
}  // namespace

tAIFrontEndIntervalConstraintAlgorithm::tAIFrontEndIntervalConstraintAlgorithm(
    const nQVTNR100::tAIFrontEndIntervalSet* description)
    : description_(description) {
  std::copy(std::begin(kDefaultIntervalContext), std::end(kDefaultIntervalContext), context);
}

void tAIFrontEndIntervalConstraintAlgorithm::loadAllIntervals(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  candidates_.clear();
  candidates_.clearFailed();
  if (!description_ || !description_->ranges) return;
  for (const tExactInterval* const* r = description_->ranges; *r; ++r) {
    if (!candidates_.push_back(*r)) {
      QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
  }
}

void tAIFrontEndIntervalConstraintAlgorithm::applyRule(const nQVTNR100::tAIIntervalRule& rule,
                                                        nQVMDBG100::tStatus2& status) {
  // The bound must be checked before the table is indexed.
  if (rule.kind >= kRuleKindCount) {
    nQVTNR100::raiseAtLine(status, nQVTNR100::kStatusUnsupportedCase, kSource, kLineUnknownRule);
    return;
  }
  const tRuleKind& kind = kRuleKinds[rule.kind];
  if (rule.keyA != context[kind.contextA]) return;
  if (kind.contextB != kNoKey && rule.keyB != context[kind.contextB]) return;
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    // A keep-only rule goes through the whole list, so naming an interval that is absent leaves no
    // candidate, and two matching rules that name different intervals also empty the list.
    if (kind.keepOnly) {
      if (candidates_[i] != rule.interval) candidates_[i] = nullptr;
    } else if (candidates_[i] && candidates_[i] == rule.interval) {
      // Only the first match is removed: with candidates A, B, A and a rule for A, the last A
      // stays.
      candidates_[i] = nullptr;
      return;
    }
  }
}

void tAIFrontEndIntervalConstraintAlgorithm::computeValidIntervals(nQVMDBG100::tStatus2& status) {
  loadAllIntervals(status);
  if (status.isFatal()) return;
  if (description_ && description_->rules) {
    for (const nQVTNR100::tAIIntervalRule* const* r = description_->rules; *r; ++r)
      if (status.isNotFatal()) applyRule(**r, status);
  }
  // Runs even after a rule has raised an error, so no null is left in the list. Writing in place
  // works because kept never passes i: A, null, C becomes A, C with kept at 2.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < candidates_.size(); ++i)
    if (candidates_[i]) candidates_[kept++] = candidates_[i];
  candidates_.resize(kept);
}

bool tAIFrontEndIntervalConstraintAlgorithm::containsInterval(const tExactInterval* interval,
                                                              nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return false;
  if (!interval) {
    nQVTNR100::raiseAtLine(status, nQVTNR100::kStatusUnsupportedCase, kInlineSource, kLineNoInterval);
    return false;
  }
  if (!description_ || !description_->ranges) return false;
  for (const tExactInterval* const* r = description_->ranges; *r; ++r) {
    i32 code = 0;  // an interval whose ends cannot be compared is not a match
    if (tExactInterval::equals(**r, *interval, code)) return true;
  }
  return false;
}
}  // namespace nQVTNRLP100
