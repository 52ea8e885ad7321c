// The analog-trigger circuit a timing expert's triggers share: construction per board, threshold
// codes, claims and their conflicts, the commit into the settings record and its registration over
// several passes, and the control operations run against an emulated circuit.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "framework/mel/iChannelExpertScaler.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tZRKAnalogTriggerSubExpert.h"
#include "tests/qvtnru/experts/analogTriggerTask.h"
#include "tests/qvtnru/experts/channelExpertTestSupport.h"

namespace {
using namespace nAnalogTriggerTest;
using nQVTNR100::f64k;
using nQVTNR100::f64kRange;
using namespace nQVTVXA100;
using Items = std::vector<std::string>;

constexpr f64k set(f64 v) { return f64k{v, 1}; }
// On this 20 V span code = (10 - level) / step, with a step of 20/256 = 0.078125 V for 8 bits and
// 20/4096 = 0.0048828125 V for 12. The top of the range is code 0 and codes grow downwards; the
// codes expected below follow from this.
const f64kRange kTenVolts(set(-10.0), set(10.0));

// The cast result is dereferenced unchecked, so this is for boards such as the KLT-7610T whose
// chip has this class; the PCI-7523 has no chip at all.
nQVTNX100::tZRKAnalogTriggerSubExpert& zrkOf(tAnalogTriggerTask& t) {
  return *nQVORB100::castTo<nQVTNX100::tZRKAnalogTriggerSubExpert>(t.circuit->getChip());
}
// "source>destination" of a compiled route.
std::string routeText(nQVTNX100::tRouteExpert& route) {
  // A route that has not been given a route specifier strategy reads as none. Several destinations
  // would run together without a separator.
  const auto* strategy = nQVORB100::castTo<nQVTNX100::tMRURouteSpecifierStrategy>(route.getStrategy());
  if (!strategy) return "none";
  const nQVMRU220::tRouteSpecifier& r = strategy->getRouteSpecifier();
  std::string text = nQVTest::narrow(r.getSource()) + ">";
  for (const tName& d : r.getDestinations()) text += nQVTest::narrow(d);
  return text;
}

// --- construction and the trigger terminal ---------------------------------------------------

TEST(AnalogTriggerCircuit, BoardsWithTheCircuitGetTheChipAndTheSettingsRecord) {
  tAnalogTriggerTask t(kKLT7610T);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.circuit->isUnavailable(), 0u);
  ASSERT_NE(nQVORB100::castTo<nQVTNX100::tZRKAnalogTriggerSubExpert>(t.circuit->getChip()), nullptr);
  // No retriever is created for this board, so its codes come from the plain linear mapping.
  EXPECT_EQ(t.circuit->getRetriever(), nullptr);
  EXPECT_NE(t.circuit->getSettingsManager().getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
  EXPECT_TRUE(t.settings().identifier.getKindName() == "AnalogTrigger");
  // Construction creates the record; registering it with the manager is left to the first commit
  // that finds claims.
  EXPECT_FALSE(t.circuit->getSettingsManager().isRegistered());
  // Code range [256, 0]; the terminal context spans the record's limits.
  EXPECT_EQ(t.circuit->getCodeRange().low.value, 256.0);
  EXPECT_EQ(t.circuit->getCodeRange().high.value, 0.0);
  EXPECT_EQ(t.circuit->getTerminalContext().inputRange.low.value, -10.0);
  EXPECT_EQ(t.circuit->getTerminalContext().coupling, u32(kCouplingDC));
}

TEST(AnalogTriggerCircuit, BoardWithoutTheCircuitCreatesNothingAndHasNoTerminal) {
  tAnalogTriggerTask t(kPCI7523);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.circuit->isUnavailable(), 1u);
  EXPECT_EQ(t.circuit->getChip(), nullptr);
  EXPECT_EQ(t.circuit->getSettingsManager().getPrimitiveID(), nQVMRL100::kNoPrimitiveID);
  // The numeric argument is the ID of the source; coupling, level, hysteresis, window top and
  // window bottom follow at +1 to +5, as the error items show (5017, 5018, 5019, 5124 and 5125).
  // The source starts as PFI0, which this board still does not accept as a trigger terminal.
  tTriggerAttributes a(5016);
  EXPECT_EQ(t.circuit->isAnalogTriggerTerminal(a.source, t.status), 0u);
  // Committing no claim is fine; a claim on such a board is -50150 from the commit.
  t.circuit->commit(t.status);
  EXPECT_EQ(t.status.getCode(), 0);
  tTagTrigger start(1);
  // The claim itself is accepted, with the terminal context passed by hand as claimSource is left
  // out. The lack of the circuit is noticed at the commit.
  t.circuit->claimLevel(kActiveLevelAbove, a.level, a.hysteresis, t.circuit->getTerminalContext(), &start, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  t.circuit->commit(t.status);
  EXPECT_EQ(t.status.getCode(), -50150);
  EXPECT_TRUE(t.commitOperations().empty());
}

TEST(AnalogTriggerCircuit, WithoutAnOwnerTheSettingsManagerReportsTheMissingManager) {
  tAnalogTriggerTask t(kKLT7610T, false);
  // The false leaves the circuit without an owner. The error comes before the chip is created, so
  // there is none.
  EXPECT_EQ(t.status.getCode(), -50004);
  EXPECT_EQ(t.circuit->getChip(), nullptr);
}

TEST(AnalogTriggerCircuit, TriggerTerminalIsPFI0InAnyCase) {
  tAnalogTriggerTask t(kKLT7610T);
  // A device prefix and the letter case make no difference to the match.
  const struct {
    const char16_t* name;
    u32 expected;
  } cases[] = {{u"PFI0", 1}, {u"pfi0", 1}, {u"/Dev1/PFI0", 1}, {u"PFI1", 0}, {u"", 0}};
  for (const auto& c : cases) {
    tTriggerAttributes a(5016);
    a.source.setValue(tName(c.name), t.status);
    EXPECT_EQ(t.circuit->isAnalogTriggerTerminal(a.source, t.status), c.expected) << t.status.getCode();
  }
}

TEST(AnalogTriggerCircuit, OtherTerminalIs200265ListingPFI0) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  a.source.setUserDesiredValue(tName(u"PFI1"), t.status);
  tTagTrigger start(1);
  t.claimLevel(start, a, kActiveLevelAbove);
  EXPECT_EQ(t.status.getCode(), -200265);
  EXPECT_EQ(t.items(), (Items{"43=attr 5016", "83=str PFI1", "42=str PFI0"}));
  // The terminal is checked before a claim is made, so a refused trigger leaves no trace in the
  // source and type claims.
  EXPECT_FALSE(t.circuit->getSourceClaim().isClaimed());
  EXPECT_FALSE(t.circuit->getTypeClaim().isClaimed());
}

