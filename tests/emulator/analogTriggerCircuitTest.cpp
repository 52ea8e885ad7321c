// The analog-trigger circuit on bus window 3: the models that have one, its thresholds, the five
// modes on PFI0 and on the selected analog input, and the count of comparison events.
#include <gtest/gtest.h>

#include <vector>

#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tBoard.h"
#include "framework/pal/busAccess.h"

using namespace nTarnEmu;

namespace {
using tMap = tAnalogTriggerCircuit::tWindowMap;

// Owns one board and its mapped trigger window for the length of a test. On a model without the
// circuit the window stays null, so read(), write() and circuit() are for models that have one.
struct tTrigger {
  explicit tTrigger(u32 productID) {
    // Every fixture takes a new device number, because two can be alive at once, as t8 and t12
    // are, and a number already in use is refused.
    static u32 nextDeviceNumber = 41;
    std::string error;
    board = tBoard::create(tBoardOptions::forProduct(productID, nextDeviceNumber++), error);
    EXPECT_NE(board, nullptr) << error;
    i32 code = 0;
    if (board && board->analogTrigger()) window = board->bus().map(tMap::kWindowIndex, 0, 0, 0, &code);
  }
  // The destructor body runs before the members are destroyed, so the window is unmapped while its
  // board still exists.
  ~tTrigger() {
    if (window) board->bus().unmap(&window, nullptr);
  }
  void write(u32 offset, u16 value) { nQVPAL100::busWrite16(window->base + offset, value); }
  u16 read(u32 offset) { return nQVPAL100::busRead16(window->base + offset); }
  void arm(u16 mode, u16 upper, u16 lower, u16 source) {
    write(tMap::kMode, mode);
    write(tMap::kUpperCode, upper);
    write(tMap::kLowerCode, lower);
    write(tMap::kSource, source);
    // Arming comes last: the circuit takes its starting output from the input at this moment, so
    // mode, thresholds and source must already be in place.
    write(tMap::kControl, tMap::kArm);
  }
  tAnalogTriggerCircuit& circuit() { return *board->analogTrigger(); }

