// The timing expert base, created by name for an emulated KLT-7610T with its row's AI timing
// defaults: the sample clock derived from the timebase or taken from outside, the divisor search,
// the look-ups and exports, the control operations in order and run on the board, and what it does
// without its parts.
#include "qvtnru/experts/tTimingExpert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "framework/orb/tRecordingObjectWriter.h"
#include "qvtnru/support/floorToU32.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/timingTask.h"

using nQVMDBG100::tStatus2;
using nQVMRL100::tControlOperation;
using nQVTNR100::f64k;
using nQVTNX100::tTimingExpert;
using tItems = std::vector<std::string>;
using tOperations = std::vector<tControlOperation>;

namespace {
constexpr const char* kSource = "tTimingExpert";
// With the 20 MHz timebase these limits allow rates from 20e6 / 2 = 10 MHz down to 20e6 /
// 16777216, about 1.19 Hz. The tests choose rates on either side of them.
constexpr u32 kMinDivisor = 2;
constexpr u32 kMaxDivisor = 16777216;
const nQVTVXS100::tCaseInsensitiveBasicString kSampleClock(u"ai/SampleClock");
const nQVTVXS100::tCaseInsensitiveBasicString kSampleClockTimebase(u"ai/SampleClockTimebase");
// What an out-parameter holds while verify has not written it.
nQVMEL200::tAttribute<nQVMEL200::tWideString> unwrittenSource;

// What one verify hands back.
struct tVerified {
  i32 code = 0;
  // Worked out from the marker -1.0 that the fixture puts in the rate before the call, so it tells
  // "not written" apart from a written 0.
  bool rateWritten = false;
  f64k rate;
  // Three outcomes matter: null when verify reports an internal clock, the source attribute for an
  // external one, and the address of unwrittenSource when verify stopped before writing it.
  nQVMEL200::tAttribute<nQVMEL200::tWideString>* source = nullptr;
};

// The values a writer was given: a count followed by that many characters as one string.
tItems writtenValues(const nQVORB100::tRecordingObjectWriter& writer) {
  using nQVORB100::eValueKind;
  const auto& v = writer.values();
  tItems out;
  char number[40];
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].kind == eValueKind::kF64) {
      f64 x;
      // The writer keeps each value as raw bits, so a double is copied back bytewise and not
      // converted from the integer.
      std::memcpy(&x, &v[i].value, sizeof x);
      std::snprintf(number, sizeof number, "f64 %g", x);
      out.push_back(number);
    } else if (v[i].kind == eValueKind::kI32) {
      out.push_back("i32 " + std::to_string(static_cast<i32>(v[i].value)));
    } else if (v[i].value > 0 && i + v[i].value < v.size() && v[i + 1].kind == eValueKind::kU16) {
      std::string text;
      // The count is saved first because the loop moves i itself. For 3, 'a', 'b', 'c' it yields
      // "str abc" and leaves i on the 'c', from where the outer loop steps on.
      const u64 count = v[i].value;
      for (u64 n = 0; n < count; ++n) text += static_cast<char>(v[++i].value);
      out.push_back("str " + text);
    } else {
      // A count of zero, or one not followed by characters, ends up here. A list holding one empty
      // string therefore reads "u32 1", "u32 0".
      out.push_back("u32 " + std::to_string(v[i].value));
    }
  }
  return out;
}

// One task (its device Dev1) per test: the tests that loop over tasks of their own are plain.
class TimingExpertTask : public testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so the tests can use the
  // expert without checking it again.
  void SetUp() override {
    ASSERT_NE(t_.expert, nullptr);
    ASSERT_EQ(t_.status.getCode(), 0);
    // Without their ranges, so that values the board's tables would refuse get through as well.
    rate().setRange(nullptr);
    divisor().setRange(nullptr);
  }
  tTimingExpert& expert() { return *t_.expert; }
  nQVMEL200::tAttribute<f64>& rate() { return t_.attribute<f64>(4932); }
  nQVMEL200::tAttribute<u32>& divisor() { return t_.attribute<u32>(6379); }
  // The timebases verified as the analog-input timing expert does, then the sample clock.
  tVerified verify(tStatus2& status, bool withRate = true) {
    t_.timebases().verifyMasterTimebase(status);
    t_.timebases().verify(1, kSampleClockTimebase, status, 0, 0);
    // The question about the default source gets a status of its own, so that it cannot disturb
    // the code the caller passed in and later checks.
    tStatus2 routeStatus;
    // The expert does not work this out by itself in these tests: the flag must be set before its
    // verify, from whether the user replaced the default source.
    expert().setExternalSampleClock(expert().getSampleClockRoute()->usesDefaultSource(routeStatus) ? 0 : 1);
    tVerified v;
    v.source = &unwrittenSource;
    // No real rate is negative, so -1.0 still being there afterwards proves that verify left the
    // rate alone.
    v.rate.value = -1.0;
    expert().verify(kMinDivisor, kMaxDivisor, kSampleClock, status, &v.source, withRate ? &v.rate : nullptr,
                    &nQVTNR100::floorToU32Tolerant, 0);
    v.code = status.getCode();
    v.rateWritten = v.rate.value != -1.0;
    return v;
  }
  // Runs on a fresh status and keeps it in last_, for tests that look at the file, line or
  // description of an error.
  tVerified verify() {
    tStatus2 status;
    tVerified v = verify(status);
    last_ = status;
    return v;
  }

  nTestSupport::tTimingTask t_;
  tStatus2 last_;
};
}  // namespace

