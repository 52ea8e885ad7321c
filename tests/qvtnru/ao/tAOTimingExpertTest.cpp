// The AO timing expert on an emulated PCI-7566T: initialization, the configure cases (rate limits,
// timing types, the update clock, the count fields, withdrawal), the control operations in order,
// the update-rate strategy it installs, the look-ups and the export.
#include "qvtnru/ao/tAOTimingExpert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/orb/tRecordingObjectWriter.h"
#include "qvtnru/ao/tUpdateRateCommittalStrategy.h"
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tPauseTriggerExpert.h"
#include "qvtnru/experts/tStartTriggerExpert.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/ao/aoTimingTask.h"

using nQVMDBG100::tStatus2;
using nQVMRL100::tControlOperation;
using nQVTNX100::tAOTimingExpert;
using nTestSupport::primitiveLog;
using tOperations = std::vector<tControlOperation>;

namespace {
// Code, file, line and items of a status, for messages.
std::string describe(const tStatus2& s) {
  // Gives for example "-200262 source/qvmfxx/ao/tAOTimingExpert:468 43=attr 5011 ...", so a failed
  // check shows where the error was raised and what it reported.
  std::string text = std::to_string(s.getCode()) + " " + s.getFile() + ":" + std::to_string(s.getLine());
  for (const std::string& item : nQVTest::itemTexts(s.getDescription())) text += " " + item;
  return text;
}

class AOTimingExpert : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the expert
    // without checking the pointer again.
    ASSERT_NE(t_.expert, nullptr);
    ASSERT_EQ(t_.status.getCode(), 0) << describe(t_.status);
  }
  tAOTimingExpert& expert() { return *t_.expert; }
  // Returns a reference to the expert's live record. A test that compares before and after a
  // configure has to copy it first.
  const nQVTNR100::tAOTimingSettings& record() { return expert().getTimingSettings(); }
  void configure(tStatus2& status, u64 bufferSize = 4000) {
    // Both results start at 99, a value no test expects, so a 0 or 1 found later was written by
    // this configure.
    used_ = 99;
    value8608_ = 99;
    expert().configure(bufferSize, &used_, &value8608_, status);
  }

  nTestSupport::tAOTimingTask t_;
  u32 used_ = 0;
  u32 value8608_ = 0;
};

TEST_F(AOTimingExpert, InitializeInstallsTheBoardDefaultsAndIdentifiesTheRecord) {
  EXPECT_EQ(t_.attribute<i32>(4935).getCurrentValue(), 10390);
  EXPECT_EQ(t_.attribute<i32>(4864).getCurrentValue(), 10123);
  EXPECT_EQ(t_.attribute<f64>(4932).getCurrentValue(), 1000.0);
  // The divisor that belongs to the default rate: 20 MHz / 1000 Hz = 20000.
  EXPECT_EQ(t_.attribute<u32>(6379).getCurrentValue(), 20000u);
  EXPECT_EQ(t_.attribute<u64>(4880).getCurrentValue(), 1000u);
  EXPECT_EQ(t_.attribute<u32>(8941).getCurrentValue(), 100u);
  EXPECT_EQ(t_.attribute<i32>(8943).getCurrentValue(), 12523);
  // The maximum stays 0 until a configure works it out, so this value says nothing about the board
  // yet.
  nQVMEL200::tAttribute<f64>& maximum = t_.attribute<f64>(8904);
  EXPECT_EQ(maximum.getDefaultValue(), 0.0);
  EXPECT_EQ(maximum.getCurrentValue(), 0.0);
  EXPECT_EQ(maximum.getState(), nQVMEL200::kStateDefault);
  // Every attribute belongs to the task's manager.
  for (u32 id : {4880u, 4864u, 4935u, 8904u, 8608u, 8981u, 8941u, 8942u, 8943u, 12540u, 5731u, 4932u, 6379u}) {
    tStatus2 s;
    ASSERT_NE(expert().getAttribute(id, s), nullptr) << id;
    EXPECT_EQ(expert().getAttribute(id, s)->getOwner(), &t_.task.manager) << id;
  }
  EXPECT_NE(expert().getRuntimePrimitiveID(), nQVMRL100::kNoPrimitiveID);
  // The expert and its record must carry the same ID: the control operations use the expert's, the
  // published settings the record's.
  EXPECT_EQ(record().getRuntimePrimitiveID(t_.status), expert().getRuntimePrimitiveID());
  EXPECT_EQ(record().identifier.getKindName(), "AOTiming");
  EXPECT_EQ(record().identifier.getInstance(), 0u);
  EXPECT_EQ(record().value28, 7u);
  EXPECT_FALSE(expert().isRegistered());
  // The handle exists, but the manager has received no record: publishing happens in configure.
  EXPECT_EQ(t_.received(), nullptr);
}

