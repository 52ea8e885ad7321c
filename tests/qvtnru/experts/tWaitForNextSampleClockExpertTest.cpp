// The wait for the next sample clock, created by name and driving a recording primitive through
// the task's runtime: the commands sent, the timeouts converted, the lateness read from the code
// the primitive leaves, and what it does under errors.
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qvtnru/experts/convertTimeout.h"
#include "qvtnru/experts/tSettingsManager.h"
#include "qvtnru/runtime/tAIWFNSCSettings.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using nQVMDBG100::tStatus2;
using nQVTNX100::tWaitForNextSampleClockExpert;
using nTestSupport::primitiveLog;
using tLog = std::vector<std::string>;

namespace {
constexpr f64 kInfinity = std::numeric_limits<f64>::infinity();
// Neither 0 nor 1, the values a wait writes, so a lateness that was left alone can be told from
// one that was written.
constexpr u32 kUnwritten = 7;

class WaitForNextSampleClock : public testing::Test {
 protected:
  void SetUp() override {
    // The settings come first, since the expert is initialized with the primitive ID they supply.
    record_.initialize(&task_.manager, task_.kernel, nTestSupport::tTaskRuntime::kSupervisor, status_);
    record_.commit(status_);
    expert_ = nQVTNR100::createByName<tWaitForNextSampleClockExpert>("nQVTNX100::tWaitForNextSampleClockExpert",
                                                                       status_);
    ASSERT_NE(expert_, nullptr);
    waiter_ = nQVORB100::castTo<nQVMEL200::iWaitForNextSampleClockExpert>(expert_->___ORBGetTObject());
    ASSERT_NE(waiter_, nullptr);
    expert_->initialize(record_.getPrimitiveID(), task_.runtime, status_);
    ASSERT_EQ(status_.getCode(), 0);
    // Drops whatever the setup logged, so the tests can compare the whole log with their own
    // commands.
    primitiveLog().entries.clear();
  }
  // Runs before the members are destroyed, so the expert goes while the task's runtime still
  // exists.
  void TearDown() override {
    tStatus2 s;
    nQVTNR100::deleteObjectByClass(expert_, s);
  }
  // One wait on a fresh status: its code and the lateness written.
  i32 wait(f64 seconds, u32& late) {
    tStatus2 status;
    late = kUnwritten;
    waiter_->wait(seconds, &late, status);
    // Keeps the whole status for tests that look past the code at its component, file, line and
    // description.
    last_ = status;
    return status.getCode();
  }

  nTestSupport::tTaskRuntime task_;
  nQVTNX100::tSettingsManager<nQVTNR100::tAIWFNSCSettings> record_;
  tWaitForNextSampleClockExpert* expert_ = nullptr;
  nQVMEL200::iWaitForNextSampleClockExpert* waiter_ = nullptr;
  tStatus2 status_;
  tStatus2 last_;
};
}  // namespace

TEST_F(WaitForNextSampleClock, SendsTheTimeoutOnlyWhenItChanged) {
  u32 late = kUnwritten;
  // Only the last timeout sent is remembered: 10 sends 401, the second 10 just 400, 5 sends 401,
  // the second 5 just 400, and the final 10 needs 401 again although it was sent before.
  for (f64 seconds : {10.0, 10.0, 5.0, 5.0, 10.0}) EXPECT_EQ(wait(seconds, late), 0);
  EXPECT_EQ(late, 0u);
  EXPECT_EQ(primitiveLog().entries,
            (tLog{"control 401 10000", "control 400", "control 401 5000", "control 400", "control 401 10000"}));
}

// -10 means leaving the timeout as it is, so even a first wait uses 400.
TEST_F(WaitForNextSampleClock, AFirstWaitWithMinus10SecondsSendsNoTimeout) {
  u32 late = kUnwritten;
  EXPECT_EQ(wait(-10.0, late), 0);
  EXPECT_EQ(primitiveLog().entries, tLog{"control 400"});
}

TEST_F(WaitForNextSampleClock, ConvertsTimeoutsToWholeMilliseconds) {
  // Halves round up: 0.5 ms becomes 1 and 1.5 ms becomes 2. The last case, 4294967293.9 ms, rounds
  // to 4294967294, the largest finite timeout, because 0xFFFFFFFF is what -1 and infinity become.
  const struct {
    f64 seconds;
    u32 ms;
  } cases[] = {{-1.0, 0xFFFFFFFF}, {0.0, 0},  {kInfinity, 0xFFFFFFFF}, {0.0005, 1},
               {0.0015, 2},        {2.5, 2500}, {4294967.2939, 4294967294}};
  tLog expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    tStatus2 status;
    EXPECT_EQ(nQVTNX100::convertTimeout(c.seconds, status), c.ms);
    EXPECT_EQ(status.getCode(), 0);
    u32 late = kUnwritten;
    EXPECT_EQ(wait(c.seconds, late), 0);
    // No case has the same milliseconds as the one before it, so every wait sends 401.
    expected.push_back("control 401 " + std::to_string(c.ms));
  }
  EXPECT_EQ(primitiveLog().entries, expected);
}

