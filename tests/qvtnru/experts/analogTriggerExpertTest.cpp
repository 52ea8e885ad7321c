// The analog edge and level triggers and the start, reference and pause triggers on an emulated
// KLT-7610T, with the board's analog-trigger circuit: the claims and routes of each analog mode, the
// conflicts seen through real triggers, the look-ups, exports and descriptions, the start delay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/orb/tRecordingObjectWriter.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/triggerTask.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNX100::tRouteName;
using nTestSupport::tTriggerTask;
using tItems = std::vector<std::string>;

std::u16string text(const nQVPAL100::tWString& s) { return std::u16string(s.view()); }

// The values a writer was given: i32, u32 and f64 as "i.. u.. f..", a string's characters as '..'.
std::string written(const nQVORB100::tRecordingObjectWriter& writer) {
  // The writer records a string one character at a time, so inString joins a run of kU16 values
  // into one quoted text. Two strings in a row stay apart because the length written before the
  // second closes the first.
  std::string out;
  bool inString = false;
  for (const nQVORB100::tRecordedValue& v : writer.values()) {
    if (v.kind == nQVORB100::eValueKind::kU16) {
      if (!inString) out += " '";
      inString = true;
      out += static_cast<char>(v.value);
      continue;
    }
    if (inString) out += "'";
    inString = false;
    if (v.kind == nQVORB100::eValueKind::kI32) out += " i" + std::to_string(static_cast<i32>(v.value));
    if (v.kind == nQVORB100::eValueKind::kU32) out += " u" + std::to_string(v.value);
    if (v.kind == nQVORB100::eValueKind::kF64) {
      f64 x;
      // An f64 is recorded as its bit pattern, so the bytes are copied back and not converted. %g
      // prints six significant digits, which hides differences beyond that.
      std::memcpy(&x, &v.value, sizeof x);
      char number[32];
      std::snprintf(number, sizeof number, " f%g", x);
      out += number;
    }
  }
  if (inString) out += "'";
  // Each item begins with a space; the first one is cut off. The empty case is kept apart because
  // substr(1) on an empty string throws.
  return out.empty() ? out : out.substr(1);
}

// The setters report into the fixture's one status, which renew() does not clear. A test that
// expects an error therefore gives that call its own status or clears this one before it sets more
// attributes.
struct AnalogTriggers : testing::Test {
  AnalogTriggers() { renew(); }
  // A fresh task (the previous one gone first).
  void renew() {
    // Plain assignment would build the new task while the old one still exists. References taken
    // through at(), start() or circuit() do not survive this call.
    task.reset();
    task = std::make_unique<tTriggerTask>();
    EXPECT_EQ(task->status.getCode(), 0);
  }
  // A must be the attribute's real class: the trigger types 5011, 4966 and 5145 are reached as
  // tAttributeObservable, the other enums set here as plain tAttribute.
  template <class A>
  A& at(u32 id) {
    return task->attribute<A>(id);
  }
  void setType(u32 id, i32 type) { at<nQVMEL200::tAttributeObservable<i32>>(id).setUserDesiredValue(type, status); }
  void setEnum(u32 id, i32 value) { at<nQVMEL200::tAttribute<i32>>(id).setUserDesiredValue(value, status); }
  void setDouble(u32 id, f64 value) { at<nQVMEL200::tAttribute<f64>>(id).setUserDesiredValue(value, status); }
  void setName(u32 id, const char16_t* value) {
    at<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(id).setUserDesiredValue(tRouteName(value), status);
  }
  nTravex::tAITriggerRoad& road() { return *task->road; }
  nQVTNX100::tStartTriggerExpert& start() { return *road().start(); }
  nQVTNX100::tReferenceTriggerExpert& reference() { return *road().reference(); }
  nQVTNX100::tPauseTriggerExpert& pause() { return *road().pause(); }
  nQVTNX100::tAnalogTriggerSubExpert& circuit() { return *road().circuit(); }
  // The start trigger's pass on its own, the circuit's claims left uncommitted.
  void configureStart(tStatus2& s) {
    // configure is called directly and no commit follows, since a successful commit resets the
    // claims the tests want to read.
    u32 ticks = 0;
    start().configure(road().sampleTimingType(), &circuit(), f64k{1000.0, 1}, f64k{20e6, 1}, nullptr, 2,
                      4294967295u, ticks, nullptr, startTrigger, startTrigger, s, nullptr);
  }
  void configurePause(tStatus2& s) {
    pause().configure(road().sampleTimingType(), &circuit(), nullptr, pauseTrigger, pauseTrigger, s, nullptr);
  }

