/*
 * Checks the mapped register window and the strobe helper by the exact bus traffic they cause.
 * Each test reaches the fake target through the device tree: the device number finds the node, the
 * node gives the bus, and the bus passes accesses to the target, which records them. In a recorded
 * access the first field is true for a write, the third is the offset and the last the value.
 * Indirect registers take two steps, the register number at offset 0 and then the data at offset
 * 2.
 */
#include <gtest/gtest.h>

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "framework/zrk/tZRKHelper.h"
#include "tests/framework/fakeBusTarget.h"

using namespace nQVZRK200;
using nQVMDBG100::tStatus2;
using nTestSupport::tAccess;

namespace {
// Device 51 in the tree, with a recording bus target behind it.
class ZRK : public ::testing::Test {
 protected:
  void SetUp() override {
    i32 code = 0;
    nQVPAL100::iDeviceTree::instance().addDeviceNode(node, &code);
  }
  void TearDown() override {
    // The tree's availability is global, so it is turned back on here in case a test stopped while
    // it was off.
    nQVPAL100::deviceTreeSetAvailable(true);
    nQVPAL100::iDeviceTree::instance().removeDeviceNode(node);
  }
  nTestSupport::tFakeBusTarget target;
  // The order of the members matters: the bus refers to the target and the node points to the bus,
  // so each must be built before the next.
  nQVPAL100::tBus bus{target, 0, 0, 0};
  nQVPAL100::tDeviceNode node{51, 0x18B0, nQVORB100::tGUID{51, 0, 0, {}}, &bus};
};
}  // namespace

TEST_F(ZRK, MapsTheChipWindowAndReturnsItOnDestruction) {
  {
    tStatus2 status;
    tMemMappedZRK regs(51, 0, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_TRUE(regs.isMapped());
    EXPECT_EQ(regs.getBus(), &bus);
    EXPECT_EQ(regs.readAIStatus(status), 0x1234);
    EXPECT_EQ(regs.getAIStatus(), 0x1234);
    EXPECT_EQ(target.accesses.back(), (tAccess{false, 1, 4, 0x1234}));
    EXPECT_EQ(node.getBusUserCount(), 1u);
  }
  EXPECT_EQ(node.getBusUserCount(), 0u);
  EXPECT_EQ(bus.getLiveMappingCount(), 0u);
}

TEST_F(ZRK, MissingDeviceTreeNodeOrBusIsAnError) {
  struct tCase {
    const char* what;
    bool tree;
    u32 device;
    bool hasBus;
  };
  for (const tCase c : {tCase{"no tree", false, 51, true}, tCase{"no node", true, 52, true}, tCase{"no bus", true, 51, false}}) {
    SCOPED_TRACE(c.what);
    nQVPAL100::deviceTreeSetAvailable(c.tree);
    node.setBus(c.hasBus ? &bus : nullptr);
    tStatus2 status;
    {
      // The inner scope runs the destructor of an object that never got its mapping; the user
      // count must still be 0 afterwards.
      tMemMappedZRK regs(c.device, 0, status);
      EXPECT_FALSE(regs.isMapped());
    }
    EXPECT_EQ(status.getCode(), -50002);
    EXPECT_STREQ(status.getComponent(), "qvzrk2u");
    EXPECT_EQ(node.getBusUserCount(), 0u);
  }
  EXPECT_TRUE(target.accesses.empty());
}

TEST_F(ZRK, SoftCopiesAreWrittenOnlyWhenDirty) {
  tStatus2 status;
  tMemMappedZRK regs(51, 0, status);
  regs.setSoftCopy(14, 0, status);  // unchanged: stays clean
  EXPECT_FALSE(regs.isDirty(14));
  regs.setSoftCopy(14, 0x00C0, status);
  regs.setSoftCopy(13, 0xC000, status);
  EXPECT_TRUE(regs.isDirty(13));
  EXPECT_TRUE(target.accesses.empty());  // staging writes nothing

  regs.flushDirty(status);
  // Register 13 goes out before 14 although it was staged second: the flush follows register
  // numbers, not the order of staging.
  const std::vector<tAccess> flushed = {
      {true, 1, 0, 13}, {true, 1, 2, 0xC000}, {true, 1, 0, 14}, {true, 1, 2, 0x00C0}};
  EXPECT_EQ(target.accesses, flushed);
  EXPECT_FALSE(regs.isDirty(13));
  EXPECT_FALSE(regs.isDirty(14));

  target.accesses.clear();
  regs.writeRegister(72, 16, status);
  EXPECT_EQ(regs.refreshRegister(20, status), 0x1234);
  EXPECT_EQ(regs.getSoftCopy(20), 0x1234);
  const std::vector<tAccess> direct = {{true, 1, 0, 72}, {true, 1, 2, 16}, {true, 1, 0, 20}, {false, 1, 2, 0x1234}};
  EXPECT_EQ(target.accesses, direct);

  // The count itself is the first number past the last register, so it is refused.
  regs.markDirty(tMemMappedZRK::kIndirectRegisterCount, status);
  EXPECT_EQ(status.getCode(), -50003);
}

TEST_F(ZRK, StrobesWriteTheirBitAndSyncReadsBack) {
  tStatus2 status;
  tMemMappedZRK regs(51, 0, status);
  tZRKHelper helper(&regs);
  helper.strobe(tZRKHelper::kStrobeADCReset, status);
  helper.strobeSync(tZRKHelper::kStrobeAIFIFOClear, status);
  helper.aiStrobeConvertSync(status);
  const std::vector<tAccess> expected = {
      {true, 1, 8, 0x8}, {true, 1, 8, 0x2}, {false, 1, 4, 0x1234}, {true, 1, 8, 0x1}, {false, 1, 4, 0x1234}};
  EXPECT_EQ(target.accesses, expected);
  // Refused before it reaches the bus, as the unchanged number of accesses shows.
  helper.strobe(16, status);
  EXPECT_EQ(status.getCode(), -50003);
  EXPECT_EQ(target.accesses.size(), expected.size());
}