TEST_F(TimingExpertTask, DerivesTheSampleClockFromTheTimebase) {
  const tVerified v = verify();
  ASSERT_EQ(v.code, 0);
  // 20 MHz / 1000 Hz = 20000, and the rate is then computed back as 20e6 / 20000 = 1000 Hz.
  EXPECT_EQ(divisor().getCurrentValue(), 20000u);
  EXPECT_EQ(rate().getCurrentValue(), 1000.0);
  EXPECT_TRUE(v.rate.known);
  EXPECT_EQ(v.rate.value, 1000.0);
  // Null, not the marker: verify did write the source, and an internal clock has none to report.
  EXPECT_EQ(v.source, nullptr);
  EXPECT_EQ(expert().isRateKnown(), 1u);
  const nQVMRU220::tRouteSpecifier& route = t_.specifier(*expert().getSampleClockRoute());
  EXPECT_EQ(nQVTest::narrow(route.getSource()), "ai/SampleClockTimebase");
  EXPECT_EQ(nQVTest::narrow(route.getDestinations()[0]), "ai/SampleClock");
}

TEST_F(TimingExpertTask, ADivisorBelowTheMinimumIsMinus200332AndNothingIsStored) {
  tStatus2 status;
  // 20e6 / 20e6 asks for a divisor of 1, below the minimum of 2.
  rate().setUserDesiredValue(20e6, status);
  const u32 divisorBefore = divisor().getCurrentValue();
  const tVerified v = verify();
  EXPECT_EQ(v.code, -200332);
  EXPECT_STREQ(last_.getFile(), kSource);
  EXPECT_EQ(last_.getLine(), 394);
  // The description carries the refused rate, 2e+07, and the highest one possible, 20e6 / 2 =
  // 1e+07.
  EXPECT_EQ(nQVTest::itemTexts(last_.getDescription()), (tItems{"43=attr 4932", "83=f64 2e+07", "115=f64 1e+07"}));
  EXPECT_EQ(divisor().getCurrentValue(), divisorBefore);
  EXPECT_EQ(rate().getCurrentValue(), 20e6);
  EXPECT_FALSE(v.rateWritten);
  // The source has already been set to null when the divisor is refused, while the rate output is
  // still unwritten.
  EXPECT_EQ(v.source, nullptr);
}

TEST_F(TimingExpertTask, ADivisorAboveTheMaximumIsClampedWithAWarningOnlyFromZero) {
  // 20e6 / 0.5 = 40000000 is above the maximum of 16777216. The second pass starts with a code
  // already in the status, which must survive, while the clamping happens all the same.
  for (const i32 incoming : {0, 4321}) {
    SCOPED_TRACE(incoming);
    tStatus2 status;
    rate().setUserDesiredValue(0.5, status);
    if (incoming) status.setCode(incoming);
    const tVerified v = verify(status);
    EXPECT_EQ(v.code, incoming ? incoming : 200017);
    if (!incoming) {
      EXPECT_EQ(status.getLine(), 399);
    }
    EXPECT_EQ(divisor().getCurrentValue(), kMaxDivisor);
    // The rate handed back is the one the clamped divisor really gives, about 1.19 Hz, not the 0.5
    // Hz asked for.
    EXPECT_EQ(v.rate.value, 20e6 / kMaxDivisor);
  }
}

TEST_F(TimingExpertTask, AUsersDivisorIsKeptEvenOutsideTheLimits) {
  tStatus2 status;
  // 1 is below kMinDivisor, but the limits apply to computed divisors. The rate follows from the
  // user's value: 20e6 / 1.
  divisor().setUserDesiredValue(1, status);
  const tVerified v = verify();
  ASSERT_EQ(v.code, 0);
  EXPECT_EQ(divisor().getCurrentValue(), 1u);
  EXPECT_EQ(rate().getCurrentValue(), 20e6);
  EXPECT_EQ(v.rate.value, 20e6);
}

