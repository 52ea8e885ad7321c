// The AO timing expert on an emulated PCI-7566T: initialization, the configure cases (rate limits,
// timing types, the update clock, the count fields, withdrawal), the control operations in order,
// the update-rate strategy it installs, the look-ups and the export.
#include "qvtnru/ao/tAOTimingExpert.h"

#include <gtest/gtest.h>

#include "qvtnru/ao/tUpdateRateCommittalStrategy.h"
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
  std::string text = std::to_string(s.getCode()) + " " + s.getFile() + ":" + std::to_string(s.getLine());
  for (const std::string& item : nQVTest::itemTexts(s.getDescription())) text += " " + item;
  return text;
}

class AOTimingExpert : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(t_.expert, nullptr);
    ASSERT_EQ(t_.status.getCode(), 0) << describe(t_.status);
  }
  tAOTimingExpert& expert() { return *t_.expert; }
  const nQVTNR100::tAOTimingSettings& record() { return expert().getTimingSettings(); }
  void configure(tStatus2& status, u64 bufferSize = 4000) {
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
  EXPECT_EQ(t_.attribute<u32>(6379).getCurrentValue(), 20000u);
  EXPECT_EQ(t_.attribute<u64>(4880).getCurrentValue(), 1000u);
  EXPECT_EQ(t_.attribute<u32>(8941).getCurrentValue(), 100u);
  EXPECT_EQ(t_.attribute<i32>(8943).getCurrentValue(), 12523);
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
  EXPECT_EQ(record().getRuntimePrimitiveID(t_.status), expert().getRuntimePrimitiveID());
  EXPECT_EQ(record().identifier.getKindName(), "AOTiming");
  EXPECT_EQ(record().identifier.getInstance(), 0u);
  EXPECT_EQ(record().value28, 7u);
  EXPECT_FALSE(expert().isRegistered());
  EXPECT_EQ(t_.received(), nullptr);
}

TEST_F(AOTimingExpert, AHardwareTimedConfigureAddsTheRecordAndCollectsItsOperations) {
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
  EXPECT_EQ(received->value6, 6667u);
  EXPECT_EQ(received->value8, 1000u);
  EXPECT_EQ(received->value9, 0u);
  EXPECT_EQ(received->value10, 1u);
  EXPECT_EQ(received->value11, 0);
  EXPECT_EQ(received->value22, 1);
  EXPECT_EQ(received->value23, 0u);
  EXPECT_EQ(t_.attribute<f64>(8904).getCurrentValue(), 2e7 / t_.board->ao->minimumUpdatePeriod);
  EXPECT_NE(expert().getUpdateRateStrategy(), nullptr);
  EXPECT_EQ(t_.attribute<f64>(4932).getCommittalStrategy(), expert().getUpdateRateStrategy());
  const tOperations commit = t_.commitOperations();
  ASSERT_FALSE(commit.empty());
  EXPECT_EQ(commit.back().primitiveID, expert().getRuntimePrimitiveID());
  EXPECT_EQ(commit.back().code, 1u);
  const tOperations uncommit = t_.uncommitOperations();
  ASSERT_FALSE(uncommit.empty());
  EXPECT_EQ(uncommit.front().primitiveID, expert().getRuntimePrimitiveID());
  EXPECT_EQ(uncommit.front().code, 4u);
}
}  // namespace