TEST(AnalogTriggerCircuit, LowerCaseTerminalIsAcceptedAsTheBoardsTerminal) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  a.source.setUserDesiredValue(tName(u"pfi0"), t.status);
  tTagTrigger start(1);
  t.claimLevel(start, a, kActiveLevelAbove);
  ASSERT_EQ(t.status.getCode(), 0);
  // Resolving changes no letter case: the name is kept as the user wrote it.
  EXPECT_EQ(std::u16string(a.source.getCurrentValue().view()), u"pfi0");
  EXPECT_TRUE(t.circuit->getSourceClaim().isClaimed());
  // Source code 0 is the trigger terminal; a channel source gives 1.
  EXPECT_EQ(t.circuit->getSourceCode(), 0u);
}

// --- threshold codes --------------------------------------------------------------------------

TEST(AnalogTriggerCodes, AllowedRangeAndCodesOfTheBoards) {
  // Code 256 does not fit 8 bits, so the lowest level that can be set is one step above -10 V: -10
  // + 0.078125 = -9.921875. With 12 bits it is -10 + 0.0048828125 = -9.9951171875. The upper bound
  // is code 0 and stays at 10 V.
  const struct {
    u32 productID;
    f64 lower;
    f64 upper;
  } cases[] = {{kKLT7610T, -9.921875, 10.0}, {kPCI7432T, -9.9951171875, 10.0}, {kPCI7561T, -9.9951171875, 10.0}};
  for (const auto& c : cases) {
    tAnalogTriggerTask t(c.productID);
    const f64kRange allowed = t.circuit->getAllowedLevelRange(kTenVolts, t.status);
    EXPECT_EQ(allowed.low.value, c.lower) << c.productID;
    EXPECT_EQ(allowed.high.value, c.upper);
    EXPECT_EQ(allowed.low.known + allowed.high.known, 2u);
  }
  tAnalogTriggerTask t(kKLT7610T);
  const struct {
    f64 level;
    f64 code;
  } codes[] = {{10.0, 0}, {0.0, 128}, {-9.921875, 255}, {5.0, 64}, {-5.0, 192}};
  for (const auto& c : codes) {
    f64 achieved = -1;
    EXPECT_EQ(t.circuit->levelToCode(c.level, kTenVolts, t.circuit->getCodeRange(), t.circuit->getTerminalContext(),
                                     1, achieved, t.status),
              c.code)
        << c.level;
    // These levels fall on whole steps, for example (10 - 5) / 0.078125 = 64, so nothing is lost
    // in rounding and an exact comparison holds.
    EXPECT_EQ(achieved, c.level);
  }
  EXPECT_EQ(t.status.getCode(), 0);
}