  std::unique_ptr<tTriggerTask> task;
  tStatus2 status;
  const tRouteName startTrigger{u"ai/StartTrigger"}, pauseTrigger{u"ai/PauseTrigger"};
};

TEST_F(AnalogTriggers, EachAnalogModeClaimsItsConditionAndRoutesTheComparisonEvent) {
  struct tCase {
    const char* what;
    bool pause;
    i32 type;
    i32 condition;  // slope, active level or window condition
    u32 claimedType;
    u32 claimedCondition;
    u32 modifiers;  // as the route specifier gets them
  };
  // Modifier 2 stands for an inverted route. The circuit compares with the inside of a window
  // alone, so leaving or outside is claimed as 10199 and the inversion is left to the route. A
  // level route flips the bit once more: inside goes from 0 to 2, outside from 2 to 0.
  const tCase cases[] = {
      {"edge, rising", false, 10099, 10280, 1, 10093, 0},
      {"edge, falling", false, 10099, 10171, 1, 10107, 0},
      {"edge window, entering", false, 10103, 10163, 2, 10199, 0},
      {"edge window, leaving: the inside with an inverted route", false, 10103, 10208, 2, 10199, 2},
      // The level route turns every modifier round.
      {"level, above", true, 10101, 10093, 1, 10093, 2},
      {"level, below", true, 10101, 10107, 1, 10107, 2},
      {"level window, inside", true, 10103, 10199, 2, 10199, 2},
      {"level window, outside: the inside, inverted twice", true, 10103, 10251, 2, 10199, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    renew();
    const bool window = c.type == 10103;
    if (c.pause) {
      setType(4966, c.type);
      setEnum(window ? 4980 : 4977, c.condition);
      // Window rows need a top above the bottom; equal limits are refused.
      setDouble(4982, 5.0);
      setDouble(4981, -5.0);
    } else {
      setType(5011, c.type);
      setEnum(window ? 5121 : 5015, c.condition);
      setDouble(5123, 5.0);
      setDouble(5122, -5.0);
    }
    tStatus2 s;
    circuit().resetClaims(s);
    c.pause ? configurePause(s) : configureStart(s);
    ASSERT_EQ(s.getCode(), 0) << nQVTest::itemTexts(s.getDescription()).size();
    EXPECT_EQ(circuit().getTypeClaim().getValue(), c.claimedType);
    // Windows keep their condition in a claim of their own, apart from the one that edges and
    // levels share.
    const auto& claimed = window ? circuit().getWindowConditionClaim() : circuit().getConditionClaim();
    EXPECT_EQ(claimed.getValue(), c.claimedCondition);
    // The cast gives both branches the common base type, so that the owner pointer is compared
    // with the same base address.
    nQVTNX100::tTriggerExpert& trigger = c.pause ? static_cast<nQVTNX100::tTriggerExpert&>(pause()) : start();
    EXPECT_EQ(claimed.getOwner(), &trigger);
    const nQVMRU220::tRouteSpecifier& route = nRouteTest::routeSpecifierOf(*trigger.getInputRoute());
    EXPECT_EQ(text(route.getSource()), u"AnalogComparisonEvent");
    EXPECT_EQ(text(route.getDestinations()[0]), c.pause ? u"ai/PauseTrigger" : u"ai/StartTrigger");
    EXPECT_EQ(route.getSignalModifiers(), c.modifiers);
  }
}

TEST_F(AnalogTriggers, ConflictsBetweenTriggersNameThemInTheCircuitsOrder) {
  // The same source and coupling, different levels: the pause trigger's level items come first.
  setType(5011, 10099);
  setDouble(5014, 1.0);
  setType(4966, 10101);
  setEnum(4977, 10093);
  setDouble(4969, 2.0);
  road().verify(status);
  // A step is 20 V / 256 = 0.078125 V. Level 1.0 gives (10 - 1) / 0.078125 = 115.2, code 115,
  // which is 1.015625 V; level 2.0 gives 102.4, code 102, which is 2.03125 V. The two codes
  // differ, and the pause trigger's level is named before the start trigger's.
  EXPECT_EQ(status.getCode(), -200261);
  // The levels as the circuit achieves them.
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
            (tItems{"43=attr 4969", "83=f64 2.03125", "43=attr 5014", "83=f64 1.01562"}));
  status.clear();

  // PFI0 as the start trigger's digital source and the reference trigger's analog source: the chip
  // names the start trigger, which came first.
  tStatus2 s;
  // Back at its default type 10230 the pause trigger makes no analog claim, so the level conflict
  // is gone and the double use of PFI0 is all that is left to report.
  setType(4966, 10230);
  setType(5011, 10150);
  setName(5127, u"PFI0");
  setType(5145, 10099);
  at<nQVMEL200::tAttribute<i32>>(4864).setUserDesiredValue(10178, s);
  road().verify(s);
  // Both users are described by their type and their source attribute, the digital one first.
  EXPECT_EQ(s.getCode(), -200330);
  EXPECT_EQ(nQVTest::itemTexts(s.getDescription()), (tItems{"43=attr 5011", "83=enum 5011:10150", "43=attr 5127",
                                                            "83=str PFI0", "43=attr 5145", "83=enum 5145:10099",
                                                            "43=attr 5156", "83=str PFI0"}));
  // A digital source on another terminal is no concern of the chip.
  tStatus2 other;
  setName(5127, u"PFI1");
  road().verify(other);
  EXPECT_EQ(other.getCode(), 0);
}

