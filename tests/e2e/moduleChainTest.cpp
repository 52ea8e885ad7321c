// Signal-conditioning modules through the framework's task layer: a KS-5650 or KS-5645 carrier
// cabled to an emulated board and entered into the store by the host; the task maps each module
// channel through the library's KCM mapper, puts the module's device expert in front of the board's
// AI or AO device expert (a first stage in front of the module below it), verifies from the module
// down (the user's range pushed onto the board channel) and commits from the board up (the board's
// range read back through the module's gain). Inputs are read through the channel's input
// expression; outputs are written through the task's output writer onto the emulated DAC.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tKCMCarrier.h"
#include "framework/host/aoTaskRoad.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "framework/streams/iOutputProviderExpert.h"
#include "framework/streams/tOutputScaleExpressions.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "tests/helpers/recordingWriter.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVMHST100::tAIVerifyRoad;

constexpr u32 kKS5650 = 28926;
constexpr u32 kAI41 = 1242;
constexpr u32 kA50 = 1196;
constexpr u32 kTC4X = 1202;
constexpr u32 kCO60 = 1215;
constexpr u32 kAO50 = 1270;
constexpr u32 kSlot = 2;
constexpr u32 kOutputSlot = 8;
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
const nQVMTSK100::tName kOutputChannel(nQVPAL100::tWString(u"SC1Mod1/ao0"));

// A module of the carrier: its slot and type, stacked on the module below or not.
struct tSlot {
  u32 slot;
  u32 type;
  bool stacked = false;
};

// PCI-7432T with a carrier of `carrierType` on connector 0 holding `modules`.
struct tCarrierRoad : tAIVerifyRoad {
  tCarrierRoad(u32 carrierType, std::initializer_list<tSlot> modules) : tAIVerifyRoad("PCI-7432T") {
    EXPECT_TRUE(ready()) << failure();
    if (!ready()) return;
    std::string error;
    std::unique_ptr<nTarnEmu::tKCMCarrier> carrier = nTarnEmu::tKCMCarrier::create(carrierType, u"SC1Mod1", error);
    bool inserted = carrier != nullptr;
    for (const tSlot& m : modules) inserted = inserted && carrier->insert(m.slot, m.type, error, m.stacked);
    EXPECT_TRUE(inserted) << error;
    if (!inserted) return;
    nTarnEmu::tKCMCarrier* cabled = carrier.get();
    EXPECT_TRUE(cableCarrier(0, std::move(carrier))) << failure();
    if (failure().empty()) kcm = cabled;
  }
  // `signal` volts at input `channel` of the module in `slot`.
  bool signal(u32 slot, u32 channel, f64 value) {
    std::string error;
    const bool set = kcm && kcm->setInputSignal(slot, channel, value, error);
    EXPECT_TRUE(set) << error;
    return set;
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

// A KS-5650 holding `module` in `slot`; the task's channel on the module's ai0 at `signal` volts,
// or on its ao0 for an output slot.
struct tRoad : tCarrierRoad {
  tRoad(u32 module, f64 value, u32 slot = kSlot) : tCarrierRoad(kKS5650, {{slot, module}}) {
    const bool output = slot >= kOutputSlot;
    if (!kcm || (!output && !signal(slot, 0, value))) return;
    task().addModuleChannel(output ? kOutputChannel : kChannel, kcm->moduleGUID(slot), output ? u"ao0" : u"ai0",
                            status);
    EXPECT_EQ(status.getCode(), 0) << nQVMHST100::statusText(status);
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
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  // The board channel was given [-8, 8] and settled on its +-10 V range, which the module reads
  // back through its gain; the user's value stays.
  EXPECT_DOUBLE_EQ(road.desired(kModuleHigh), 40.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardLow), -10.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 10.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 50.0);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  EXPECT_DOUBLE_EQ(e.high, 10.0);
  const f64 value = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  const f64 lsb = (e.high - e.low) / 65536.0;
  EXPECT_NEAR(value, 30.0, lsb * 5.0) << "one board LSB x 5, over the module's gain of 0.2";
}

// The module's list reaches the board's channel through the gain, comes back divided by it, and
// the chain's export carries both.
TEST_F(ModuleChain, AnAI41PassesItsListOfDoublesToTheBoardChannelAndReadsItBack) {
  tRoad road(kAI41, 0.0);
  const f64 nan = std::nan("");
  nQVMEL200::tF64List list;
  for (f64 v : {1.0, nan, 3.0}) ASSERT_TRUE(list.push_back(v));
  road.range(-40.0, 40.0);
  road.task().setChannelAttribute(kChannel, 6440, list, road.status);
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  tStatus2 lookup;
  auto* own = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tF64List>>(
      road.task().getChannelAttribute(kChannel, 6440, lookup));
  ASSERT_NE(own, nullptr);
  const nQVMEL200::tF64List& back = own->getCurrentValue();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_DOUBLE_EQ(back[0], 1.0);
  EXPECT_TRUE(std::isnan(back[1]));
  EXPECT_DOUBLE_EQ(back[2], 3.0);

  nTestSupport::tRecordingWriter writer;
  road.task().getChannelExpert(0)->exportUserDesiredValues(writer, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  ASSERT_GE(writer.values.size(), 4u);
  EXPECT_EQ(writer.values[writer.values.size() - 4], 3.0) << "the board channel's list comes last";
  const f64* board = &writer.values[writer.values.size() - 3];
  EXPECT_NEAR(board[0], 0.2, 1e-12) << "the module's list x 0.2";
  EXPECT_TRUE(std::isnan(board[1]));
  EXPECT_NEAR(board[2], 0.6, 1e-12);
}

TEST_F(ModuleChain, AnAI41sNarrowerRangeTakesTheBoardsFiveVoltRangeThroughItsGain) {
  tRoad road(kAI41, 0.0);
  road.range(-20.0, 20.0);  // [-4, 4] on the board
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 5.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleLow), -25.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 25.0);
}

TEST_F(ModuleChain, AnAI41RangeBeyondItsLimitsIsRefusedAtVerification) {
  tRoad road(kAI41, 0.0);
  road.range(-40.0, 43.0);
  road.onDemand(road.status);
  road.task().verify(road.status);
  EXPECT_EQ(road.status.getCode(), kStatusValueOutOfRange) << nQVMHST100::statusText(road.status);
}

TEST_F(ModuleChain, AnA50ReadsBackTheUsersRangeOverTheBoardsFiveVolts) {
  tRoad road(kA50, 0.0);
  road.range(-50.0, 50.0);
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleLow), -50.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 50.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardLow), -5.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 5.0);
}

