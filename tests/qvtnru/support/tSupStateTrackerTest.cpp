// The supervisor state tracker: its transition table, flag bits and the codes tied to them.
#include "qvtnru/support/tSupStateTracker.h"

#include <gtest/gtest.h>

using nQVMDBG100::tStatus2;
using namespace nQVMRTB100;

namespace {
// Brings a tracker to `state` with `flags` through the events a supervisor reports.
void prepare(tSupStateTracker& t, u32 state, u32 flags) {
  // Kept apart from the caller's status, so a row that tests an error can still reach its starting
  // state.
  tStatus2 ok;
  for (u32 bit = 0; bit < 6; ++bit) {
    const bool on = (flags >> bit) & 1u;
    switch (bit) {
      case 0: t.setFlag0(on, ok); break;
      case 1: t.setFlag1(on, ok); break;
      case 2: t.setFlag2(on, ok); break;
      case 3: t.setFlag3(on, ok); break;
      case 4: t.setFlag4(on, ok); break;
      default: t.setFlag5(on, ok); break;
    }
  }
  const u32 ladder[] = {kEventAttach, kEventReserve, kEventCommit, kEventStart};
  // Each rung is worth 10: a state of 20 takes two events, while 40 or more takes all four and
  // stops at 40.
  for (u32 i = 0; i < 4 && (i + 1) * 10 <= state; ++i) t.onEvent(ladder[i], ok);
  // Levels 50, 60 and 70 are each entered straight from 40, so at most one of these three events
  // fires.
  if (state == 50) t.onEvent(kActionEnterLevel50, ok);
  if (state == 60) t.onEvent(kEventEnterLevel60, ok);
  if (state == 70) t.onEvent(kActionEnterLevel70, ok);
  // A fatal assertion leaves only this helper; the calling test goes on to its own checks.
  ASSERT_EQ(t.getState(), state);
}

struct tTransition {
  u32 from;
  u32 flags;
  u32 code;
  bool error;
  u32 to;
};

// The flags choose where some downward steps land. On code 3 from 70, flags 3 (bits 0 and 1) and
// 16 (bit 4) lead to 60, 33 (bits 0 and 5) to 50, and 0 to 40. On code 4101 from 60, flags 1 and
// 32 lead to 50, but 18 (bits 1 and 4) leads to 40, as 0 does.
const tTransition kTransitions[] = {
    // Upward steps apply only on success.
    {0, 0, 4096, false, 10},
    {0, 0, 4096, true, 0},
    {10, 0, 4097, false, 20},
    {10, 0, 4097, true, 10},
    {20, 0, 4098, false, 30},
    {20, 0, 4098, true, 20},
    {30, 0, 4099, false, 40},
    {30, 0, 4099, true, 30},
    {40, 0, 4100, false, 60},
    {40, 0, 4100, true, 40},
    {40, 0, 1, false, 50},
    {40, 0, 1, true, 40},
    {50, 0, 2, false, 70},
    {50, 0, 2, true, 50},
    // Downward steps apply whatever the status holds.
    {60, 1, 4101, false, 50},
    {60, 32, 4101, true, 50},
    {60, 0, 4101, false, 40},
    {60, 18, 4101, false, 40},
    {40, 0, 4102, true, 30},
    {70, 0, 4102, false, 30},
    {30, 0, 4103, true, 20},
    {20, 0, 4104, true, 10},
    {30, 0, 4105, false, 30},
    {70, 0, 4105, true, 40},
    {40, 0, 4105, false, 40},
    {70, 3, 3, false, 60},
    {70, 16, 3, true, 60},
    {70, 33, 3, false, 50},
    {70, 0, 3, false, 40},
    {70, 0, 4, true, 40},
    {50, 0, 4, false, 40},
    // Codes outside the table change nothing.
    {40, 63, 5, false, 40},
    {30, 0, 4106, false, 30},
    {40, 0, 0, false, 40},
};
}  // namespace

TEST(SupStateTracker, OnEventTable) {
  for (const tTransition& c : kTransitions) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " flags " << c.flags << " code " << c.code
                                    << (c.error ? " with error" : ""));
    tSupStateTracker t;
    prepare(t, c.from, c.flags);
    tStatus2 status;
    // Set only after the preparation, so the error meets just the event under test.
    if (c.error) status.setCode(-50004);
    t.onEvent(c.code, status);
    EXPECT_EQ(t.getState(), c.to);
    EXPECT_EQ(status.getCode(), c.error ? -50004 : 0);
  }
}

TEST(SupStateTracker, FlagsAndTheCodesTiedToThem) {
  tSupStateTracker t;
  EXPECT_EQ(t.getState(), 0u);
  EXPECT_EQ(t.getFlags(), 0u);
  tStatus2 ok;
  t.setFlag1(true, ok);
  t.setFlag3(true, ok);
  EXPECT_TRUE(t.hasFlag1());
  EXPECT_TRUE(t.hasFlag3());
  EXPECT_FALSE(t.hasFlag0() || t.hasFlag2() || t.hasFlag4() || t.hasFlag5());
  const struct {
    u32 code;
    bool flagged;
  } codes[] = {{4100, true}, {3, true}, {1, false}, {2, false}, {4101, false}, {4, false}, {4096, false}, {4099, false}};
  for (auto c : codes) EXPECT_EQ(t.isEventFlagged(c.code), c.flagged) << c.code;

  t.setFlag3(false, ok);
  // Flag 1 is still on here, so it is flag 3 that code 3 depends on.
  EXPECT_FALSE(t.isEventFlagged(3));
  // An error blocks flag changes.
  tStatus2 failed;
  failed.setCode(-50004);
  t.setFlag5(true, failed);
  t.setFlag1(false, failed);
  // Only bit 1 is left: the failed status kept flag 5 from being set and flag 1 from being
  // cleared.
  EXPECT_EQ(t.getFlags(), 2u);
}
