// The master timebase sub-expert of a timing expert created by name for a KLT-7610T with its row's
// AI timing defaults: the sample-clock timebase for each kind of source, the master timebase check,
// the rate estimate, the reports with their descriptions, and what it does without its routes.
#include "qvtnru/experts/tMasterTimebaseSubExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/orb/tRecordingObjectWriter.h"
#include "qvtnru/experts/roundToU32.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/timingTask.h"

using nQVMDBG100::tStatus2;
using nQVTNX100::tMasterTimebaseSubExpert;
using nQVTNR100::f64k;
using tItems = std::vector<std::string>;

namespace {
// No rate in these tables is negative, so -1 can stand for "not known", and one EXPECT_EQ then
// compares the value and the known flag together.
constexpr f64 kUnknown = -1.0;
constexpr const char* kSource = "tMasterTimebaseSubExpert";
const nQVTVXS100::tCaseInsensitiveBasicString kDestination(u"ai/SampleClockTimebase");

std::string text(const nQVPAL100::tWString& s) { return nQVTest::narrow(s); }
// A number left in an f64k that is not known is ignored; the result is then kUnknown whatever the
// value field holds.
f64 rate(f64k known) { return known.known ? known.value : kUnknown; }

// The user's value of an attribute, set through the attribute layer's import (state 1).
template <class T>
void importValue(nQVMEL200::tAttribute<T>& attribute, T value, tStatus2& status) {
  // The import takes a reader and not a value, so the value is written to a buffer and read back
  // from the same bytes. The reader is given the writer's data, so the writer has to stay in scope
  // until the import is done.
  nQVORB100::tBufferObjectWriter writer;
  nQVMEL200::nAttributeValue::write(writer, value, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  attribute.importUserDesiredValue(reader, status);
}

// gtest builds a new fixture for each test, so user values set in one test do not reach the next.
// SetUp ends a test whose task could not be built before the sub-expert is touched.
class MasterTimebaseTask : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(t_.status.getCode(), 0); }
  tMasterTimebaseSubExpert& timebases() { return t_.timebases(); }
  // Looks the route up anew at each call and dereferences it at once, so it is usable only on a
  // sub-expert that has its timebase route.
  const nQVMRU220::tRouteSpecifier& timebaseRoute() { return t_.specifier(*timebases().getTimebaseRoute()); }

  nTestSupport::tTimingTask t_;
};
}  // namespace

