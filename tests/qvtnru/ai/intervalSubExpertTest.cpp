// The interval sub-expert: the choice of the board interval, the input limits reported and
// checked, the errors of a request no interval holds, the stored result, and running changes of
// the range limits.
#include "qvtnru/ai/tAIIntervalSubExpert.h"

#include <cmath>

#include "qvtnru/runtime/boardTableLookups.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;
using nQVTNR100::tExactInterval;
using nQVTNR100::tExactValue;
using nQVTNX100::tAIIntervalSubExpert;

namespace {
// The expert receives the address of this name, so it lives at namespace scope and outlasts each
// test's expert. The handler's records are compared with the same text.
const tCaseInsensitiveBasicString kChannelName(u"Dev1/ai3");

// The starting values cannot come from a successful call: a null interval and a negative code
// width. After a refused request they show that the outputs were left alone.
struct tResult {
  const tExactInterval* interval = nullptr;
  f64 codeWidth = -1.0, codeOffset = -1.0;
  nQVTNR100::f64kRange range{};
};

// Board limits are stored as exact values. Converting them to f64 lets the tests compare them with
// plain literals.
f64 lowOf(const tExactInterval* i) { return tExactValue::toDouble(i->low); }
f64 highOf(const tExactInterval* i) { return tExactValue::toDouble(i->high); }

// An interval sub-expert in a channel's map on `board`, with capability-like defaults: 6110 and
// 6109 at -10 and 10, 6166 and 6165 at -10 and 10 (state 0), 8901 and 8902 at 0.
struct tInterval {
  // channel and handler are declared before interval and so are destroyed after it, since the
  // expert is given pointers to both. Without a handler the expert gets null, which
  // LimitStrategiesOnlyWithRunningChangesAndAChangeHandler uses.
  explicit tInterval(const nQVTNR100::tBoardDescriptor* board, u32 deviceFlag = 0, bool withHandler = true)
      : board(board) {
    interval.initialize(&channel.map, &channel.owner, board, withHandler ? &handler : nullptr, &kChannelName, deviceFlag,
                        status);
    setDefault(interval.minimumAttribute(), -10.0);
    setDefault(interval.maximumAttribute(), 10.0);
    setDefault(interval.lowLimitAttribute(), -10.0);
    setDefault(interval.highLimitAttribute(), 10.0);
    // The board's real input limits are not 0, so a 0 in 8901 or 8902 after a call means that the
    // limits were not reported.
    setDefault(interval.lowerInputLimitAttribute(), 0.0);
    setDefault(interval.upperInputLimitAttribute(), 0.0);
    setDefault(interval.unitsAttribute(), 10348);
    EXPECT_EQ(status.getCode(), 0);
  }
  // The request as 6110 and 6109 desire it.
  void request(f64 low, f64 high) {
    // 6166 and 6165 keep their default state here, and so 6110 and 6109 make the request. Once the
    // limits are set, they take over.
    interval.minimumAttribute().setUserDesiredValue(low, status);
    interval.maximumAttribute().setUserDesiredValue(high, status);
  }
  tResult resolve(tStatus2& s) {
    const nQVTNR100::tChannelDescriptor* descriptor =
        nQVTNRLP100::findPhysicalChannelDescriptor(*board->channels, u"ai3", s);
    tResult r;
    // The resolution comes from the board's own converter, so the code width follows the board:
    // 65536 codes on the PCI-7566T. On an error r keeps its starting values for whatever the
    // expert did not write.
    interval.resolveInterval(&r.interval, &r.codeWidth, &r.codeOffset, 4, channel, 4, *descriptor, 8, 0,
                             board->ai->converter->adc->resolutionBits, &r.range, s);
    return r;
  }
  tResult resolve() { return resolve(status); }
  // What the channel expert does after its scan-list pass: every attribute marked verified.
  void markAll() {
    // resolve() leaves 5988 and 5989 unmarked, so without this step the next resolve() would
    // compute again instead of using the stored result.
    for (nQVMEL200::tAttributeBase* a : attributes()) a->setFlag(1);
  }
  std::vector<nQVMEL200::tAttributeBase*> attributes() {
    return {&interval.minimumAttribute(),        &interval.maximumAttribute(),        &interval.unitsAttribute(),
            &interval.lowerInputLimitAttribute(), &interval.upperInputLimitAttribute(), &interval.lowLimitAttribute(),
            &interval.highLimitAttribute(),       &interval.resolutionUnitsAttribute(), &interval.resolutionAttribute()};
  }
  f64 current(nQVMEL200::tAttribute<f64>& a) const { return a.getCurrentValue(); }

