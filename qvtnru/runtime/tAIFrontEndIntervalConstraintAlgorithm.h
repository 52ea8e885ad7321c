#pragma once
// The input ranges of a board's analog-input front end that remain valid in one configuration: the
// board's ranges, in its order, less those its constraint rules exclude for the five context values
// the caller sets. Built on the caller's stack; it allocates only its candidate list.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tVector.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNRLP100 {
inline constexpr u32 kIntervalContextSize = 5;
// The context of callers that have no configuration-specific values.
inline constexpr u32 kDefaultIntervalContext[kIntervalContextSize] = {4, 0xFFFFFFFF, 0xFFFFFFFF, 5, 33};

class tAIFrontEndIntervalConstraintAlgorithm {
 public:
  // `description` may be null: a front end without ranges. The context starts as the default one.
  explicit tAIFrontEndIntervalConstraintAlgorithm(const nQVTNR100::tAIFrontEndIntervalSet* description);
  virtual ~tAIFrontEndIntervalConstraintAlgorithm() = default;
  tAIFrontEndIntervalConstraintAlgorithm(const tAIFrontEndIntervalConstraintAlgorithm&) = delete;
  tAIFrontEndIntervalConstraintAlgorithm& operator=(const tAIFrontEndIntervalConstraintAlgorithm&) = delete;

  // Loads every range, then applies the rules in order: a rule of kind 0 to 4, 10 or 11 removes the
  // first remaining candidate that is its interval, kinds 5 to 9 keep only that interval, each when
  // its keys match the context. A kind above 11 raises -50150; later rules are then skipped.
  void computeValidIntervals(nQVMDBG100::tStatus2& status);
  // The candidates := every range of the description, in order; -50352 when the list cannot grow.
  void loadAllIntervals(nQVMDBG100::tStatus2& status);
  // Whether an interval equal to `interval` is one of the board's ranges (filtered or not);
  // -50150 for a null interval.
  bool containsInterval(const nQVTNR100::tExactInterval* interval, nQVMDBG100::tStatus2& status) const;

  u32 getCandidateCount() const { return static_cast<u32>(candidates_.size()); }
  const nQVTNR100::tExactInterval* getCandidate(u32 index) const {
    return index < candidates_.size() ? candidates_[index] : nullptr;
  }

  u32 context[kIntervalContextSize];

 private:
  void applyRule(const nQVTNR100::tAIIntervalRule& rule, nQVMDBG100::tStatus2& status);

  const nQVTNR100::tAIFrontEndIntervalSet* description_;
  // Removed candidates are nulled until the list is compacted.
  nQVPAL100::tVector<const nQVTNR100::tExactInterval*> candidates_;
};
}  // namespace nQVTNRLP100