// Each row sets the user's values on a new task, runs the master check and then verify. Rows
// without an error go on to the rate and the route; rows with one check the report and the divisor
// left behind. The attributes are 4872 for the source, 4869 for the divisor, 4867 for the rate,
// 4931 for the master's source and 5269 for the master's rate.
TEST(MasterTimebase, SettlesTheSampleClockTimebaseForEachKindOfSource) {
  const struct {
    const char* name;
    const char16_t* source;  // null: the default, "MasterTimebase"
    u32 userDivisor;         // 0: not set
    // An internal source compares this with its own rate, allowing a tiny difference: 5e-8 above
    // 20 MHz passes and 2e-7 above it is refused, though the report's text shows the refused rate
    // as plain 2e+07.
    f64 userRate;            // 0: not set
    bool externalMaster;     // the master timebase from SYNK7 without a rate of its own
    // Decides the divisor only for the default source with neither divisor nor rate set: 200 gives
    // 200 and 1 gives 1. The internal 20 MHz source settles on 1 although 200 is offered here.
    u32 defaultDivisor;
    i32 code;
    i32 line;
    // For the default source a user's rate is turned into the nearest whole divisor: 20e6 / 100000
    // = 200, which has a route, while 20e6 / 150000 = 133.33 becomes 133, which has none and is
    // reported.
    u32 divisor;
    f64 timebaseRate;  // kUnknown: not known
    // Divisor 1 is routed from the master timebase itself and divisor 200 from its Div200
    // terminal. Another terminal is routed from under its own name, with divisor 1.
    const char* routedFrom;
    // The items come in pairs, an attribute and then its value in the report, such as attribute
    // 4869 followed by 133. With no master rate the divisor cannot be worked out, and its value is
    // shown as "-".
    tItems items;
  } rows[] = {
      {"internal 20 MHz", u"20MHzTimebase", 0, 0, false, 200, 0, 0, 1, 20e6, "MasterTimebase", {}},
      {"internal 20 MHz, a close rate", u"20MHzTimebase", 0, 20000000.00000005, false, 200, 0, 0, 1, 20e6,
       "MasterTimebase", {}},
      {"internal 20 MHz, a rate not close", u"20MHzTimebase", 0, 20000000.0000002, false, 200, -200308, 313, 1, 0,
       "", {"43=attr 4872", "25=str 20MHzTimebase", "43=attr 4867", "25=f64 2e+07"}},
      {"internal 20 MHz, another divisor", u"20MHzTimebase", 200, 0, false, 1, -200309, 306, 200, 20e6, "",
       {"43=attr 4872", "25=str 20MHzTimebase", "43=attr 4869", "25=u32 200"}},
      {"internal 20 MHz, another rate", u"20MHzTimebase", 0, 10e6, false, 1, -200308, 313, 1, 20e6, "",
       {"43=attr 4872", "25=str 20MHzTimebase", "43=attr 4867", "25=f64 1e+07"}},
      {"internal 100 kHz, qualified, other case", u"/Dev1/100KHZtimebase", 0, 0, false, 1, 0, 0, 200, 100000.0,
       "MasterTimebaseDiv200", {}},
      {"internal 100 kHz, another divisor", u"100kHzTimebase", 1, 0, false, 1, -200309, 306, 1, 20e6, "",
       {"43=attr 4872", "25=str 100kHzTimebase", "43=attr 4869", "25=u32 1"}},
      {"internal 100 kHz, another rate", u"100kHzTimebase", 0, 20e6, false, 1, -200308, 313, 200, 20e6, "",
       {"43=attr 4872", "25=str 100kHzTimebase", "43=attr 4867", "25=f64 2e+07"}},
      {"default, the user's divisor 200", nullptr, 200, 0, false, 1, 0, 0, 200, 100000.0, "MasterTimebaseDiv200", {}},
      {"default, the user's divisor 1", nullptr, 1, 0, false, 200, 0, 0, 1, 20e6, "MasterTimebase", {}},
      {"default, the user's divisor 7", nullptr, 7, 0, false, 200, -200173, 436, 7, 20e6 / 7, "",
       {"43=attr 4869", "25=u32 7", "43=attr 5269", "25=f64 2e+07"}},
      {"default, the user's rate 100 kHz", nullptr, 0, 100000.0, false, 1, 0, 0, 200, 100000.0,
       "MasterTimebaseDiv200", {}},
      {"default, the user's rate 150 kHz", nullptr, 0, 150000.0, false, 1, -200173, 436, 133, 20e6 / 133, "",
       {"43=attr 4869", "25=u32 133", "43=attr 5269", "25=f64 2e+07"}},
      {"default, the user's rate, no master rate", nullptr, 0, 150000.0, true, 1, -200132, 332, 1, 150000.0, "",
       {"43=attr 5269", "25=f64 2e+07", "43=attr 4867", "25=f64 150000", "43=attr 4869", "25=str -"}},
      {"default, neither set", nullptr, 0, 0, false, 200, 0, 0, 200, 100000.0, "MasterTimebaseDiv200", {}},
      {"default, neither set, divisor 1", nullptr, 0, 0, false, 1, 0, 0, 1, 20e6, "MasterTimebase", {}},
      {"another terminal", u"PFI0", 0, 0, false, 200, 0, 0, 1, kUnknown, "PFI0", {}},
      {"another terminal, the user's rate", u"PFI0", 0, 5e6, false, 200, 0, 0, 1, 5e6, "PFI0", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new task for each row: a user value left from an earlier row would turn a "not set" case
    // into a set one.
    nTestSupport::tTimingTask t;
    tStatus2 status;
    tMasterTimebaseSubExpert& timebases = t.timebases();
    // A null source leaves the attribute alone instead of setting the default's name, so the
    // default itself is what gets tested.
    if (row.source) t.stringAttribute(4872).setUserDesiredValue(row.source, status);
    // Without their ranges, so that values the board's tables would refuse get through as well.
    t.attribute<u32>(4869).setRange(nullptr);
    t.attribute<f64>(4867).setRange(nullptr);
    // Zero means that the setter is not called at all. Setting the attribute, even to its default,
    // would make it a value of the user's and select another case.
    if (row.userDivisor) t.attribute<u32>(4869).setUserDesiredValue(row.userDivisor, status);
    if (row.userRate) t.attribute<f64>(4867).setUserDesiredValue(row.userRate, status);
    if (row.externalMaster) t.stringAttribute(4931).setUserDesiredValue(u"SYNK7", status);
    ASSERT_EQ(status.getCode(), 0);
    timebases.verifyMasterTimebase(status);
    // The status must still be clean here, so that the code, line and items compared below can
    // only come from verify.
    ASSERT_EQ(status.getCode(), 0);
    timebases.verify(row.defaultDivisor, kDestination, status, 0, 0);
    EXPECT_EQ(status.getCode(), row.code);
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), row.items);
    if (row.code) {
      EXPECT_STREQ(status.getFile(), kSource);
      EXPECT_EQ(status.getLine(), row.line);
      // The divisor is settled before the error is raised and stays in the attribute. For
      // 100kHzTimebase with a rate of 20 MHz it is already 200 when the rates are found to differ.
      EXPECT_EQ(t.attribute<u32>(4869).getCurrentValue(), row.divisor);
      continue;
    }
    EXPECT_EQ(t.attribute<u32>(4869).getCurrentValue(), row.divisor);
    EXPECT_EQ(rate(timebases.getTimebaseRate(status)), row.timebaseRate);
    const nQVMRU220::tRouteSpecifier& route = t.specifier(*timebases.getTimebaseRoute());
    EXPECT_EQ(text(route.getSource()), row.routedFrom);
    // This has to stop the test, not just fail it, because the next line indexes the first
    // destination.
    ASSERT_EQ(route.getDestinations().size(), 1u);
    EXPECT_EQ(text(route.getDestinations()[0]), "ai/SampleClockTimebase");
    EXPECT_EQ(route.getSignalModifiers(), 0u);
    EXPECT_EQ(status.getCode(), 0);
  }
}