TEST_F(AOTimingExpert, AHardwareTimedConfigureAddsTheRecordAndCollectsItsOperations) {
  // 10388 selects sample clock timing and 10178 a finite run. The count is left at its default of
  // 1000.
  t_.set<i32>(4935, 10388);
  t_.set<i32>(4864, 10178);
  t_.set<f64>(4932, 3000.0);
  tStatus2 status;
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  EXPECT_EQ(used_, 1u);
  EXPECT_EQ(value8608_, 0u);
  EXPECT_TRUE(expert().isRegistered());
  const nQVTNR100::tAOTimingSettings* received = t_.received();
  ASSERT_NE(received, nullptr);
  // 20 MHz / 3000 Hz is 6666.67, rounded to the nearest divisor, 6667.
  EXPECT_EQ(received->value6, 6667u);
  // A count of 1000 fits into one block of 2^24, so the three count fields become 1000, 0 and 1.
  EXPECT_EQ(received->value8, 1000u);
  EXPECT_EQ(received->value9, 0u);
  EXPECT_EQ(received->value10, 1u);
  EXPECT_EQ(received->value11, 0);
  EXPECT_EQ(received->value22, 1);
  EXPECT_EQ(received->value23, 0u);
  // The maximum rate is the timebase divided by the board's shortest update period, filled in by
  // configure.
  EXPECT_EQ(t_.attribute<f64>(8904).getCurrentValue(), 2e7 / t_.board->ao->minimumUpdatePeriod);
  EXPECT_NE(expert().getUpdateRateStrategy(), nullptr);
  // The strategy must be attached to the rate attribute as well as held by the expert, since a
  // later change of the rate goes through the attribute.
  EXPECT_EQ(t_.attribute<f64>(4932).getCommittalStrategy(), expert().getUpdateRateStrategy());
  const tOperations commit = t_.commitOperations();
  ASSERT_FALSE(commit.empty());
  // The record's own operation comes last in a commit and first in an uncommit, so it is active
  // only while the operations of its parts are in place.
  EXPECT_EQ(commit.back().primitiveID, expert().getRuntimePrimitiveID());
  EXPECT_EQ(commit.back().code, 1u);
  const tOperations uncommit = t_.uncommitOperations();
  ASSERT_FALSE(uncommit.empty());
  EXPECT_EQ(uncommit.front().primitiveID, expert().getRuntimePrimitiveID());
  EXPECT_EQ(uncommit.front().code, 4u);
}

// One configure of a fresh task per case.
struct tConfigureCase {
  const char* what;
  std::function<void(nTestSupport::tAOTimingTask&)> setUp;
  // With 0 a finite run is treated as unbounded, so the buffer size matters even when the
  // attributes are the same.
  u64 bufferSize;
  i32 code;
  i32 line;  // of an error or warning raised here; 0: not checked
  std::vector<std::string> items;
  u32 used;
  bool registered;
  // Whether the expert holds a strategy afterwards, which does not follow from success: a refused
  // sample count still leaves one.
  bool strategy;
  std::vector<u32> counts;  // fields 8, 9, 10 of the record received; empty: no record
  // Called only when a record has been received, so the lambdas may follow received() without
  // testing it.
  std::function<void(nTestSupport::tAOTimingTask&)> check = nullptr;
  u32 productID = nTestSupport::kPCI7566T;
};

// 2^24 = 16777216 updates, the largest count one block holds. Unbounded runs are written as this
// number less one in all three count fields.
constexpr u32 kBlock = 1u << 24;
const char* const kFile = "source/qvmfxx/ao/tAOTimingExpert";

// Prepares a finite run with the given count. The parameter has 64 bits because the upper limit is
// 2^48 - 1, and a product such as kBlock * kBlock must be formed in 64 bits by the caller: in 32
// bits it would wrap to 0.
void finite(nTestSupport::tAOTimingTask& t, u64 count) {
  t.set<i32>(4935, 10388);
  t.set<i32>(4864, 10178);
  t.set<u64>(4880, count);
}