TEST_F(AnalogTriggers, TheChannelSourceIsTheAnalogModesSourceUnlessItIsATriggerTerminal) {
  // A null answer has two causes here: the type is not an analog one, or the analog source names
  // the trigger terminal. Neither counts as an error, as the last check shows.
  EXPECT_EQ(start().getChannelSourceAttribute(&circuit(), status), nullptr);  // 10230
  setType(5011, 10099);
  EXPECT_EQ(start().getChannelSourceAttribute(&circuit(), status), nullptr);  // "PFI0"
  setName(5016, u"Dev1/ai0");
  // A name that is not the terminal makes the trigger return its own source attribute; the window
  // type returns the window's source attribute instead of the edge's or level's.
  EXPECT_EQ(start().getChannelSourceAttribute(&circuit(), status), &start().analogAttributes().source);
  setType(4966, 10103);
  setName(4979, u"ai3");
  EXPECT_EQ(pause().getChannelSourceAttribute(&circuit(), status), &pause().analogAttributes().windowSource);
  setType(4966, 10152);
  EXPECT_EQ(pause().getChannelSourceAttribute(&circuit(), status), nullptr);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AnalogTriggers, LookUpsFindTheAnalogAttributesFirstAndThePauseExportNowhere) {
  const nQVTNX100::tAnalogEdgeAttributes& a = start().analogAttributes();
  // Both arrays run in step: the five edge attributes, then their five window counterparts. The
  // loop's 10 must follow when one is added.
  const u32 startIDs[] = {5016, 5015, 5014, 5013, 8755, 5120, 5121, 5123, 5122, 8756};
  const nQVMEL200::tAttributeBase* startAttributes[] = {&a.source,       &a.condition,   &a.level,
                                                        &a.hysteresis,   &a.coupling,    &a.windowSource,
                                                        &a.windowCondition, &a.windowTop, &a.windowBottom,
                                                        &a.windowCoupling};
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(start().getAttribute(startIDs[i], status), startAttributes[i]) << i;
  EXPECT_EQ(start().getAttribute(6230, status), &start().getDelayAttribute());
  EXPECT_EQ(start().getAttribute(6344, status), &start().getDelayUnitsAttribute());
  EXPECT_EQ(start().getAttribute(5127, status), &start().getInputRoute()->getSourceAttribute());
  EXPECT_EQ(start().getAttribute(1412, status), &start().getExportRoute()->getExportAttribute());
  EXPECT_EQ(reference().getAttribute(5189, status), &reference().getCountAttribute());
  EXPECT_EQ(reference().getAttribute(6231, status), &reference().analogAttributes().windowCoupling);
  EXPECT_EQ(reference().getAttribute(1424, status), &reference().getExportRoute()->getExportAttribute());
  EXPECT_EQ(pause().getAttribute(8759, status), &pause().analogAttributes().windowCoupling);
  EXPECT_EQ(pause().getAttribute(4985, status), &pause().getInputRoute()->getSourceAttribute());
  // The pause trigger has an export route, yet its look-up hides 5653; the plain level trigger
  // below does find that ID.
  EXPECT_EQ(pause().getAttribute(5653, status), nullptr);
  EXPECT_EQ(start().getAttribute(4976, status), nullptr);
  tStatus2 failed;
  // With an error in the status the look-up returns null even for IDs the trigger owns.
  failed.setCode(-1);
  EXPECT_EQ(start().getAttribute(6230, failed), nullptr);
  EXPECT_EQ(pause().getAttribute(4976, failed), nullptr);

  // A level trigger ignores the fourteen IDs it is given.
  nQVTNX100::tAnalogLevelTriggerExpert level(task->timing->manager(), &task->timing->utilities(), &task->device,
                                             task->timing->expert()->getRouteParamBlock(), 1, 1, 2, 3, 4, 5, 6, 7, 8, 9,
                                             10, 11, 12, 13, 14, status);
  ASSERT_EQ(status.getCode(), 0);
  // These are the pause trigger's fixed IDs and not the 1 to 14 passed above; ID 1 is then unknown
  // to the trigger.
  for (u32 id : {4966u, 5653u, 4985u, 4992u, 4976u, 4977u, 4969u, 4968u, 8758u, 4979u, 4980u, 4982u, 4981u, 8759u})
    EXPECT_NE(level.getAttribute(id, status), nullptr) << id;
  EXPECT_EQ(level.getAttribute(1, status), nullptr);
  EXPECT_NE(level.analogAttributes().source.getOwner(), nullptr);
}