// The edge of an external timebase is carried by the route: a falling edge becomes the
// inverted-signal modifier. The table above sets no edge and expects modifiers of 0.
TEST_F(MasterTimebaseTask, AnExternalTimebaseKeepsItsEdge) {
  tStatus2 status;
  t_.stringAttribute(4872).setUserDesiredValue(u"PFI0", status);
  t_.attribute<i32>(6380).setUserDesiredValue(nQVTVXA100::kEdgeFalling, status);
  timebases().verifyMasterTimebase(status);
  timebases().verify(1, kDestination, status, 0, 0);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(text(timebaseRoute().getSource()), "PFI0");
  EXPECT_EQ(timebaseRoute().getSignalModifiers(), nQVTNX100::kSignalInverted);
}

// With the master's source at its default of 20MHzTimebase, a user's master rate must equal 20
// MHz, whether it was set directly or came in through an import. 10 MHz is refused in both cases.
TEST(MasterTimebase, TheUsersMasterRateMustBeTheBoardsWhileTheOnboardTimebaseRuns) {
  for (const bool imported : {false, true}) {
    for (const f64 userRate : {10e6, 20e6}) {
      SCOPED_TRACE(std::string(imported ? "imported " : "set ") + std::to_string(userRate));
      nTestSupport::tTimingTask t;
      tStatus2 status;
      nQVMEL200::tAttribute<f64>& master = t.attribute<f64>(5269);
      if (imported)
        importValue(master, userRate, status);
      else
        master.setUserDesiredValue(userRate, status);
      // Makes sure that the two ways leave different states; otherwise the imported half of the
      // loop would only repeat the other half.
      ASSERT_EQ(master.getState(), imported ? nQVMEL200::kStateUserSet : nQVMEL200::kStateUserDesired);
      t.timebases().verifyMasterTimebase(status);
      if (userRate == 20e6) {
        EXPECT_EQ(status.getCode(), 0);
        EXPECT_EQ(master.getCurrentValue(), 20e6);
        EXPECT_EQ(t.timebases().getMasterTimebaseRate(status).value, 20e6);
        continue;
      }
      EXPECT_EQ(status.getCode(), -200307);
      EXPECT_EQ(status.getLine(), 198);
      // The report names the master's source first, with its default value although the user never
      // set it, and then the rate that contradicts it.
      EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
                (tItems{"43=attr 4931", "25=str 20MHzTimebase", "43=attr 5269", "25=f64 1e+07"}));
      // The refusal does not replace the user's rate with the board's.
      EXPECT_EQ(master.getCurrentValue(), 10e6);
    }
  }
}