TEST(AnalogTriggerCodes, CalibratedCodesWithoutARetrieverAre50004AndCodeZero) {
  tAnalogTriggerTask t(kKLT7610T);
  // Must come back unchanged: on failure the code returned is 0 and the output is left as it was.
  f64 achieved = 3.0;
  EXPECT_EQ(t.circuit->levelToCalibratedCode(1.0, kTenVolts, t.circuit->getCodeRange(),
                                             t.circuit->getTerminalContext(), 1, achieved, t.status),
            0.0);
  EXPECT_EQ(t.status.getCode(), -50004);
  EXPECT_EQ(achieved, 3.0);
}

// --- commit: codes and modes in the record ----------------------------------------------------

struct tLevelCase {
  u32 productID;
  u32 condition;
  f64 level;
  f64 hysteresis;
  // For level claims the mode depends on the codes and not on the hysteresis asked for: 3 and 4
  // are above and below with two different codes, 1 and 0 the same conditions with equal codes.
  i32 mode;
  u16 upper;
  u16 lower;
  f64 achievedHysteresis;
};

TEST(AnalogTriggerCommit, LevelClaimsGiveModeAndThresholdCodes) {
  // Above 0 V with 1.0 V of hysteresis puts the second limit at -1.0: 11 / 0.078125 = 140.8, code
  // 141, which is -1.015625 V and so 1.015625 V of hysteresis. Below puts it at +1.0: 115.2, code
  // 115. With 0.03 V the limit gives 128.384, which rounds to 128 as well, and the hysteresis
  // vanishes. On 12 bits 11 / 0.0048828125 = 2252.8 gives 2253, or 1.0009765625 V.
  const tLevelCase cases[] = {
      {kKLT7610T, u32(kActiveLevelAbove), 0.0, 1.0, 3, 128, 141, 1.015625},
      {kKLT7610T, u32(kActiveLevelBelow), 0.0, 1.0, 4, 115, 128, 1.015625},
      {kKLT7610T, u32(kActiveLevelAbove), 0.0, 0.03, 1, 128, 128, 0.0},
      {kKLT7610T, u32(kActiveLevelBelow), 0.0, 0.03, 0, 128, 128, 0.0},
      // 12 bits on a range symmetric about 0 V: one step is 20/4096 V.
      {kPCI7561T, u32(kActiveLevelAbove), 0.0, 1.0, 3, 2048, 2253, 1.0009765625},
  };
  for (const tLevelCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.productID << " " << c.condition << " " << c.hysteresis);
    tAnalogTriggerTask t(c.productID);
    tTriggerAttributes a(5016);
    a.set(c.level, c.hysteresis);
    tTagTrigger start(1);
    t.claimLevel(start, a, c.condition);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.circuit->getAchievedHysteresis(), c.achievedHysteresis);
    // The claim writes the hysteresis really reached into the attribute's current value and leaves
    // the value the user asked for alone.
    EXPECT_EQ(a.hysteresis.getCurrentValue(), c.achievedHysteresis);  // the coerced value
    EXPECT_EQ(a.hysteresis.getUserDesiredValue(), c.hysteresis);
    t.circuit->commit(t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.settings().conditionCode, c.mode);
    EXPECT_EQ(t.settings().firstCode, c.upper);
    EXPECT_EQ(t.settings().secondCode, c.lower);
    EXPECT_EQ(t.settings().sourceCode, 0);
    EXPECT_EQ(t.settings().acFlag, 0);
    EXPECT_FALSE(t.circuit->getTypeClaim().isClaimed());  // reset by the commit
  }
}

TEST(AnalogTriggerCommit, WindowClaimGivesModeTwo) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5120);
  a.window(5.0, -5.0);
  tTagTrigger start(1);
  t.claimWindow(start, a, kWindowInside);
  t.circuit->commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.settings().conditionCode, 2);
  // (10 - 5) / 0.078125 = 64 for the top and 15 / 0.078125 = 192 for the bottom; the higher
  // voltage has the lower code and goes first.
  EXPECT_EQ(t.settings().firstCode, 64);
  EXPECT_EQ(t.settings().secondCode, 192);
}

TEST(AnalogTriggerCommit, NonIncreasingRangeIs50150AndKeepsTheClaims) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  a.set(5.0, 0.0);
  tTagTrigger start(1);
  // A channel whose range is one point: its codes come from a degenerate mapping (NaN gives 0).
  nQVTNX100::tAnalogTriggerChannelContext channel;
  channel.inputRange = f64kRange(set(5.0), set(5.0));
  channel.coupling = u32(kCouplingDC);
  // claimSource takes the context by pointer to pointer: set, it stands for a channel source;
  // null, as in the allocation test, it is filled with the terminal's own context.
  nQVTNX100::tAnalogTriggerChannelContext* context = &channel;
  t.circuit->claimSource(a.source, a.coupling, &start, &context, t.status);
  t.circuit->claimLevel(u32(kActiveLevelAbove), a.level, a.hysteresis, channel, &start, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  // Level and both bounds are 5.0, so the claim passes the range check and the bad range is left
  // for the commit to refuse.
  EXPECT_EQ(t.circuit->getLevelCodeClaim().getValue(), 0.0);
  t.circuit->commit(t.status);
  EXPECT_EQ(t.status.getCode(), -50150);
  // A refused commit neither resets the claims nor asks the manager for anything, unlike a
  // successful one.
  EXPECT_TRUE(t.circuit->getTypeClaim().isClaimed());
  EXPECT_TRUE(t.circuit->getRangeClaim().isClaimed());
  EXPECT_FALSE(t.circuit->getSettingsManager().isRegistered());
  EXPECT_TRUE(t.manager.log.empty());
}