TEST_F(AnalogTriggers, ExportsWriteTheMemberRoutesThenTheAnalogAttributes) {
  // Three attributes are set and the rest keep their defaults, which the expected text therefore
  // pins as well.
  setType(5011, 10099);
  setDouble(5014, 1.25);
  setDouble(6230, 3.0);
  nQVORB100::tRecordingObjectWriter writer;
  // A string is written as its length and then its characters, so 'PFI0' follows u4. In the export
  // list, u1 u0 is one entry without characters, while the pause trigger's u0 is a list with no
  // entry.
  start().exportUserDesiredValues(writer, status);
  // Type, export list, edge, digital source, the ten analog attributes, delay, units.
  EXPECT_EQ(written(writer), "i10099 u1 u0 i10280 u4 'PFI0' u4 'PFI0' i10280 f1.25 f0 i10050 u4 'PFI0' i10163 f0 f0 "
                             "i10050 f3 i10304");
  // The pause trigger still writes its member export route (an empty list: no look-up reaches it,
  // so the row's default never did either).
  nQVORB100::tRecordingObjectWriter pauseWriter;
  pause().exportUserDesiredValues(pauseWriter, status);
  EXPECT_EQ(written(pauseWriter), "i10230 u0 i10192 u4 'PFI1' u4 'PFI0' i10093 f0 f0 i10050 u4 'PFI0' i10199 f0 f0 "
                                  "i10050");
  EXPECT_EQ(status.getCode(), 0);
}
}  // namespace