TEST_F(TimingExpertTask, AnUnknownTimebaseWithTheUsersDivisorGivesRateZero) {
  tStatus2 status;
  // An external sample-clock timebase of no declared rate.
  t_.stringAttribute(4872).setUserDesiredValue(u"PFI0", status);
  divisor().setUserDesiredValue(50, status);
  const tVerified v = verify();
  ASSERT_EQ(v.code, 0);
  EXPECT_EQ(rate().getCurrentValue(), 0.0);
  // The output is marked known although its value is 0.0, so a caller cannot take the known flag
  // as proof of a usable rate.
  EXPECT_TRUE(v.rate.known);
  EXPECT_EQ(v.rate.value, 0.0);
}

TEST_F(TimingExpertTask, AnUnknownTimebaseWhileTheDivisorMustBeComputedIsTheRateConflict) {
  tStatus2 status;
  t_.stringAttribute(4872).setUserDesiredValue(u"PFI0", status);
  // Unlike the test above, no divisor is set. It would have to come from timebase rate / sample
  // rate, and the first of these is unknown.
  const tVerified v = verify();
  EXPECT_EQ(v.code, -200132);
  EXPECT_STREQ(last_.getFile(), kSource);
  EXPECT_EQ(last_.getLine(), 382);
  // The three attributes that conflict are listed, each followed by its value; the divisor has
  // none to show and appears as "-".
  EXPECT_EQ(nQVTest::itemTexts(last_.getDescription()),
            (tItems{"43=attr 4867", "25=f64 2e+07", "43=attr 4932", "25=f64 1000", "43=attr 6379", "25=str -"}));
  EXPECT_FALSE(v.rateWritten);
  // The marker is still there: this error comes before verify writes the source, whereas a divisor
  // out of range is found after it.
  EXPECT_EQ(v.source, &unwrittenSource);
}

TEST_F(TimingExpertTask, AnExternalClockHasTheUsersRateOrZeroAndGivesItsSource) {
  tStatus2 status;
  // Setting a source makes the route's default no longer apply, and so the fixture marks the clock
  // as external before it calls verify.
  t_.stringAttribute(6226).setUserDesiredValue(u"PFI2", status);
  tVerified v = verify();
  ASSERT_EQ(v.code, 0);
  EXPECT_EQ(expert().isExternalSampleClock(), 1u);
  // The expert itself says the rate is not known, although the output below is flagged known with
  // the value 0.
  EXPECT_EQ(expert().isRateKnown(), 0u);
  EXPECT_EQ(rate().getCurrentValue(), 0.0);
  EXPECT_TRUE(v.rate.known);
  EXPECT_EQ(v.rate.value, 0.0);
  // The attribute itself is handed back, not a copy, so the addresses are compared.
  EXPECT_EQ(v.source, &t_.stringAttribute(6226));
  EXPECT_EQ(nQVTest::narrow(t_.specifier(*expert().getSampleClockRoute()).getSource()), "PFI2");

  // A declared rate is taken as it is; a source that names no onboard timebase is never checked.
  rate().setUserDesiredValue(123.0, status);
  // A second verify on the same task picks up the changed rate; nothing has to be released in
  // between.
  v = verify();
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.rate.value, 123.0);
}

TEST(TimingExpert, AnExternalClockNamingAnOnboardTimebaseMustRunAtItsRate) {
  const struct {
    const char16_t* source;
    f64 userRate;
    // Without a rate output the check is skipped: 10 MHz against "20MHzTimebase" passes in the row
    // where this is false.
    bool withRate;
    // The names match in any case and with or without the device part. The comparison of rates has
    // a tolerance: 20000000.00000005 differs from 20e6 as a double and is still accepted.
    i32 code;
  } cases[] = {
      {u"/Dev1/20mhzTIMEBASE", 10e6, true, -201002}, {u"/Dev1/20mhzTIMEBASE", 20e6, true, 0},
      {u"20MHzTimebase", 20000000.00000005, true, 0},  {u"20MHzTimebase", 10e6, false, 0},
      {u"100kHzTimebase", 20e6, true, -201002},        {u"100KHZTIMEBASE", 100000.0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nQVTest::narrow(nQVPAL100::tWString(c.source)) + " " + std::to_string(c.userRate));
    nTestSupport::tTimingTask t;
    tStatus2 status;
    t.stringAttribute(6226).setUserDesiredValue(c.source, status);
    t.attribute<f64>(4932).setRange(nullptr);
    t.attribute<f64>(4932).setUserDesiredValue(c.userRate, status);
    // The timebases come first, as in the fixture, and must be free of errors so that any code
    // seen later belongs to the expert's own check.
    t.timebases().verifyMasterTimebase(status);
    t.timebases().verify(1, kSampleClockTimebase, status, 0, 0);
    ASSERT_EQ(status.getCode(), 0);
    t.expert->setExternalSampleClock(1);
    f64k out;
    // The source output may be null as well; verify then simply does not report it.
    t.expert->verify(kMinDivisor, kMaxDivisor, kSampleClock, status, nullptr, c.withRate ? &out : nullptr,
                     &nQVTNR100::floorToU32Tolerant, 0);
    EXPECT_EQ(status.getCode(), c.code);
    if (!c.code) continue;
    EXPECT_EQ(status.getLine(), 435);
    // The source is reported as the user spelled it, device part and case included. The refused
    // rows use only 10e6 and 20e6, so a choice of two texts covers them.
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
              (tItems{"81=f64 " + std::string(c.userRate == 10e6 ? "1e+07" : "2e+07"),
                      "5=str " + nQVTest::narrow(nQVPAL100::tWString(c.source))}));
    EXPECT_FALSE(out.known);
  }
}