TEST(AOTimingExpertConfigure, CoversTheRateTimingTypeAndCountCases) {
  // A finite count is split into blocks of 2^24, and the third field is the number of blocks. One
  // full block gives {2^24, 0, 1}. One update more gives {1, 2^24, 2}, with the remainder first,
  // and two full blocks give {2^24, 2^24, 2}, not a remainder of 0. Counts below 2 or above 2^48 -
  // 1 are refused and nothing is published.
  const tConfigureCase cases[] = {
      {"on-demand defaults: no timing primitive, nothing added", [](auto&) {}, 4000, 0, 0, {}, 0, false, false, {}},
      {"rate above the maximum with sample clock timing: warning, rate kept",
       [](auto& t) {
         // The word template is required here: the lambda takes auto, so the type of t is not
         // known when the call is parsed and the < would be read as less than.
         t.template set<i32>(4935, 10388);
         t.template set<f64>(4932, 5000000.0);
       },
       4000, 200040, 489, {}, 1, true, true, {kBlock - 1, kBlock - 1, kBlock - 1},
       [](auto& t) {
         // The requested 5 MHz is five times this board's maximum. Configure only warns and leaves
         // the user's rate as it is, so the attribute must not be clipped to 1 MHz.
         EXPECT_EQ(t.template attribute<f64>(8904).getCurrentValue(), 1000000.0);
         EXPECT_EQ(t.template attribute<f64>(4932).getCurrentValue(), 5000000.0);
       },
       nTestSupport::kKLT7610TBoard},
      {"the same rate on demand: no warning",
       [](auto& t) { t.template set<f64>(4932, 5000000.0); }, 4000, 0, 0, {}, 0, false, false, {},
       [](auto& t) { EXPECT_EQ(t.template attribute<f64>(8904).getCurrentValue(), 1000000.0); },
       nTestSupport::kKLT7610TBoard},
      {"on demand with hardware-timed single point",
       [](auto& t) { t.template set<i32>(4864, 12522); }, 4000, -200997, 299,
       {"166=attr 4935", "83=enum 4935:10390", "-1=str \n", "166=attr 4864", "83=enum 4864:12522"}, 0, false, false, {}},
      {"8608 with sample clock timing", [](auto& t) {
         // 8608 is accepted on demand but not with sample clock timing. The refusal comes after
         // used has been set to 1, and nothing is added.
         t.template set<i32>(4935, 10388);
         t.template set<u32>(8608, 1);
       },
       4000, -200831, 318, {}, 1, false, false, {}},
      {"8608 on demand: the update clock from Low, no strategy",
       [](auto& t) { t.template set<u32>(8608, 1); }, 4000, 0, 0, {}, 1, true, false,
       {kBlock - 1, kBlock - 1, kBlock - 1},
       [](auto& t) {
         // Setting 8608 is enough to need the timing record although 4935 stays on demand, so used
         // is 1 and a record arrives; there is no rate to adjust and so no strategy.
         EXPECT_EQ(t.received()->value23, 1u);
         EXPECT_EQ(t.received()->value22, 1);
         EXPECT_EQ(t.received()->value11, 1);
       }},
      {"finite, one full block", [](auto& t) { finite(t, kBlock); }, 4000, 0, 0, {}, 1, true, true, {kBlock, 0, 1}},
      {"finite, one more", [](auto& t) { finite(t, kBlock + 1u); }, 4000, 0, 0, {}, 1, true, true, {1, kBlock, 2}},
      {"finite, two full blocks", [](auto& t) { finite(t, 2u * kBlock); }, 4000, 0, 0, {}, 1, true, true,
       {kBlock, kBlock, 2}},
      {"finite, below the minimum", [](auto& t) { finite(t, 1); }, 4000, -200077, 566,
       {"43=attr 4880", "36=u64 1", "115=u64 281474976710655", "116=u64 2"}, 1, false, true, {}},
      {"finite, above the maximum", [](auto& t) { finite(t, u64{kBlock} * kBlock); }, 4000, -200077, 566,
       {"43=attr 4880", "36=u64 281474976710656", "115=u64 281474976710655", "116=u64 2"}, 1, false, true, {}},
      {"finite without a buffer counts as unbounded", [](auto& t) { finite(t, 5); }, 0, 0, 0, {}, 1, true, true,
       {kBlock - 1, kBlock - 1, kBlock - 1},
       [](auto& t) {
         // With a buffer the finite run of the earlier test has 0, 1 and 0 in these fields. A
         // buffer size of 0 changes all three, besides the counts.
         EXPECT_EQ(t.received()->value11, 2);
         EXPECT_EQ(t.received()->value22, 0);
         EXPECT_EQ(t.received()->value23, 1u);
       }},
      {"continuous whatever 4880 is",
       [](auto& t) {
         // 4864 is left at its default, which is not the finite mode. A count of 1 would be
         // refused in a finite run and is not looked at here.
         t.template set<i32>(4935, 10388);
         t.template set<u64>(4880, 1);
       },
       4000, 0, 0, {}, 1, true, true, {kBlock - 1, kBlock - 1, kBlock - 1},
       [](auto& t) { EXPECT_EQ(t.received()->value11, 1); }},
      {"a start trigger without the timing primitive",
       [](auto& t) { t.template set<i32>(5011, 10150); }, 4000, -200262, 468,
       {"43=attr 5011", "83=enum 5011:10150", "43=attr 4935", "83=enum 4935:10390"}, 0, false, false, {}},
      {"a pause trigger without the timing primitive",
       [](auto& t) { t.template set<i32>(4966, 10152); }, 4000, -200262, 477,
       {"43=attr 4966", "83=enum 4966:10152", "43=attr 4935", "83=enum 4935:10390"}, 0, false, false, {}},
      {"no start trigger: its record fields",
       [](auto& t) { t.template set<i32>(4935, 10388); }, 4000, 0, 0, {}, 1, true, true,
       {kBlock - 1, kBlock - 1, kBlock - 1},
       [](auto& t) {
         const nQVTNR100::tAOTimingSettings& r = *t.received();
         // Seven fields are compared as one vector, so a failure prints them side by side.
         EXPECT_EQ((std::vector<i32>{r.value14, r.value15, r.value16, r.value18, r.value19, r.value20, r.value21}),
                   (std::vector<i32>{1, 1, 0, 1, 0, 0, 0}));
         EXPECT_EQ(r.value17, 2u);
         EXPECT_EQ(r.value1, 0u);
         EXPECT_EQ(r.value7, 0);
         EXPECT_EQ(r.value6, 20000u);  // 1000 Hz from the 20 MHz timebase
         EXPECT_EQ(r.value24, 100u);
         EXPECT_EQ(r.value26, 0u);
         EXPECT_EQ(r.value28, 7u);
       }},
      {"8941 below 10 is raised silently",
       [](auto& t) {
         t.template set<i32>(4935, 10388);
         t.template set<u32>(8941, 3);
       },
       4000, 0, 0, {}, 1, true, true, {kBlock - 1, kBlock - 1, kBlock - 1},
       [](auto& t) {
         // 3 is raised to 10 in the record and in the attribute alike, so what the user reads back
         // agrees with what the device receives. The status stays 0.
         EXPECT_EQ(t.received()->value24, 10u);
         EXPECT_EQ(t.template attribute<u32>(8941).getCurrentValue(), 10u);
       }},
  };
  for (const tConfigureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh task for each row, so neither a registered record nor an attribute set by one row
    // reaches the next.
    nTestSupport::tAOTimingTask t(c.productID);
    ASSERT_NE(t.expert, nullptr);
    ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
    c.setUp(t);
    tStatus2 status;
    u32 used = 99;
    u32 value8608 = 99;
    t.expert->configure(c.bufferSize, &used, &value8608, status);
    EXPECT_EQ(status.getCode(), c.code) << describe(status);
    if (c.line != 0) {
      EXPECT_STREQ(status.getFile(), kFile);
      EXPECT_EQ(status.getLine(), c.line);
      EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), c.items);
    }
    EXPECT_EQ(used, c.used);
    // The output has to match the attribute in each row, including those that fail.
    EXPECT_EQ(value8608, t.attribute<u32>(8608).getCurrentValue());
    EXPECT_EQ(t.expert->isRegistered(), c.registered);
    EXPECT_EQ(t.expert->getUpdateRateStrategy() != nullptr, c.strategy);
    const nQVTNR100::tAOTimingSettings* received = t.received();
    if (c.counts.empty()) {
      EXPECT_EQ(received, nullptr);
      // An error leaves the record as it was built.
      EXPECT_EQ(t.expert->getTimingSettings().value8, 400u);
    } else if (received) {
      EXPECT_EQ((std::vector<u32>{received->value8, received->value9, received->value10}), c.counts);
    } else {
      ADD_FAILURE() << "no record received";
    }
    if (c.check && received) c.check(t);
  }
}