namespace {
std::vector<std::string> describedBy(nQVTNX100::iTriggerAttributeDescriptionSetter& t) {
  using tSetter = nQVTNX100::iTriggerAttributeDescriptionSetter;
  nQVTNX100::tTriggerDescription d;
  // The calls go through the interface in a fixed order, so start and pause triggers can be asked
  // alike. A setter that has nothing to say in the current mode adds no item, as the spare one
  // does in the modes below.
  for (auto op : {&tSetter::setTypeDescription, &tSetter::setSourceDescription, &tSetter::setSlopeDescription,
                  &tSetter::setLevelDescription, &tSetter::setHysteresisDescription,
                  &tSetter::setWindowConditionDescription, &tSetter::setWindowTopDescription,
                  &tSetter::setWindowBottomDescription, &tSetter::setSpareDescription, &tSetter::setCouplingDescription})
    (t.*op)(d);
  return nQVTest::itemTexts(d);
}

TEST_F(AnalogTriggers, DescriptionsFollowTheActiveMode) {
  // Values for the edge, window and digital modes are all set before the type, so the descriptions
  // show that the other modes' values stay out of them.
  setDouble(5014, 0.5);
  setDouble(5123, 4.0);
  setDouble(5122, -4.0);
  setName(5127, u"PFI2");
  setType(5011, 10099);
  EXPECT_EQ(describedBy(start()), (tItems{"43=attr 5011", "83=enum 5011:10099", "43=attr 5016", "83=str PFI0",
                                          "43=attr 5015", "83=enum 5015:10280", "43=attr 5014", "83=f64 0.5",
                                          "43=attr 5013", "83=f64 0", "43=attr 8755", "83=enum 8755:10050"}));
  setType(5011, 10103);
  EXPECT_EQ(describedBy(start()), (tItems{"43=attr 5011", "83=enum 5011:10103", "43=attr 5120", "83=str PFI0",
                                          "43=attr 5121", "83=enum 5121:10163", "43=attr 5123", "83=f64 4",
                                          "43=attr 5122", "83=f64 -4", "43=attr 8756", "83=enum 8756:10050"}));
  setType(5011, 10150);
  // A digital edge has no level, hysteresis, window or coupling, so three attribute pairs remain
  // of the six.
  EXPECT_EQ(describedBy(start()), (tItems{"43=attr 5011", "83=enum 5011:10150", "43=attr 5127", "83=str PFI2",
                                          "43=attr 5124", "83=enum 5124:10280"}));
  setType(4966, 10101);
  EXPECT_EQ(describedBy(pause()), (tItems{"43=attr 4966", "83=enum 4966:10101", "43=attr 4976", "83=str PFI0",
                                          "43=attr 4977", "83=enum 4977:10093", "43=attr 4969", "83=f64 0",
                                          "43=attr 4968", "83=f64 0", "43=attr 8758", "83=enum 8758:10050"}));
  setType(4966, 10152);
  EXPECT_EQ(describedBy(pause()), (tItems{"43=attr 4966", "83=enum 4966:10152", "43=attr 4985", "83=str PFI1",
                                          "43=attr 4992", "83=enum 4992:10192"}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST(AnalogTriggersWithoutACircuit, TheAttributesSetAreNamedInTheirOrderWhateverTheType) {
  tTriggerTask task(nTestSupport::kTriggerPCI7523);
  tStatus2& status = task.status;
  ASSERT_EQ(status.getCode(), 0);
  // The setting order 4981, 4980, 4976, 8758 differs from the reported order 4976, 8758, 4980,
  // 4981, so the report must come from a fixed order. The pause trigger's type is left alone:
  // setting an analog attribute is enough for the error on this board.
  task.attribute<nQVMEL200::tAttribute<f64>>(4981).setUserDesiredValue(-1.0, status);
  task.attribute<nQVMEL200::tAttribute<i32>>(4980).setUserDesiredValue(10251, status);
  task.attribute<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(4976).setUserDesiredValue(tRouteName(u"PFI3"), status);
  // Set by the user, though to the default value.
  task.attribute<nQVMEL200::tAttribute<i32>>(8758).setUserDesiredValue(10050, status);
  ASSERT_EQ(status.getCode(), 0);
  task.road->verify(status);
  EXPECT_EQ(status.getCode(), -200214);
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
            (tItems{"43=attr 4976", "83=str PFI3", "43=attr 8758", "83=enum 8758:10050", "43=attr 4980", "83=f64 10251",
                    "43=attr 4981", "83=f64 -1"}));
  // Nothing was claimed or routed on the way.
  EXPECT_EQ(task.road->circuit()->getTypeClaim().getValue(), 0u);
  EXPECT_FALSE(task.road->circuit()->getSettingsManager().isRegistered());
}
}  // namespace
