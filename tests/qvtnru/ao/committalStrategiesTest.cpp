// The committal strategies of a running output task, driven through the attribute's set and the
// task's settings manager over a runtime with recording supervisors.
#include <gtest/gtest.h>

#include "qvtnru/ao/tGroundDACReferenceCommittalStrategy.h"
#include "qvtnru/ao/tUpdateRateCommittalStrategy.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAOGroundRefSettings.h"
#include "qvtnru/runtime/tAOTimingSettings.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using nQVMDBG100::tStatus2;
using nQVMEL200::tAttribute;
using nQVTest::itemTexts;
using nTestSupport::primitiveLog;
using tLog = std::vector<std::string>;

namespace {
// With this timebase the bench's default divisor 20000 gives the default rate: 2e7 / 20000 = 1000.
constexpr f64 kTimebase = 2e7;
// 16777216, so the slowest rate on this timebase is 2e7 / 16777216, about 1.19209.
constexpr u32 kMaxDivisor = 1u << 24;

// A committed AO timing record, its rate, divisor and timebase attributes and the strategy on 4932;
// the primitive answers 1 unless told otherwise.
struct tRateBench {
  // The order matters. The strategy takes the timebase attribute and the record's primitive ID at
  // construction and has its limits from then on, so the defaults and the record's commit come
  // first. The log is cleared last, so that a test sees nothing of this setup.
  tRateBench() {
    timebase_.setDefaultValue(kTimebase, status_);
    divisor_.setDefaultValue(20000, status_);
    rate_.setDefaultValue(1000.0, status_);
    rate_.setOwner(&task_.manager);
    record_.initialize(&task_.manager, task_.kernel, nTestSupport::tTaskRuntime::kSupervisor, status_);
    record_.commit(status_);
    strategy_ = std::make_unique<nQVTNX100::tUpdateRateCommittalStrategy>(
        record_.getPrimitiveID(), &task_.manager, &timebase_, 1000.0, 2, kMaxDivisor, &divisor_, status_);
    rate_.setCommittalStrategy(strategy_.get());
    // Control 1 has to reach the primitive before a test starts. A control sent earlier is held
    // back until then, as the HeldControl test below shows, and the 262 a test expects would be
    // missing from its log.
    task_.manager.sendControl({record_.getPrimitiveID(), 1}, nullptr, nullptr, status_);
    EXPECT_EQ(status_.getCode(), 0);
    primitiveLog().entries.clear();
    primitiveLog().answer = 1;
  }
  nTestSupport::tTaskRuntime task_;
  tStatus2 status_;
  nQVTNX100::tSettingsManager<nQVTNR100::tAOTimingSettings> record_;
  tAttribute<f64> timebase_{4867};
  tAttribute<u32> divisor_{6379};
  tAttribute<f64> rate_{4932};
  std::unique_ptr<nQVTNX100::tUpdateRateCommittalStrategy> strategy_;
};
class UpdateRateCommittalStrategy : public testing::Test, protected tRateBench {};

TEST_F(UpdateRateCommittalStrategy, RatesBecomeDivisorsOfTheTimebase) {
  // The limits come from the divisors 16777216 and 2. The largest divisor gives the low end, about
  // 1.19209, and the smallest gives the high end, 2e7 / 2 = 1e7.
  EXPECT_NEAR(strategy_->getAllowedRange().low.value, kTimebase / kMaxDivisor, 1e-12);
  EXPECT_EQ(strategy_->getAllowedRange().high.value, 10000000.0);
  struct tCase {
    const char* what;
    // For 3000 the quotient is 2e7 / 3000 = 6666.67. The divisor becomes 6667, and the rate then
    // reads 2e7 / 6667, about 2999.85, instead of the 3000 asked for.
    f64 requested;
    u32 answer;
    // What set returns. A warning still counts as applied, as with the rate raised to the slowest;
    // an error or an answer of 0 from the primitive does not.
    bool applied;
    i32 code;
    f64 current;
    // In the refused case the divisor attribute reads 6667 although the rate stays at 1000: the
    // new divisor is stored even when the primitive answers 0. Above the fastest rate the divisor
    // keeps its 20000.
    u32 divisor;
    tLog log;
  } cases[] = {
      {"within range", 3000.0, 1, true, 0, kTimebase / 6667, 6667, {"control 262 6667"}},
      {"the applied rate", 1000.0, 1, true, 0, 1000.0, 20000, {}},
      {"above the fastest", 10000000.5, 1, false, -200490, 1000.0, 20000, {}},
      {"raised to the slowest", 0.5, 1, true, 200027, kTimebase / kMaxDivisor, kMaxDivisor,
       {"control 262 16777216"}},
      {"refused by the primitive", 3000.0, 0, false, 0, 1000.0, 6667, {"control 262 6667"}},
  };
  for (const tCase& c : cases) {
    // A fresh bench for each case, since a case that changes the applied rate would alter what the
    // next one sends. The names below hide the fixture's own members of the same name.
    tRateBench b;
    auto& rate_ = b.rate_;
    auto& divisor_ = b.divisor_;
    tStatus2 status;
    // This has to follow the bench, whose constructor sets the shared answer back to 1 and clears
    // the shared log.
    primitiveLog().answer = c.answer;
    EXPECT_EQ(rate_.set(c.requested, status), c.applied) << c.what;
    EXPECT_EQ(status.getCode(), c.code) << c.what;
    EXPECT_DOUBLE_EQ(rate_.getCurrentValue(), c.current) << c.what;
    EXPECT_EQ(divisor_.getCurrentValue(), c.divisor) << c.what;
    EXPECT_EQ(primitiveLog().entries, c.log) << c.what;
    if (c.code != 0) {
      EXPECT_STREQ(status.getFile(), "source/qvmfxx/ao/tUpdateRateCommittalStrategy") << c.what;
    }
    if (c.code == -200490) {
      // The reported line tells which check spoke. The texts hold about six digits, so the refused
      // 10000000.5 and the limit 1e7 would both read 1e+07.
      EXPECT_EQ(status.getLine(), 118);
      EXPECT_EQ(itemTexts(status.getDescription()), (std::vector<std::string>{"43=attr 4867", "83=f64 2e+07",
                                                                             "81=f64 1e+07", "179=f64 1.19209",
                                                                             "180=f64 1e+07"}));
    }
    if (c.code == 200027) {
      EXPECT_EQ(status.getLine(), 125);
    }
  }
}

TEST_F(UpdateRateCommittalStrategy, ASecondRateStartsFromTheOneApplied) {
  ASSERT_TRUE(rate_.set(3000.0, status_));
  // The strategy remembers the rate that the whole divisor gives, about 2999.85, and compares the
  // next request with that one and not with 3000.
  EXPECT_DOUBLE_EQ(strategy_->getAppliedRate(), kTimebase / 6667);
  // The rate the divisor gave is the applied one: asking for it again sends nothing.
  EXPECT_TRUE(rate_.set(kTimebase / 6667, status_));
  EXPECT_EQ(primitiveLog().entries, tLog{"control 262 6667"});
  // Another attribute is not this strategy's.
  tAttribute<f64> other(4935);
  // An attribute with another ID is answered with 0, which means no objection, and leaves the
  // status alone.
  EXPECT_EQ(strategy_->commit(other, status_), 0u);
  EXPECT_EQ(status_.getCode(), 0);
}

// With the control state off the strategy does not convert the rate. The attribute keeps the exact
// 3000 instead of 2e7 / 6667, the divisor stays at 20000 and no control goes out.
TEST_F(UpdateRateCommittalStrategy, WithoutControlStateTheRateIsOnlyStored) {
  task_.manager.forceControlStateOff(true);
  EXPECT_TRUE(rate_.set(3000.0, status_));
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(rate_.getCurrentValue(), 3000.0);
  EXPECT_EQ(rate_.getUserDesiredValue(), 3000.0);
  EXPECT_EQ(divisor_.getCurrentValue(), 20000u);
  EXPECT_EQ(primitiveLog().entries, tLog{});
}

TEST_F(UpdateRateCommittalStrategy, AttributesOfTheWrongTypeRefuseEveryCommit) {
  // It has the expected ID 6379 but holds an f64 where the strategy needs a u32. The ID alone is
  // not enough: the commit answers 1, a refusal, and the status carries -89000.
  tAttribute<f64> wrongDivisor(6379);
  nQVTNX100::tUpdateRateCommittalStrategy strategy(record_.getPrimitiveID(), &task_.manager, &timebase_, 1000.0, 2,
                                                   kMaxDivisor, &wrongDivisor, status_);
  EXPECT_EQ(strategy.commit(rate_, status_), 1u);
  EXPECT_EQ(status_.getCode(), -89000);
  EXPECT_EQ(primitiveLog().entries, tLog{});

  // A timebase that is not a double: no limits either.
  tStatus2 status;
  tAttribute<u32> wrongTimebase(4867);
  nQVTNX100::tUpdateRateCommittalStrategy noTimebase(record_.getPrimitiveID(), &task_.manager, &wrongTimebase,
                                                     1000.0, 2, kMaxDivisor, &divisor_, status);
  // Both limits derive from the timebase value, so an attribute of the wrong type leaves the range
  // unknown, and the commit that follows refuses instead of computing a divisor.
  EXPECT_EQ(noTimebase.getAllowedRange().high.known, 0u);
  EXPECT_EQ(noTimebase.commit(rate_, status), 1u);
  EXPECT_EQ(status.getCode(), -89000);
}

TEST_F(UpdateRateCommittalStrategy, AnUnsetLimitRefusesWithoutASecondError) {
  tStatus2 failed;
  // A status that already fails makes the constructor leave the limits unset, although all its
  // attributes have the right types.
  failed.setCode(-50352);
  nQVTNX100::tUpdateRateCommittalStrategy unset(record_.getPrimitiveID(), &task_.manager, &timebase_, 1000.0, 2,
                                                kMaxDivisor, &divisor_, failed);
  EXPECT_EQ(unset.getAllowedRange().high.known, 0u);
  tStatus2 status;
  // setValue stores 3000 without sending a control, so the explicit commit below is the one under
  // test. It uses a fresh status, which ends up with -213706 and not with the -50352 from
  // construction.
  rate_.setValue(3000.0, status);
  EXPECT_EQ(unset.commit(rate_, status), 1u);
  EXPECT_EQ(status.getCode(), -213706);
  EXPECT_EQ(primitiveLog().entries, tLog{});
}

class GroundDACReferenceCommittalStrategy : public testing::Test {
 protected:
  // The strategy's fields are filled in by hand, and only after the record's commit, because they
  // need the record's primitive ID. Control 1 then starts the primitive, so that 257 and 258
  // arrive at once instead of being held.
  void SetUp() override {
    reference_.setDefaultValue(0, status_);
    record_.initialize(&task_.manager, task_.kernel, nTestSupport::tTaskRuntime::kSupervisor, status_);
    record_.commit(status_);
    strategy_.primitiveID = record_.getPrimitiveID();
    strategy_.onCode = 257;
    strategy_.offCode = 258;
    strategy_.settingsManager = &task_.manager;
    strategy_.allowed = 1;
    task_.manager.sendControl({record_.getPrimitiveID(), 1}, nullptr, nullptr, status_);
    ASSERT_EQ(status_.getCode(), 0);
    primitiveLog().entries.clear();
  }
  // 304 := value, then one commit on a fresh status: its answer.
  u32 commitValue(u32 value, tStatus2& status) {
    // No strategy is attached to this attribute, so storing the value sends nothing by itself and
    // the commit below is the single place where a control can go out.
    reference_.setValue(value, status);
    return strategy_.commit(reference_, status);
  }
  nTestSupport::tTaskRuntime task_;
  tStatus2 status_;
  nQVTNX100::tSettingsManager<nQVTNR100::tAOGroundRefSettings> record_;
  tAttribute<u32> reference_{304};
  nQVTNX100::tGroundDACReferenceCommittalStrategy strategy_;
};

TEST_F(GroundDACReferenceCommittalStrategy, SendsTheFirstValueThenOnlyChanges) {
  // Five commits give three controls. The first 0 goes out as 258 although it equals the default,
  // because nothing has been sent yet. The second 0 and the second 1 are repeats and send nothing,
  // while each change sends the code of its new value.
  for (const u32 value : {0u, 0u, 1u, 1u, 0u}) EXPECT_EQ(commitValue(value, status_), 0u);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(primitiveLog().entries, (tLog{"control 258", "control 257", "control 258"}));
  EXPECT_EQ(strategy_.control.code, 258u);
  // Pending is 1 as long as no value has been sent and drops to 0 with the first one. From then on
  // the last value decides whether a commit sends anything.
  EXPECT_EQ(strategy_.pending, 0u);
}

TEST_F(GroundDACReferenceCommittalStrategy, NotAllowedAndFailingControls) {
  // With allowed at 0, asking for 1 puts an error on the status, yet the commit still answers 0. A
  // caller has to look at the status and not only at the answer.
  strategy_.allowed = 0;
  tStatus2 status;
  EXPECT_EQ(commitValue(1, status), 0u);
  EXPECT_EQ(status.getCode(), -200669);
  EXPECT_EQ(status.getLine(), 115);
  EXPECT_STREQ(status.getFile(), "source/qvmfxx/ao/tGroundDACReferenceCommittalStrategy");
  EXPECT_EQ(itemTexts(status.getDescription()),
            (std::vector<std::string>{"43=attr 304", "83=enum 304:1", "43=attr 6192", "83=enum 6192:0"}));
  // A fresh status, as the first one now carries -200669. Asking for 0 while not allowed is no
  // error, but nothing is sent either, so the strategy stays pending.
  tStatus2 quiet;
  EXPECT_EQ(commitValue(0, quiet), 0u);
  EXPECT_EQ(quiet.getCode(), 0);
  EXPECT_EQ(strategy_.pending, 1u);

  // A failing control: 1, and the value counts as sent.
  strategy_.allowed = 1;
  primitiveLog().controlCode = -88701;
  EXPECT_EQ(commitValue(1, quiet), 1u);
  EXPECT_EQ(quiet.getCode(), -88701);
  EXPECT_EQ(strategy_.lastValue, 1u);
  EXPECT_EQ(strategy_.pending, 0u);
  // The single entry also shows that the two commits made while not allowed sent nothing.
  EXPECT_EQ(primitiveLog().entries, tLog{"control 257"});
}

TEST_F(GroundDACReferenceCommittalStrategy, TheControlStateIsAskedBeforeTheAttribute) {
  tAttribute<u32> other(305);
  // With the control state on, a foreign attribute passes without an error. The loop below repeats
  // this with the control state off, where the same attribute reports -200971.
  EXPECT_EQ(strategy_.commit(other, status_), 0u);
  EXPECT_EQ(status_.getCode(), 0);
  task_.manager.forceControlStateOff(true);
  for (nQVMEL200::tAttributeBase* attribute : {static_cast<nQVMEL200::tAttributeBase*>(&other),
                                                static_cast<nQVMEL200::tAttributeBase*>(&reference_)}) {
    // A new status per attribute, so that the second pass cannot inherit the error of the first.
    tStatus2 status;
    EXPECT_EQ(strategy_.commit(*attribute, status), 0u);
    EXPECT_EQ(status.getCode(), -200971);
    EXPECT_EQ(status.getLine(), 85);
  }
  EXPECT_EQ(primitiveLog().entries, tLog{});
}

// Both records are committed but only the first gets control 1. The strategy's 257 for the second
// is accepted with answer 0 and held. It goes out directly after that record's own control 1 and
// before the control 2 that follows.
TEST(HeldControl, AControlBeforeTheCommitReachesTheSupervisorRightAfterIt) {
  nTestSupport::tTaskRuntime task;
  tStatus2 status;
  nQVTNX100::tSettingsManager<nQVTNR100::tAOTimingSettings> first;
  nQVTNX100::tSettingsManager<nQVTNR100::tAOGroundRefSettings> later;
  first.initialize(&task.manager, task.kernel, nTestSupport::tTaskRuntime::kSupervisor, status);
  later.initialize(&task.manager, task.kernel, nTestSupport::tTaskRuntime::kSupervisor, status);
  first.commit(status);
  later.commit(status);
  task.manager.sendControl({first.getPrimitiveID(), 1}, nullptr, nullptr, status);

  nQVTNX100::tGroundDACReferenceCommittalStrategy strategy;
  strategy.primitiveID = later.getPrimitiveID();
  strategy.onCode = 257;
  strategy.offCode = 258;
  strategy.settingsManager = &task.manager;
  strategy.allowed = 1;
  tAttribute<u32> reference(304);
  // The default alone makes the current value 1, which selects the on code 257.
  reference.setDefaultValue(1, status);
  EXPECT_EQ(strategy.commit(reference, status), 0u);
  // The log does not name the primitive. The two adds are the two commits and control 1 belongs to
  // the first record; 257 is absent because it is being held.
  EXPECT_EQ(primitiveLog().entries, (tLog{"add", "add", "control 1"}));
  task.manager.sendControl({later.getPrimitiveID(), 1}, nullptr, nullptr, status);
  task.manager.sendControl({later.getPrimitiveID(), 2}, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(primitiveLog().entries, (tLog{"add", "add", "control 1", "control 1", "control 257", "control 2"}));
}
}  // namespace
