// The KCM module channel experts: the module range check and the range, lists and input type
// passed down by the gain and read back, the input and output expressions, the first-stage
// lookups, configure failures and export order, over the board's channel experts where they
// serve and over a fixture channel where a case needs another next expert.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "qvtnru/accessories/tKCMAIChannelExpert.h"
#include "qvtnru/accessories/tKCMAOChannelExpert.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"
#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "tests/helpers/catalogueBoard.h"
#include "tests/qvtnru/accessories/kcmExpertFixtures.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using namespace nKCMExpertTest;
using nQVTNX100::tKCMAIChannelExpert;
using nQVTNX100::tKCMAOChannelExpert;

namespace {
// Used as a list entry that has to survive scaling as NaN.
constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

// A module channel expert configured in front of `next` for the task `task`.
template <class tExpert>
struct tModule {
  // The front of the task is set before configure() runs, and the link back from the next expert
  // is made after it. The result stays in status unchecked, because several tests expect
  // configure() to fail. The task keeps a pointer to expert, so a tModule must not be moved.
  tModule(u32 type, const char16_t* channel, nQVTNX100::tChannelExpert& behind) : configuration(channel) {
    task.front = &expert;
    expert.configure(task.object(), nPRD::IprdObjectEZPtr(), &behind, tName(u"Mod1/ai0"), configuration.module, type,
                     status);
    behind.setParentExpert(&expert);
  }
  template <class T>
  nQVMEL200::tAttribute<T>& own(u32 id) {
    // The word template is needed because expert has a dependent type; without it the compiler
    // would read the angle bracket as less-than.
    auto* a = expert.template attribute<T>(id);
    EXPECT_NE(a, nullptr) << id;
    return *a;
  }
  // The user's range: 6110/6109 on inputs, 4487/4486 on outputs.
  void userRange(u32 minimumID, u32 maximumID, f64 low, f64 high) {
    // A separate status keeps module.status for the calls under test. Note the parameter order,
    // minimum before maximum, which is why callers pass 6110 ahead of 6109. The assertion leaves
    // just this helper, not the calling test.
    tStatus2 s;
    own<f64>(minimumID).setUserDesiredValue(low, s);
    own<f64>(maximumID).setUserDesiredValue(high, s);
    ASSERT_EQ(s.getCode(), 0);
  }
  // A gain (and offset) that the module's initializer would not allow, set as the current value.
  void forceCurrent(u32 id, f64 value) {
    // Writes the current value and not the user's. The tests use it for 6168, the input gain, and
    // for 280 and 6197, the output gain and offset.
    tStatus2 s;
    own<f64>(id).setValue(value, s);
  }

