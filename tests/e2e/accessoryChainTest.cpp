// Terminal blocks cabled to emulated boards, through the framework's task layer: the host enters
// each block and its connection into the store, the task maps every channel through the library's
// child-accessories mapper and puts the connection and accessory device experts in front of the
// board's AI device expert; the attributes and readings come from the front of each chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "tools/travex/sensorScale.h"
#include "tools/travex/setupLayer.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVMHST100::tAIVerifyRoad;

constexpr u32 kHPB68 = 0x044A;
constexpr u32 kKCM68 = 0x71C8;
constexpr const char* kAIDeviceExpert = "nQVTNX100::tTNAIDeviceExpert";  // the PCI-7432T's
constexpr const char* kConnectionExpert = "nQVTNX100::tConnectionExpert";
constexpr const char* kAccessoriesExpert = "nQVTNX100::tAccessoriesDeviceExpert";
constexpr const char* kHPB68Sensor = "nQVTNX100::tHPB_68CJCSensorARI";

class AccessoryChain : public testing::Test {
 protected:
  void SetUp() override {
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
  }
  void TearDown() override {
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library_);
  }
  nQVOS::tModule* library_ = nullptr;
};

// A road on `model` with a block of `accessory` on connector 0 and the channels `inputs`.
struct tRoad : tAIVerifyRoad {
  tRoad(const char* model, u32 accessory, std::vector<u32> inputs, f64 degrees = 25.0) : tAIVerifyRoad(model) {
    EXPECT_TRUE(ready()) << failure();
    if (!ready()) return;
    EXPECT_TRUE(cableAccessory(0, accessory, degrees)) << failure();
    for (u32 i : inputs) task().addChannel(channelName(i, aiPrefix()), status);
    EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
  }
  std::size_t index(u32 input) {
    for (std::size_t i = 0; i < task().getChannelCount(); ++i)
      if (task().getChannelName(i) == channelName(input, aiPrefix())) return i;
    return task().getChannelCount();
  }
  // The device-expert classes of the channel's chain from the front down to the board.
  std::string chain(u32 input) {
    const std::size_t i = index(input);
    std::string text;
    for (std::size_t k = task().getChannelChainLength(i); k-- > 0;)
      text += std::string(text.empty() ? "" : " ") + task().getDeviceExpertClass(task().getChannelChainExpert(i, k)).c_str();
    return text;
  }
  std::string text(u32 input, u32 id) {
    tStatus2 lookup;
    auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(
        task().getChannelAttribute(channelName(input, aiPrefix()), id, lookup));
    return a ? narrow(a->get(lookup).view()) : "?";
  }
  tStatus2 status;
};
}  // namespace

TEST_F(AccessoryChain, AnHPB68OnAPCI7432TPutsTheConnectionAndAccessoryExpertsInFrontAndNamesItsSensorOnAi0) {
  tRoad road("PCI-7432T", kHPB68, {0, 3});
  const std::string chain = std::string(kAccessoriesExpert) + " " + kConnectionExpert + " " + kAIDeviceExpert;
  EXPECT_EQ(road.chain(0), chain);
  EXPECT_EQ(road.chain(3), chain);
  // One expert per device and class: the board's, the connection's and the accessory's.
  EXPECT_EQ(road.task().getDeviceExpertCount(), 3u);
  EXPECT_EQ(road.text(0, 6432), "ai0");
  EXPECT_EQ(road.text(3, 6432), "ai0");
  EXPECT_EQ(road.text(0, 6436), kHPB68Sensor);
  EXPECT_EQ(road.text(3, 6436), "");
  road.onDemand(road.status);
  road.task().verify(road.status);
  EXPECT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
}

TEST_F(AccessoryChain, OnThe100PinPCI7351TAi16TakesTheSensorTooWithItsPinsTranslated) {
  tRoad road("PCI-7351T", kHPB68, {0, 16, 3});
  EXPECT_EQ(road.text(16, 6432), "ai0");
  EXPECT_EQ(road.text(16, 6436), kHPB68Sensor);
  EXPECT_EQ(road.text(3, 6436), "");
  // Every catalogue pin is 0, which the 100-to-68 table has no pin for; pins below 20 lie on the
  // 68-pin connector "MFX-16".
  EXPECT_EQ(road.text(16, 8654), "-1");
  EXPECT_EQ(road.text(16, 8853), "MFX-16");
}

// The block's list names the board's "ai0" and "ai16"; the QUBX-2730's hidden "_ai0" takes the list's
// first entry (no sensor) while the cold-junction channel the expert names stays "ai0".
TEST_F(AccessoryChain, OnTheQUBX2730sHiddenChannelsTheBlockNamesNoSensor) {
  tRoad road("QUBX-2730", kHPB68, {0, 3});
  EXPECT_EQ(road.aiPrefix(), "_ai");
  EXPECT_EQ(road.chain(0), std::string(kAccessoriesExpert) + " " + kConnectionExpert + " " + kAIDeviceExpert);
  EXPECT_EQ(road.text(0, 6432), "ai0");
  EXPECT_EQ(road.text(0, 6436), "");
  EXPECT_EQ(road.text(3, 6436), "");
  road.onDemand(road.status);
  road.task().verify(road.status);
  const f64 volts = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_NEAR(volts, 0.25, 0.001);
}

TEST_F(AccessoryChain, AKCM68NamesAi7ForItsThermistor) {
  tRoad road("PCI-7432T", kKCM68, {0, 7});
  EXPECT_EQ(road.text(0, 6432), "ai7");
  EXPECT_EQ(road.text(7, 6432), "ai7");
}

TEST_F(AccessoryChain, TheColdJunctionVoltageAt25DegreesReadsBackWithinOneLSB) {
  tRoad road("PCI-7432T", kHPB68, {0});
  road.onDemand(road.status);
  road.task().verify(road.status);
  const f64 volts = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  const f64 lsb = (e.high - e.low) / 65536.0;
  EXPECT_NEAR(volts, 0.25, lsb) << "range [" << e.low << ", " << e.high << "]";
  f64 factor = 0, offset = 0;
  std::string failure;
  ASSERT_TRUE(nTravex::sensorScale(road.text(0, 6436), factor, offset, failure)) << failure;
  EXPECT_NEAR(factor * volts + offset, 25.0, factor * lsb);
}