TEST(AOTimingExpertConfigure, WaitModesMapToTheirCodes) {
  // The last pair is a mode outside the known ones and maps to 0, the same as 12523.
  const std::pair<i32, u32> modes[] = {{12523, 0}, {12524, 1}, {12525, 2}, {12547, 3}, {10000, 0}};
  for (const auto& [mode, code] : modes) {
    nTestSupport::tAOTimingTask t;
    ASSERT_NE(t.expert, nullptr);
    t.set<i32>(4935, 10388);
    t.attribute<i32>(8943).setRange(nullptr);  // the board offers only the first two
    t.set<i32>(8943, mode);
    tStatus2 status;
    // Both output pointers may be null when the caller does not need the results.
    t.expert->configure(4000, nullptr, nullptr, status);
    ASSERT_EQ(status.getCode(), 0) << describe(status);
    ASSERT_NE(t.received(), nullptr);
    EXPECT_EQ(t.received()->value26, code) << mode;
  }
}

TEST_F(AOTimingExpert, ATriggeredTaskWithdrawsItsRecordWhenItGoesOnDemand) {
  t_.set<i32>(4935, 10388);
  tStatus2 status;
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  ASSERT_TRUE(expert().isRegistered());
  // On demand with a start trigger: refused, the record stays.
  t_.set<i32>(4935, 10390);
  t_.set<i32>(5011, 10150);
  configure(status);
  EXPECT_EQ(status.getCode(), -200262);
  // The fixture had set this to 99, so the 0 was written although the configure failed.
  EXPECT_EQ(used_, 0u);
  EXPECT_TRUE(expert().isRegistered());
  // Without the trigger it goes through and the record is withdrawn.
  t_.set<i32>(5011, 10230);
  // The status still holds -200262. It is cleared so that the next check shows the result of the
  // next configure alone.
  status.clear();
  configure(status);
  EXPECT_EQ(status.getCode(), 0) << describe(status);
  EXPECT_FALSE(expert().isRegistered());
  EXPECT_EQ(t_.received(), nullptr);
  // Only the base's operations are collected now.
  for (const tControlOperation& op : t_.commitOperations()) EXPECT_NE(op.primitiveID, expert().getRuntimePrimitiveID());
  // The list may be empty once the record is withdrawn, and front() on an empty vector is
  // undefined, so emptiness is tested first.
  EXPECT_TRUE(t_.uncommitOperations().empty() ||
              t_.uncommitOperations().front().primitiveID != expert().getRuntimePrimitiveID());
}

