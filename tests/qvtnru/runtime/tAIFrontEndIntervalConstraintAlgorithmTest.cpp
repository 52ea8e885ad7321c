/*
 * Checks how rules narrow a board's list of input ranges, and how entries are found in board
 * tables. A rule case is turned into null-terminated pointer lists, the algorithm loads the
 * ranges, compares the rule keys with its context slots and leaves the surviving candidates in
 * board order. Rules pick a range by address, while the containment query compares by value and
 * looks at the board's list instead of the candidates. The lookup tests cover a table sorted by
 * key and a channel name search across several lists. A status keeps its error between calls, so
 * steps after an expected failure start with a fresh one.
 */
#include "qvtnru/runtime/tAIFrontEndIntervalConstraintAlgorithm.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/pal/memory.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/boardTableLookups.h"

using nQVMDBG100::tStatus2;
using nQVTNR100::tAIFrontEndIntervalSet;
using nQVTNR100::tAIIntervalRule;
using nQVTNR100::tExactInterval;
using nQVTNRLP100::tAIFrontEndIntervalConstraintAlgorithm;

namespace {
constexpr i16 kVolts = 1;
// An endpoint is a mantissa, a power of ten and a unit: kRange01 runs from -100 x 10^-3 = -0.1 V
// to 0.1 V, and kRange5Copy from -5000 x 10^-3 = -5 V to 5 V.
constexpr tExactInterval kRange10{{-10, 0, kVolts}, {10, 0, kVolts}};
constexpr tExactInterval kRange5{{-5, 0, kVolts}, {5, 0, kVolts}};
constexpr tExactInterval kRange1{{-1, 0, kVolts}, {1, 0, kVolts}};
constexpr tExactInterval kRange01{{-100, -3, kVolts}, {100, -3, kVolts}};
// Equal in value to kRange5, but another object: rules name intervals by identity.
constexpr tExactInterval kRange5Copy{{-5000, -3, kVolts}, {5000, -3, kVolts}};
// The null entry ends the list. No count is passed along with it, so without the null a walk would
// run past the array.
const tExactInterval* const kRanges[] = {&kRange10, &kRange5, &kRange1, &kRange01, nullptr};

const tExactInterval* const A = &kRange10;
const tExactInterval* const B = &kRange5;
const tExactInterval* const C = &kRange1;
const tExactInterval* const D = &kRange01;

// Context slot i holds 100 + i, so a rule that reads the wrong slot does not match.
constexpr u32 kContext[5] = {100, 101, 102, 103, 104};

// Holds the rules to apply, the ranges expected to survive in board order, and the expected status
// code, 0 for success. With defaultContext set, the context slots keep the values they have after
// construction.
struct tRuleCase {
  const char* name;
  std::vector<tAIIntervalRule> rules;
  std::vector<const tExactInterval*> valid;
  i32 code = 0;
  bool defaultContext = false;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const tRuleCase& c) { return os << c.name; }

class IntervalRules : public testing::TestWithParam<tRuleCase> {};

TEST_P(IntervalRules, LeaveTheValidRangesInTheBoardsOrder) {
  const tRuleCase& c = GetParam();
  std::vector<const tAIIntervalRule*> rules;
  // The reference matters: the stored pointers must refer to the rules inside the parameter, which
  // outlives the test body, not to a loop copy.
  for (const tAIIntervalRule& r : c.rules) rules.push_back(&r);
  rules.push_back(nullptr);
  // A case without rules passes a null list rather than a list holding just the terminator, so
  // NoRules covers the null pointer.
  const tAIFrontEndIntervalSet set{kRanges, nullptr, c.rules.empty() ? nullptr : rules.data()};
  tAIFrontEndIntervalConstraintAlgorithm algorithm(&set);
  // The context has to be in place before the computation, because the rules are matched against
  // it there.
  if (!c.defaultContext) std::copy(std::begin(kContext), std::end(kContext), algorithm.context);

  tStatus2 status;
  algorithm.computeValidIntervals(status);
  EXPECT_EQ(status.getCode(), c.code);
  if (c.code) {
    EXPECT_STREQ(status.getFile(), "source/qvmfxrlp/tAIFrontEndIntervalConstraintAlgorithm");
    EXPECT_EQ(status.getLine(), 213);
  }
  std::vector<const tExactInterval*> valid;
  for (u32 i = 0; i < algorithm.getCandidateCount(); ++i) valid.push_back(algorithm.getCandidate(i));
  // The vectors hold pointers, so this compares identity and order; an equal range at another
  // address would fail.
  EXPECT_EQ(valid, c.valid);
}

// A rule of `kind` naming `interval` with keys a and b.
tAIIntervalRule rule(u32 kind, const tExactInterval* interval, u32 a, u32 b = 0) { return {kind, interval, a, b}; }

const std::vector<const tExactInterval*> kAll = {A, B, C, D};

// Kinds 0 to 4, 10 and 11 remove the named range on a match, and kinds 5 to 9 drop the others.
// Kinds 3, 4, 8 and 9 need both keys to match: kind 3 reads slots 1 and 3, so keys 101 and 103
// remove C, while 101 and 102 change nothing because slot 3 holds 103. The default context cases
// pin the initial slots: 4 in slot 0, 0xFFFFFFFF in slot 1, 5 in slot 3 and 33 in slot 4. Case
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Kinds, IntervalRules,
    testing::Values(
        tRuleCase{"NoRules", {}, kAll},
        // Removing kinds, each on its own context slot(s); a key of another slot does not match.
        tRuleCase{"Kind0", {rule(0, B, 101)}, {A, C, D}},
        tRuleCase{"Kind0OtherSlot", {rule(0, B, 102)}, kAll},
        tRuleCase{"Kind1", {rule(1, B, 102)}, {A, C, D}},
        tRuleCase{"Kind1OtherSlot", {rule(1, B, 101)}, kAll},
        tRuleCase{"Kind2", {rule(2, B, 103)}, {A, C, D}},
        tRuleCase{"Kind2OtherSlot", {rule(2, B, 104)}, kAll},
        tRuleCase{"Kind3", {rule(3, C, 101, 103)}, {A, B, D}},
        tRuleCase{"Kind3SecondKeyMisses", {rule(3, C, 101, 102)}, kAll},
        tRuleCase{"Kind4", {rule(4, C, 102, 103)}, {A, B, D}},
        tRuleCase{"Kind4SecondKeyMisses", {rule(4, C, 102, 101)}, kAll},
        tRuleCase{"Kind10", {rule(10, D, 104)}, {A, B, C}},
        tRuleCase{"Kind10OtherSlot", {rule(10, D, 100)}, kAll},
        tRuleCase{"Kind11", {rule(11, A, 100)}, {B, C, D}},
        tRuleCase{"Kind11OtherSlot", {rule(11, A, 104)}, kAll},
        // Keep-only kinds.
        tRuleCase{"Kind5", {rule(5, C, 101)}, {C}},
        tRuleCase{"Kind5OtherSlot", {rule(5, C, 103)}, kAll},
        tRuleCase{"Kind6", {rule(6, C, 102)}, {C}},
        tRuleCase{"Kind6OtherSlot", {rule(6, C, 101)}, kAll},
        tRuleCase{"Kind7", {rule(7, C, 103)}, {C}},
        tRuleCase{"Kind7OtherSlot", {rule(7, C, 102)}, kAll},
        tRuleCase{"Kind8", {rule(8, A, 101, 103)}, {A}},
        tRuleCase{"Kind8SecondKeyMisses", {rule(8, A, 101, 104)}, kAll},
        tRuleCase{"Kind9", {rule(9, A, 102, 103)}, {A}},
        tRuleCase{"Kind9SecondKeyMisses", {rule(9, A, 102, 100)}, kAll},
        // Combinations.
        tRuleCase{"KeepOnlyThenRemoveSameLeavesNothing", {rule(5, B, 101), rule(0, B, 101)}, {}},
        tRuleCase{"TwoRemovalsOfOneIntervalRemoveItOnce", {rule(0, B, 101), rule(0, B, 101)}, {A, C, D}},
        tRuleCase{"RemovalsOfSeveralIntervals", {rule(1, A, 102), rule(11, D, 100)}, {B, C}},
        tRuleCase{"EqualValueIsNotTheNamedInterval", {rule(0, &kRange5Copy, 101)}, kAll},
        tRuleCase{"DefaultContext", {rule(2, B, 5), rule(10, C, 33), rule(11, D, 4), rule(0, A, 0xFFFFFFFF)}, {}, 0,
                  true},
        tRuleCase{"DefaultContextMisses", {rule(2, B, 4), rule(11, D, 5)}, kAll, 0, true},
        // An unknown kind stops the rules that follow; what earlier rules removed stays removed.
        tRuleCase{"UnknownKind", {rule(0, B, 101), rule(12, C, 101), rule(0, C, 101)}, {A, C, D}, -50150}),
    [](const testing::TestParamInfo<tRuleCase>& info) { return info.param.name; });