// --- claims ------------------------------------------------------------------------------------

TEST(AnalogTriggerClaims, EqualClaimsOfTwoTriggersKeepTheFirstAsOwner) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes startAttributes(5016), referenceAttributes(5100);
  startAttributes.set(0.5, 1.0);
  referenceAttributes.set(0.5, 1.0);
  tTagTrigger start(1), reference(2);
  t.claimLevel(start, startAttributes, kActiveLevelAbove);
  t.claimLevel(reference, referenceAttributes, kActiveLevelAbove);
  ASSERT_EQ(t.status.getCode(), 0);
  // A claim that equals the one already held is accepted without a change of owner. This matters
  // when a later conflict is reported, because the owner is the trigger it names.
  EXPECT_EQ(t.circuit->getSourceClaim().getOwner(), &start);
  EXPECT_EQ(t.circuit->getCouplingClaim().getOwner(), &start);
  EXPECT_EQ(t.circuit->getConditionClaim().getOwner(), &start);
  EXPECT_EQ(t.circuit->getLevelCodeClaim().getOwner(), &start);
  EXPECT_EQ(t.circuit->getHysteresisCodeClaim().getOwner(), &start);
  EXPECT_EQ(t.circuit->getRangeClaim().getOwner(), &start);
}

// A claim of one trigger: a level (a = level, b = hysteresis) or a window (a = top, b = bottom).
struct tClaim {
  u32 tag;
  bool window;
  f64 a;
  f64 b;
};

TEST(AnalogTriggerClaims, ConflictsNameTheNewClaimantFirst) {
  // The number before the equals sign differs by claim, 4 for the level code and 1 for the type,
  // and the value is the tag of the trigger asked to describe itself.
  const struct {
    tClaim first;
    tClaim second;
    Items items;
  } cases[] = {
      // Start and pause trigger with other levels: the level-code claim.
      {{1, false, 1.0, 0.0}, {3, false, 2.0, 0.0}, {"4=u32 3", "4=u32 1"}},
      // An edge and a window in one pass: the type claim.
      {{1, false, 0.0, 0.0}, {2, true, 5.0, -5.0}, {"1=u32 2", "1=u32 1"}},
      // Owners are not compared: a trigger that claims twice conflicts with itself.
      {{1, false, 1.0, 0.0}, {1, false, -1.0, 0.0}, {"4=u32 1", "4=u32 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items.front());
    tAnalogTriggerTask t(kKLT7610T);
    tTagTrigger first(c.first.tag), other(c.second.tag);
    // Equal tags stand for one and the same trigger object, as the last row needs.
    tTagTrigger& second = c.first.tag == c.second.tag ? first : other;
    tTriggerAttributes firstAttributes(5016), secondAttributes(4976);
    for (auto [claim, trigger, attributes] :
         {std::tuple{c.first, &first, &firstAttributes}, std::tuple{c.second, &second, &secondAttributes}}) {
      if (claim.window) {
        attributes->window(claim.a, claim.b);
        t.claimWindow(*trigger, *attributes, kWindowInside);
      } else {
        attributes->set(claim.a, claim.b);
        t.claimLevel(*trigger, *attributes, kActiveLevelAbove);
      }
    }
    EXPECT_EQ(t.status.getCode(), -200261);
    EXPECT_EQ(t.items(), c.items);
    // The later operations of the pass, the commit included, return at once.
    t.circuit->commit(t.status);
    // The commit found the error and left the claims as they were, so the first trigger still
    // holds the type.
    EXPECT_TRUE(t.circuit->getTypeClaim().isClaimed());
    EXPECT_FALSE(t.circuit->getSettingsManager().isRegistered());
  }
}

TEST(AnalogTriggerClaims, WindowBottomNotBelowTopIs200082) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5120);
  // Equal limits are refused too, so the top must be strictly above the bottom. The check comes
  // before the type claim.
  a.window(2.0, 2.0);
  tTagTrigger start(1);
  t.claimWindow(start, a, kWindowInside);
  EXPECT_EQ(t.status.getCode(), -200082);
  EXPECT_EQ(t.items(), (Items{"43=attr 5124", "83=f64 2", "43=attr 5125", "83=f64 2"}));
  EXPECT_FALSE(t.circuit->getTypeClaim().isClaimed());
}