TEST_F(MasterTimebaseTask, AnExternalMasterTimebaseHasTheRateTheUserGaveOrNone) {
  tStatus2 status;
  t_.stringAttribute(4931).setUserDesiredValue(u"SYNK7", status);
  timebases().verifyMasterTimebase(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(t_.specifier(*timebases().getMasterTimebaseRoute()).getSource(), u"SYNK7");
  // Without a rate from the user, an external master has no rate at all; the board's 20 MHz is not
  // assumed.
  EXPECT_FALSE(timebases().getMasterTimebaseRate(status).known);
  // The timing expert then keeps only the first divisor of its range.
  EXPECT_EQ(t_.expert->selectDivisor(f64k{1.0, 1}, 2, 16777216, status, nullptr, nullptr), 1u);

  // Declared by the user: known, and never checked against the board's.
  t_.attribute<f64>(5269).setUserDesiredValue(5e6, status);
  // The check runs again on the same sub-expert, which must pick up the rate set since the first
  // run. The 5 MHz differs from the board's 20 MHz and is still accepted, because the source is
  // external.
  timebases().verifyMasterTimebase(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(rate(timebases().getMasterTimebaseRate(status)), 5e6);
}

TEST_F(MasterTimebaseTask, UsingTheMasterTimebaseItselfCopiesItsRateAndWhetherItIsKnown) {
  tStatus2 status;
  t_.stringAttribute(4872).setUserDesiredValue(u"PFI0", status);
  timebases().verifyMasterTimebase(status);
  // The fourth argument of 1 asks for the master timebase itself. It overrides the user's PFI0:
  // the source attribute reads MasterTimebase afterwards, and the route starts there.
  timebases().verify(1, kDestination, status, 1, 0);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(text(t_.stringAttribute(4872).getCurrentValue()), "MasterTimebase");
  EXPECT_EQ(rate(timebases().getTimebaseRate(status)), 20e6);
  EXPECT_EQ(text(timebaseRoute().getSource()), "MasterTimebase");

  // An external master timebase of unknown rate leaves the sample-clock timebase unknown too.
  t_.stringAttribute(4931).setUserDesiredValue(u"SYNK7", status);
  // A user's rate is given on purpose, to show that it does not make the timebase known when the
  // master's own rate is not.
  t_.attribute<f64>(4867).setUserDesiredValue(7e6, status);
  timebases().verifyMasterTimebase(status);
  timebases().verify(1, kDestination, status, 1, 0);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(timebases().isTimebaseRateKnown(), 0u);
  EXPECT_FALSE(timebases().getTimebaseRate(status).known);
  // The 7 MHz is still readable from the attribute, so callers must look at the known flag and not
  // at the attribute alone.
  EXPECT_EQ(t_.attribute<f64>(4867).getCurrentValue(), 7e6);
}

// No verify runs first, so the estimate has to come from the user's values as they stand. An
// internal name fixes the rate in any letter case, and MasterTimebase with divisor 200 gives 20e6
// / 200 = 100000. For PFI0 the divisor is ignored and the user's 3 MHz is the answer.
TEST(MasterTimebase, EstimatesTheTimebaseRateFromTheAttributesAlone) {
  const struct {
    const char16_t* source;
    u32 userDivisor;
    f64 userRate;
    f64 expected;
  } cases[] = {
      {u"100kHzTimebase", 0, 0, 100000.0}, {u"20mhztimebase", 0, 0, 20e6}, {u"MasterTimebase", 200, 0, 100000.0},
      {u"MasterTimebase", 0, 4e6, 4e6},     {u"MasterTimebase", 0, 0, kUnknown}, {u"PFI0", 0, 0, kUnknown},
      {u"PFI0", 200, 3e6, 3e6},
  };
  for (const auto& c : cases) {
    nTestSupport::tTimingTask t;
    tStatus2 status;
    t.stringAttribute(4872).setUserDesiredValue(c.source, status);
    if (c.userDivisor) t.attribute<u32>(4869).setUserDesiredValue(c.userDivisor, status);
    if (c.userRate) t.attribute<f64>(4867).setUserDesiredValue(c.userRate, status);
    EXPECT_EQ(rate(t.timebases().calculateTimebaseRate(status)), c.expected) << text(nQVPAL100::tWString(c.source));
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(MasterTimebaseTask, ReleaseOnlyGivesTheRouteUpAndTouchesNothingElse) {
  tStatus2 status;
  timebases().verifyMasterTimebase(status);
  timebases().verify(200, kDestination, status, 0, 0);
  ASSERT_EQ(status.getCode(), 0);
  // The count is taken as a base because settling the route may itself have released it before.
  const u32 releases = timebaseRoute().callCount(nQVMRU220::tRouteSpecifier::kRelease);
  // Cleared so that the dirty flag seen below can only have been raised by the release.
  timebases().getTimebaseRoute()->setDirty(0);
  // The last argument of 1 asks for release only. The default divisor passed is 1 where 200 was
  // settled, so any settling done by this call would show in the divisor and the rate below.
  timebases().verify(1, kDestination, status, 0, 1);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(timebaseRoute().callCount(nQVMRU220::tRouteSpecifier::kRelease), releases + 1);
  EXPECT_EQ(timebases().getTimebaseRoute()->isDirty(), 1u);
  EXPECT_EQ(t_.attribute<u32>(4869).getCurrentValue(), 200u);
  EXPECT_EQ(rate(timebases().getTimebaseRate(status)), 100000.0);
}

// Converting a NaN or a value outside the range of u32 directly is undefined in C++, so those
// inputs need results of their own: NaN and negatives give 0, and too large values give
// 4294967295. Near the top, 4294967294.5 still rounds up to that limit, while 4294967294.4 stays
// below it.
TEST(RoundToU32, RoundsHalfUpWithinTheRangeOfTheCount) {
  const struct {
    f64 x;
    u32 expected;
  } cases[] = {
      {199.5, 200},        {199.49, 199}, {-3.0, 0}, {-0.5, 0}, {1e10, 4294967295u}, {4294967294.4, 4294967294u},
      {4294967294.5, 4294967295u}, {0.0, 0},     {std::numeric_limits<f64>::quiet_NaN(), 0},
      {std::numeric_limits<f64>::infinity(), 4294967295u}, {-std::numeric_limits<f64>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(nQVTNX100::roundToU32(c.x), c.expected) << c.x;
}

TEST(MasterTimebaseWithoutRoutes, EveryOperationThatNeedsARouteIsMinus50004) {
  nTestSupport::tStartedLibrary library;
  tStatus2 status;
  auto* timebases = nQVTNR100::createByName<tMasterTimebaseSubExpert>("nQVTNX100::tMasterTimebaseSubExpert", status);
  ASSERT_NE(timebases, nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVTNX100::tTimebaseSubExpert>(timebases->___ORBGetTObject()), nullptr);
  i32 code = 0;
  const nQVORB100::tClass* abstract = nQVORB100::tClass::forName("nQVTNX100::tTimebaseSubExpert", code);
  ASSERT_NE(abstract, nullptr);
  // The abstract base is registered and found by name, but asking it for an instance gives null
  // and an error code.
  EXPECT_EQ(abstract->newInstance(code), nullptr);
  EXPECT_EQ(code, -88306);
  nQVORB100::tRecordingObjectWriter writer;
  timebases->exportUserDesiredValues(writer, status);
  EXPECT_EQ(writer.values().size(), 3u);  // 5269, 4867, 4869
  EXPECT_NE(timebases->getAttribute(4867, status), nullptr);
  // An attribute that this sub-expert does not hold is answered with null and no error, as the
  // clean status below shows. The master's source, 4931, is one of these.
  EXPECT_EQ(timebases->getAttribute(4931, status), nullptr);
  ASSERT_EQ(status.getCode(), 0);
  nTestSupport::tRecordingCollector collector;
  const std::function<void(tStatus2&)> operations[] = {
      [&](tStatus2& s) { timebases->verifyMasterTimebase(s); },
      [&](tStatus2& s) { timebases->calculateTimebaseRate(s); },
      [&](tStatus2& s) { timebases->verify(1, kDestination, s, 0, 0); },
      [&](tStatus2& s) { timebases->verify(1, kDestination, s, 0, 1); },
      [&](tStatus2& s) { timebases->addCommitControlOperations(collector, s); },
      [&](tStatus2& s) { timebases->addUncommitControlOperations(collector, s); },
  };
  for (const auto& operation : operations) {
    // A new status for each operation, so that the first error does not stand in for those of the
    // operations after it.
    tStatus2 s;
    operation(s);
    EXPECT_EQ(s.getCode(), -50004);
  }
  EXPECT_TRUE(collector.items.empty());
  // Created by name, so it is given back through its class, while the library started above is
  // still in scope.
  nQVTNR100::deleteObjectByClass(timebases, status);
}