  const nQVTNR100::tBoardDescriptor* board;
  tChannel channel;
  tRecordingHandler handler;
  tAIIntervalSubExpert interval;
  tStatus2 status;
};
}  // namespace

// The ids are looked up in the channel's map and not through the expert, which shows that
// initialize put them there.
TEST(AIIntervalSubExpert, InitializeRegistersTheNineAttributes) {
  tInterval t(catalogueBoard("PCI-7566T"));
  for (u32 id : {6110u, 6109u, 4244u, 8901u, 8902u, 6166u, 6165u, 5988u, 5989u})
    EXPECT_NE(t.channel.map.getAttribute(id, t.status), nullptr) << id;
}

// The PCI-7566T has the intervals ±10, ±5, ±0.5 and ±0.05. A request of ±1 does not fit ±0.5, so
// ±5 is the narrowest that holds it.
TEST(AIIntervalSubExpert, TheSixteenBitFourRangeExample) {
  tInterval t(catalogueBoard("PCI-7566T"));
  t.request(-1.0, 1.0);
  const tResult r = t.resolve();
  ASSERT_EQ(t.status.getCode(), 0);
  ASSERT_NE(r.interval, nullptr);
  EXPECT_EQ(lowOf(r.interval), -5.0);
  EXPECT_EQ(highOf(r.interval), 5.0);
  // The interval spans 10 V, from -5 to 5, over 65536 codes.
  EXPECT_EQ(r.codeWidth, 10.0 / 65536);
  EXPECT_EQ(r.codeOffset, 0.0);
  EXPECT_EQ(r.range.low.value, -5.0);
  EXPECT_EQ(r.range.high.value, 5.0);
  EXPECT_TRUE(r.range.low.known && r.range.high.known);
  auto& i = t.interval;
  // The chosen interval is written back to the current values of both pairs, the limits and the
  // minimum and maximum, so 6110 reads -5.0 after a request of -1.0. The input limits 8901 and
  // 8902 instead show the widest range of the board, ±10.
  EXPECT_EQ(t.current(i.lowLimitAttribute()), -5.0);
  EXPECT_EQ(t.current(i.highLimitAttribute()), 5.0);
  EXPECT_EQ(t.current(i.minimumAttribute()), -5.0);
  EXPECT_EQ(t.current(i.maximumAttribute()), 5.0);
  EXPECT_EQ(t.current(i.lowerInputLimitAttribute()), -10.0);
  EXPECT_EQ(t.current(i.upperInputLimitAttribute()), 10.0);
  // Marked: all but 5988 and 5989.
  for (nQVMEL200::tAttributeBase* a : t.attributes()) {
    const bool resolution = a->getID() == 5988 || a->getID() == 5989;
    EXPECT_EQ(a->getFlag(), resolution ? 0u : 1u) << a->getID();
  }
}

