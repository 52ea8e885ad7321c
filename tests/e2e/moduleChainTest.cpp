// Signal-conditioning modules through the framework's task layer: a KS-5650 carrier cabled to an
// emulated board and entered into the store by the host; the task maps each module channel through
// the library's KCM mapper, puts the module's device expert in front of the board's AI device
// expert, verifies from the module down (the user's range pushed onto the board channel) and
// commits from the board up (the board's range read back through the module's gain).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/tKCMCarrier.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "tools/travex/aiVerifyRoad.h"
#include "tools/travex/statusText.h"

namespace {
using nQVMDBG100::tStatus2;
using nTravex::tAIVerifyRoad;

constexpr u32 kKS5650 = 28926;
constexpr u32 kAI41 = 1242;
constexpr u32 kA50 = 1196;
constexpr u32 kTC4X = 1202;
constexpr u32 kSlot = 2;
// The module channel's range, and the board channel's behind it (which the module channel's
// lookups reach).
constexpr u32 kModuleHigh = 6109;
constexpr u32 kModuleLow = 6110;
constexpr u32 kBoardHigh = 6165;
constexpr u32 kBoardLow = 6166;
constexpr i32 kStatusValueOutOfRange = -200077;

class ModuleChain : public testing::Test {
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

const nQVMTSK100::tName kChannel(nQVPAL100::tWString(u"SC1Mod1/ai0"));

// PCI-7432T with a KS-5650 on connector 0 holding `module` in slot 2, and the task's channel on
// the module's ai0 at `signal` volts.
struct tRoad : tAIVerifyRoad {
  tRoad(u32 module, f64 signal) : tAIVerifyRoad("PCI-7432T") {
    EXPECT_TRUE(ready()) << failure();
    if (!ready()) return;
    std::string error;
    std::unique_ptr<nTarnEmu::tKCMCarrier> carrier = nTarnEmu::tKCMCarrier::create(kKS5650, u"SC1Mod1", error);
    const bool inserted = carrier && carrier->insert(kSlot, module, error);
    EXPECT_TRUE(inserted) << error;
    if (!inserted) return;
    kcm = carrier.get();
    const bool cabled = cableCarrier(0, std::move(carrier));
    EXPECT_TRUE(cabled) << failure();
    if (!cabled || !kcm->setInputSignal(kSlot, 0, signal, error)) {
      ADD_FAILURE() << error;
      return;
    }
    task().addModuleChannel(kChannel, kcm->moduleGUID(kSlot), u"ai0", status);
    EXPECT_EQ(status.getCode(), 0) << nTravex::statusText(status);
  }
  void range(f64 low, f64 high) {
    task().setChannelAttribute<f64>(kChannel, kModuleLow, low, status);
    task().setChannelAttribute<f64>(kChannel, kModuleHigh, high, status);
  }
  // The value the chain's lookup of `id` was last given.
  f64 desired(u32 id) {
    tStatus2 lookup;
    auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<f64>>(task().getChannelAttribute(kChannel, id, lookup));
    return a ? a->getUserDesiredValue() : -1.0;
  }
  std::string chain() {
    std::string text;
    for (std::size_t k = task().getChannelChainLength(0); k-- > 0;)
      text += std::string(text.empty() ? "" : " ") + task().getDeviceExpertClass(task().getChannelChainExpert(0, k)).c_str();
    return text;
  }
  nTarnEmu::tKCMCarrier* kcm = nullptr;
  tStatus2 status;
};
}  // namespace

TEST_F(ModuleChain, AnAI41ReadsItsInputThroughItsGainOverTheBoardChannelItPutsTheUsersRangeOn) {
  tRoad road(kAI41, 30.0);
  EXPECT_EQ(road.chain(), "nQVTNX100::tKCMDeviceExpert nQVTNX100::tTNAIDeviceExpert");
  const std::string board =
      tAIVerifyRoad::narrow(road.task().getChannelConfiguration(0, 0).getPhysicalChannelNameVtrRef()[0].view());
  EXPECT_EQ(board, "ai" + std::to_string(road.kcm->boardInput(kSlot, 0).value_or(99)));
  road.range(-40.0, 40.0);
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nTravex::statusText(road.status);
  // The board channel was given [-8, 8] and settled on its +-10 V range, which the module reads
  // back through its gain; the user's value stays.
  EXPECT_DOUBLE_EQ(road.desired(kModuleHigh), 40.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardLow), -10.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 10.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 50.0);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  EXPECT_DOUBLE_EQ(e.high, 10.0);
  const f64 value = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nTravex::statusText(road.status);
  const f64 lsb = (e.high - e.low) / 65536.0;
  EXPECT_NEAR(value, 30.0, lsb * 5.0) << "one board LSB x 5, over the module's gain of 0.2";
}

TEST_F(ModuleChain, AnAI41sNarrowerRangeTakesTheBoardsFiveVoltRangeThroughItsGain) {
  tRoad road(kAI41, 0.0);
  road.range(-20.0, 20.0);  // [-4, 4] on the board
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nTravex::statusText(road.status);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 5.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleLow), -25.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 25.0);
}

TEST_F(ModuleChain, AnAI41RangeBeyondItsLimitsIsRefusedAtVerification) {
  tRoad road(kAI41, 0.0);
  road.range(-40.0, 43.0);
  road.onDemand(road.status);
  road.task().verify(road.status);
  EXPECT_EQ(road.status.getCode(), kStatusValueOutOfRange) << nTravex::statusText(road.status);
}

TEST_F(ModuleChain, AnA50ReadsBackTheUsersRangeOverTheBoardsFiveVolts) {
  tRoad road(kA50, 0.0);
  road.range(-50.0, 50.0);
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nTravex::statusText(road.status);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleLow), -50.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 50.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardLow), -5.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 5.0);
}

TEST_F(ModuleChain, ATC4XReadsItsThermocoupleInputAndTakesItsColdJunctionFromTheBoardChannelSlotPlus8) {
  tRoad road(kTC4X, 0.005);
  const nQVMTSK100::tName cjtemp(nQVPAL100::tWString(u"SC1Mod1/cjtemp"));
  road.task().addModuleChannel(cjtemp, road.kcm->moduleGUID(kSlot), u"cjtemp", road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nTravex::statusText(road.status);
  EXPECT_EQ(tAIVerifyRoad::narrow(road.task().getChannelConfiguration(1, 0).getPhysicalChannelNameVtrRef()[0].view()),
            "ai" + std::to_string(kSlot + 8));
  tStatus2 lookup;
  auto* sensor = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(
      road.task().getChannelAttribute(cjtemp, 6436, lookup));
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(tAIVerifyRoad::narrow(sensor->get(lookup).view()), "nQVTNX100::tKCMTC4XChan2SensorARI");
  road.onDemand(road.status);
  road.task().verify(road.status);
  const f64 value = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nTravex::statusText(road.status);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  EXPECT_NEAR(value, 0.005, (e.high - e.low) / 65536.0 / 100.0 * 5.0) << "board LSB x 5 over the gain of 100";
}
