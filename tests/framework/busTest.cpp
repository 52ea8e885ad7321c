/*
 * Checks how a bus hands out register windows and routes 16-bit accesses, using a fake target that
 * logs what reaches it and tracks its lock depth. Mapping yields a handle whose base address is
 * all that busRead16 and busWrite16 get, so they must find the window from the address alone. An
 * access that hits no live window is counted as stray instead of reaching the target. Errors
 * travel through a status code passed by pointer, and both mapping and atomic operations do
 * nothing when it already holds one.
 */
#include <gtest/gtest.h>

#include "framework/pal/busAccess.h"
#include "framework/pal/memory.h"
#include "framework/pal/tBus.h"
#include "tests/framework/fakeBusTarget.h"

using namespace nQVPAL100;
using nTestSupport::tAccess;
using nTestSupport::tFakeBusTarget;

TEST(BusWindows, MappedWindowServesItsRegistersAndNothingElse) {
  tFakeBusTarget target(2, 0x10);
  tBus bus(target, 0, 0, 0);
  i32 code = 0;
  tBusMapping* a = bus.map(0, 0, 0, 33, &code);
  tBusMapping* b = bus.map(1, 0, 0, 0, &code);
  ASSERT_EQ(code, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*reinterpret_cast<const u64*>(a), a->base);  // the handle's first word is the base
  EXPECT_NE(a->base, b->base);
  EXPECT_EQ(a->flags, 33u);

  // 0x0E is the last 16-bit register of a 0x10-byte window. The target logs the window index and
  // the offset within it, not the bus address.
  busWrite16(a->base + 0x0E, 7);
  EXPECT_EQ(busRead16(b->base + 4), 0x1234);
  const std::vector<tAccess> expected = {{true, 0, 0x0E, 7}, {false, 1, 4, 0x1234}};
  EXPECT_EQ(target.accesses, expected);

  // Past the end, odd, null and unmapped addresses reach no window.
  const u64 strayBefore = busStrayAccessCount();
  // Saved now because unmap sets the handle to null.
  const tBusAddress oldBase = a->base;
  EXPECT_EQ(busRead16(a->base + 0x10), 0xFFFF);
  busWrite16(a->base + 3, 1);
  busWrite16(0x18, 1);
  bus.unmap(&a, nullptr);
  EXPECT_EQ(a, nullptr);
  tBusMapping* again = bus.map(0, 0, 0, 0, &code);
  EXPECT_EQ(busRead16(oldBase + 2), 0xFFFF);  // a stale base never reaches the new mapping
  // Four strays: the read at 0x10, the odd write, the write at 0x18 and the read through the old
  // base. The target's log therefore stays at two accesses.
  EXPECT_EQ(busStrayAccessCount() - strayBefore, 4u);
  EXPECT_EQ(target.accesses.size(), 2u);
  EXPECT_EQ(bus.getLiveMappingCount(), 2u);
  bus.unmap(&again, nullptr);
  bus.unmap(&b, nullptr);
  EXPECT_EQ(bus.getLiveMappingCount(), 0u);
}

TEST(BusWindows, MapRejectsWhatTheTargetDoesNotServe) {
  tFakeBusTarget target(1, 0x10);
  tBus bus(target, 0, 0, 0);
  struct tCase {
    u32 window, offset, length;
  };
  // In turn: a second window on a target with one, a nonzero offset, and a length of 8 in a
  // 0x10-byte window.
  for (const tCase c : {tCase{1, 0, 0}, tCase{0, 2, 0}, tCase{0, 0, 8}}) {
    i32 code = 0;
    EXPECT_EQ(bus.map(c.window, c.offset, c.length, 0, &code), nullptr);
    EXPECT_EQ(code, -50003);
  }
  // A status that comes in with an error keeps its value: -1 is not replaced.
  i32 held = -1;
  EXPECT_EQ(bus.map(0, 0, 0, 0, &held), nullptr);
  EXPECT_EQ(held, -1);
  EXPECT_EQ(bus.getLiveMappingCount(), 0u);
}

TEST(BusWindows, FailedAllocationIsReportedAndLeavesNothingMapped) {
  tFakeBusTarget target;
  tBus bus(target, 0, 0, 0);
  i32 code = 0;
  memFailAfter(1);
  EXPECT_EQ(bus.map(0, 0, 0, 0, &code), nullptr);
  // Cleared before the checks, so that the fault covers only the call to map.
  memClearFault();
  EXPECT_EQ(code, kStatusMemoryFull);
  EXPECT_EQ(bus.getLiveMappingCount(), 0u);
}

TEST(Bus, LocationAttributes) {
  tFakeBusTarget target;
  tBus bus(target, 2, 0x1F, 0);
  i32 code = 0;
  EXPECT_EQ(bus.getAttribute(0, &code), 2u);
  EXPECT_EQ(bus.getAttribute(1, &code), 0x1Fu);
  EXPECT_EQ(bus.getAttribute(2, &code), 0u);
  EXPECT_EQ(code, 0);
  bus.getAttribute(3, &code);
  EXPECT_EQ(code, -50003);
}

namespace {
class tOp : public iBusAtomicOperation {
 public:
  tOp(tFakeBusTarget& t, i32 result) : t_(t), result_(result) {}
  i32 run() override {
    depthSeen = t_.lockDepth;
    return result_;
  }
  // -1 means run() was never called, which a depth of 0 could not tell apart from a run without
  // the lock.
  int depthSeen = -1;

 private:
  tFakeBusTarget& t_;
  i32 result_;
};
}  // namespace

TEST(Bus, AtomicOperationRunsWithTheTargetHeldAndReportsItsCode) {
  tFakeBusTarget target;
  tBus bus(target, 0, 0, 0);
  tOp ok(target, 0);
  tOp failing(target, -50152);
  i32 code = 0;
  bus.runAtomicOperation(ok, &code);
  EXPECT_EQ(ok.depthSeen, 1);
  EXPECT_EQ(code, 0);
  // Leaves -50152 in `code`, which the skipped operation below relies on. The lock depth is back
  // at 0 even after a failing operation.
  bus.runAtomicOperation(failing, &code);
  EXPECT_EQ(code, -50152);
  EXPECT_EQ(target.lockDepth, 0);
  tOp skipped(target, 0);
  bus.runAtomicOperation(skipped, &code);  // an error held: nothing runs
  EXPECT_EQ(skipped.depthSeen, -1);
}