TEST(AIIntervalSubExpert, TheIntervalThatCoversTheRequestMost) {
  struct tCase {
    const char* board;
    f64 low, high;
    f64 chosenLow, chosenHigh;
  };
  const tCase cases[] = {
      {"PCI-7432T", 0.0, 5.0, 0.0, 5.0},           {"PCI-7432T", -1.0, 1.0, -1.0, 1.0},
      {"PCI-7432T", 0.1, 0.15, 0.0, 0.2},          {"PCI-7432T", -0.3, 0.1, -0.5, 0.5},
      {"PCI-7566T", -10.00000005, 10.0, -10.0, 10.0}, {"PCI-7566T", 0.0, 0.01, -0.05, 0.05},
  };
  for (const tCase& c : cases) {
    // std::to_string prints six decimals, so the -10.00000005 of one case shows as -10.000000 in
    // the trace.
    SCOPED_TRACE(std::string(c.board) + " [" + std::to_string(c.low) + ", " + std::to_string(c.high) + "]");
    tInterval t(catalogueBoard(c.board));
    t.request(c.low, c.high);
    const tResult r = t.resolve();
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(lowOf(r.interval), c.chosenLow);
    EXPECT_EQ(highOf(r.interval), c.chosenHigh);
    EXPECT_EQ(t.current(t.interval.lowLimitAttribute()), c.chosenLow);
    EXPECT_EQ(t.current(t.interval.highLimitAttribute()), c.chosenHigh);
  }
}

// Equal ends are refused too, as 2.0 and 2.0 show. The check comes before the input limits are
// reported, so 8901 still holds its default of 0.0 and the outputs are untouched.
TEST(AIIntervalSubExpert, AMinimumNotBelowTheMaximumChangesNothing) {
  tInterval t(catalogueBoard("PCI-7566T"));
  t.request(2.0, 2.0);
  tResult r = t.resolve();
  EXPECT_EQ(t.status.getCode(), -200082);
  EXPECT_EQ(t.status.getLine(), 189);
  EXPECT_EQ(items(t.status), (std::vector<std::string>{"43=attr 6110", "83=f64 2", "43=attr 6109", "83=f64 2"}));
  EXPECT_EQ(r.interval, nullptr);
  EXPECT_EQ(r.codeWidth, -1.0);
  EXPECT_EQ(t.current(t.interval.lowerInputLimitAttribute()), 0.0);

  // The limits 6166 and 6165, once set, make the request.
  tInterval l(catalogueBoard("PCI-7566T"));
  // 6110 and 6109 stay at -10 and 10, which would be a valid request. The error and its items
  // therefore show that 6166 and 6165 were used in their place.
  userSets(l.interval.lowLimitAttribute(), 3.0);
  l.interval.highLimitAttribute().setUserDesiredValue(1.0, l.status);
  l.resolve();
  EXPECT_EQ(l.status.getCode(), -200082);
  EXPECT_EQ(items(l.status), (std::vector<std::string>{"43=attr 6166", "83=f64 3", "43=attr 6165", "83=f64 1"}));
}