TEST_F(AOTimingExpert, ASecondConfigureUpdatesTheRecordAndReplacesTheStrategy) {
  t_.set<i32>(4935, 10388);
  t_.set<f64>(4932, 3000.0);
  tStatus2 status;
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  // The strategy holds the rate the divisor really gives, 20 MHz / 6667 = about 2999.85 Hz, not
  // the 3000 Hz that were asked for.
  EXPECT_NEAR(expert().getUpdateRateStrategy()->getAppliedRate(), 2e7 / 6667, 1e-9);
  EXPECT_EQ(primitiveLog().entries, (std::vector<std::string>{"add"}));
  t_.set<f64>(4932, 500.0);
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  // The second configure changes the record that is already registered. A second "add" would mean
  // that the task holds two records for one expert.
  EXPECT_EQ(primitiveLog().entries, (std::vector<std::string>{"add", "change 0"}));
  EXPECT_EQ(t_.received()->value6, 40000u);
  // Fetched again after the second configure, because configure replaces the strategy and a
  // pointer kept from before must not be used.
  const nQVTNX100::tUpdateRateCommittalStrategy* strategy = expert().getUpdateRateStrategy();
  ASSERT_NE(strategy, nullptr);
  // 20 MHz / 500 Hz divides evenly to 40000, so the applied rate is exactly the requested one and
  // needs no tolerance.
  EXPECT_EQ(strategy->getAppliedRate(), 500.0);
  EXPECT_EQ(t_.attribute<f64>(4932).getCommittalStrategy(), strategy);
}

// The operations of each part, in the order the expert must collect them.
tOperations partsInOrder(tAOTimingExpert& e, bool commit) {
  // The expected list is built by asking each part in turn with a collector of its own. The test
  // therefore fixes the order and the completeness of the expert's list without repeating the
  // operations of the parts.
  nRouteTest::tRecordingCollector c;
  tStatus2 s;
  const u32 id = e.getRuntimePrimitiveID();
  auto add = [&](auto* part) {
    if (commit)
      part->addCommitControlOperations(c, s);
    else
      part->addUncommitControlOperations(c, s);
  };
  if (commit) {
    // The qualified name calls the base version directly. A plain virtual call would run the
    // expert's own override and collect the whole sequence under test.
    e.nQVTNX100::tTimingExpert::addCommitControlOperations(c, s);
    add(e.getStartTrigger()->getInputRoute());
    add(e.getStartTrigger()->getExportRoute());
    add(e.getPauseTrigger()->getInputRoute());
    add(e.getPauseTrigger()->getExportRoute());
    add(e.getAnalogTriggerCircuit());
    add(e.getUpdateClockExportRoute());
    c.add({id, 1}, s);
  } else {
    // The uncommit is not simply the commit reversed. The expert's own operation moves to the
    // front, the base goes last and each export is undone before its input, but the start trigger
    // still comes before the pause trigger.
    c.add({id, 4}, s);
    add(e.getStartTrigger()->getExportRoute());
    add(e.getStartTrigger()->getInputRoute());
    add(e.getPauseTrigger()->getExportRoute());
    add(e.getPauseTrigger()->getInputRoute());
    add(e.getUpdateClockExportRoute());
    add(e.getAnalogTriggerCircuit());
    e.nQVTNX100::tTimingExpert::addUncommitControlOperations(c, s);
  }
  return c.items;
}