TEST(IntervalConstraint, LoadingReportsAListThatCannotGrow) {
  const tAIFrontEndIntervalSet set{kRanges, nullptr, nullptr};
  tAIFrontEndIntervalConstraintAlgorithm algorithm(&set);
  tStatus2 status;
  // The allocation fault is armed just around this call and cleared before the checks, so later
  // loads can allocate again.
  nQVPAL100::memFailAfter(1);
  algorithm.computeValidIntervals(status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), -50352);

  // A load entered with an error keeps that error and does not replace it with its own result.
  tStatus2 earlier;
  earlier.setCode(-50004);
  algorithm.loadAllIntervals(earlier);
  EXPECT_EQ(earlier.getCode(), -50004);

  // The same object recovers from the failed load: a new load gives exactly the four ranges, with
  // no leftovers or duplicates.
  tStatus2 again;
  algorithm.loadAllIntervals(again);
  EXPECT_EQ(again.getCode(), 0);
  EXPECT_EQ(algorithm.getCandidateCount(), 4u);
}

TEST(IntervalConstraint, ContainsAnyRangeOfTheBoardByValue) {
  // This rule matches slot 1 and leaves A as the sole candidate, which separates the candidate
  // list from the board's list in the checks below.
  const tAIIntervalRule keepA = rule(5, A, 101);
  const tAIIntervalRule* const rules[] = {&keepA, nullptr};
  const tAIFrontEndIntervalSet set{kRanges, nullptr, rules};
  tAIFrontEndIntervalConstraintAlgorithm algorithm(&set);
  std::copy(std::begin(kContext), std::end(kContext), algorithm.context);
  tStatus2 status;
  algorithm.computeValidIntervals(status);
  ASSERT_EQ(algorithm.getCandidateCount(), 1u);

  EXPECT_TRUE(algorithm.containsInterval(&kRange5Copy, status));  // filtered out, equal in value
  const tExactInterval other{{-2, 0, kVolts}, {2, 0, kVolts}};
  EXPECT_FALSE(algorithm.containsInterval(&other, status));
  // The numbers are those of kRange10 but the unit differs, so the unit takes part in the
  // comparison.
  const tExactInterval otherUnit{{-10, 0, 2}, {10, 0, 2}};
  EXPECT_FALSE(algorithm.containsInterval(&otherUnit, status));
  EXPECT_EQ(status.getCode(), 0);

  // A null interval is an error, unlike a range that is simply not found, which leaves the status
  // at 0.
  EXPECT_FALSE(algorithm.containsInterval(nullptr, status));
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_STREQ(status.getFile(), "source/qvmfxrlp/tAIFrontEndIntervalConstraintAlgorithm.ipp");
  EXPECT_EQ(status.getLine(), 28);

  // A list that starts with its terminator and a missing description both count as having no
  // ranges: the answer is false, without an error.
  const tExactInterval* const none[] = {nullptr};
  const tAIFrontEndIntervalSet empty{none, nullptr, nullptr};
  tAIFrontEndIntervalConstraintAlgorithm withoutRanges(&empty);
  tAIFrontEndIntervalConstraintAlgorithm withoutDescription(nullptr);
  tStatus2 fresh;
  EXPECT_FALSE(withoutRanges.containsInterval(A, fresh));
  EXPECT_FALSE(withoutDescription.containsInterval(A, fresh));
  withoutDescription.computeValidIntervals(fresh);
  EXPECT_EQ(fresh.getCode(), 0);
  EXPECT_EQ(withoutDescription.getCandidateCount(), 0u);
}