// The state of the limit decides the report. A limit set by the user gives -200077 with the
// board's limits on that side, before 8901 and 8902 are written. The same 20.0 in the user-desired
// state gives -50150 without items, after they were written as -10 and 10.
TEST(AIIntervalSubExpert, ALimitNoIntervalHolds) {
  struct tCase {
    const char* label;
    bool high;
    f64 value;
    u32 state;
    i32 code, line;
    std::vector<std::string> items;
    f64 reportedLow, reportedHigh;  // 8901 and 8902 after the call
  };
  const tCase cases[] = {
      {"the user's high limit", true, 20.0, nQVMEL200::kStateUserSet, -200077, 622,
       {"43=attr 6165", "36=f64 20", "19=f64 10, f64 5, f64 0.5, f64 0.05"}, 0.0, 0.0},
      {"the user's low limit", false, -20.0, nQVMEL200::kStateUserSet, -200077, 636,
       {"43=attr 6166", "36=f64 -20", "19=f64 -10, f64 -5, f64 -0.5, f64 -0.05"}, 0.0, 0.0},
      {"the library's high limit", true, 20.0, nQVMEL200::kStateUserDesired, -50150, 256, {}, -10.0, 10.0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tInterval t(catalogueBoard("PCI-7566T"));
    auto& limit = c.high ? t.interval.highLimitAttribute() : t.interval.lowLimitAttribute();
    limit.setUserDesiredValue(c.value, t.status);
    // The state is set last, so that the case's state stands whatever setting the value did to it.
    limit.setState(c.state);
    const tResult r = t.resolve();
    EXPECT_EQ(t.status.getCode(), c.code);
    EXPECT_EQ(t.status.getLine(), c.line);
    EXPECT_EQ(items(t.status), c.items);
    EXPECT_EQ(r.interval, nullptr);
    // Without a choice the expert holds kNullInterval and not a null pointer, while the caller's
    // pointer stays null.
    EXPECT_EQ(t.interval.getSelectedInterval(), &nQVTNX100::kNullInterval);
    EXPECT_EQ(t.current(t.interval.lowerInputLimitAttribute()), c.reportedLow);
    EXPECT_EQ(t.current(t.interval.upperInputLimitAttribute()), c.reportedHigh);
  }
}

TEST(AIIntervalSubExpert, ARequestBeyondTheInputLimitsIsARangeErrorInTheChannelsUnits) {
  tInterval t(catalogueBoard("PCI-7566T"));
  // 6166 and 6165 make a request that fits; 6110 lies beyond the limits.
  userSets(t.interval.lowLimitAttribute(), -5.0);
  userSets(t.interval.highLimitAttribute(), 5.0);
  // The limits of ±5 choose an interval without trouble. The -12 in 6110 is checked separately
  // against the board's ±10 and fails there.
  t.request(-12.0, 5.0);
  t.resolve();
  EXPECT_EQ(t.status.getCode(), -200077);
  EXPECT_STREQ(t.status.getFile(), "tScalingChannelExpert");
  // Item 36 is the refused value, 115 the upper and 116 the lower limit.
  EXPECT_EQ(items(t.status), (std::vector<std::string>{"43=attr 6110", "36=f64 -12", "115=f64 10", "116=f64 -10"}));
  // The limits were reported before the check.
  EXPECT_EQ(t.current(t.interval.upperInputLimitAttribute()), 10.0);
}

// No request is made, so the defaults of -10 and 10 choose the widest interval. Its 20 V are
// divided by 65536 - 2 = 65534 codes.
TEST(AIIntervalSubExpert, TheDeviceFlagLeavesTwoCodesOut) {
  tInterval t(catalogueBoard("PCI-7566T"), 1);
  const tResult r = t.resolve();
  EXPECT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(r.codeWidth, 20.0 / 65534);
}

TEST(AIIntervalSubExpert, TheStoredResultStandsWhileTheNineMarksHold) {
  tInterval t(catalogueBoard("PCI-7566T"));
  t.request(-1.0, 1.0);
  const tResult first = t.resolve();
  ASSERT_EQ(highOf(first.interval), 5.0);
  t.markAll();
  // A new request while every mark holds is not looked at.
  t.request(-8.0, 8.0);
  // A new desired value clears the mark of its attribute, so the marks are set again; otherwise
  // the next call would compute for ±8.
  t.markAll();
  const tResult again = t.resolve();
  EXPECT_EQ(again.interval, first.interval);
  EXPECT_EQ(again.codeWidth, first.codeWidth);
  EXPECT_EQ(again.range.high.value, 5.0);
  // The mark of 5988 alone brings the computation back; it stays unmarked.
  t.interval.resolutionUnitsAttribute().setFlag(0);
  // The request of ±8 was waiting unseen. Once one mark is gone it is taken up, and as ±5 is too
  // narrow the result is ±10.
  const tResult recomputed = t.resolve();
  EXPECT_EQ(highOf(recomputed.interval), 10.0);
  EXPECT_EQ(t.interval.resolutionUnitsAttribute().getFlag(), 0u);
}

// The expert itself is the strategy of 6165 and 6166, and it is installed when two things come
// together: a board that allows running changes and a handler to tell. The KLT-7610T gets none
// even with a handler.
TEST(AIIntervalSubExpert, LimitStrategiesOnlyWithRunningChangesAndAChangeHandler) {
  struct tCase {
    const char* board;
    bool handler;
    bool strategy;
  };
  const tCase cases[] = {{"PCI-7566T", true, true}, {"PCI-7566T", false, false}, {"KLT-7610T", true, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.board) + (c.handler ? " handler" : ""));
    tInterval t(catalogueBoard(c.board), 0, c.handler);
    t.resolve();
    EXPECT_EQ(t.status.getCode(), 0);
    const nQVMEL200::iAttributeCommittalStrategy* expected = c.strategy ? &t.interval : nullptr;
    EXPECT_EQ(t.interval.highLimitAttribute().getCommittalStrategy(), expected);
    EXPECT_EQ(t.interval.lowLimitAttribute().getCommittalStrategy(), expected);
  }
}

