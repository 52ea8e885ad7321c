// The emulated lower driver behind the driver broker: each code's answer, faults on demand, the
// blocks it needs, and its place in the broker while it lives.
#include "emulator/tLowerDriver.h"

#include <gtest/gtest.h>

#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/tDriverProxy.h"
#include "tests/helpers/askControl.h"

using namespace nTarnEmu;
using nQVMDBG100::tStatus2;
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;
using nTestSupport::askControl;

namespace {
// A failed create is recorded with its error text by EXPECT_NE, because gtest's ASSERT macros need
// a function that returns void. The null pointer is then still returned.
std::unique_ptr<tEmulatedDevice> makeDevice(u32 productID, const tEmulatedDeviceOptions& options = {}) {
  std::string error;
  auto device = tEmulatedDevice::create(productID, options, error);
  EXPECT_NE(device, nullptr) << error;
  return device;
}
}  // namespace

// The proxy is given only the board's GUID, so the answers come by way of the broker and not from
// a pointer to the driver.
TEST(LowerDriver, AnswersEachCodeForItsBoard) {
  tEmulatedDeviceOptions options;
  options.deviceNumber = 21;
  auto device = makeDevice(0x18C0, options);
  tStatus2 status;
  nQVMRL100::tDriverProxy proxy(device->board().deviceGUID(), "", status);
  EXPECT_EQ(askControl(proxy, 19, status), 0u);
  EXPECT_EQ(askControl(proxy, 11, status), 0x18C0u);
  EXPECT_EQ(askControl(proxy, 7, status), 21u);
  // The fault changes the answer of code 7 from 21 to 0xFFFFFFFF and stays on for the rest of the
  // test. The block of code 4 below still carries 21 in two of its words.
  device->board().setFault(tFault::kNoDeviceNode, true);
  EXPECT_EQ(askControl(proxy, 7, status), 0xFFFFFFFFu);

  // 52 bytes: a leading i32 (4), eight u32 words (32) and a GUID of 4 + 2 + 2 + 8 (16). The reads
  // below go through the block in that order.
  u8 info[52];
  tFixedSizeControlParameterBlock block(info, sizeof info);
  proxy.control(4, nullptr, &block, status);
  tDelegatingControlParameterBlock in(block);
  EXPECT_EQ(in.readI32(status), 1);
  // The sixth word is compared with the driver's own copy, so the test pins that it is passed on,
  // not its value.
  const u32 expected[8] = {0, 21, 0, 21, 0x18C0, device->driver().informationWords()[5], 1, 0x0100};
  for (u32 word : expected) EXPECT_EQ(in.readU32(status), word);
  nQVORB100::tGUID g;
  g.data1 = in.readU32(status);
  g.data2 = in.readU16(status);
  g.data3 = in.readU16(status);
  in.readBytes(g.data4, 8, status);
  EXPECT_EQ(g, device->board().deviceGUID());

  // A hold from code 5 is given back with code 6, once.
  const i32 hold = static_cast<i32>(askControl(proxy, 5, status));
  EXPECT_EQ(device->driver().holdCount(), 1u);
  // The temporary wrapper writes the hold into `value`, so `back` carries the same hold into both
  // calls of code 6.
  u8 value[4];
  tFixedSizeControlParameterBlock back(value, sizeof value);
  tDelegatingControlParameterBlock(back).writeI32(hold, status);
  proxy.control(6, &back, nullptr, status);
  EXPECT_EQ(device->driver().holdCount(), 0u);
  EXPECT_EQ(status.getCode(), 0);
  // A status of its own keeps the expected -50003 out of `status`, which the calls below go on
  // using.
  tStatus2 again;
  proxy.control(6, &back, nullptr, again);
  EXPECT_EQ(again.getCode(), -50003);

  for (u32 code : {1u, 2u, 3u}) proxy.control(code, nullptr, nullptr, status);
  // The log keeps call order and includes the 7 asked under the fault and the second 6, which was
  // refused.
  EXPECT_EQ(device->driver().controlLog(), (std::vector<u32>{19, 11, 7, 7, 4, 5, 6, 6, 1, 2, 3}));
}

TEST(LowerDriver, OptionsMakeASimulatedDeviceOrAnotherProduct) {
  tEmulatedDeviceOptions options;
  options.deviceNumber = 22;
  options.driver.simulated = true;
  // The product ID in the driver's options wins over the board's 0x2890 in the answer to code 11.
  options.driver.productID = 0xBEEF;
  // This value becomes the leading i32 of the code 4 block, which reads 1 in the test above.
  options.driver.informationValid = 0;
  auto device = makeDevice(0x2890, options);
  tStatus2 status;
  nQVMRL100::tDriverProxy proxy(device->board().deviceGUID(), "", status);
  EXPECT_EQ(askControl(proxy, 19, status), 1u);
  EXPECT_EQ(askControl(proxy, 11, status), 0xBEEFu);
  u8 info[52] = {};
  tFixedSizeControlParameterBlock block(info, sizeof info);
  proxy.control(4, nullptr, &block, status);
  EXPECT_EQ(tDelegatingControlParameterBlock(block).readI32(status), 0);
}

TEST(LowerDriver, AnyCodeFailsOnDemandAndBlocksMustFit) {
  tEmulatedDeviceOptions options;
  options.deviceNumber = 23;
  auto device = makeDevice(0x2890, options);
  tStatus2 status;
  nQVMRL100::tDriverProxy proxy(device->board().deviceGUID(), "", status);
  for (u32 code : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 11u, 19u}) {
    device->driver().failCode(code, -12345);
    tStatus2 failed;
    u8 buffer[52] = {0xCC};
    // Code 4 gets its 52 bytes and the others 4. Code 6 takes its block as input, so the two block
    // arguments change places for it.
    tFixedSizeControlParameterBlock block(buffer, code == 4 ? 52 : 4);
    proxy.control(code, code == 6 ? &block : nullptr, code == 6 ? nullptr : &block, failed);
    EXPECT_EQ(failed.getCode(), -12345) << code;
    // A failing code must leave the caller's block as it was, so the 0xCC marker survives.
    EXPECT_EQ(buffer[0], 0xCC) << code;
    device->driver().failCode(code, 0);
  }
  // No block at all gives -50004, while a block of the wrong size gives -50003. Eight bytes for a
  // four-byte answer are refused, so a larger block is not accepted either.
  tStatus2 missing;
  proxy.control(11, nullptr, nullptr, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  u8 eight[8];
  tFixedSizeControlParameterBlock wide(eight, sizeof eight);
  tStatus2 wrongSize;
  proxy.control(19, nullptr, &wide, wrongSize);
  EXPECT_EQ(wrongSize.getCode(), -50003);
}

TEST(LowerDriver, LeavesTheBrokerWithItsDevice) {
  tEmulatedDeviceOptions options;
  options.deviceNumber = 24;
  auto device = makeDevice(0x2890, options);
  // Copied by value, since the board goes away with the device and the GUID is needed after the
  // reset.
  const nQVORB100::tGUID guid = device->board().deviceGUID();
  std::string error;
  EXPECT_EQ(tLowerDriver::create(device->board(), nullptr, {}, error), nullptr);
  EXPECT_FALSE(error.empty());
  device.reset();
  tStatus2 status;
  nQVMRL100::tDriverProxy proxy(guid, "", status);
  askControl(proxy, 11, status);
  EXPECT_EQ(status.getCode(), -50256);
}