TEST_F(ModuleChain, ATC4XReadsItsThermocoupleInputAndTakesItsColdJunctionFromTheBoardChannelSlotPlus8) {
  tRoad road(kTC4X, 0.005);
  const nQVMTSK100::tName cjtemp(nQVPAL100::tWString(u"SC1Mod1/cjtemp"));
  road.task().addModuleChannel(cjtemp, road.kcm->moduleGUID(kSlot), u"cjtemp", road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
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
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  EXPECT_NEAR(value, 0.005, (e.high - e.low) / 65536.0 / 100.0 * 5.0) << "board LSB x 5 over the gain of 100";
}

namespace {
constexpr u32 kOutputLow = 4487;
constexpr u32 kOutputHigh = 4486;
constexpr u32 kKinds[] = {nQVMHST100::nAOTask::kMemoryMappedKind, nQVMHST100::nAOTask::kDACWriterKind};

// An output module's channel on a task of `kind`, its range [low, high], verified and started.
struct tOutputRoad : tRoad {
  tOutputRoad(u32 module, u32 kind, f64 low, f64 high) : tRoad(module, 0.0, kOutputSlot) {
    if (!kcm) return;
    task().getManager().setManagerKind(kind);
    task().setChannelAttribute<f64>(kOutputChannel, kOutputLow, low, status);
    task().setChannelAttribute<f64>(kOutputChannel, kOutputHigh, high, status);
    onDemand(status);
    task().verify(status);
    taskRun = std::make_unique<nQVMTSK100::tTaskRun>(task());
    taskRun->commit(status);
    taskRun->start(status);
  }
  ~tOutputRoad() {
    if (!taskRun) return;
    tStatus2 down;
    taskRun->stop(down);
    taskRun->uncommit(down);
    EXPECT_EQ(down.getCode(), 0) << nQVMHST100::statusText(down);
  }
  std::unique_ptr<nQVMTSK100::tTaskRun> taskRun;
  // The channel's output expressions from its head, as the writer takes them.
  nQVMSEL200::iOutputExpression* head() {
    tStatus2 lookup;
    auto* provider = nQVORB100::castTo<nQVMSEL200::iOutputProviderExpert>(
        task().getChannelExpert(0)->queryInterface(nQVMSEL200::iOutputProviderExpert::staticGetClass(), lookup));
    u32 changed = 0;
    return provider ? provider->getOutputExpression(changed) : nullptr;
  }
  u32 dac() const { return kcm->boardOutput(kOutputSlot).value_or(99); }
};

template <class T>
T* stage(nQVMSEL200::iOutputExpression* e) {
  return nQVORB100::castTo<T>(e);
}

// The limit checks along the chain from `e` (its checks and linear scales).
u32 limitChecks(nQVMSEL200::iOutputExpression* e) {
  u32 checks = 0;
  for (u32 i = 0; e && i < 16; ++i) {
    if (auto* limits = stage<nQVMSEL200::tOutputLimitVerifyingExpression>(e)) {
      ++checks;
      e = limits->getOutput();
    } else if (auto* line = stage<nQVMSEL200::tOutputLinearScaleExpression>(e)) {
      e = line->getOutput();
    } else {
      e = nullptr;
    }
  }
  return checks;
}
}  // namespace

TEST_F(ModuleChain, ACO60PutsZeroToTenVoltsOnTheBoardsAOChannelAndDrivesTwelveMilliampsFromSixVolts) {
  for (u32 kind : kKinds) {
    tOutputRoad road(kCO60, kind, 0.0, 0.02);
    ASSERT_EQ(road.status.getCode(), 0) << "kind " << kind << ": " << nQVMHST100::statusText(road.status);
    EXPECT_EQ(road.chain(), "nQVTNX100::tKCMAODeviceExpert nQVTNX100::tTNAODeviceExpert");
    // The module's check in amperes, its line into volts, then the board channel's own check on
    // the [0, 10] V the module put on it.
    auto* limits = stage<nQVMSEL200::tOutputLimitVerifyingExpression>(road.head());
    ASSERT_NE(limits, nullptr);
    EXPECT_DOUBLE_EQ(limits->getHigh(), 0.02);
    auto* line = stage<nQVMSEL200::tOutputLinearScaleExpression>(limits->getOutput());
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->getFactor(), 500.0);
    auto* board = stage<nQVMSEL200::tOutputLimitVerifyingExpression>(line->getOutput());
    ASSERT_NE(board, nullptr);
    EXPECT_DOUBLE_EQ(board->getLow(), 0.0);
    EXPECT_DOUBLE_EQ(board->getHigh(), 10.0);
    EXPECT_EQ(limitChecks(road.head()), 2u);

    nQVMTSK100::tOutputWriter writer(road.task(), road.status);
    const f64 amps = 0.012;
    writer.write(&amps, 1, road.status);
    ASSERT_EQ(road.status.getCode(), 0) << "kind " << kind << ": " << nQVMHST100::statusText(road.status);
    EXPECT_NEAR(road.board().aoVoltage(road.dac()), 6.0, 0.01) << "kind " << kind;
    EXPECT_NEAR(road.kcm->moduleOutput(kOutputSlot).value_or(0.0), 0.012, 0.01 / 500.0) << "kind " << kind;

    // Beyond the module's range: refused, the DAC keeps its code.
    const u16 code = road.board().dacCode(road.dac());
    const f64 beyond = 0.03;
    tStatus2 refused;
    writer.write(&beyond, 1, refused);
    EXPECT_EQ(refused.getCode(), kStatusValueOutOfRange) << "kind " << kind;
    EXPECT_EQ(road.board().dacCode(road.dac()), code) << "kind " << kind;
  }
}