// The check reads the source as the user gave it and goes on past a name whose rate matches.
TEST_F(TimingExpertTask, TheNamedTimebaseCheckGoesOnPastAMatchingName) {
  tStatus2 status;
  nQVMEL200::tAttribute<nQVMEL200::tWideString>& source = t_.stringAttribute(6226);
  // Two timebase names in one string: the check looks for names inside the text and does not need
  // the whole source to be one.
  source.setUserDesiredValue(u"100kHzTimebase+20MHzTimebase", status);
  source.setValue(u"PFI2", status);  // what is routed
  // 100000 Hz fits the first name but not the second, so a check that stopped at the first match
  // would report no error.
  rate().setUserDesiredValue(100000.0, status);
  expert().setExternalSampleClock(1);
  f64k out;
  expert().verify(kMinDivisor, kMaxDivisor, kSampleClock, status, nullptr, &out, &nQVTNR100::floorToU32Tolerant, 0);
  EXPECT_EQ(status.getCode(), -201002);
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
            (tItems{"81=f64 100000", "5=str 100kHzTimebase+20MHzTimebase"}));
}

TEST_F(TimingExpertTask, ReleaseOnlyGivesTheSampleClockRouteUpAndNothingElse) {
  ASSERT_EQ(verify().code, 0);
  const nQVMRU220::tRouteSpecifier& route = t_.specifier(*expert().getSampleClockRoute());
  const u32 releases = route.callCount(nQVMRU220::tRouteSpecifier::kRelease);
  // Cleared so that the dirty flag seen after the call can only come from the release.
  expert().getSampleClockRoute()->setDirty(0);
  tStatus2 status;
  // A full verify would turn 500 Hz into a divisor of 40000. The divisor staying at 20000 shows
  // that no computing took place.
  rate().setUserDesiredValue(500.0, status);
  f64k out{-1.0, 0};
  nQVMEL200::tAttribute<nQVMEL200::tWideString>* source = &unwrittenSource;
  // The final 1 selects the release alone; the limits, the clock name and the outputs then have no
  // effect.
  expert().verify(kMinDivisor, kMaxDivisor, kSampleClock, status, &source, &out, &nQVTNR100::floorToU32Tolerant, 1);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(route.callCount(nQVMRU220::tRouteSpecifier::kRelease), releases + 1);
  EXPECT_EQ(expert().getSampleClockRoute()->isDirty(), 1u);
  EXPECT_EQ(divisor().getCurrentValue(), 20000u);
  EXPECT_EQ(out.value, -1.0);
  EXPECT_EQ(source, &unwrittenSource);
}