TEST(AnalogTriggerClaims, LevelOutsideTheAllowedRangeIs200077WithTheBounds) {
  // -10.0 V is inside the input range but would need code 256, so it is refused like a level above
  // 10 V. In the last row the level fits but its lower limit -10.9 does not: the room left is -9.9
  // + 9.921875 = 0.021875 V, which becomes the maximum hysteresis.
  const struct {
    f64 level;
    f64 hysteresis;
    u32 attribute;
    Items bounds;
  } cases[] = {
      {10.0001, 0.0, 5018, {"116=f64 -9.92188", "115=f64 10"}},
      {-10.0, 0.0, 5018, {"116=f64 -9.92188", "115=f64 10"}},
      // The hysteresis limit below the range: bounds [0, level - minimum].
      {-9.9, 1.0, 5019, {"116=f64 0", "115=f64 0.021875"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    tAnalogTriggerTask t(kKLT7610T);
    tTriggerAttributes a(5016);
    a.set(c.level, c.hysteresis);
    tTagTrigger start(1);
    t.claimLevel(start, a, kActiveLevelAbove);
    EXPECT_EQ(t.status.getCode(), -200077);
    const Items items = t.items();
    for (const std::string& bound : c.bounds) EXPECT_NE(std::find(items.begin(), items.end(), bound), items.end()) << bound;
    EXPECT_NE(std::find(items.begin(), items.end(), "43=attr " + std::to_string(c.attribute)), items.end());
    EXPECT_EQ(items.back(), "0=str PFI0");  // the claimed source
    EXPECT_FALSE(t.circuit->getLevelCodeClaim().isClaimed());
  }
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  // The upper bound itself is allowed: 10.0 V is code 0.
  a.set(10.0, 0.0);
  tTagTrigger start(1);
  t.claimLevel(start, a, kActiveLevelBelow);
  EXPECT_EQ(t.status.getCode(), 0);
}

// Rejects every conversion to volts with its own error, which the range report replaces.
class tRejectingScaler final : public nQVMEL200::iChannelExpertScaler {
 public:
  f64 scale(f64 value, u32, u32 direction, u32, u32*, nQVMDBG100::tStatus2& status) override {
    // Direction 3 is the one that fails; values asked for in another direction pass through
    // unchanged.
    if (direction == 3) status.setCode(-12345);
    return value;
  }
};

TEST(AnalogTriggerClaims, TheRangeReportReplacesAnEarlierError) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  a.set(1.0, 0.0);
  tRejectingScaler scaler;
  nQVTNX100::tAnalogTriggerChannelContext channel;
  channel.inputRange = kTenVolts;
  channel.scaler = &scaler;
  channel.coupling = u32(kCouplingDC);
  tTagTrigger start(1);
  // The level of 1.0 V lies well inside the range, so the conversion failure alone leads to
  // -200077, and the scaler's -12345 does not survive.
  t.circuit->claimLevel(u32(kActiveLevelAbove), a.level, a.hysteresis, channel, &start, t.status);
  EXPECT_EQ(t.status.getCode(), -200077);
}

// A channel source's range error is explained through the task's channel facade: a channel the task
// does not know leaves no lookup object (-50004); a known one whose value lies outside the bounds
// leaves the range error.
TEST(AnalogTriggerClaims, RangeErrorOfAChannelSourceGoesThroughTheChannelFacade) {
  for (const bool entered : {false, true}) {
    SCOPED_TRACE(entered);
    tAnalogTriggerTask t(kKLT7610T);
    nChannelExpertTest::tPlainExpert expert('a');
    expert.initialize(tName(u"ai0"), &t.manager, nullptr, t.status);
    // Without this entry the manager cannot find ai0 by name, and the missing object replaces the
    // range error.
    if (entered) t.manager.setChannelExpert(tName(u"ai0"), &expert, t.status);
    nQVTNX100::tAnalogTriggerChannelContext channel;
    channel.inputRange = kTenVolts;
    channel.channel = &expert;
    channel.coupling = u32(kCouplingDC);
    tTriggerAttributes a(5016);
    a.set(10.5, 0.0);
    tTagTrigger start(1);
    t.circuit->claimLevel(u32(kActiveLevelAbove), a.level, a.hysteresis, channel, &start, t.status);
    EXPECT_EQ(t.status.getCode(), entered ? -200077 : -50004);
  }
}

TEST(AnalogTriggerClaims, ChannelCouplingIsFollowedOrConflicts) {
  // Shared by both halves, which differ in whether the user has set a coupling on the trigger.
  nQVTNX100::tAnalogTriggerChannelContext channel;
  channel.inputRange = kTenVolts;
  channel.coupling = u32(kCouplingAC);
  channel.selector = 7;
  {
    tAnalogTriggerTask t(kKLT7610T);
    tTriggerAttributes a(5016);
    tTagTrigger start(1);
    nQVTNX100::tAnalogTriggerChannelContext* context = &channel;
    t.circuit->claimSource(a.source, a.coupling, &start, &context, t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    // The user set no coupling, so the attribute follows the channel and the claim takes AC from
    // it.
    EXPECT_EQ(a.coupling.getCurrentValue(), kCouplingAC);
    EXPECT_EQ(t.circuit->getACFlag(), 1u);
    EXPECT_EQ(t.circuit->getSourceCode(), 1u);
    EXPECT_EQ(t.circuit->getChannelSelector(), 7u);
    t.circuit->claimLevel(u32(kActiveLevelAbove), a.level, a.hysteresis, channel, &start, t.status);
    t.circuit->commit(t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.settings().sourceCode, 1);
    EXPECT_EQ(t.settings().channelSelector, 7u);
    EXPECT_EQ(t.settings().acFlag, 1);
    // The lock-out routes are compiled for a channel source too.
    EXPECT_EQ(routeText(zrkOf(t).getInputLockOutRoute()), "PFI0InputLockOut>AnalogComparisonEvent");
    EXPECT_EQ(routeText(zrkOf(t).getOutputLockOutRoute()), "PFI0OutputLockOut>ai/SafeStartTrigger");
  }
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  // Now the user's DC stands against the channel's AC. Neither gives way, and the report names the
  // source, the trigger's coupling and then the channel's coupling under ID 100.
  a.coupling.setUserDesiredValue(kCouplingDC, t.status);
  tTagTrigger start(1);
  nQVTNX100::tAnalogTriggerChannelContext* context = &channel;
  t.circuit->claimSource(a.source, a.coupling, &start, &context, t.status);
  EXPECT_EQ(t.status.getCode(), -200261);
  EXPECT_EQ(t.items(), (Items{"43=attr 5016", "83=str PFI0", "43=attr 5017", "83=enum 5017:10050", "43=attr 100",
                              "83=enum 100:10045"}));
}

TEST(AnalogTriggerClaims, NoStaleClaimInTheNextPass) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  a.set(1.0, 0.0);
  tTagTrigger start(1), reference(2);
  t.claimLevel(start, a, kActiveLevelAbove);
  t.circuit->commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  // Next pass: another trigger, another coupling and level, no conflict with the last pass.
  a.coupling.setUserDesiredValue(kCouplingAC, t.status);
  a.set(-1.0, 0.0);
  // The last commit has already dropped its claims, so this reset finds none; it is needed after a
  // pass that ended without a successful commit.
  t.circuit->resetClaims(t.status);
  t.claimLevel(reference, a, kActiveLevelBelow);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.circuit->getCouplingClaim().getValue(), u32(kCouplingAC));
  EXPECT_EQ(t.circuit->getCouplingClaim().getOwner(), &reference);
}