TEST_F(ModuleChain, AnAO50SwitchesScalingOffAndWritesThroughTheBoardChannelsOwnExpressions) {
  for (u32 kind : kKinds) {
    tOutputRoad road(kAO50, kind, -10.0, 10.0);
    ASSERT_EQ(road.status.getCode(), 0) << "kind " << kind << ": " << nQVMHST100::statusText(road.status);
    // The head is the board channel's check on its own [-10, 10] V, the only check of the chain:
    // no module stage in front (the CO60's chain holds two).
    auto* limits = stage<nQVMSEL200::tOutputLimitVerifyingExpression>(road.head());
    ASSERT_NE(limits, nullptr);
    EXPECT_DOUBLE_EQ(limits->getLow(), -10.0);
    EXPECT_DOUBLE_EQ(limits->getHigh(), 10.0);
    EXPECT_EQ(limitChecks(road.head()), 1u);

    nQVMTSK100::tOutputWriter writer(road.task(), road.status);
    const f64 volts = -3.5;
    writer.write(&volts, 1, road.status);
    ASSERT_EQ(road.status.getCode(), 0) << "kind " << kind << ": " << nQVMHST100::statusText(road.status);
    EXPECT_NEAR(road.board().aoVoltage(road.dac()), -3.5, 0.01) << "kind " << kind;
    EXPECT_NEAR(road.kcm->moduleOutput(kOutputSlot).value_or(0.0), -3.5, 0.01) << "kind " << kind;
  }
}