// The new limit is combined with the user's other limit, not with the current one. For 0.3 the
// range is -0.2 to 0.3, which fits ±0.5; with the current low of -5 it would have stayed at ±5.
// The handler hears of a change of interval, but not when the device flag is set, although the
// interval changes then too.
TEST(AIIntervalSubExpert, RunningChangesOfTheRangeLimits) {
  struct tCase {
    const char* label;
    bool high;  // 6165, else 6166
    f64 value;
    u32 deviceFlag;
    i32 code;
    const char* file;
    f64 lowAfter, highAfter;  // current 6166, 6165
    f64 intervalHighAfter;
    bool told;
  };
  const tCase cases[] = {
      {"within the interval", true, 4.0, 0, 0, "", -5.0, 5.0, 5.0, false},
      {"a wider interval", true, 8.0, 0, 0, "", -10.0, 10.0, 10.0, true},
      {"a narrower interval", true, 0.3, 0, 0, "", -0.5, 0.5, 0.5, true},
      {"the device flag", true, 8.0, 1, 0, "", -10.0, 10.0, 10.0, false},
      {"high below low", false, 5.0, 0, -50150, "", -5.0, 5.0, 5.0, false},
      {"no interval holds it", false, 15.0, 0, -213706, "source/qvmfxx/f64k", -5.0, 5.0, 5.0, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tInterval t(catalogueBoard("PCI-7566T"), c.deviceFlag);
    t.request(-0.4, 0.4);
    userSets(t.interval.highLimitAttribute(), 2.0);
    userSets(t.interval.lowLimitAttribute(), -0.2);
    // -0.2 to 2.0 needs ±5, while the ±0.4 in 6110 and 6109 would have fitted ±0.5. The start
    // therefore already depends on the limits being used.
    ASSERT_EQ(highOf(t.resolve().interval), 5.0);
    ASSERT_EQ(t.status.getCode(), 0);
    t.markAll();

    auto& limit = c.high ? t.interval.highLimitAttribute() : t.interval.lowLimitAttribute();
    // Kept to show that a refused change also takes back the desired value, not just the current
    // one.
    const f64 desiredBefore = limit.getUserDesiredValue();
    tStatus2 running;
    const bool applied = limit.set(c.value, running);
    EXPECT_EQ(running.getCode(), c.code);
    EXPECT_STREQ(running.getFile(), c.file);
    EXPECT_EQ(applied, c.code == 0);
    EXPECT_EQ(t.current(t.interval.lowLimitAttribute()), c.lowAfter);
    EXPECT_EQ(t.current(t.interval.highLimitAttribute()), c.highAfter);
    EXPECT_EQ(highOf(t.interval.getSelectedInterval()), c.intervalHighAfter);
    if (c.code != 0) {
      EXPECT_EQ(limit.getUserDesiredValue(), desiredBefore);
    }
    // Fatal, because the check of a told case reads the first entry.
    ASSERT_EQ(t.handler.intervals.size(), c.told ? 1u : 0u);
    // The channel is told once the interval holds the change, its code width with it.
    EXPECT_EQ(t.handler.changed, c.told ? std::vector<std::string>{"Dev1/ai3"} : std::vector<std::string>{});
    // The PCI-7566T's intervals are symmetric, so the span is twice the high end. For 8.0 with the
    // device flag that is 20 / 65534, so the width follows the new interval even where the handler
    // is not told.
    EXPECT_DOUBLE_EQ(t.interval.getCodeWidth(), 2.0 * c.intervalHighAfter / (65536.0 - 2.0 * c.deviceFlag));
    if (c.told) {
      EXPECT_EQ(t.handler.intervals[0], t.interval.getSelectedInterval());
      EXPECT_EQ(t.handler.channels[0], "Dev1/ai3");
    }
  }
}

// A refusal by the owner stops the change before anything is altered: commit returns 0 and reports
// the attribute, set returns false, 6165 stays at 5.0 and the handler hears nothing.
TEST(AIIntervalSubExpert, ARunningChangeTheOwnerRefuses) {
  tInterval t(catalogueBoard("PCI-7566T"));
  t.request(-1.0, 1.0);
  t.resolve();
  t.channel.owner.refuse = true;
  tStatus2 running;
  EXPECT_EQ(t.interval.commit(t.interval.highLimitAttribute(), running), 0u);
  EXPECT_EQ(running.getCode(), -200557);
  EXPECT_EQ(running.getLine(), 376);
  EXPECT_EQ(items(running), (std::vector<std::string>{"43=attr 6165"}));
  EXPECT_FALSE(t.interval.highLimitAttribute().set(8.0, running));
  EXPECT_EQ(t.current(t.interval.highLimitAttribute()), 5.0);
  EXPECT_TRUE(t.handler.intervals.empty());
  // Any other attribute commits nothing.
  tStatus2 other;
  t.channel.owner.refuse = false;
  // The return value is 0 as in the refusal above. The status tells the two apart, so this call
  // gets a fresh one.
  EXPECT_EQ(t.interval.commit(t.interval.minimumAttribute(), other), 0u);
  EXPECT_EQ(other.getCode(), 0);
}

// A difference of 1e-12 in one limit is enough to make the ranges differ. This is stricter than
// the choice of an interval, which tolerates small deviations.
TEST(AIIntervalSubExpert, TheSameRangeIsAnExactComparison) {
  struct tCase {
    u32 attribute;
    f64 other;
    bool same;
  };
  const tCase cases[] = {
      {0, 0.0, true}, {6110, -1.0 + 1e-12, false}, {6109, 2.0, false}, {6166, -4.0, false}, {6165, 4.0, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.attribute);
    tInterval a(catalogueBoard("PCI-7566T")), b(catalogueBoard("PCI-7566T"));
    for (tInterval* t : {&a, &b}) t->interval.minimumAttribute().setValue(-1.0, t->status);
    // The cast holds because the ids in the table belong to f64 attributes. The units are not f64
    // and are therefore compared separately below. Id 0 stands for no change.
    if (c.attribute) static_cast<nQVMEL200::tAttribute<f64>*>(b.channel.map.getAttribute(c.attribute, b.status))->setValue(c.other, b.status);
    tStatus2 status;
    EXPECT_EQ(a.interval.hasSameRange(b.interval, status), c.same);
  }
  tInterval a(catalogueBoard("PCI-7566T")), b(catalogueBoard("PCI-7566T"));
  // The constructor sets 10348 on both sides, so the units are the one difference here. The limits
  // are equal, and still the ranges do not count as the same.
  b.interval.unitsAttribute().setValue(10349, b.status);
  tStatus2 status;
  EXPECT_FALSE(a.interval.hasSameRange(b.interval, status));
}