  // Members are destroyed in reverse order, so the expert goes before the task and the
  // configuration it was set up with.
  tTask task;
  tModuleChannel configuration;
  tExpert expert;
  tStatus2 status;
};

class KCMAIChannelExpert : public testing::Test {
 protected:
  using tAI = tModule<tKCMAIChannelExpert>;
  // Declared ahead of next_, so the library is started before any attribute is made and outlives
  // them all.
  nTestSupport::tStartedLibrary library_;
  tNext next_;
};

f64 current(nQVMEL200::tAttribute<f64>& a) {
  tStatus2 s;
  return a.get(s);
}

TEST_F(KCMAIChannelExpert, TheUserRangeGoesDownTimesTheModuleGainAndComesBackDividedByIt) {
  struct tCase {
    u32 type;
    f64 low, high;            // user range in module units
    f64 boardLow, boardHigh;  // what the next expert is asked for
  };
  for (const tCase& c : {tCase{1196, -50, 50, -5, 5}, tCase{1248, -0.05, 0.05, -10, 10}, tCase{1243, -20, 10, -10, 5}}) {
    SCOPED_TRACE(c.type);
    // Each case gets a fresh next expert, because the desired values pushed by one case would
    // otherwise still be there for the next.
    tNext next;
    tAI module(c.type, u"ai0", next);
    ASSERT_EQ(module.status.getCode(), 0);
    module.userRange(6110, 6109, c.low, c.high);
    // The three gains are 0.1, 200 and 0.5: 50 * 0.1 = 5, 0.05 * 200 = 10, and -20 * 0.5 = -10.
    // The read-back divides by the same gain, so the user's numbers return.
    module.expert.applyToNextExpert(module.status);
    ASSERT_EQ(module.status.getCode(), 0);
    EXPECT_NEAR(next.minimum.getUserDesiredValue(), c.boardLow, 1e-12);
    EXPECT_NEAR(next.maximum.getUserDesiredValue(), c.boardHigh, 1e-12);
    module.expert.readBackFromNextExpert(module.status);
    ASSERT_EQ(module.status.getCode(), 0);
    EXPECT_NEAR(current(module.own<f64>(6110)), c.low, 1e-12);
    EXPECT_NEAR(current(module.own<f64>(6109)), c.high, 1e-12);
  }
  tAI a50(1196, u"ai0", next_);
  // scaleValue() runs from board to module units, 2.5 / 0.1 = 25, and unscaleValue() runs the
  // other way.
  EXPECT_DOUBLE_EQ(a50.expert.scaleValue(2.5, 0, 0, nullptr, a50.status), 25.0);
  EXPECT_DOUBLE_EQ(a50.expert.unscaleValue(25.0, 0, 0, nullptr, a50.status), 2.5);
}

// The board's AI channel expert behind an AI41 module.
TEST_F(KCMAIChannelExpert, AnAI41InFrontOfTheBoardsChannelPutsEightVoltsOnItAndRefusesFortyThree) {
  nAITest::tAIHashes hashes;
  nAITest::tOwner owner;
  nAITest::tRecordingHandler handler;
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  nAITest::configure(configuration, u"ai2", u"Dev1");
  // The owner, handler, configuration and retriever are declared before the board expert that
  // receives them, so they are still alive when it is destroyed.
  nQVTNX100::tDummyAICalibrationDataRetriever retriever;
  const tName device(u"Dev1");
  tStatus2 built;
  nQVTNX100::tAIChannelExpert board(&owner, &handler, nullptr, nullptr, tName(u"Dev1/ai2"), configuration,
                                    nTestSupport::catalogueBoard("PCI-7566T"), &retriever, 0, &device, built);
  ASSERT_EQ(built.getCode(), 0);
  tAI module(1242, u"ai0", board);
  ASSERT_EQ(module.status.getCode(), 0);
  tStatus2 lookup;
  auto* boardMaximum = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(board.getAttribute(6109, lookup));
  auto* boardMinimum = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(board.getAttribute(6110, lookup));
  ASSERT_TRUE(boardMaximum && boardMinimum);
  EXPECT_DOUBLE_EQ(current(module.own<f64>(6168)), 0.2);

  module.userRange(6110, 6109, -40, 43);
  module.expert.applyToNextExpert(module.status);
  // With a gain of 0.2, 43 would ask the board for 8.6. The range check comes before the push, so
  // the board's maximum must not show that value.
  EXPECT_EQ(module.status.getCode(), -200077);
  EXPECT_NE(boardMaximum->getUserDesiredValue(), 43 * 0.2);

  // An error left in the status would make the next apply return at once, so it is cleared before
  // the range that fits: 40 * 0.2 = 8.
  module.status = tStatus2();
  module.userRange(6110, 6109, -40, 40);
  module.expert.applyToNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  EXPECT_NEAR(boardMinimum->getUserDesiredValue(), -8.0, 1e-12);
  EXPECT_NEAR(boardMaximum->getUserDesiredValue(), 8.0, 1e-12);
}

TEST_F(KCMAIChannelExpert, ANegativeGainSwapsTheEndsAndGainZeroLeavesTheProvidersExpressionUnscaled) {
  tAI negative(1243, u"ai0", next_);
  // With gain -2 the user's minimum -1 becomes 2 and the maximum 3 becomes -6. Without the swap
  // the next expert would be given a minimum above its maximum.
  negative.forceCurrent(6168, -2.0);
  negative.userRange(6110, 6109, -1, 3);
  negative.expert.applyToNextExpert(negative.status);
  ASSERT_EQ(negative.status.getCode(), 0);
  EXPECT_DOUBLE_EQ(next_.maximum.getUserDesiredValue(), 2.0);
  EXPECT_DOUBLE_EQ(next_.minimum.getUserDesiredValue(), -6.0);

  tNext next;
  next.inputChanged = 0;
  tAI zero(1243, u"ai0", next);
  // Input scaling uses 1 / gain, which does not exist for 0, so the provider's own expression is
  // handed out. Starting changed at 5 proves that the call writes it.
  zero.forceCurrent(6168, 0.0);
  zero.expert.readBackFromNextExpert(zero.status);
  u32 changed = 5;
  EXPECT_EQ(zero.expert.getInputExpression(&changed, zero.status), &next.input);
  EXPECT_EQ(changed, 0u);  // as the provider last reported

  tAI scaled(1243, u"ai0", next_);  // gain 0.5
  // Apply and read-back both run before the expression is asked for. The scale then takes the
  // provider's expression as its input, with slope 1 / 0.5 = 2.
  scaled.expert.applyToNextExpert(scaled.status);
  scaled.expert.readBackFromNextExpert(scaled.status);
  EXPECT_EQ(scaled.expert.getInputExpression(&changed, scaled.status), &scaled.expert.inputScale());
  EXPECT_EQ(scaled.expert.inputScale().getInput(), &next_.input);
  EXPECT_DOUBLE_EQ(scaled.expert.inputScale().getM(), 2.0);
}

// A module type the range table lacks checks against [0, 0]: only [0, 0] passes. Alone at the
// front of the chain an out-of-range value is -200077; behind a first stage, whose conversion
// maps both bounds to 0, the bounds coincide: -200357.
TEST_F(KCMAIChannelExpert, AModuleWithoutLimitsPassesOnlyZeroToZero) {
  {
    tAI module(1254, u"do0", next_);
    ASSERT_EQ(module.status.getCode(), 0);
    module.userRange(6110, 6109, 0, 0);
    module.expert.applyToNextExpert(module.status);
    EXPECT_EQ(module.status.getCode(), 0);
    module.userRange(6110, 6109, 0, 1);
    module.expert.applyToNextExpert(module.status);
    EXPECT_EQ(module.status.getCode(), -200077);
  }
  tNext board;
  // This module gets its own next expert, since next_ already carries the range pushed in the
  // block above.
  tAI second(1254, u"do0", board);
  nQVTNX100::tKCMLP4XfirstStageAIChannelExpert first;
  tModuleChannel configuration(u"ai0");
  // The first stage is configured by hand with second as its next expert. It shares second's task
  // and status, so a failure here would also show in the final check.
  first.configure(second.task.object(), nPRD::IprdObjectEZPtr(), &second.expert, tName(u"Mod1/ai0"),
                  configuration.module, 1208, second.status);
  // The parent link and the task's front together move the head of the chain from second to first.
  // The same range of 0 to 1 that gave -200077 above now gives -200357.
  second.expert.setParentExpert(&first);
  second.task.front = &first;
  second.userRange(6110, 6109, 0, 1);
  second.expert.applyToNextExpert(second.status);
  EXPECT_EQ(second.status.getCode(), -200357);
}

TEST_F(KCMAIChannelExpert, ListsScaleEntryByEntryAndCoefficientsTakeTheInputScale) {
  tAI module(1243, u"ai0", next_);
  // With gain 10 the entries 1 and 3 become 10 and 30. The list keeps its length and the NaN keeps
  // its place; it is tested with isnan because NaN compares unequal even to itself.
  module.forceCurrent(6168, 10.0);
  tStatus2 s;
  module.own<tList>(6440).setUserDesiredValue(list({1, kNaN, 3}), s);
  module.expert.applyToNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  const std::vector<f64> pushed = values(next_.scaledList.getUserDesiredValue());
  ASSERT_EQ(pushed.size(), 3u);
  EXPECT_EQ(pushed[0], 10.0);
  EXPECT_TRUE(std::isnan(pushed[1]));
  EXPECT_EQ(pushed[2], 30.0);

  // Stands for what the next expert settled on. Read back with the gain of 4 set below, 20 and 40
  // become 5 and 10.
  next_.scaledList.setValue(list({20, 40}), s);
  module.forceCurrent(6168, 4.0);
  next_.coefficients.setValue(list({0.5, 2.0}), s);
  // Applying again brings the input scale up to date with the new gain before the read-back uses
  // it: 0.5 / 4 = 0.125 and 2 / 4 = 0.5.
  module.expert.applyToNextExpert(module.status);  // slope 1 / 4
  module.expert.readBackFromNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  EXPECT_EQ(values(module.own<tList>(6440).getCurrentValue()), (std::vector<f64>{5, 10}));
  EXPECT_EQ(values(module.own<tList>(6448).getCurrentValue()), (std::vector<f64>{0.125, 0.5}));
  EXPECT_EQ(module.own<tList>(6448).getFlag(), 1u);

  // No coefficients from the next expert means none here. The output side differs: there an empty
  // list still yields the module's own line.
  next_.coefficients.setValue(tList(), s);
  module.expert.readBackFromNextExpert(module.status);
  EXPECT_TRUE(module.own<tList>(6448).getCurrentValue().empty());
}

TEST_F(KCMAIChannelExpert, ASecondVerifyWithoutUserChangesPushesNothing) {
  tAI module(1243, u"ai0", next_);
  module.userRange(6110, 6109, -10, 10);
  module.expert.applyToNextExpert(module.status);
  ASSERT_EQ(next_.maximum.getUserDesiredValue(), 5.0);
  tStatus2 s;
  next_.maximum.setUserDesiredValue(1.0, s);  // someone else's change behind the module
  // The user's values on the module have not changed since the last apply, so the 1.0 is left
  // alone. A new maximum of 8 then pushes 8 * 0.5 = 4. No read-back is needed in between, unlike
  // on the output side.
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(next_.maximum.getUserDesiredValue(), 1.0);
  module.userRange(6110, 6109, -10, 8);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(next_.maximum.getUserDesiredValue(), 4.0);
  EXPECT_EQ(module.status.getCode(), 0);
}

TEST_F(KCMAIChannelExpert, InternalExcitationMovedFromItsDefaultIsRefusedOnReadBackNamingTheModuleChannel) {
  tAI module(1202, u"CJTEMP", next_);
  ASSERT_EQ(module.status.getCode(), 0);
  tStatus2 s;
  // Sets the current value directly, with no user request behind it. The read-back compares it
  // with the default and refuses.
  module.own<f64>(6133).setValue(3.0, s);
  module.expert.readBackFromNextExpert(module.status);
  EXPECT_EQ(module.status.getCode(), -200077);
  // The error carries the channel name within the module, CJTEMP, and not the expert's full name
  // Mod1/ai0.
  EXPECT_EQ(nQVTest::itemTexts(module.status.getDescription()), (std::vector<std::string>{"0=str CJTEMP"}));
}

TEST_F(KCMAIChannelExpert, LookupsHide6389AndTheFirstStageAnswersOnlyItsSix) {
  tAI module(1243, u"ai0", next_);
  tStatus2 s;
  // The next expert does hold 6389, as the line below shows, so the null means that the module
  // blocks the ID and does not pass it on.
  EXPECT_EQ(module.expert.getAttribute(6389, s), nullptr);
  EXPECT_EQ(next_.getAttribute(6389, s), &next_.hidden);
  EXPECT_EQ(module.expert.getAttribute(6124, s), module.expert.attribute<f64>(6124));

  tNext next;
  tModule<nQVTNX100::tKCMLP4XfirstStageAIChannelExpert> first(1208, u"ai0", next);
  ASSERT_EQ(first.status.getCode(), 0);
  // 6124 separates the two experts: the full module answers it with its own attribute, while the
  // first stage passes it to the next expert. 6168 stays with the first stage, which has its own
  // gain of 0.5.
  EXPECT_EQ(first.expert.getAttribute(6124, s), &next.other);
  EXPECT_EQ(first.expert.getAttribute(6168, s), first.expert.attribute<f64>(6168));
  EXPECT_DOUBLE_EQ(current(first.own<f64>(6168)), 0.5);
  EXPECT_EQ(first.expert.getAttribute(6389, s), nullptr);
}

TEST_F(KCMAIChannelExpert, ConfigureNamesTheSensorInitializerAndFailsWithoutAUsableChannel) {
  // The channel is given in lower case here and in upper case in the excitation test; both
  // configure without error. It resolves to module channel index 1.
  tAI tc(1202, u"cjtemp", next_);
  ASSERT_EQ(tc.status.getCode(), 0);
  EXPECT_EQ(nQVTest::narrow(tc.own<tName>(6436).getCurrentValue()), "nQVTNX100::tKCMTC4XChan2SensorARI");
  EXPECT_DOUBLE_EQ(current(tc.own<f64>(6168)), 1.0);
  EXPECT_EQ(tc.expert.getModuleChannelIndex(), 1u);

  struct tCase {
    u32 type;
    const char16_t* channel;
    u32 missingBehind;
    i32 code;
  };
  // Type 1270 is accepted by the output expert further down but not by this one. Type 1243
  // configures in other tests and fails here just because the next expert lacks 6448.
  for (const tCase& c : {tCase{1270, u"ai0", 0, -200170}, tCase{1211, u"ai0", 0, -50256},
                         tCase{1243, u"ai0", 6448, -89000}}) {
    SCOPED_TRACE(c.code);
    tNext next;
    if (c.missingBehind) next.missing.insert(c.missingBehind);
    tAI module(c.type, c.channel, next);
    EXPECT_EQ(module.status.getCode(), c.code);
  }
  tNext next;
  // No physical channel name is added, so configure() cannot tell which module channel is meant
  // and reports -50004.
  nQVMEL200::tPhysicalChannelConfiguration unnamed;
  tKCMAIChannelExpert expert;
  tStatus2 status;
  expert.configure(nullptr, nPRD::IprdObjectEZPtr(), &next, tName(u"Mod1/ai0"), unnamed, 1243, status);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST_F(KCMAIChannelExpert, WrongClassesAndAMissingProviderAreRefusedWithTheChannelsName) {
  next_.wrongClass = 6109;
  tAI module(1243, u"ai0", next_);
  module.userRange(6110, 6109, -10, 10);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(module.status.getCode(), -89000);
  // This refusal names the expert's full channel, Mod1/ai0, unlike the excitation check, which
  // names the channel within the module.
  EXPECT_EQ(nQVTest::itemTexts(module.status.getDescription()), (std::vector<std::string>{"0=str Mod1/ai0"}));

  tNext next;
  next.offersInput = false;
  tAI without(1243, u"ai0", next);
  // The input provider is looked up during read-back, so that is where its absence is reported.
  // Asking for the expression afterwards gives null.
  without.expert.readBackFromNextExpert(without.status);
  EXPECT_EQ(without.status.getCode(), -89000);
  u32 changed = 0;
  EXPECT_EQ(without.expert.getInputExpression(&changed, without.status), nullptr);
}

TEST_F(KCMAIChannelExpert, AnErrorOnEntryChangesNothing) {
  tAI module(1243, u"ai0", next_);
  module.userRange(6110, 6109, -10, 10);
  tStatus2 failed;
  failed.setCode(-1);
  // The user range is already set, so a working apply would push 5. The next expert's maximum
  // staying at 0 shows that nothing went through.
  module.expert.applyToNextExpert(failed);
  module.expert.readBackFromNextExpert(failed);
  EXPECT_EQ(next_.maximum.getUserDesiredValue(), 0.0);
  // On error the value comes back as it went in; dividing by the gain of 0.5 would have given 6.
  EXPECT_EQ(module.expert.scaleValue(3.0, 0, 0, nullptr, failed), 3.0);
  EXPECT_EQ(module.expert.getAttribute(6168, failed), nullptr);
  EXPECT_EQ(module.expert.getInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), failed), nullptr);
  EXPECT_EQ(failed.getCode(), -1);
}