TEST_F(WaitForNextSampleClock, ABadTimeoutFailsEveryTimeWithItsSeconds) {
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  // The upper limit is tested before rounding: 4294967.2941 s is 4294967294.1 ms, which would
  // round down to an allowed value and is still refused.
  for (f64 seconds : {-2.0, -0.5, 4294967.2941, 4294967.295, 1e300, nan, -kInfinity}) {
    SCOPED_TRACE(seconds);
    // The second attempt shows that a refused timeout is not remembered as sent; otherwise it
    // would pass as unchanged.
    for (int attempt = 0; attempt < 2; ++attempt) {
      u32 late = kUnwritten;
      EXPECT_EQ(wait(seconds, late), -200453);
      // A bad timeout still writes the lateness as 0, unlike an incoming error, which leaves it
      // alone.
      EXPECT_EQ(late, 0u);
      EXPECT_STREQ(last_.getComponent(), "qvtnru");
      EXPECT_STREQ(last_.getFile(), "convertTimeout");
      EXPECT_EQ(last_.getLine(), 47);
      char text[40];
      std::snprintf(text, sizeof text, "200=f64 %g", seconds);
      EXPECT_EQ(nQVTest::itemTexts(last_.getDescription()), tLog{text});
    }
  }
  tStatus2 incoming;
  incoming.setCode(-7);
  EXPECT_EQ(nQVTNX100::convertTimeout(-2.0, incoming), 0u);
  EXPECT_EQ(incoming.getCode(), -7);
  // Nothing reached the primitive, and a good timeout after a bad one is sent as usual.
  EXPECT_EQ(primitiveLog().entries, tLog{});
  u32 late = kUnwritten;
  EXPECT_EQ(wait(-2.0, late), -200453);
  EXPECT_EQ(wait(3.0, late), 0);
  EXPECT_EQ(wait(-2.0, late), -200453);
  EXPECT_EQ(primitiveLog().entries, tLog{"control 401 3000"});
}

TEST_F(WaitForNextSampleClock, ReadsTheLatenessFromTheCodeThePrimitiveLeaves) {
  // The sign does not matter, and neither do further bits, as in 0x33381 and 0x73380. 209792 is
  // 0x33380; taking away its 0x80 (0x33300) or its upper digits (0x00380) gives no lateness.
  const struct {
    i32 code;
    u32 late;
  } cases[] = {{0, 0},      {209792, 1},  {-209792, 1}, {0x33381, 1}, {0x33300, 0},
               {-0x33300, 0}, {0x00380, 0}, {-50004, 0},  {-0x73380, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    primitiveLog().controlCode = c.code;
    u32 late = kUnwritten;
    EXPECT_EQ(wait(1.0, late), c.code);
    EXPECT_EQ(late, c.late);
  }
  // Without a place for the lateness the wait still runs.
  primitiveLog().controlCode = 209792;
  tStatus2 status;
  // 4.0 differs from the 1.0 used in the loop, so the timeout must be sent and the last log entry
  // proves that this wait ran.
  waiter_->wait(4.0, nullptr, status);
  EXPECT_EQ(status.getCode(), 209792);
  EXPECT_EQ(primitiveLog().entries.back(), "control 401 4000");
}

TEST_F(WaitForNextSampleClock, DoesNothingUnderAnIncomingError) {
  // The bad -2.0 is among them to show that the incoming code is not replaced by -200453.
  for (f64 seconds : {1.0, -10.0, -2.0}) {
    tStatus2 status;
    status.setCode(-7);
    u32 late = kUnwritten;
    waiter_->wait(seconds, &late, status);
    EXPECT_EQ(status.getCode(), -7);
    EXPECT_EQ(late, kUnwritten);
  }
  tStatus2 status;
  status.setCode(-7);
  // Had the null runtime been taken over, the next wait would fail with -50004. That it sends 401
  // also shows that no timeout was remembered from the loop.
  expert_->initialize(12345, nullptr, status);  // nothing changes either
  u32 late = kUnwritten;
  EXPECT_EQ(wait(1.0, late), 0);
  EXPECT_EQ(primitiveLog().entries, tLog{"control 401 1000"});
}

TEST_F(WaitForNextSampleClock, WithoutItsCommandsOrControlTargetAWaitIsMinus50004) {
  tWaitForNextSampleClockExpert fresh;
  tStatus2 status;
  u32 late = kUnwritten;
  fresh.wait(1.0, &late, status);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_EQ(late, kUnwritten);

  // Either command that cannot be allocated is missing; the wait that needs it fails.
  for (u64 failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    status.clear();
    nQVPAL100::memFailAfter(failing);
    expert_->initialize(record_.getPrimitiveID(), task_.runtime, status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), -50352);
    EXPECT_EQ(wait(1.0, late), failing == 1 ? 0 : -50004);  // 401 when the 400 is missing
    EXPECT_EQ(wait(1.0, late), -50004);
    EXPECT_EQ(late, kUnwritten);
  }
  EXPECT_EQ(primitiveLog().entries, (tLog{"control 401 1000"}));
  status.clear();
  expert_->initialize(record_.getPrimitiveID(), nullptr, status);
  EXPECT_EQ(wait(1.0, late), -50004);
}