TEST_F(TimingExpertTask, SelectsTheDivisorsThatCanGiveARate) {
  // The list holds 1 and 200, which turn 20 MHz into 20 MHz and 100 kHz. The table below gives
  // ranges as offsets from this pointer.
  const u32* all = expert().getDivisorsBegin();
  ASSERT_EQ(expert().getDivisorsEnd() - all, 2);
  ASSERT_EQ(all[0], 1u);
  ASSERT_EQ(all[1], 200u);
  tStatus2 status;
  t_.timebases().verifyMasterTimebase(status);
  // A divisor stays when timebase / divisor / rate lies within 2 and 16777216. For 1 Hz, 20e6 is
  // too large but 100e3 fits, leaving 200; for 10 MHz only 1 fits; for 1000 Hz both do. With no
  // known rate the range is unchanged. Where none fits, one entry remains: 1 for the too fast 50
  // MHz, 200 for the too slow 0.001 Hz.
  const struct {
    f64k rate;
    const u32* begin;  // null: the whole list
    u32 result;
    long first;
    long end;
  } cases[] = {
      {{1000.0, 1}, nullptr, 1, 0, 2},  {{1.0, 1}, nullptr, 200, 1, 2}, {{10e6, 1}, nullptr, 1, 0, 1},
      {{}, nullptr, 1, 0, 2},           {{}, all + 1, 200, 1, 2},       {{50e6, 1}, nullptr, 1, 0, 1},
      {{0.001, 1}, nullptr, 200, 1, 2}, {{100.0, 1}, all + 1, 200, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate.value);
    const u32* begin = c.begin;
    // A null end stands for the end of the list, even when begin already points into it.
    const u32* end = nullptr;
    // The result is the first divisor of the range that is left, and begin and end are moved to
    // that range.
    EXPECT_EQ(expert().selectDivisor(c.rate, 2, 16777216, status, &begin, &end), c.result);
    EXPECT_EQ(begin - all, c.first);
    EXPECT_EQ(end - all, c.end);
  }
  // Each call narrows what the one before left.
  const u32* begin = nullptr;
  const u32* end = nullptr;
  expert().selectDivisor(f64k{10e6, 1}, 2, 16777216, status, &begin, &end);
  // 1 Hz alone would choose 200, but the first call left just the 1, so that is the answer.
  EXPECT_EQ(expert().selectDivisor(f64k{1.0, 1}, 2, 16777216, status, &begin, &end), 1u);
  EXPECT_EQ(end - begin, 1);
  EXPECT_EQ(status.getCode(), 0);

  // An empty range reads nothing.
  begin = all + 1;
  end = all + 1;
  // The result 0 is no valid divisor; the caller has to look at the status.
  EXPECT_EQ(expert().selectDivisor(f64k{1000.0, 1}, 2, 16777216, status, &begin, &end), 0u);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST_F(TimingExpertTask, LooksUpAndExportsThroughItsParts) {
  tStatus2 status;
  const struct {
    u32 id;
    // The very object that must be found, or null for an id that no part knows. Comparing
    // addresses shows which part answered, not merely that one did.
    const nQVMEL200::iAttribute* owner;
  } lookups[] = {
      {4931, t_.timebases().getMasterTimebaseRoute()->getAttribute(4931, status)},
      {6380, t_.timebases().getTimebaseRoute()->getAttribute(6380, status)},
      {5269, t_.timebases().getAttribute(5269, status)},
      {6226, &expert().getSampleClockRoute()->getSourceAttribute()},
      {4865, &expert().getSampleClockRoute()->getEdgeAttribute()},
      {5719, &expert().getTimebaseExportRoute()->getExportAttribute()},
      {4932, &rate()},
      {6379, &divisor()},
      {4933, nullptr},
  };
  for (const auto& l : lookups) {
    EXPECT_EQ(expert().getAttribute(l.id, status), l.owner) << l.id;
    // Also guards the table itself: an owner entered beside the wrong id would be caught here.
    if (l.owner) {
      EXPECT_EQ(l.owner->getID(), l.id);
    }
  }
  nQVMEL200::iTimingExpert& timing = expert();
  // The overload with three arguments finds nothing, even for the rate's id, which the other
  // overload answers.
  EXPECT_EQ(timing.getAttribute(4932, 0, status), nullptr);
  EXPECT_EQ(timing.getInterface(tTimingExpert::staticGetClass(), status), nullptr);
  EXPECT_EQ(timing.getTimingSource(status), nullptr);
  EXPECT_EQ(nQVTest::narrow(*expert().getTimebaseExportTerminal()), "20MHzTimebase");

  // The timebases' (5269, 4931, 4867, 4869, 6380, 4872), 4932, 6379, the sample clock's edge and
  // source, the export list (one empty entry).
  nQVORB100::tRecordingObjectWriter writer;
  timing.exportUserDesiredValues(writer, status);
  ASSERT_EQ(status.getCode(), 0);
  // No verify has run in this test, so 1000 and 20000 are the values the task starts with. The
  // last two items are one export list: its count, then the length of its empty entry.
  EXPECT_EQ(writtenValues(writer),
            (tItems{"f64 2e+07", "str 20MHzTimebase", "f64 2e+07", "u32 1", "i32 10280", "str MasterTimebase",
                    "f64 1000", "u32 20000", "i32 10280", "str ai/SampleClockTimebase", "u32 1", "u32 0"}));
}

TEST_F(TimingExpertTask, CollectsTheControlOperationsInOrderAndTheyRunOnTheBoard) {
  tStatus2 status;
  // Gives the export route a destination; the export below then has something to route and all
  // four routes have an operation to collect.
  t_.attribute<nQVMEL200::tWideStringList>(5719).setUserDesiredValue({u"PFI1"}, status);
  ASSERT_EQ(verify().code, 0);
  // The expert's verify does not do the export, so it is requested here, before the operations are
  // collected.
  expert().getTimebaseExportRoute()->exportToDestinations(*expert().getTimebaseExportTerminal(), 0, status);
  ASSERT_EQ(status.getCode(), 0);
  // The expected operations are read from each route's own primitive, so the test checks order and
  // completeness and not their contents.
  const auto operation = [&](const nQVTNX100::tRouteExpert& route, bool commit) {
    const nQVMRU220::tRoutingPrimitive& p = t_.specifier(route).getPrimitive();
    return commit ? p.commitOperation() : p.uncommitOperation();
  };
  // The order of the commit: the master timebase, the sample clock timebase derived from it, the
  // sample clock, then the export.
  const nQVTNX100::tRouteExpert* routes[] = {t_.timebases().getMasterTimebaseRoute(),
                                             t_.timebases().getTimebaseRoute(), expert().getSampleClockRoute(),
                                             expert().getTimebaseExportRoute()};
  nTestSupport::tRecordingCollector commit;
  nTestSupport::tRecordingCollector uncommit;
  expert().addCommitControlOperations(commit, status);
  expert().addUncommitControlOperations(uncommit, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(commit.items, (tOperations{operation(*routes[0], true), operation(*routes[1], true),
                                            operation(*routes[2], true), operation(*routes[3], true)}));
  // The uncommit goes backwards, so a route is taken down before the one that feeds it.
  EXPECT_EQ(uncommit.items, (tOperations{operation(*routes[3], false), operation(*routes[2], false),
                                              operation(*routes[1], false), operation(*routes[0], false)}));

  // Run through the task's runtime: the routes' selectors are set, and put back by the uncommit.
  const nTarnEmu::tBoard& board = *t_.emulated;
  // Lists the selectors that are set, as "selector:input" with "~" before an inverted input. An
  // empty list means that nothing is routed.
  const auto bank = [&] {
    std::vector<std::string> set;
    for (u32 s = 0; s < nQVMRU220::tSelectorBankRegisters::kSelectorEntries; ++s)
      if (const auto setting = board.selectorSetting(s))
        set.push_back(std::to_string(s) + ":" + (setting->inverted ? "~" : "") + std::to_string(setting->input));
    return set;
  };
  // Without an empty bank at the start, the comparison below could count settings that the commit
  // did not make.
  ASSERT_TRUE(bank().empty());
  t_.run(commit.items, status);
  ASSERT_EQ(status.getCode(), 0);
  std::vector<std::string> expected;
  for (const nQVTNX100::tRouteExpert* route : routes)
    for (const nQVMRU220::tSelectorSetting& s : t_.specifier(*route).getRoute().settings)
      expected.push_back(std::to_string(s.selector) + ":" + (s.inverted ? "~" : "") + std::to_string(s.input));
  std::sort(expected.begin(), expected.end());
  // Two routes may contain the same setting, but the board shows each selector once. unique
  // removes only neighbours, hence the sort before it.
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  std::vector<std::string> committed = bank();
  // The bank is read in numeric order, but text sorts "10:" before "9:", so both lists need the
  // same sort to be comparable.
  std::sort(committed.begin(), committed.end());
  EXPECT_EQ(committed, expected);
  EXPECT_NE(std::find(committed.begin(), committed.end(), "40:0"), committed.end());  // MasterTimebase <- 20 MHz
  t_.run(uncommit.items, status);
  EXPECT_EQ(status.getCode(), 0);
  // Nothing may stay behind: each selector set by the commit has to be given back.
  EXPECT_TRUE(bank().empty());
}

namespace {
// The operations that need the timebase sub-expert and the sample-clock route, each on a fresh
// status: their codes.
std::vector<i32> codesOfTheOperationsThatNeedParts(tTimingExpert& expert) {
  nTestSupport::tRecordingCollector collector;
  const std::function<void(tStatus2&)> operations[] = {
      [&](tStatus2& s) {
        // Verify appears twice, with the release flag 0 and 1, because releasing needs the parts
        // just as much as a full run.
        expert.verify(kMinDivisor, kMaxDivisor, kSampleClock, s, nullptr, nullptr, &nQVTNR100::floorToU32Tolerant, 0);
      },
      [&](tStatus2& s) {
        expert.verify(kMinDivisor, kMaxDivisor, kSampleClock, s, nullptr, nullptr, &nQVTNR100::floorToU32Tolerant, 1);
      },
      [&](tStatus2& s) { expert.selectDivisor(f64k{1000.0, 1}, 2, 16777216, s, nullptr, nullptr); },
      [&](tStatus2& s) { expert.addCommitControlOperations(collector, s); },
      [&](tStatus2& s) { expert.addUncommitControlOperations(collector, s); },
  };
  std::vector<i32> codes;
  for (const auto& operation : operations) {
    // A fresh status for each operation keeps an earlier error from being taken for the result of
    // a later one.
    tStatus2 s;
    operation(s);
    codes.push_back(s.getCode());
  }
  // An operation that fails must not leave half a sequence in the collector, since committing part
  // of it would route only part of the clock.
  EXPECT_TRUE(collector.items.empty());
  return codes;
}
// One code for each of the five operations above; adding an operation there means changing this
// count too.
const std::vector<i32> kAllMissing(5, -50004);
}  // namespace

TEST(TimingExpert, ADeviceOfAllZerosGetsNoPartsAndEveryUseOfThemIsMinus50004) {
  nTestSupport::tTimingTask t(false);
  tStatus2 status;
  tTimingExpert* expert = nQVTNR100::createByName<tTimingExpert>("nQVTNX100::tTimingExpert", status);
  ASSERT_NE(expert, nullptr);
  // A device of all zeros is no error: initialize returns 0 but builds neither the timebases nor
  // the routes.
  expert->initialize(&t.task.manager, &t.utilities, nQVORB100::tGUID{}, t.board, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(expert->getTimebaseSubExpert(), nullptr);
  EXPECT_EQ(expert->getSampleClockRoute(), nullptr);
  EXPECT_EQ(expert->getTimebaseExportRoute(), nullptr);
  // The parameter block does not depend on the device and exists all the same.
  EXPECT_NE(expert->getRouteParamBlock(), nullptr);
  EXPECT_EQ(codesOfTheOperationsThatNeedParts(*expert), kAllMissing);
  // Look-ups and exports skip the missing parts.
  EXPECT_EQ(expert->getAttribute(4932, status), &expert->getRateAttribute());
  EXPECT_EQ(expert->getAttribute(6379, status), &expert->getDivisorAttribute());
  EXPECT_EQ(expert->getAttribute(4867, status), nullptr);
  nQVORB100::tRecordingObjectWriter writer;
  expert->exportUserDesiredValues(writer, status);
  // Only the expert's own rate and divisor are left to export, and without the board's defaults
  // both are 0.
  EXPECT_EQ(writtenValues(writer), (tItems{"f64 0", "u32 0"}));
  EXPECT_EQ(status.getCode(), 0);
  nQVTNR100::deleteObjectByClass(expert, status);
}

TEST(TimingExpert, InitializeNeedsABoardRecordAndATimebaseSubExpertClass) {
  nTestSupport::tTimingTask t(false);
  const nQVTNR100::tBoardTimebaseDescriptor& timing = *t.board->timebase;
  const struct {
    const char* className;
    i32 code;
  } cases[] = {{"nQVTNX100::tTimingExpert", -89000}, {"nQVTNX100::tNoSuchTimebases", -88301}};
  // The first class can be created, but it is not a timebase sub-expert; the second does not
  // exist. The two codes keep these cases apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    const nQVTNR100::tTimebaseSubExpertRecord record{c.className};
    // The descriptors are copied and the copies linked, record into timing and timing into board,
    // so the shared board row stays as it is. The copies live until the end of the pass, and the
    // expert is deleted before that.
    nQVTNR100::tBoardTimebaseDescriptor renamed = timing;
    renamed.subExpert = &record;
    nQVTNR100::tBoardDescriptor board = *t.board;
    board.timebase = &renamed;
    tStatus2 status;
    tTimingExpert* expert = nQVTNR100::createByName<tTimingExpert>("nQVTNX100::tTimingExpert", status);
    ASSERT_NE(expert, nullptr);
    expert->initialize(&t.task.manager, &t.utilities, t.device, &board, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(expert->getTimebaseSubExpert(), nullptr);
    // After a failed initialize the object can still be called: the operations report the missing
    // part and do not use a null pointer.
    EXPECT_EQ(codesOfTheOperationsThatNeedParts(*expert), kAllMissing);
    // The first status still holds the error from initialize, so the deletion gets a clean one.
    tStatus2 deleted;
    nQVTNR100::deleteObjectByClass(expert, deleted);
  }
  tStatus2 status;
  tTimingExpert* expert = nQVTNR100::createByName<tTimingExpert>("nQVTNX100::tTimingExpert", status);
  expert->initialize(&t.task.manager, &t.utilities, t.device, nullptr, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_STREQ(status.getFile(), kSource);
  EXPECT_EQ(status.getLine(), 102);
  // The object can be asked for its interface and deleted even though initialize refused it.
  EXPECT_NE(nQVORB100::castTo<nQVMEL200::iTimingExpert>(expert->___ORBGetTObject()), nullptr);
  tStatus2 deleted;
  nQVTNR100::deleteObjectByClass(expert, deleted);
}

TEST(TimingExpert, ExportsTheTimebaseTheTimingRecordOffers) {
  nTestSupport::tTimingTask t(false);
  // An export route needs the flag and at least one clock to offer. With both clocks the 20 MHz
  // timebase wins; the reference clock is used when it is alone, and then under another attribute
  // id.
  const struct {
    u32 exportFlag;
    u32 has20MHz;
    u32 hasReferenceClock;
    const char* terminal;  // null: no export route
    u32 attributeID;
  } cases[] = {{1, 1, 0, "20MHzTimebase", 5719}, {1, 1, 1, "20MHzTimebase", 5719}, {1, 0, 1, "10MHzRefClock", 8814},
               {1, 0, 0, nullptr, 0},           {0, 1, 0, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributeID);
    // Each pass changes its own copy of the timing record, so no row of the table affects the next
    // one.
    nQVTNR100::tBoardTimebaseDescriptor timing = *t.board->timebase;
    timing.timebaseExportFlag = c.exportFlag;
    timing.has20MHzTimebase = c.has20MHz;
    timing.hasReferenceClock = c.hasReferenceClock;
    nQVTNR100::tBoardDescriptor board = *t.board;
    board.timebase = &timing;
    tStatus2 status;
    tTimingExpert* expert = nQVTNR100::createByName<tTimingExpert>("nQVTNX100::tTimingExpert", status);
    expert->initialize(&t.task.manager, &t.utilities, t.device, &board, status);
    ASSERT_EQ(status.getCode(), 0);
    if (c.terminal) {
      ASSERT_NE(expert->getTimebaseExportRoute(), nullptr);
      EXPECT_EQ(nQVTest::narrow(*expert->getTimebaseExportTerminal()), c.terminal);
      // The export list answers to the id that belongs to the exported clock, so both the terminal
      // and the id are checked.
      EXPECT_EQ(expert->getAttribute(c.attributeID, status), &expert->getTimebaseExportRoute()->getExportAttribute());
    } else {
      EXPECT_EQ(expert->getTimebaseExportRoute(), nullptr);
      EXPECT_EQ(expert->getTimebaseExportTerminal(), nullptr);
    }
    nQVTNR100::deleteObjectByClass(expert, status);
  }
}

// Each allocation of initialize made to fail in turn: -50352, the part stays null, and every later
// operation either works or finds a part missing.
TEST(TimingExpert, APartThatCannotBeAllocatedStaysNull) {
  // The loop has no fixed limit. It makes the 1st, 2nd, 3rd allocation fail and so on, and ends
  // with the first n that initialize does not reach, so it adapts when initialize allocates more
  // or less.
  for (u64 n = 1;; ++n) {
    SCOPED_TRACE(n);
    nTestSupport::tTimingTask t(false);
    tStatus2 status;
    tTimingExpert* expert = nQVTNR100::createByName<tTimingExpert>("nQVTNX100::tTimingExpert", status);
    ASSERT_NE(expert, nullptr);
    // The counter keeps running across passes, so the allocations of this initialize are a
    // difference from here.
    const u64 before = nQVPAL100::memAllocationCount();
    nQVPAL100::memFailAfter(n);
    expert->initialize(&t.task.manager, &t.utilities, t.device, t.board, status);
    // For n = 3 the fault was met if at least three allocations were tried. With fewer, initialize
    // ran undisturbed and every one has been covered.
    const bool hit = nQVPAL100::memAllocationCount() - before >= n;
    // Cleared before anything else allocates; otherwise the fault could strike the checks or the
    // deletion instead of initialize.
    nQVPAL100::memClearFault();
    if (!hit) {
      EXPECT_EQ(status.getCode(), 0);
      nQVTNR100::deleteObjectByClass(expert, status);
      break;
    }
    EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
    // selectDivisor needs only the timebases. Else a part further down (a route's strategy) may be
    // the missing one, or the routing refuses the empty sources of attributes without defaults.
    const std::vector<i32> codes = codesOfTheOperationsThatNeedParts(*expert);
    const bool timebases = expert->getTimebaseSubExpert() != nullptr;
    if (!timebases || !expert->getSampleClockRoute()) {
      // Without the timebases all five operations fail. With them but without the sample clock
      // route, selectDivisor alone succeeds, since it reads nothing but the timebases' rate and
      // divisors.
      EXPECT_EQ(codes, (std::vector<i32>{-50004, -50004, timebases ? 0 : -50004, -50004, -50004}));
    }
    // Whatever part is missing, an operation ends in success or in an error, never in a warning
    // that a caller might pass over.
    for (i32 code : codes) EXPECT_LE(code, 0);
    tStatus2 lookup;
    // The rate belongs to the expert itself and not to an allocated part, so it can be looked up
    // whichever allocation failed.
    EXPECT_EQ(expert->getAttribute(4932, lookup), &expert->getRateAttribute());
    tStatus2 deleted;
    nQVTNR100::deleteObjectByClass(expert, deleted);
  }
}