namespace {
constexpr u32 kKS5645 = 1146;
constexpr u32 kLP4X = 1210;
constexpr u32 kUpperSlot = kSlot + 8;

// A KS-5645 with an LP4X stacked over the module `below` in slot 2; the task's channel on the
// LP4X's ai0 at `signal` volts.
struct tStackRoad : tCarrierRoad {
  tStackRoad(u32 below, f64 value) : tCarrierRoad(kKS5645, {{kSlot, below}, {kUpperSlot, kLP4X, true}}) {
    if (kcm) signal(kUpperSlot, 0, value);
  }
  void add(std::u16string_view physical, tStatus2& s) {
    if (kcm) task().addModuleChannel(kChannel, kcm->moduleGUID(kUpperSlot), physical, s);
  }
  void range(f64 low, f64 high) {
    task().setChannelAttribute<f64>(kChannel, kModuleLow, low, status);
    task().setChannelAttribute<f64>(kChannel, kModuleHigh, high, status);
  }
};
}  // namespace

TEST_F(ModuleChain, AnLP4XFirstStageOverAnAI41ReadsThroughBothGains) {
  tStackRoad road(kAI41, 8.0);
  road.add(u"ai0", road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_EQ(road.chain(),
            "nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert nQVTNX100::tKCMDeviceExpert nQVTNX100::tTNAIDeviceExpert");
  road.range(-10.0, 10.0);
  road.onDemand(road.status);
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  // [-10, 10] at the LP4X is [-5, 5] at the AI41 and [-1, 1] on the board, read back the same way.
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardLow), -1.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kBoardHigh), 1.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleLow), -10.0);
  EXPECT_DOUBLE_EQ(road.channel<f64>(0, kModuleHigh), 10.0);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  EXPECT_DOUBLE_EQ(e.high, 1.0);
  // The board sees 0.5 x 0.2 x 8 V.
  EXPECT_NEAR(road.board().inputVoltage(road.kcm->boardInput(kUpperSlot, 0).value_or(99)), 0.8, 1e-12);
  const f64 value = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_NEAR(value, 8.0, (e.high - e.low) / 65536.0 / (0.5 * 0.2) * 5.0) << "board LSB x 5 over both gains";
}

// The mapper names the LP4X's ai1 on the module below too, and a TC4X has none: its expert's
// configure fails after the board's channel was made for it.
TEST_F(ModuleChain, AConfigureThatFailsInTheChainTakesTheBoardsChannelAwayAgain) {
  tStackRoad road(kTC4X, 0.1);
  tStatus2 failed;
  road.add(u"ai1", failed);
  EXPECT_EQ(failed.getCode(), -200170) << nQVMHST100::statusText(failed);
  EXPECT_EQ(road.task().getChannelCount(), 0u);
  // Nothing reaches the runtime: the board's expert has no channel to verify.
  road.onDemand(road.status);
  tStatus2 empty;
  road.task().verify(empty);
  EXPECT_TRUE(empty.isFatal());
  EXPECT_TRUE(road.task().getManager().getPublishedRecords().empty());

  // The LP4X's ai0 then has the board to itself: one entry in the scan list, read through both gains.
  road.add(u"ai0", road.status);
  road.range(-0.2, 0.2);  // [-0.1, 0.1] at the TC4X, [-10, 10] on the board
  road.task().verify(road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  ASSERT_NE(road.scanningFrontEnd(), nullptr);
  EXPECT_EQ(road.scanningFrontEnd()->getEntryCount(), 1u);
  const auto& e = road.scanningFrontEnd()->getEntry(0);
  EXPECT_DOUBLE_EQ(e.high, 10.0);
  const f64 value = road.readOnce(0, road.status);
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_NEAR(value, 0.1, (e.high - e.low) / 65536.0 / (0.5 * 100.0) * 5.0);
}