// Keeps only the primitive ID and the code of each operation, in order, which is what the test
// compares and what a failure can print.
std::vector<std::pair<u32, u32>> pairs(const tOperations& ops) {
  std::vector<std::pair<u32, u32>> out;
  for (const tControlOperation& op : ops) out.push_back({op.primitiveID, op.code});
  return out;
}

TEST_F(AOTimingExpert, OperationsComeInOrderAndRunTheTaskWithTheRateStrategy) {
  t_.set<i32>(4935, 10388);
  // Terminals for 5731 and 1412 give the export routes something to do. With none set, the
  // positions of the exports in the order would hardly be tested.
  t_.set<nQVMEL200::tWideStringList>(5731, nQVMEL200::tWideStringList{nQVMEL200::tWideString(u"PFI6")});
  t_.set<nQVMEL200::tWideStringList>(1412, nQVMEL200::tWideStringList{nQVMEL200::tWideString(u"PFI7")});
  tStatus2 status;
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  const tOperations commit = t_.commitOperations();
  const tOperations uncommit = t_.uncommitOperations();
  EXPECT_EQ(pairs(commit), pairs(partsInOrder(expert(), true)));
  EXPECT_EQ(pairs(uncommit), pairs(partsInOrder(expert(), false)));
  EXPECT_GT(commit.size(), 3u);  // the exports add operations of their own

  // The running task takes a new rate through the strategy on 4932.
  t_.run(commit, status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  // Drops the entries made by configuring and committing, so that only what the rate change causes
  // is left to compare.
  primitiveLog().entries.clear();
  primitiveLog().answer = 1;
  // The whole path of a rate change on a running task: the attribute hands 3000 Hz to the
  // strategy, which sends code 262 with divisor 6667. Then the attribute reads back the real rate,
  // about 2999.85 Hz, and 6379 the divisor. No configure is involved.
  EXPECT_TRUE(t_.attribute<f64>(4932).set(3000.0, status));
  EXPECT_EQ(status.getCode(), 0) << describe(status);
  EXPECT_EQ(primitiveLog().entries, (std::vector<std::string>{"control 262 6667"}));
  EXPECT_NEAR(t_.attribute<f64>(4932).getCurrentValue(), 2e7 / 6667, 1e-9);
  EXPECT_EQ(t_.attribute<u32>(6379).getCurrentValue(), 6667u);
  t_.run(uncommit, status);
  EXPECT_EQ(status.getCode(), 0) << describe(status);
}

TEST_F(AOTimingExpert, LooksUpItsPartsAndExportsAllButTheMaximumRate) {
  tStatus2 status;
  // The parts answer their own IDs: the update-clock export, the triggers, the base's timebases.
  for (u32 id : {5731u, 5011u, 6230u, 6344u, 4966u, 4867u, 6226u, 5719u}) EXPECT_NE(expert().getAttribute(id, status), nullptr) << id;
  EXPECT_EQ(expert().getAttribute(1u, status), nullptr);
  // The expert owns 4932, but the lookup with an argument does not answer for it.
  EXPECT_EQ(expert().getAttribute(4932u, 0u, status), nullptr);
  // Goes through the object base, as a caller does who knows only the interface. Both ways must
  // lead to the same attribute object.
  nQVMEL200::iAttributeProvider* provider = nQVORB100::castTo<nQVMEL200::iAttributeProvider>(
      static_cast<nQVORB100::tObject*>(&expert()));
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->getAttribute(8941u, status), expert().getAttribute(8941u, status));
  EXPECT_EQ(provider->getAttribute(8941u, 0u, status), nullptr);

  // 123.25 and 4242 serve as markers: the exported values carry no IDs here, so they are
  // recognised by kind and value. 123.25 has an exact binary form, so comparing with == works.
  t_.attribute<f64>(8904).setUserDesiredValue(123.25, status);
  t_.set<u32>(8941, 4242);
  nQVORB100::tRecordingObjectWriter writer;
  expert().exportUserDesiredValues(writer, status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  bool sawMaximum = false;
  bool saw8941 = false;
  for (const auto& v : writer.values()) {
    f64 x;
    // The bits are copied for all kinds of value, but the result is used only where the kind says
    // that it is a floating point number.
    std::memcpy(&x, &v.value, sizeof x);
    if (v.kind == nQVORB100::eValueKind::kF64 && x == 123.25) sawMaximum = true;
    if (v.kind == nQVORB100::eValueKind::kU32 && v.value == 4242) saw8941 = true;
  }
  EXPECT_FALSE(sawMaximum);
  EXPECT_TRUE(saw8941);
}

// Every allocation of initialize fails once in turn: -50352, and the expert then configures,
// collects, looks up and exports without the parts it could not build.
TEST(AOTimingExpertAllocation, EachFailingAllocationOfInitializeLeavesAUsableExpert) {
  // Supplies the manager, the storage and the board. The experts under test are separate objects
  // that share them, and each is destroyed before the next is made.
  nTestSupport::tAOTimingTask t;
  ASSERT_NE(t.expert, nullptr);
  u64 total = 0;
  // One allocation is made only by the first of these initializations: measured after it.
  for (int round = 0; round < 2; ++round) {
    nQVTNX100::tAOTimingExpert fresh;
    const u64 before = nQVPAL100::memAllocationCount();
    tStatus2 status;
    fresh.initialize(&t.task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&t.storage), &t.utilities, t.device, t.board,
                     status);
    total = nQVPAL100::memAllocationCount() - before;
    ASSERT_EQ(status.getCode(), 0) << describe(status);
  }
  // With a total near 0 the loop below would check little or nothing and still pass.
  ASSERT_GT(total, 10u);
  for (u64 n = 1; n <= total; ++n) {
    SCOPED_TRACE(n);
    nQVTNX100::tAOTimingExpert fresh;
    tStatus2 status;
    // The failure is active during initialize alone, so the calls that follow meet missing parts
    // but no new allocation failure.
    nQVPAL100::memFailAfter(n);
    fresh.initialize(&t.task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&t.storage), &t.utilities, t.device, t.board,
                     status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), -50352);
    // The buffer size selects different paths in configure, so the incomplete expert is tried with
    // both.
    for (u64 bufferSize : {u64{0}, u64{4000}}) {
      // Each call gets its own status. With the error from initialize passed on, the calls could
      // stop at once and never meet the missing parts. Their results are not checked: the point is
      // that they get through with parts that are null.
      tStatus2 later;
      u32 used = 0;
      u32 value8608 = 0;
      fresh.configure(bufferSize, &used, &value8608, later);
      nRouteTest::tRecordingCollector collector;
      tStatus2 collecting;
      fresh.addCommitControlOperations(collector, collecting);
      fresh.addUncommitControlOperations(collector, collecting);
      for (u32 id : {5731u, 5011u, 4966u, 4932u, 8941u}) {
        tStatus2 looking;
        fresh.getAttribute(id, looking);
      }
      nQVORB100::tRecordingObjectWriter writer;
      tStatus2 exporting;
      fresh.exportUserDesiredValues(writer, exporting);
    }
  }
  // Only the task's own expert still holds the storage.
  EXPECT_EQ(t.storage.refs, 1u);
}