TEST(AnalogTriggerClaims, ResetClaimsUnderAnErrorChangesNothing) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  tTagTrigger start(1);
  t.claimLevel(start, a, kActiveLevelAbove);
  // Both calls return at once on a status that already holds an error, so the claims of a broken
  // pass stay until a reset with a good status.
  tStatus2 failed;
  failed.setCode(-1);
  t.circuit->resetClaims(failed);
  EXPECT_TRUE(t.circuit->getTypeClaim().isClaimed());
  t.circuit->commit(failed);  // a commit under an error resets nothing either
  EXPECT_TRUE(t.circuit->getTypeClaim().isClaimed());
}

// --- the chip: PFI0 for analog or digital use --------------------------------------------------

TEST(ZRKAnalogTrigger, DigitalAndAnalogUseOfPFI0InOnePassIs200330) {
  tAnalogTriggerTask t(kKLT7610T);
  nQVTNX100::iChipAnalogTriggerSubExpert& chip = *t.circuit->getChip();
  auto& zrk = *nQVORB100::castTo<nQVTNX100::tZRKAnalogTriggerSubExpert>(&chip);
  tTagTrigger start(1), reference(2);
  chip.checkDigitalSource(tName(u"PFI1"), &start, t.status);
  // Use 0 is free, 1 digital and 2 analog. A digital source on another terminal leaves it free.
  EXPECT_EQ(zrk.getTerminalUse(), 0u);
  chip.checkDigitalSource(tName(u"pfi0"), &start, t.status);
  EXPECT_EQ(zrk.getTerminalUse(), 1u);
  tTriggerAttributes a(5016);
  t.claimLevel(reference, a, kActiveLevelAbove);
  EXPECT_EQ(t.status.getCode(), -200330);
  EXPECT_EQ(t.items(), (Items{"1=u32 1", "2=u32 1", "1=u32 2", "2=u32 2"}));
  // After the reset a digital trigger takes PFI0 again, even after an analog one.
  t.status.clear();
  // The status has to be cleared first, because resetClaims does nothing under an error and PFI0
  // would stay taken.
  t.circuit->resetClaims(t.status);
  t.claimLevel(reference, a, kActiveLevelAbove);
  EXPECT_EQ(zrk.getTerminalUse(), 2u);
  t.circuit->resetClaims(t.status);
  chip.checkDigitalSource(tName(u"PFI0"), &start, t.status);
  EXPECT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(zrk.getTerminalUser(), &start);
}

