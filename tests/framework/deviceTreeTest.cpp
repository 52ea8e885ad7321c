/*
 * Checks that device nodes entered into the shared tree are found by number and by GUID, that a
 * node counts the users of its bus, and that the driver broker answers device numbers from the
 * same tree. The fixture enters two nodes before each test and removes them afterwards, since the
 * tree is shared by the tests. Switching availability off hides the tree from getDeviceTree and
 * from the broker, while instance() still reaches it.
 */
#include <gtest/gtest.h>

#include "framework/mrl/tDriverBroker.h"
#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"
#include "tests/framework/fakeBusTarget.h"

using namespace nQVPAL100;

namespace {
nQVORB100::tGUID guid(u32 n) {
  nQVORB100::tGUID g;
  g.data1 = n;
  g.data4[7] = 0x5A;
  return g;
}

// Two nodes in the tree for the length of a test: device 41 with a bus, device 42 without.
class DeviceTree : public ::testing::Test {
 protected:
  void SetUp() override {
    i32 code = 0;
    iDeviceTree::instance().addDeviceNode(withBus, &code);
    iDeviceTree::instance().addDeviceNode(withoutBus, &code);
    ASSERT_EQ(code, 0);
  }
  // Lookups return the fixture's own node objects, so the nodes must leave the tree before these
  // members are destroyed. Availability is restored first because a test may have switched it off.
  void TearDown() override {
    deviceTreeSetAvailable(true);
    iDeviceTree::instance().removeDeviceNode(withBus);
    iDeviceTree::instance().removeDeviceNode(withoutBus);
  }
  nTestSupport::tFakeBusTarget target;
  // The order of these members matters: the bus is built on the target, and withBus takes the
  // address of the bus.
  tBus bus{target, 0, 0, 0};
  tDeviceNode withBus{41, 0x18B0, guid(41), &bus};
  tDeviceNode withoutBus{42, 0x2890, guid(42), nullptr};
};
}  // namespace

TEST_F(DeviceTree, NodesByNumberAndTheirAttributes) {
  iDeviceTree* tree = iDeviceTree::getDeviceTree();
  ASSERT_NE(tree, nullptr);
  i32 code = 0;
  tDeviceNode* node = tree->getDeviceNode(41, &code);
  ASSERT_EQ(node, &withBus);
  EXPECT_EQ(node->getAttribute(tDeviceNode::kAttributeDeviceNumber, &code), 41u);
  EXPECT_EQ(node->getAttribute(tDeviceNode::kAttributeProductID, &code), 0x18B0u);
  EXPECT_EQ(code, 0);
  node->getAttribute(1, &code);
  EXPECT_EQ(code, -50003);

  // The refused attribute left -50003 in the code; clearing it lets the next check see what the
  // failed lookup stores.
  code = 0;
  EXPECT_EQ(tree->getDeviceNode(43, &code), nullptr);
  EXPECT_EQ(code, kStatusDeviceNotFound);
  EXPECT_EQ(tree->findDeviceNode(guid(42)), &withoutBus);
  EXPECT_EQ(tree->findDeviceNode(guid(43)), nullptr);
}

TEST_F(DeviceTree, ANumberOrGUIDIsEnteredOnce) {
  // Each node clashes in one key only: the first has the new GUID 99, the second the new number
  // 99. Either clash alone is enough for a refusal.
  tDeviceNode sameNumber{41, 0, guid(99), nullptr};
  tDeviceNode sameGUID{99, 0, guid(41), nullptr};
  for (tDeviceNode* n : {&sameNumber, &sameGUID}) {
    i32 code = 0;
    iDeviceTree::instance().addDeviceNode(*n, &code);
    EXPECT_EQ(code, -50003);
  }
  i32 code = 0;
  // The node refused for its GUID must not be left behind under its number.
  EXPECT_EQ(iDeviceTree::instance().getDeviceNode(99, &code), nullptr);
}

TEST_F(DeviceTree, BusIsHandedOutAndReturned) {
  i32 code = 0;
  tBus* a = withBus.getBus(&code);
  tBus* b = withBus.getBus(&code);
  EXPECT_EQ(a, &bus);
  EXPECT_EQ(withBus.getBusUserCount(), 2u);
  // releaseBus takes the address of the caller's pointer and clears it, which is how a second
  // return through the same pointer is recognized and not counted: the users go 2, 1, 1, 0.
  withBus.releaseBus(&a, 0);
  EXPECT_EQ(a, nullptr);
  withBus.releaseBus(&a, 0);  // already returned: no effect
  EXPECT_EQ(withBus.getBusUserCount(), 1u);
  withBus.releaseBus(&b, 0);
  EXPECT_EQ(withBus.getBusUserCount(), 0u);

  EXPECT_EQ(withoutBus.getBus(&code), nullptr);
  EXPECT_EQ(code, 0);  // a node without a bus stores nothing
}

TEST_F(DeviceTree, UnavailableTreeIsNotOffered) {
  deviceTreeSetAvailable(false);
  EXPECT_EQ(iDeviceTree::getDeviceTree(), nullptr);
  i32 code = 0;
  EXPECT_EQ(iDeviceTree::instance().getDeviceNode(41, &code), &withBus);
}

namespace {
u32 askDeviceNumber(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) {
  // The fill makes a missing answer visible: if the broker wrote nothing, the number read back
  // would be 0xAAAAAAAA.
  u8 buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  nQVMRL100::tFixedSizeControlParameterBlock out(buffer, sizeof buffer);
  nQVMRL120::tDriverBroker::controlDriver(device, nQVMRL120::kControlDeviceNumber, nullptr, &out, status);
  nQVMRL100::tDelegatingControlParameterBlock reader(out);
  return reader.readU32(status);
}
}  // namespace

TEST_F(DeviceTree, DriverBrokerAnswersTheDeviceNumber) {
  nQVMDBG100::tStatus2 status;
  EXPECT_EQ(askDeviceNumber(guid(42), status), 42u);
  // An unknown device is an answer and not an error: the block gets kNoDeviceNumber and the status
  // stays 0. An unavailable tree gives the same answer, even for device 42.
  EXPECT_EQ(askDeviceNumber(guid(7), status), nQVMRL120::kNoDeviceNumber);
  deviceTreeSetAvailable(false);
  EXPECT_EQ(askDeviceNumber(guid(42), status), nQVMRL120::kNoDeviceNumber);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(DeviceTree, DriverBrokerRejectsWhatItDoesNotOffer) {
  nQVMDBG100::tStatus2 other;
  u8 buffer[4];
  nQVMRL100::tFixedSizeControlParameterBlock out(buffer, 4);
  nQVMRL120::tDriverBroker::controlDriver(guid(41), 11, nullptr, &out, other);
  EXPECT_EQ(other.getCode(), -50256);
  EXPECT_STREQ(other.getComponent(), "qvvxdfu");

  nQVMDBG100::tStatus2 noBlock;
  nQVMRL120::tDriverBroker::controlDriver(guid(41), 7, nullptr, nullptr, noBlock);
  EXPECT_EQ(noBlock.getCode(), -50004);

  nQVMDBG100::tStatus2 shortBlock;
  // The device number takes 4 bytes and this block has 2, so the overrun of the block write
  // reaches the caller's status.
  nQVMRL100::tFixedSizeControlParameterBlock two(buffer, 2);
  nQVMRL120::tDriverBroker::controlDriver(guid(41), 7, nullptr, &two, shortBlock);
  EXPECT_EQ(shortBlock.getCode(), nQVMRL100::kStatusBlockOverrun);
}