TEST_F(AOTimingExpert, AFailedConfigureLeavesTheCommittedRecord) {
  t_.set<i32>(4935, 10388);
  t_.set<i32>(4864, 10178);
  t_.set<u32>(8941, 50);
  t_.set<f64>(6230, 100.0);  // ticks of the delay timebase
  tStatus2 status;
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  // Field 17 follows 6230 directly, 100 ticks giving 100, which makes it a good witness for a
  // partial write later on.
  EXPECT_EQ(record().value17, 100u);
  // A copy, since record() returns a reference that would follow the changes and make the
  // comparison below always hold.
  const nQVTNR100::tAOTimingSettings before = record();
  // A count of 1 is below the minimum of 2 and makes this configure fail. 8941 and 6230 get new
  // values as well, so that anything written to the record before the refusal would show.
  t_.set<u64>(4880, 1);
  t_.set<u32>(8941, 60);
  t_.set<i32>(4864, 10178);
  t_.set<f64>(6230, 300.0);
  configure(status);
  EXPECT_EQ(status.getCode(), -200077);
  const nQVTNR100::tAOTimingSettings& after = record();
  EXPECT_EQ((std::vector<u32>{after.value8, after.value9, after.value10, after.value17, after.value24}),
            (std::vector<u32>{before.value8, before.value9, before.value10, before.value17, before.value24}));
  // No "change" entry follows the "add": the failed configure sent nothing on, so the manager
  // still has the first settings.
  EXPECT_EQ(primitiveLog().entries, (std::vector<std::string>{"add"}));
}

TEST(AOTimingExpertConfigure, AWarningAlreadyThereSuppressesTheRateWarning) {
  nTestSupport::tAOTimingTask t(nTestSupport::kKLT7610TBoard);
  ASSERT_NE(t.expert, nullptr);
  t.set<i32>(4935, 10388);
  t.set<f64>(4932, 5000000.0);
  tStatus2 status;
  // A positive code is a warning, so configure goes on and registers the record. The first warning
  // is kept, and 200040 for the rate above 1 MHz does not replace it.
  status.setCode(1234);
  t.expert->configure(4000, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 1234);
  EXPECT_EQ(t.attribute<f64>(4932).getCurrentValue(), 5000000.0);
  EXPECT_TRUE(t.expert->isRegistered());
}