// --- registration over passes and the emulated circuit ---------------------------------------

TEST(AnalogTriggerCommit, RecordAddedChangedAndWithdrawnOverThreePasses) {
  tAnalogTriggerTask t(kKLT7610T);
  const std::string id = std::to_string(t.circuit->getSettingsManager().getPrimitiveID());
  tTriggerAttributes a(5016);
  a.set(0.0, 1.0);
  tTagTrigger start(1);
  // The first commit adds the record and the second, with the same claims, reports a change of it.
  for (u32 pass = 0; pass < 2; ++pass) {
    t.circuit->resetClaims(t.status);
    t.claimLevel(start, a, kActiveLevelAbove);
    t.circuit->commit(t.status);
  }
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.commitOperations().back().code, 1u);
  // A pass without claims withdraws the record: the reset is followed by the commit with nothing
  // in between.
  t.circuit->resetClaims(t.status);
  t.circuit->commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  std::vector<std::string> circuitLog;
  for (const std::string& entry : t.manager.log)
    if (entry.find(" " + id) != std::string::npos) circuitLog.push_back(entry);
  EXPECT_EQ(circuitLog, (std::vector<std::string>{"add " + id + " nQVTNR100::tBaseAnalogTriggerSupervisor",
                                                  "change " + id, "remove " + id}));
  // Three records, the circuit's and the two routes, with an add, a change and a removal for each
  // make nine entries.
  EXPECT_EQ(t.manager.log.size(), 9u);  // the chip's two lock-out routes go the same way
  EXPECT_FALSE(t.circuit->getSettingsManager().isRegistered());
  EXPECT_TRUE(t.commitOperations().empty());
  EXPECT_TRUE(t.uncommitOperations().empty());
}

TEST(AnalogTriggerCommit, AFailedWithdrawalStillMarksTheRecordUnregistered) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  tTagTrigger start(1);
  t.claimLevel(start, a, kActiveLevelAbove);
  t.circuit->commit(t.status);
  ASSERT_TRUE(t.circuit->getSettingsManager().isRegistered());
  t.manager.failRemoval = true;
  // The commit above dropped the claims, so this one is a pass without claims and tries the
  // removal. The registered mark goes although the manager refuses.
  t.circuit->commit(t.status);
  EXPECT_EQ(t.status.getCode(), -50150);
  EXPECT_FALSE(t.circuit->getSettingsManager().isRegistered());
}

TEST(AnalogTriggerCommit, ATerminalSourceLeavesTheChannelSelector) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  tTagTrigger start(1);
  nQVTNX100::tAnalogTriggerChannelContext channel;
  channel.inputRange = kTenVolts;
  channel.coupling = u32(kCouplingDC);
  channel.selector = 12;
  nQVTNX100::tAnalogTriggerChannelContext* context = &channel;
  t.circuit->claimSource(a.source, a.coupling, &start, &context, t.status);
  t.circuit->claimLevel(u32(kActiveLevelAbove), a.level, a.hysteresis, channel, &start, t.status);
  t.circuit->commit(t.status);
  // The helper claims the terminal itself, so the source code goes back to 0 while the selector 12
  // from the first pass stays in the record.
  t.claimLevel(start, a, kActiveLevelAbove);  // next pass: PFI0
  t.circuit->commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.settings().sourceCode, 0);
  EXPECT_EQ(t.settings().channelSelector, 12u);
}