TEST_F(KCMAIChannelExpert, ExportWritesTwentyAttributesWithout6448ThenTheNextExpert) {
  tAI module(1243, u"ai0", next_);
  tWriter writer;
  module.expert.exportUserDesiredValues(writer, module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  // 4247, 6109, 6110, 6132, 6134, 6133, 6130, 6131, 6124, 6432 (""), 6168, 6436 (""), 6440 (empty),
  // 1685, 2069, 2068, 6385, 7506, 135, 100, then the next expert's marker.
  EXPECT_EQ(writer.values, (std::vector<std::string>{"10078", "20.000000", "-20.000000", "10230", "10322",
                                                     "0.000000", "10200", "0.000000", "0.000000", "0", "0.500000",
                                                     "0", "0", "10322", "0.000000", "0.000000", "10442", "11456",
                                                     "10228", "10050", "999"}));
}

class KCMAOChannelExpert : public testing::Test {
 protected:
  using tAO = tModule<tKCMAOChannelExpert>;
  nTestSupport::tStartedLibrary library_;
  tNext next_{tName(u"Dev1/ao0")};
};

// The board's AO channel expert behind a CO60 module.
TEST_F(KCMAOChannelExpert, ACO60PutsZeroToTenVoltsOnTheBoardsChannelAndHeadsItsExpressions) {
  nTestSupport::tTaskRuntime runtime;
  nQVTNX100::tDummyAOCalibrationDataRetriever retriever;
  const nQVORB100::tGUID device{1, 2, 3, {4}};
  tStatus2 built;
  nQVTNX100::tAOChannelExpert board(&runtime.manager, nTestSupport::catalogueBoard("PCI-7566T"), device, nullptr,
                                    nullptr, tName(u"Dev1/ao0"), 0, &retriever, nullptr, 0, built);
  ASSERT_EQ(built.getCode(), 0);
  tAO module(1215, u"ao0", board);
  ASSERT_EQ(module.status.getCode(), 0);
  tStatus2 lookup;
  auto* boardMinimum = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(board.getAttribute(4487, lookup));
  auto* boardMaximum = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(board.getAttribute(4486, lookup));
  ASSERT_TRUE(boardMinimum && boardMaximum);

  // The gain is 500, so 0.03 would need 15 from the board and is refused before anything is
  // pushed, while 0.02 needs exactly 10.
  module.userRange(4487, 4486, 0, 0.03);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(module.status.getCode(), -200077);
  EXPECT_NE(boardMaximum->getUserDesiredValue(), 15.0);

  // Clears the refusal; with the error still set, the second apply would do nothing.
  module.status = tStatus2();
  module.userRange(4487, 4486, 0, 0.02);
  module.expert.applyToNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  EXPECT_DOUBLE_EQ(boardMinimum->getUserDesiredValue(), 0.0);
  EXPECT_DOUBLE_EQ(boardMaximum->getUserDesiredValue(), 10.0);

  module.expert.readBackFromNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  EXPECT_DOUBLE_EQ(current(module.own<f64>(4487)), 0.0);
  EXPECT_DOUBLE_EQ(current(module.own<f64>(4486)), 0.02);
  EXPECT_DOUBLE_EQ(module.expert.unscaleValue(0.01, 0, 0, nullptr, module.status), 5.0);
  EXPECT_DOUBLE_EQ(module.expert.scaleValue(5.0, 0, 0, nullptr, module.status), 0.01);

  u32 changed = 0;
  // A value passes the limit verifier first, then the linear scale, then the board's expression.
  // The verifier therefore compares in module units, with 0.02 as its upper limit, before the
  // scale multiplies by 500.
  EXPECT_EQ(module.expert.getOutputExpression(changed, module.status), &module.expert.limitVerifier());
  EXPECT_EQ(changed, 1u);
  EXPECT_DOUBLE_EQ(module.expert.limitVerifier().getHigh(), 0.02);
  EXPECT_EQ(module.expert.limitVerifier().getOutput(), &module.expert.linearScale());
  EXPECT_DOUBLE_EQ(module.expert.linearScale().getFactor(), 500.0);
  u32 count = 0;
  EXPECT_EQ(module.expert.linearScale().getOutput(), board.getOutputExpression(count));
  EXPECT_EQ(module.expert.getInterface(nQVMSEL200::iOutputProviderExpert::staticGetClass(), module.status),
            static_cast<nQVORB100::tObject*>(&module.expert));
}

TEST_F(KCMAOChannelExpert, GainOneAndOffsetZeroHandTheBoardChannelsExpressionThrough) {
  tAO module(1270, u"ao0", next_);
  ASSERT_EQ(module.status.getCode(), 0);
  u32 changed = 5;
  // Until a read-back has run, the module answers with its limit verifier and reports no change.
  // The read-back finds that gain 1 and offset 0 need no scaling, and from then on the next
  // expert's expression is returned directly, along with its changed flag.
  EXPECT_EQ(module.expert.getOutputExpression(changed, module.status), &module.expert.limitVerifier());
  EXPECT_EQ(changed, 0u);  // before any read-back
  module.expert.applyToNextExpert(module.status);
  module.expert.readBackFromNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  EXPECT_EQ(module.expert.isScalingActive(), 0u);
  EXPECT_EQ(module.expert.getOutputExpression(changed, module.status), &next_.output);
  EXPECT_EQ(changed, next_.outputChanged);

  tNext next;
  next.offersOutput = false;
  tAO without(1270, u"ao0", next);
  // The output provider is looked up during read-back. A next expert that offers none leaves
  // -89000 in the status and no expression to return.
  without.expert.readBackFromNextExpert(without.status);
  EXPECT_EQ(without.expert.getOutputExpression(changed, without.status), nullptr);
  EXPECT_EQ(without.status.getCode(), -89000);
}

TEST_F(KCMAOChannelExpert, GainAndOffsetMapTheRangeBothWays) {
  tAO module(1270, u"ao0", next_);
  // The board gets value * gain + offset: -1 * 2 + 1 = -1 and 4 * 2 + 1 = 9. Reading back inverts
  // it: (9 - 1) / 2 = 4.
  module.forceCurrent(280, 2.0);
  module.forceCurrent(6197, 1.0);
  module.userRange(4487, 4486, -1, 4);
  module.expert.applyToNextExpert(module.status);
  ASSERT_EQ(module.status.getCode(), 0);
  EXPECT_DOUBLE_EQ(next_.aoMinimum.getUserDesiredValue(), -1.0);
  EXPECT_DOUBLE_EQ(next_.aoMaximum.getUserDesiredValue(), 9.0);
  module.expert.readBackFromNextExpert(module.status);
  EXPECT_DOUBLE_EQ(current(module.own<f64>(4487)), -1.0);
  EXPECT_DOUBLE_EQ(current(module.own<f64>(4486)), 4.0);
  EXPECT_EQ(module.expert.isScalingActive(), 1u);
  EXPECT_EQ(module.expert.linearScale().getOutput(), &next_.output);

  // The offset is still 1, so -1 gives 3 and 3 gives -5, and the ends change places to keep the
  // minimum below the maximum.
  module.forceCurrent(280, -2.0);  // a negative gain swaps the ends
  module.userRange(4487, 4486, -1, 3);
  module.expert.applyToNextExpert(module.status);
  EXPECT_DOUBLE_EQ(next_.aoMinimum.getUserDesiredValue(), -5.0);
  EXPECT_DOUBLE_EQ(next_.aoMaximum.getUserDesiredValue(), 3.0);
}

TEST_F(KCMAOChannelExpert, CoefficientsPutTheModuleLineBehindTheNextExpertsPolynomial) {
  struct tCase {
    std::vector<f64> next;
    std::vector<f64> own;
  };
  for (const tCase& c : {tCase{{0.1, 2.0}, {50, 1000}}, tCase{{}, {0, 500}}, tCase{{0.1}, {50, 0}},
                         tCase{{0.1, 2.0, 9.0}, {50, 1000}}}) {
    tNext next;
    tAO module(1215, u"ao0", next);
    tStatus2 s;
    tList l;
    for (f64 v : c.next) l.push_back(v);
    next.aoCoefficients.setValue(l, s);
    module.expert.readBackFromNextExpert(module.status);
    ASSERT_EQ(module.status.getCode(), 0);
    const std::vector<f64> own = values(module.own<tList>(6449).getCurrentValue());
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NEAR(own[0], c.own[0], 1e-9);
    EXPECT_NEAR(own[1], c.own[1], 1e-9);
  }
}

TEST_F(KCMAOChannelExpert, VerifyPushesAgainUntilAReadBackAndThenOnlyOnUserChanges) {
  tAO module(1270, u"ao0", next_);
  module.userRange(4487, 4486, -5, 5);
  module.expert.applyToNextExpert(module.status);
  tStatus2 s;
  next_.aoMaximum.setUserDesiredValue(1.0, s);
  // Nothing has changed on the module, yet the 5 is pushed again over the 1.0, because no
  // read-back has confirmed the first push.
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(next_.aoMaximum.getUserDesiredValue(), 5.0);  // no read-back yet
  // Plays the next expert accepting the 5. After this read-back the module leaves the foreign 1.0
  // alone until the user's own range changes to 6.
  next_.aoMaximum.setValue(5.0, s);
  module.expert.readBackFromNextExpert(module.status);
  next_.aoMaximum.setUserDesiredValue(1.0, s);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(next_.aoMaximum.getUserDesiredValue(), 1.0);
  module.userRange(4487, 4486, -5, 6);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(next_.aoMaximum.getUserDesiredValue(), 6.0);
  EXPECT_EQ(module.status.getCode(), 0);
}

// Row 1 of an AO50 has no limits: the check runs against [0, 0].
TEST_F(KCMAOChannelExpert, ARowWithoutLimitsChecksAgainstZeroToZero) {
  // The empty channel name is what selects this row; the other tests of type 1270 use ao0.
  tAO module(1270, u"", next_);
  ASSERT_EQ(module.status.getCode(), 0);
  // With gain 1 the range reaches the check unscaled, so 0 to 0 fits the limits exactly and a
  // maximum of 1 exceeds them.
  module.forceCurrent(280, 1.0);
  module.userRange(4487, 4486, 0, 0);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(module.status.getCode(), 0);
  module.userRange(4487, 4486, 0, 1);
  module.expert.applyToNextExpert(module.status);
  EXPECT_EQ(module.status.getCode(), -200077);
}

TEST_F(KCMAOChannelExpert, ConfigureNeedsTheNextExpertsRangeAndCoefficientsAndExportLeavesGainAndOffsetOut) {
  // Each of the three IDs is withheld in turn, with a fresh next expert per round, so every
  // failure is down to one ID.
  for (u32 id : {4487u, 4486u, 6449u}) {
    tNext next;
    next.missing.insert(id);
    tAO module(1215, u"ao0", next);
    EXPECT_EQ(module.status.getCode(), -89000) << id;
  }
  tNext next;
  // An attribute that is present but of another class ends in the same -89000 as one that is
  // absent.
  next.wrongClass = 4486;
  tAO wrong(1215, u"ao0", next);
  EXPECT_EQ(wrong.status.getCode(), -89000);

  tAO module(1215, u"ao0", next_);
  tWriter writer;
  module.expert.exportUserDesiredValues(writer, module.status);
  // The minimum is written before the maximum here, the reverse of the input side. A written gain
  // would appear as 500.000000, and the next expert's 999 comes last.
  EXPECT_EQ(writer.values, (std::vector<std::string>{"0.000000", "0.020000", "10134", "0", "999"}));
}
}  // namespace