// Fresh attributes of the AO device expert's five IDs, answered by ID.
class tDeviceAttributes final : public nQVMEL200::iAttributeProvider {
 public:
  // The form with an argument finds nothing, as in the AO device expert when it has no accessory.
  nQVMEL200::tAttributeBase* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  // Returns pointers to the members, so this object must outlive whoever keeps them.
  nQVMEL200::tAttributeBase* getAttribute(u32 id, tStatus2&) override {
    switch (id) {
      case 6253: return &bufferSize;
      case 8971: return &fifo;
      case 8881: return &mode;
      case 8882: return &interval;
      case 5203: return &transfer;
      default: return nullptr;
    }
  }
  nQVMEL200::tAttribute<u64> bufferSize{6253};
  nQVMEL200::tAttribute<u64> fifo{8971};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDataTransferActiveTransferMode> mode{8881};
  nQVMEL200::tAttribute<f64> interval{8882};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDataTransferActiveTransferMode> transfer{5203};
};

TEST(AOTimingExpertLookups, InstallTheBoardRowsAndRefuseABoardWithoutThem) {
  tStatus2 status;
  const nQVTNR100::tBoardDescriptor* board = nQVTNR100::findBoard(nTestSupport::kPCI7566T, status);
  tDeviceAttributes device;
  // Needs only something that answers the five IDs, so the defaults can be checked without
  // building a whole device expert.
  tAOTimingExpert::applyAODeviceRanges(board, &device, status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  EXPECT_EQ(device.fifo.getCurrentValue(), board->ao->aoFIFODepth);
  EXPECT_EQ(device.mode.getCurrentValue(), 12547);
  EXPECT_EQ(device.interval.getCurrentValue(), 0.001);
  EXPECT_EQ(device.transfer.getCurrentValue(), 10097);

  const nQVTNR100::tBoardDescriptor* noOutput = nQVTNR100::findBoard(0x28B0, status);  // PCI-7523
  ASSERT_EQ(status.getCode(), 0);
  // A board without an AO part has no row to install from, and this gives -50150.
  tAOTimingExpert::applyAODeviceRanges(noOutput, &device, status);
  EXPECT_EQ(status.getCode(), -50150);
  // Cleared before each further call, so that each -50150 is raised anew and is not the one from
  // the call before.
  status.clear();
  tAOTimingExpert expert;
  tAOTimingExpert::applyAOTimingRanges(noOutput, &expert, status);
  EXPECT_EQ(status.getCode(), -50150);
  status.clear();
  // A null board is refused with the same code as a board without outputs.
  tAOTimingExpert::applyAOTimingRanges(nullptr, &expert, status);
  EXPECT_EQ(status.getCode(), -50150);
}

TEST_F(AOTimingExpert, AFailedConfigureStillReplacesTheStrategyButLeavesItDetached) {
  t_.set<i32>(4935, 10388);
  tStatus2 status;
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  ASSERT_NE(t_.attribute<f64>(4932).getCommittalStrategy(), nullptr);
  // Faster than the smallest divisor allows: the base's verify refuses it.
  t_.attribute<f64>(4932).setRange(nullptr);
  // 20 MHz / 15 MHz is about 1.33. The range was removed first so that the attribute accepts the
  // rate and the refusal comes from configure.
  t_.set<f64>(4932, 1.5e7);
  configure(status);
  EXPECT_EQ(status.getCode(), -200332) << describe(status);
  // A strategy object exists after the failure but is not attached, so a change of the rate cannot
  // reach the device through settings that were refused.
  EXPECT_NE(expert().getUpdateRateStrategy(), nullptr);
  EXPECT_EQ(t_.attribute<f64>(4932).getCommittalStrategy(), nullptr);
  // The next configure without error attaches a fresh one.
  t_.set<f64>(4932, 2000.0);
  status.clear();
  configure(status);
  ASSERT_EQ(status.getCode(), 0) << describe(status);
  EXPECT_EQ(t_.attribute<f64>(4932).getCommittalStrategy(), expert().getUpdateRateStrategy());
  // 2000 Hz gives a divisor of exactly 10000, so the applied rate equals the requested one and
  // shows that the new strategy no longer holds the refused rate.
  EXPECT_EQ(expert().getUpdateRateStrategy()->getAppliedRate(), 2000.0);
}
}  // namespace
