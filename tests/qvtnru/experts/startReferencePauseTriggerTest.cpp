// The start trigger's delay, the reference trigger's count and the pause trigger's null export on an
// emulated KLT-7610T, each trigger configured on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/triggerTask.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNX100::tRouteName;
using nTestSupport::tTriggerTask;
using tItems = std::vector<std::string>;

// The largest u32 serves as an upper limit that the tick counts within range never reach, and as
// the value an oversized count saturates to.
constexpr u32 kMax = 4294967295u;
// Value-initialised, so known is 0. It stands for a missing rate as an input and for "no rate" as
// an expected result.
const f64k kUnset{};
f64k known(f64 v) { return f64k{v, 1}; }


// GoogleTest builds a new fixture for each TEST_F, so attribute values set in one test never reach
// another. Within a test all passes share one task, and what one pass sets stays set for the next.
struct Triggers : testing::Test {
  Triggers() { EXPECT_EQ(task.status.getCode(), 0); }
  nQVTNX100::tStartTriggerExpert& start() { return *task.road->start(); }
  nQVTNX100::tReferenceTriggerExpert& reference() { return *task.road->reference(); }
  nQVTNX100::tPauseTriggerExpert& pause() { return *task.road->pause(); }
  // Writes both attributes, so a table case replaces the units and delay left by the case before
  // it. Its own status keeps a setter failure apart from the code that the pass under test
  // reports.
  void setDelay(i32 units, f64 delay) {
    tStatus2 s;
    start().getDelayUnitsAttribute().setUserDesiredValue(units, s);
    start().getDelayAttribute().setUserDesiredValue(delay, s);
    EXPECT_EQ(s.getCode(), 0);
  }
  // The start trigger's pass; delayTicks starts at 12345 to tell whether it was written.
  u32 configureStart(const f64k& sampleRate, const f64k& timebase, u32 minimum, u32 maximum, tStatus2& s,
                     nQVMEL200::tAttribute<nQVMEL200::tWideString>* conflict = nullptr) {
    u32 ticks = 12345;
    // The route name is passed twice and the optional pointers stay null, except for conflict,
    // which a test supplies to provoke the conflict error.
    start().configure(task.road->sampleTimingType(), task.road->circuit(), sampleRate, timebase, conflict, minimum,
                      maximum, ticks, nullptr, startTrigger, startTrigger, s, nullptr);
    return ticks;
  }

  tTriggerTask task;
  const tRouteName startTrigger{u"ai/StartTrigger"};
};