  std::unique_ptr<tBoard> board;
  nQVPAL100::tBusMapping* window = nullptr;
};

TEST(AnalogTriggerCircuit, ModelsWithTheCircuitAndTheirCodeWidth) {
  const struct {
    u32 productID;
    u32 bits;
  } cases[] = {{0x1930, 8}, {0x1330, 12}, {0x18B0, 12}, {0x02C4, 8}, {0x28B0, 0}, {0x0329, 0}};
  for (const auto& c : cases) {
    std::string error;
    // Number 40 can serve each case because the board of the previous pass is gone by then; it
    // also lies below the numbers tTrigger hands out.
    auto board = tBoard::create(tBoardOptions::forProduct(c.productID, 40), error);
    ASSERT_NE(board, nullptr) << error;
    EXPECT_EQ(board->model().analogTriggerBits, c.bits) << c.productID;
    EXPECT_EQ(board->analogTrigger() != nullptr, c.bits != 0);
    i32 code = 0;
    nQVPAL100::tBusMapping* window = board->bus().map(tMap::kWindowIndex, 0, 0, 0, &code);
    EXPECT_EQ(window != nullptr, c.bits != 0);
    if (window) board->bus().unmap(&window, nullptr);
  }
}

// The voltage is 10 - code * 20 / 2^bits, so a higher code means a lower threshold. Code 141 of 8
// bits gives 10 - 11.015625 = -1.015625 V. The expected values are exact in binary, which allows
// EXPECT_EQ on them.
TEST(AnalogTriggerCircuit, CodeStandsForTheUpperLimitLessItsShareOfTheSpan) {
  tTrigger t8(0x1930), t12(0x1330);
  EXPECT_EQ(t8.circuit().thresholdVolts(0), 10.0);
  EXPECT_EQ(t8.circuit().thresholdVolts(128), 0.0);
  EXPECT_EQ(t8.circuit().thresholdVolts(141), -1.015625);
  EXPECT_EQ(t8.circuit().thresholdVolts(255), -9.921875);
  EXPECT_EQ(t12.circuit().thresholdVolts(2048), 0.0);
  EXPECT_EQ(t12.circuit().thresholdVolts(4095), -9.9951171875);
}

// PFI0 walks through the voltages; the output after each step and the events counted.
TEST(AnalogTriggerCircuit, ModesOnPFI0) {
  // Upper threshold 0 V (code 128), lower -1.015625 V (code 141).
  const std::vector<f64> walk = {-2.0, -0.5, 1.0, -0.5, -2.0, 1.0};
  // The walk visits -0.5 V, between the thresholds, once after -2 V and once after 1 V. Modes 3
  // and 1 hold their last output there, low the first time and high the second; modes 4 and 0 give
  // the inverse, and mode 2 is high between the thresholds. An event is a change from low to high:
  // mode 3 has one at each 1 V step, so 2.
  const struct {
    u16 mode;
    std::vector<bool> outputs;
    u64 events;
  } cases[] = {
      {3, {false, false, true, true, false, true}, 2},
      {1, {false, false, true, true, false, true}, 2},
      {4, {true, true, false, false, true, false}, 2},
      {0, {true, true, false, false, true, false}, 2},
      {2, {false, true, false, true, false, false}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    tTrigger t(0x1930);
    t.circuit().setPFI0Voltage(5.0);  // high above both thresholds when armed
    t.arm(c.mode, 128, 141, 0);
    EXPECT_EQ(t.read(tMap::kControl) & tMap::kArmed, tMap::kArmed);
    std::vector<bool> outputs;
    for (f64 v : walk) {
      t.circuit().setPFI0Voltage(v);
      outputs.push_back(t.circuit().state().output);
    }
    EXPECT_EQ(outputs, c.outputs);
    const u64 events = t.circuit().state().events;
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(t.read(tMap::kEventsLow), events);
  }
}

TEST(AnalogTriggerCircuit, ArmingCountsNoEventAndDisarmedInputsCountNothing) {
  tTrigger t(0x1930);
  t.circuit().setPFI0Voltage(2.0);
  t.arm(3, 128, 141, 0);
  EXPECT_TRUE(t.circuit().state().output);  // taken from the input
  EXPECT_EQ(t.circuit().state().events, 0u);
  t.write(tMap::kControl, tMap::kDisarm);
  // While armed in mode 3 this fall and rise would have counted one event.
  t.circuit().setPFI0Voltage(-2.0);
  t.circuit().setPFI0Voltage(2.0);
  EXPECT_EQ(t.circuit().state().events, 0u);
  EXPECT_EQ(t.read(tMap::kControl), 0);
}

TEST(AnalogTriggerCircuit, SourceOneComparesTheSelectedAnalogInput) {
  tTrigger t(0x1930);
  t.board->selectInputChannel(3);
  t.board->setInputVoltage(3, -2.0);
  t.arm(3, 128, 141, 1);
  t.circuit().setPFI0Voltage(5.0);  // not the source
  EXPECT_EQ(t.circuit().state().events, 0u);
  t.board->setInputVoltage(2, 5.0);  // not selected
  EXPECT_EQ(t.circuit().state().events, 0u);
  t.board->setInputVoltage(3, 2.0);
  EXPECT_EQ(t.circuit().state().events, 1u);
  t.board->setInputVoltage(3, -2.0);
  // Changing the channel moves the compared voltage from -2 V to 5 V though no input changes, and
  // this counts as a rise too.
  t.board->selectInputChannel(2);  // input 2 is at 5 V
  EXPECT_EQ(t.circuit().state().events, 2u);
  // Writing the low event word clears the count.
  t.write(tMap::kEventsLow, 0);
  EXPECT_EQ(t.circuit().state().events, 0u);
}

TEST(AnalogTriggerCircuit, RegistersKeepWhatTheSupervisorWrote) {
  // The 12-bit model is needed here because the codes 1024 and 3072 do not fit in eight bits.
  tTrigger t(0x1330);
  t.write(tMap::kChannelSelector, 9);
  t.write(tMap::kACFlag, 1);
  t.arm(2, 1024, 3072, 1);
  const tAnalogTriggerState s = t.circuit().state();
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.upperCode, 1024);
  EXPECT_EQ(s.lowerCode, 3072);
  EXPECT_EQ(s.source, 1);
  EXPECT_EQ(s.channelSelector, 9);
  EXPECT_EQ(s.acFlag, 1);
  EXPECT_EQ(t.read(tMap::kUpperCode), 1024);
  t.write(tMap::kUpperCode, 0x1FFF);  // codes keep the model's width
  EXPECT_EQ(t.read(tMap::kUpperCode), 0x0FFF);
}
}  // namespace