// Runs with the default context, so it fails if a catalogue rule matches those values and drops a
// range.
TEST(IntervalConstraint, EveryCatalogueBoardKeepsAllItsRanges) {
  for (const nQVTNR100::tBoardDescriptor* board : nQVTNR100::kBoardDescriptorTable) {
    SCOPED_TRACE(board->modelName);
    const tAIFrontEndIntervalSet* set = board->ai->converter->frontEnd->intervals;
    tAIFrontEndIntervalConstraintAlgorithm algorithm(set);
    tStatus2 status;
    algorithm.computeValidIntervals(status);
    EXPECT_EQ(status.getCode(), 0);
    u32 i = 0;
    for (; set->ranges[i]; ++i) EXPECT_EQ(algorithm.getCandidate(i), set->ranges[i]);
    EXPECT_EQ(algorithm.getCandidateCount(), i);
    // Without this check a board with an empty list would pass, since the loop above would compare
    // nothing.
    EXPECT_GT(i, 0u);
  }
}

TEST(BoardTableLookups, FindEntryByKeySearchesBySignedKey) {
  const nQVTNR100::tBoardPinEntry one[] = {{262, u"", 68}};
  // A table is a begin pointer and a past-the-end pointer, so {one, one} below is an empty table.
  const nQVTNR100::tBoardPinTable single{one, one + 1};
  EXPECT_EQ(nQVTNRLP100::findEntryByKey(single, 262), &one[0]);
  EXPECT_EQ(nQVTNRLP100::findEntryByKey(single, 261), nullptr);
  EXPECT_EQ(nQVTNRLP100::findEntryByKey(single, 263), nullptr);
  EXPECT_EQ(nQVTNRLP100::findEntryByKey({one, one}, 262), nullptr);

  // The keys ascend as signed numbers. An unsigned comparison would put -7 and -1 after 263 and
  // break the search.
  const nQVTNR100::tBoardPinEntry sorted[] = {{-7, u"", 1}, {-1, u"", 2}, {0, u"", 3}, {5, u"", 4}, {263, u"", 5}};
  const nQVTNR100::tBoardPinTable table{sorted, sorted + 5};
  // The loop takes references because the lookup must return the address of the entry in the table
  // itself.
  for (const auto& e : sorted) EXPECT_EQ(nQVTNRLP100::findEntryByKey(table, e.key), &e);
  // The missing keys lie below the first entry, in gaps between entries and above the last one.
  for (i32 missing : {-8, -2, 1, 262, 264}) EXPECT_EQ(nQVTNRLP100::findEntryByKey(table, missing), nullptr);
}