// Checks the tick count handed back, the status, and the delay the attribute reports afterwards,
// which shows whether rounding was written back to the user's units.
TEST_F(Triggers, TheStartDelayBecomesWholeTicksWithinTheLimits) {
  struct tCase {
    const char* what;
    i32 units;
    f64 delay;
    f64k sampleRate;
    f64k timebase;
    u32 minimum;
    u32 maximum;
    i32 code;
    u32 ticks;
    // In the units of the case, so a rounded count is converted back before it is compared: 31
    // ticks at 20 MHz are 1.55e-6 s.
    f64 grantedDelay;
    tItems items;
  };
  // Two sample periods at 1000 Hz last 2 ms, which is 40000 ticks of 20 MHz. Outside the limits
  // the count is clamped but the delay stays as requested, and the error names the limit in the
  // user's units: 50000 ticks are 2.5 sample periods, 1000000 ticks are 0.05 s. Without a timebase
  // the count is not written at all, so 12345 remains.
  const tCase cases[] = {
      {"ticks", 10304, 2.0, known(1000), known(20e6), 2, kMax, 0, 2, 2.0, {}},
      {"seconds", 10364, 1.5e-6, known(1000), known(20e6), 2, kMax, 0, 30, 1.5e-6, {}},
      {"seconds, rounded up", 10364, 1.52e-6, known(1000), known(20e6), 2, kMax, 0, 31, 1.55e-6, {}},
      {"sample periods", 10286, 2.0, known(1000), known(20e6), 2, kMax, 0, 40000, 2.0, {}},
      {"within 1e-8 of a whole tick", 10304, 5.0000000001, known(1000), known(20e6), 2, kMax, 0, 5, 5.0, {}},
      {"below the minimum", 10286, 2.0, known(1000), known(20e6), 50000, kMax, -200333, 50000, 2.0,
       {"43=attr 6230", "83=f64 2", "116=f64 2.5"}},
      {"above the maximum", 10364, 1.0, known(1000), known(20e6), 2, 1000000, -200334, 1000000, 1.0,
       {"43=attr 6230", "83=f64 1", "115=f64 0.05"}},
      {"seconds without a timebase", 10364, 1.0, known(1000), kUnset, 2, kMax, -200149, 12345, 1.0, {}},
      {"sample periods without a timebase", 10286, 1.0, known(1000), kUnset, 2, kMax, -200149, 12345, 1.0, {}},
      // 0 x timebase / 0: no tick count at all.
      {"sample periods without a sample rate", 10286, 0.0, kUnset, known(20e6), 2, kMax, -213706, 0, 0.0, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    setDelay(c.units, c.delay);
    tStatus2 s;
    EXPECT_EQ(configureStart(c.sampleRate, c.timebase, c.minimum, c.maximum, s), c.ticks);
    EXPECT_EQ(s.getCode(), c.code);
    // An empty list means the description is not compared, not that it must be empty.
    if (!c.items.empty()) {
      EXPECT_EQ(nQVTest::itemTexts(s.getDescription()), c.items);
    }
    const f64 granted = start().getDelayAttribute().getCurrentValue();
    // The tolerance is relative, so a granted delay of 0 has to match exactly.
    EXPECT_NEAR(granted, c.grantedDelay, std::fabs(c.grantedDelay) * 1e-12);
  }
  // The trigger itself comes from "Software" at type 10230.
  EXPECT_EQ(std::u16string(nRouteTest::routeSpecifierOf(*start().getInputRoute()).getSource().view()), u"Software");
}

// Calls the rounding function directly, to reach values that are awkward to produce through a
// delay and a timebase.
TEST_F(Triggers, TickRoundingKeepsNearWholeCountsAndGivesZeroForNaN) {
  struct tCase {
    f64 ticks;
    u32 expected;
  };
  // Counts round up, so 30.4 gives 31, unless they lie within the tolerance of a whole number:
  // 1e-10 above 5 stays 5, while 2e-8 above gives 6. Negative values and NaN give 0. 4294967296 is
  // one more than a u32 holds and, like infinity, saturates.
  const tCase cases[] = {{30.4, 31}, {5.0000000001, 5}, {5.00000002, 6}, {0.0, 0}, {-3.0, 0},
                         {4294967296.0, kMax}, {std::numeric_limits<f64>::quiet_NaN(), 0},
                         {std::numeric_limits<f64>::infinity(), kMax}};
  for (const tCase& c : cases) EXPECT_EQ(nQVTNX100::roundDelayTicks(c.ticks), c.expected) << c.ticks;
}

TEST_F(Triggers, ADelayWithAConflictingAttributeIsMinus200436) {
  nQVMEL200::tAttribute<nQVMEL200::tWideString> conflict(7000);
  tStatus2 s;
  // This value comes back as the first "83" item of the error, directly after the attribute's ID
  // 7000.
  conflict.setUserDesiredValue(tRouteName(u"OnDemand"), s);
  // Neither delay nor units set: no conflict.
  EXPECT_EQ(configureStart(known(1000), known(20e6), 2, kMax, s, &conflict), 2u);
  EXPECT_EQ(s.getCode(), 0);
  // Setting the delay alone is enough for the conflict. The pass then stops before it writes a
  // count, so the sentinel 12345 comes back.
  start().getDelayAttribute().setUserDesiredValue(4.0, s);
  EXPECT_EQ(configureStart(known(1000), known(20e6), 2, kMax, s, &conflict), 12345u);
  EXPECT_EQ(s.getCode(), -200436);
  EXPECT_EQ(nQVTest::itemTexts(s.getDescription()),
            (tItems{"43=attr 7000", "83=str OnDemand", "43=attr 6230", "83=f64 4"}));
  // A fresh status, because s still holds the error and description of the previous pass.
  tStatus2 both;
  start().getDelayUnitsAttribute().setUserDesiredValue(10364, both);
  // With the units set as well, the description gains a third attribute and value pair after the
  // delay's.
  configureStart(known(1000), known(20e6), 2, kMax, both, &conflict);
  EXPECT_EQ(nQVTest::itemTexts(both.getDescription()), (tItems{"43=attr 7000", "83=str OnDemand", "43=attr 6230",
                                                               "83=f64 4", "43=attr 6344", "83=enum 6344:10364"}));
}

TEST_F(Triggers, TheDelayRateIsThatOfTheDelaysPeriod) {
  struct tCase {
    i32 units;
    f64 delay;
    f64k sampleRate;
    f64k expected;
  };
  const f64 inf = std::numeric_limits<f64>::infinity();
  // Half a second gives 2 Hz, and four sample periods at 1000 Hz give 250 Hz. A zero delay gives
  // an infinite rate that still counts as known. A delay in ticks has no known rate here, nor has
  // one in sample periods without a sample rate.
  const tCase cases[] = {
      {10304, 2.0, known(1000), kUnset},      {10364, 0.5, known(1000), known(2.0)},
      {10364, 0.0, known(1000), known(inf)},  {10286, 2.0, kUnset, kUnset},
      {10286, 4.0, known(1000), known(250.0)},
  };
  for (const tCase& c : cases) {
    setDelay(c.units, c.delay);
    tStatus2 s;
    // Starts as a known 99, so a call that leaves the result untouched fails the cases that expect
    // an unknown rate.
    f64k out{99.0, 1};
    EXPECT_EQ(&start().getDelayRate(out, c.sampleRate, s), &out);
    EXPECT_EQ(s.getCode(), 0);
    EXPECT_EQ(out.known, c.expected.known) << c.units << " " << c.delay;
    // The value is compared only when a rate is expected, and exactly, which also works for
    // infinity.
    if (c.expected.known) {
      EXPECT_EQ(out.value, c.expected.value) << c.units << " " << c.delay;
    }
  }
}

TEST_F(Triggers, TheReferenceCountNeedsAFiniteAcquisition) {
  nTravex::tAITriggerRoad& road = *task.road;
  // Runs one pass with the given trigger and acquisition types and a requested count of 1000. The
  // count starts at 77 to tell whether the pass wrote it.
  const auto configure = [&](i32 type, i32 acquisition, tStatus2& s) {
    u64 count = 77;
    reference().getTypeAttribute().setUserDesiredValue(type, s);
    road.acquisitionType().setUserDesiredValue(acquisition, s);
    reference().getCountAttribute().setUserDesiredValue(1000, s);
    // The passes share one circuit, so the claims of the previous pass are dropped before the next
    // one routes.
    road.circuit()->resetClaims(s);
    reference().configure(road.sampleTimingType(), road.acquisitionType(), road.circuit(), count, nullptr, nullptr,
                          nullptr, s, nullptr);
    return count;
  };
  tStatus2 s;
  // The requested 1000 is ignored for this type, and the 77 is overwritten with 0.
  EXPECT_EQ(configure(10230, 10123, s), 0u);  // whatever the acquisition type
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_EQ(std::u16string(nRouteTest::routeSpecifierOf(*reference().getInputRoute()).getDestinations()[0].view()),
            u"ai/ReferenceTrigger");
  EXPECT_EQ(configure(10099, 10178, s), 1000u);
  EXPECT_EQ(s.getCode(), 0);
  // The error does not suppress the count: 1000 is still written, and the status alone tells this
  // pass from the accepted one.
  EXPECT_EQ(configure(10099, 10123, s), 1000u);
  EXPECT_EQ(s.getCode(), -200358);
  // Both halves of the contradiction are reported, the trigger type first and then the acquisition
  // type.
  EXPECT_EQ(nQVTest::itemTexts(s.getDescription()),
            (tItems{"43=attr 5145", "83=enum 5145:10099", "43=attr 4864", "83=enum 4864:10123"}));
}

TEST_F(Triggers, EachTriggerAcceptsItsOwnTypes) {
  struct tCase {
    u32 which;  // 0 start, 1 reference, 2 pause
    i32 type;
    i32 code;
  };
  // The same type can be refused by one trigger and known to another: 10152 gives -50150 for start
  // and reference, but the pause trigger gets past the type check and fails later with -200797.
  const tCase cases[] = {{0, 10152, -50150}, {1, 10152, -50150}, {2, 10150, -50150}, {0, 10101, 0}, {2, 10152, -200797}};
  for (const tCase& c : cases) {
    // A new task for each case, so the compile count checked below starts at zero and no earlier
    // type or error carries over.
    tTriggerTask fresh;
    nTravex::tAITriggerRoad& road = *fresh.road;
    tStatus2 s;
    nQVTNX100::tTriggerExpert* triggers[] = {road.start(), road.reference(), road.pause()};
    // Bypasses the capability range, as a type outside it would reach the pass.
    triggers[c.which]->getTypeAttribute().setRange(nullptr);
    triggers[c.which]->getTypeAttribute().setUserDesiredValue(c.type, s);
    // The acquisition type that the reference trigger accepts, so that -200358 cannot hide the
    // code under test.
    road.acquisitionType().setUserDesiredValue(10178, s);
    if (c.which == 2) road.pause()->getInputRoute()->getSourceAttribute().setUserDesiredValue(tRouteName(u""), s);
    road.verify(s);
    EXPECT_EQ(s.getCode(), c.code) << c.which << " " << c.type;
    // A refused type routes nothing.
    if (c.code == -50150) {
      EXPECT_EQ(nRouteTest::routeSpecifierOf(*triggers[c.which]->getInputRoute()).callCount(nQVMRU220::tRouteSpecifier::kCompile), 0u);
    }
  }
}

// Calls the export route's operations directly and then verifies the whole road. Neither may
// compile a route, add an operation or raise an error.
TEST_F(Triggers, ThePauseTriggerNeverExports) {
  nQVTNX100::tPauseTriggerExpert::tNullOutputRouteExpert& null = *pause().getExportRoute();
  tStatus2 s;
  // The lookup by ID finds nothing, although the route does hold an export attribute with this ID,
  // as checked further down.
  EXPECT_EQ(null.getAttribute(5653, s), nullptr);
  null.exportToDestinations(tRouteName(u"ai/PauseTrigger"), 0, s, nullptr);
  null.routeToDestination(tRouteName(u"ai/PauseTrigger"), tRouteName(u"PFI1"), 0, s);
  nRouteTest::tRecordingCollector collector;
  null.addCommitControlOperations(collector, s);
  null.addUncommitControlOperations(collector, s);
  EXPECT_TRUE(collector.items.empty());
  EXPECT_EQ(nRouteTest::routeSpecifierOf(null).callCount(nQVMRU220::tRouteSpecifier::kCompile), 0u);
  // Initialized as an output route with export attribute 5653, which it never reads.
  EXPECT_EQ(null.getExportAttribute().getID(), 5653u);
  EXPECT_EQ(s.getCode(), 0);

  // Type 10230: "High" through the level route's native inversion.
  task.road->verify(s);
  // Fatal on failure, because the checks below read the route that verify has set up.
  ASSERT_EQ(s.getCode(), 0);
  const nQVMRU220::tRouteSpecifier& input = nRouteTest::routeSpecifierOf(*pause().getInputRoute());
  EXPECT_EQ(std::u16string(input.getSource().view()), u"High");
  EXPECT_EQ(std::u16string(input.getDestinations()[0].view()), u"ai/PauseTrigger");
  EXPECT_EQ(input.getSignalModifiers(), 2u);
  // Checked again, since the first check came before verify ran the pause trigger's own pass.
  EXPECT_EQ(nRouteTest::routeSpecifierOf(null).callCount(nQVMRU220::tRouteSpecifier::kCompile), 0u);
}
}  // namespace