TEST(AnalogTriggerCommit, ControlOperationsArmAndDisarmTheEmulatedCircuit) {
  tAnalogTriggerTask t(kKLT7610T);
  tTriggerAttributes a(5016);
  a.set(0.0, 1.0);
  tTagTrigger start(1);
  t.circuit->resetClaims(t.status);
  t.claimLevel(start, a, kActiveLevelAbove);
  t.circuit->commit(t.status);
  const auto commits = t.commitOperations();
  const auto uncommits = t.uncommitOperations();
  ASSERT_EQ(t.status.getCode(), 0);
  const u32 id = t.circuit->getSettingsManager().getPrimitiveID();
  // The chip's lock-out routes first and {ID, 1} last; {ID, 4} first on the way back.
  ASSERT_EQ(commits.size(), 3u);
  EXPECT_EQ(commits.back().primitiveID, id);
  EXPECT_EQ(commits.back().code, 1u);
  ASSERT_EQ(uncommits.size(), 3u);
  EXPECT_EQ(uncommits.front().primitiveID, id);
  EXPECT_EQ(uncommits.front().code, 4u);
  EXPECT_EQ(uncommits[1].primitiveID, commits[0].primitiveID);  // the chip's order is its commit order

  nTarnEmu::tAnalogTriggerCircuit& circuit = *t.emulated->analogTrigger();
  // The input starts below the lower limit of about -1.016 V, so the later rise to 2.0 V passes
  // the upper limit of 0 V and counts as one event.
  circuit.setPFI0Voltage(-2.0);
  ASSERT_EQ(nRouteTest::bankText(*t.emulated), "");
  t.run(commits);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_NE(nRouteTest::bankText(*t.emulated), "");  // the lock-out routes
  nTarnEmu::tAnalogTriggerState state = circuit.state();
  EXPECT_TRUE(state.armed);
  EXPECT_EQ(state.mode, 3);
  EXPECT_EQ(state.upperCode, 128);
  EXPECT_EQ(state.lowerCode, 141);
  EXPECT_EQ(state.source, 0);
  circuit.setPFI0Voltage(2.0);
  EXPECT_EQ(circuit.state().events, 1u);
  t.run(uncommits);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_FALSE(circuit.state().armed);
  EXPECT_EQ(nRouteTest::bankText(*t.emulated), "");
  // The supervisor offers no other control.
  t.run({{id, 2}});
  EXPECT_EQ(t.status.getCode(), -50256);
}

TEST(ZRKAnalogTrigger, ReleaseGivesBothLockOutRoutesUp) {
  tAnalogTriggerTask t(kKLT7610T);
  tStatus2& status = t.status;
  zrkOf(t).commit(status);
  ASSERT_EQ(status.getCode(), 0);
  // Cleared by hand, so that a dirty mark seen afterwards can come from the release alone.
  zrkOf(t).getInputLockOutRoute().setDirty(0);
  zrkOf(t).getOutputLockOutRoute().setDirty(0);
  zrkOf(t).release(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(zrkOf(t).getInputLockOutRoute().isDirty(), 1u);
  EXPECT_EQ(zrkOf(t).getOutputLockOutRoute().isDirty(), 1u);
  nRouteTest::tRecordingCollector commits;
  zrkOf(t).addCommitControlOperations(commits, status);
  EXPECT_TRUE(commits.items.empty());
}
// Every failing allocation of a pass, from construction to the control operations, ends the pass
// with -50352; the pass after it runs clean.
TEST(AnalogTriggerAllocation, EachFailingAllocationIsReported) {
  tAnalogTriggerTask t(kKLT7610T);
  // Each pass builds a circuit of its own on the same manager, so the task's circuit goes first.
  t.circuit.reset();
  const auto pass = [&](tStatus2& status) {
    std::unique_ptr<tAnalogTriggerSubExpert> circuit(nQVTNR100::newPlatformObject<tAnalogTriggerSubExpert>(
        status, &t.manager, nPRD::tPrdRef<nPRD::IprdObject>(), &t.utilities, t.device, &t.block, t.board, status));
    // The object itself could not be allocated; the status already carries the error.
    if (!circuit) return;
    tTriggerAttributes a(5016), b(5100);
    a.set(0.0, 1.0);
    tTagTrigger start(1), pause(3);
    nQVTNX100::tAnalogTriggerChannelContext* context = nullptr;
    circuit->resetClaims(status);
    circuit->claimSource(a.source, a.coupling, &start, &context, status);
    // After a failed claimSource the context may still be null.
    if (context) circuit->claimLevel(u32(kActiveLevelAbove), a.level, a.hysteresis, *context, &start, status);
    b.source.setUserDesiredValue(tName(u"PFI1"), status);
    // The refusal is expected, so it gets its own status and does not end the pass. Another code,
    // such as a failed allocation while the description is built, is merged into the pass.
    tStatus2 refused;
    nQVTNX100::tAnalogTriggerChannelContext* other = nullptr;
    circuit->claimSource(b.source, b.coupling, &pause, &other, refused);  // -200265 and its description
    if (refused.getCode() != -200265) status.merge(refused);
    circuit->commit(status);
    nRouteTest::tRecordingCollector operations;
    circuit->addCommitControlOperations(operations, status);
    circuit->resetClaims(status);
    circuit->commit(status);  // withdrawn
  };
  u64 n = 1;
  // Allocation n fails in round n. The loop ends with the first pass that meets no failure, when n
  // exceeds the number of allocations made; 2000 keeps it finite.
  for (; n < 2000; ++n) {
    tStatus2 status;
    nQVPAL100::memFailAfter(n);
    pass(status);
    nQVPAL100::memClearFault();
    if (status.getCode() == 0) break;
    ASSERT_EQ(status.getCode(), -50352) << "allocation " << n;
  }
  // n above 1 proves that at least one allocation was made to fail, and n below 2000 that a clean
  // pass was reached.
  EXPECT_GT(n, 1u);
  EXPECT_LT(n, 2000u);
}
}  // namespace