nQVTNR100::tChannelDescriptor named(const char16_t* name) {
  nQVTNR100::tChannelDescriptor d{};
  d.kind = nQVTNR100::kChannelKindAI;
  d.name = name;
  return d;
}

TEST(BoardTableLookups, FindPhysicalChannelDescriptorMatchesNamesWithoutCase) {
  const nQVTNR100::tChannelDescriptor ai0 = named(u"ai0");
  const nQVTNR100::tChannelDescriptor ai1 = named(u"ai1");
  const nQVTNR100::tChannelDescriptor internal = named(u"_aignd_vs_aignd");
  const nQVTNR100::tChannelDescriptor internal2 = named(u"_calRef");
  // Differs from ai1 only in case and sits in a later list, so a search in the wrong order would
  // return this one.
  const nQVTNR100::tChannelDescriptor shadow = named(u"AI1");
  const nQVTNR100::tChannelDescriptor* const ai[] = {&ai0, &ai1, nullptr};
  const nQVTNR100::tChannelDescriptor* const internals[] = {&shadow, &internal, nullptr};
  const nQVTNR100::tChannelDescriptor* const internals2[] = {&internal2, nullptr};
  nQVTNR100::tBoardChannelList list{};
  list.aiChannels = ai;
  list.internalAIChannels = internals;
  list.internalAIChannels2 = internals2;

  tStatus2 status;
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"AI0", status), &ai0);
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"ai1", status), &ai1);  // the first list wins
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"_AIGND_vs_AIGND", status), &internal);
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"_CALREF", status), &internal2);
  // The whole name must match: neither a prefix of ai0 nor a longer name is accepted, and a miss
  // is not an error.
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"ai", status), nullptr);
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"ai00", status), nullptr);
  // A null list is skipped, so the name that was found above is now a plain miss.
  list.internalAIChannels2 = nullptr;
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"_calRef", status), nullptr);
  EXPECT_EQ(status.getCode(), 0);

  // With an error already in the status the search returns null, even though ai0 is in the list.
  tStatus2 failed;
  failed.setCode(-50004);
  EXPECT_EQ(nQVTNRLP100::findPhysicalChannelDescriptor(list, u"ai0", failed), nullptr);

  // A board of the catalogue.
  tStatus2 lookup;
  const nQVTNR100::tBoardDescriptor* board = nQVTNR100::findBoard(0x18B0, lookup);
  ASSERT_NE(board, nullptr);
  const nQVTNR100::tChannelDescriptor* found =
      nQVTNRLP100::findPhysicalChannelDescriptor(*board->channels, u"AI15", lookup);
  ASSERT_NE(found, nullptr);
  // The descriptor carries the table's own spelling, not the one used in the query.
  EXPECT_EQ(std::u16string(found->name), u"ai15");
}
}  // namespace
