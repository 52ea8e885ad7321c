// The timing chip's hardware-timed acquisition engine, programmed through the chip's window and
// run on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tClockTicks.h"
#include "tests/emulator/chipWindow.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/clock.h"
#include "framework/pal/iRegisterWindow.h"
#include "framework/routing/tSelectorBankRegisters.h"
#include "framework/zrk/tAcquisitionEngineRegisters.h"
#include "framework/zrk/tMemMappedZRK.h"

namespace {
using nQVZRK200::tAcquisitionEngineRegisters;
using nQVZRK200::tMemMappedZRK;
using nTarnEmu::tBoard;
using R = tAcquisitionEngineRegisters;

constexpr u64 kMs = 1'000'000;

struct tWindow : nTarnEmuTest::tChipWindow {
  using tChipWindow::tChipWindow;
  u32 scans() const { return read32(R::kScansLow); }
};

// Drains the FIFO through the board window whenever the chip interrupts.
struct tDrain final : nQVPAL100::iInterruptHandler {
  explicit tDrain(tBoard& b) : window(b, 0), chip(b, 1) {}
  void onInterrupt() override {
    ++interrupts;
    while (!(chip.read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOEmpty))
      samples.push_back(window.read(tBoard::kAIFIFODataOffset));
  }
  tWindow window;
  tWindow chip;
  std::vector<u16> samples;
  u32 interrupts = 0;
};

class AcquisitionEngine : public ::testing::Test {
 protected:
  void SetUp() override { makeBoard(0x2890); }
  void makeBoard(u32 productID) {
    chip.reset();
    board.reset();
    std::string error;
    board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, 31), error);
    ASSERT_NE(board, nullptr) << error;
    chip = std::make_unique<tWindow>(*board, 1);
  }
  // Sample clock every `sampleDivisor` ticks from one period after the start, conversions every
  // 200 ticks after a 100-tick delay.
  void program(u32 sampleDivisor, u32 scans, u16 threshold = 0) const {
    chip->write32(R::kSampleDivisorLow, sampleDivisor);
    chip->write32(R::kStartDelayLow, sampleDivisor);
    chip->write32(R::kConvertDivisorLow, 200);
    chip->write32(R::kDelayLow, 100);
    chip->write32(R::kScanCountLow, scans);
    chip->write(R::kThreshold, threshold);
  }
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  std::unique_ptr<tBoard> board;
  std::unique_ptr<tWindow> chip;
};

TEST_F(AcquisitionEngine, FiniteScansConvertOnTheSampleClockIntoTheFIFO) {
  board->aiFrontEnd().setScanList({{0, 0.0}, {1, 0.0}, {2, 0.0}});
  board->setInputVoltage(0, 1.0);
  board->setInputVoltage(1, -2.0);
  board->setInputVoltage(2, 3.0);
  tDrain drain(*board);
  i32 code = 0;
  board->bus().attachInterrupt(drain, &code);
  ASSERT_EQ(code, 0);
  program(20000, 100, 256);  // 1 kHz on the 20 MHz master timebase
  chip->write(R::kCommand, R::kArm);
  EXPECT_EQ(chip->read(R::kState), R::kRunning);

  // The first sample clock comes one period after the start; a scan's conversions follow it.
  clock.advance(1 * kMs);
  EXPECT_EQ(chip->scans(), 1u);
  EXPECT_EQ(board->conversionCount(), 0u);
  clock.advance(5'000 + 2 * 10'000);  // the delay and two convert periods
  EXPECT_EQ(board->conversionCount(), 3u);
  clock.advance(49 * kMs - 25'000);
  EXPECT_EQ(chip->scans(), 50u);
  EXPECT_EQ(board->conversionCount(), 49u * 3);  // the 50th scan converts after its clock

  clock.advance(60 * kMs);
  EXPECT_EQ(chip->read(R::kState), R::kDone);
  EXPECT_EQ(chip->scans(), 100u);
  ASSERT_EQ(drain.samples.size(), 300u);  // what the threshold left comes at the end of a catch-up
  const nTarnEmu::tScanEntry entries[3] = {{0, 0.0}, {1, 0.0}, {2, 0.0}};
  for (u32 i = 0; i < 300; ++i) ASSERT_EQ(drain.samples[i], board->aiFrontEnd().codeOf(entries[i % 3])) << i;
  EXPECT_FALSE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
  EXPECT_GE(drain.interrupts, 1u);
  board->bus().detachInterrupt(drain);
  EXPECT_FALSE(board->hasInterruptHandler());
}

TEST_F(AcquisitionEngine, ContinuousRunsUntilStoppedAndOverflowsAnUndrainedFIFO) {
  program(200, 0);  // 100 kHz, one entry a scan, no interrupt
  chip->write(R::kCommand, R::kArm);
  clock.advance(5 * kMs);
  EXPECT_EQ(chip->scans(), 500u);
  EXPECT_EQ(board->fifoCount(), 499u);  // the 500th converts after its clock
  EXPECT_FALSE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
  clock.advance(10 * kMs);
  EXPECT_EQ(board->fifoCount(), 1024u);
  EXPECT_TRUE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
  EXPECT_EQ(chip->read(R::kState), R::kRunning);

  chip->write(R::kCommand, R::kStop);
  const u64 converted = board->conversionCount();
  clock.advance(10 * kMs);
  EXPECT_EQ(board->conversionCount(), converted);
  EXPECT_EQ(chip->read(R::kState), 0);
  // Software-timed conversions go on on strobes.
  chip->write(tMemMappedZRK::kStrobeOffset, 1);
  EXPECT_EQ(board->conversionCount(), converted + 1);
}

// Conversions of the calibration multiplexer's scan memory: each interrupt comes as the FIFO reaches
// the threshold, and a FIFO nobody drains keeps the oldest conversions in order and flags the rest.
TEST_F(AcquisitionEngine, ScanMemoryConversionsInterruptAtTheThresholdAndOverflowInOrder) {
  using namespace nTarnEmu;
  board->setInputVoltage(0, 2.0);
  board->setInputVoltage(8, -0.5);
  const std::vector<tCalibrationScanEntry> entries = {{0, 8, 5.0, false},
                                                      {kInputReference, kInputAIGround, 10.0, true},
                                                      {kInputAIGround, kInputAIGround, 10.0, false}};
  board->calibration().setScanList(entries);
  std::vector<u16> expected;
  for (const auto& e : entries) expected.push_back(static_cast<u16>(std::lround(board->calibration().idealCode(e))));
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_NE(expected[1], expected[2]);

  struct tAtThreshold final : nQVPAL100::iInterruptHandler {
    explicit tAtThreshold(tBoard& b) : board(b), drain(b) {}
    void onInterrupt() override {
      held.push_back(board.fifoCount());
      drain.onInterrupt();
    }
    tBoard& board;
    tDrain drain;
    std::vector<u32> held;
  } handler(*board);
  i32 code = 0;
  board->bus().attachInterrupt(handler, &code);
  ASSERT_EQ(code, 0);
  program(1000, 700, 64);  // 2100 conversions, caught up at once
  chip->write(R::kCommand, R::kArm);
  clock.advance(100 * kMs);
  EXPECT_EQ(chip->read(R::kState), R::kDone);
  std::vector<u32> held(32, 64);
  held.push_back(2100 - 32 * 64);  // what the threshold left, at the end of the catch-up
  EXPECT_EQ(handler.held, held);
  ASSERT_EQ(handler.drain.samples.size(), 2100u);
  for (u32 i = 0; i < 2100; ++i) ASSERT_EQ(handler.drain.samples[i], expected[i % 3]) << i;
  EXPECT_FALSE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
  board->bus().detachInterrupt(handler);

  // Undrained, from the middle of the ring on.
  program(1000, 0, 0);
  chip->write(R::kCommand, R::kArm);
  clock.advance(100 * kMs);
  EXPECT_EQ(board->conversionCount(), 2100u + 3 * 1999);  // the 2000th scan converts after its clock
  EXPECT_TRUE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
  chip->write(R::kCommand, R::kStop);
  ASSERT_EQ(board->fifoCount(), 1024u);
  tWindow fifo(*board, 0);
  for (u32 i = 0; i < 1024; ++i) ASSERT_EQ(fifo.read(tBoard::kAIFIFODataOffset), expected[i % 3]) << i;
  EXPECT_EQ(board->fifoCount(), 0u);
}

// The stepped conversion times are the ones worked out from the tick counts, however the
// nanoseconds fall between the ticks.
TEST(TickSeries, StepsToTheNanosecondsOfEachTickCount) {
  struct tCase {
    u64 base, step, hertz;
  };
  const tCase cases[] = {{0, 1, 20'000'000},         {100, 200, 20'000'000}, {7, 3, 3},
                         {5, 1'000'001, 7919},       {1ull << 40, 12345, 1'000'000'007},
                         {20000, 20000, 100'000'000}, {0, 0, 33}};
  for (const tCase& c : cases) {
    nTarnEmu::tTickSeries series(c.base, c.step, c.hertz);
    for (u64 k = 0; k < 20000; ++k, series.next())
      ASSERT_EQ(series.nanoseconds(), nTarnEmu::tClockTicks::nanoseconds(c.base + k * c.step, c.hertz))
          << c.base << " " << c.step << " " << c.hertz << " " << k;
  }
}

TEST_F(AcquisitionEngine, TimebasesAreWhatTheSelectorBankRoutes) {
  using tKind = nTarnEmu::tEngineSource::tKind;
  nTarnEmu::tEngineRouting routing;
  routing.sampleTimebase = nTarnEmu::tEngineSelector{40, {{tKind::kTimebase, 20'000'000}, {tKind::kTimebase, 100'000}}};
  routing.convertTimebase = nTarnEmu::tEngineSelector{41, {{tKind::kTimebase, 20'000'000}, {tKind::kTimebase, 100'000}}};
  board->setEngineRouting(routing);
  const struct {
    u16 sampleInput;  // 0xFFFF: the selector passes nothing
    u32 scansIn10ms;
  } cases[] = {{1, 10}, {0, 2000}, {0xFFFF, 2000}};
  for (const auto& c : cases) {
    auto select = [&](u32 selector, u16 input) {
      chip->write(nQVMRU220::tSelectorBankRegisters::kAddressOffset, static_cast<u16>(selector));
      chip->write(nQVMRU220::tSelectorBankRegisters::kDataOffset,
                  input == 0xFFFF ? 0 : nQVMRU220::tSelectorBankRegisters::selectorEntry(input, 0));
    };
    select(40, c.sampleInput);
    select(41, 0);
    program(100, 0);
    chip->write(R::kCommand, R::kArm);
    clock.advance(10 * kMs);
    EXPECT_EQ(chip->scans(), c.scansIn10ms) << c.sampleInput;
    chip->write(R::kCommand, R::kStop);
  }
}

TEST_F(AcquisitionEngine, ARoutedComparisonEventStartsTheArmedAcquisition) {
  makeBoard(0x18B0);
  using tKind = nTarnEmu::tEngineSource::tKind;
  nTarnEmu::tEngineRouting routing;
  routing.startTrigger = nTarnEmu::tEngineSelector{60, {{tKind::kNone, 0}, {tKind::kComparisonEvent, 0}}};
  board->setEngineRouting(routing);
  chip->write(nQVMRU220::tSelectorBankRegisters::kAddressOffset, 60);
  chip->write(nQVMRU220::tSelectorBankRegisters::kDataOffset, nQVMRU220::tSelectorBankRegisters::selectorEntry(1, 0));
  // The comparator: high above 1 V on PFI0.
  using W = nTarnEmu::tAnalogTriggerCircuit::tWindowMap;
  tWindow trigger(*board, W::kWindowIndex);
  const u16 code = static_cast<u16>((10.0 - 1.0) / 20.0 * 4096);
  trigger.write(W::kMode, 1);
  trigger.write(W::kUpperCode, code);
  trigger.write(W::kLowerCode, code);
  trigger.write(W::kSource, 0);
  trigger.write(W::kControl, W::kArm);

  program(20000, 10);
  chip->write(R::kCommand, R::kArm);
  EXPECT_EQ(chip->read(R::kState), R::kWaiting);
  clock.advance(50 * kMs);
  EXPECT_EQ(board->conversionCount(), 0u);
  board->analogTrigger()->setPFI0Voltage(0.5);  // below the level: still waiting
  clock.advance(5 * kMs);
  EXPECT_EQ(chip->read(R::kState), R::kWaiting);
  board->analogTrigger()->setPFI0Voltage(2.0);
  EXPECT_EQ(chip->read(R::kState), R::kRunning);
  clock.advance(10 * kMs + 30'000);
  EXPECT_EQ(chip->read(R::kState), R::kDone);
  EXPECT_EQ(board->conversionCount(), 10u);
}
}  // namespace

// ai/StartTrigger's polarity selector (61) passes the raw selector (70) straight or inverted; the
// raw one passes PFI5 (or the comparison event): the acquisition starts on the line's edge of that
// sense only, never on the level it found at the arm.
TEST(AcquisitionEngineStart, APFILineThroughTheSelectorChainStartsOnTheEdgeTheBankSelects) {
  using tKind = nTarnEmu::tEngineSource::tKind;
  using B = nQVMRU220::tSelectorBankRegisters;
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  const struct {
    bool inverted;
    i32 raw;      // the raw selector's input; -1: it passes nothing
    bool waits;
  } cases[] = {{false, 3, true}, {true, 3, true}, {false, -1, false}, {false, 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.inverted << " " << c.raw);
    std::string error;
    std::unique_ptr<tBoard> board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, 31), error);
    ASSERT_NE(board, nullptr) << error;
    tWindow chip(*board, 1);
    nTarnEmu::tEngineRouting routing;
    routing.startTrigger = nTarnEmu::tEngineSelector{61, {{tKind::kSelector, 0, 70}, {tKind::kSelector, 0, 70}}};
    routing.upstream = {*routing.startTrigger,
                        {70, {{tKind::kNone, 0, 0}, {tKind::kComparisonEvent, 0, 0}, {tKind::kPFI, 0, 4},
                              {tKind::kPFI, 0, 5}}}};
    board->setEngineRouting(routing);
    auto select = [&](u32 selector, u32 input, bool inverted) {
      chip.write(B::kAddressOffset, static_cast<u16>(selector));
      chip.write(B::kDataOffset, B::selectorEntry(input, inverted));
    };
    select(61, c.inverted ? 1 : 0, c.inverted);
    if (c.raw >= 0) select(70, static_cast<u32>(c.raw), false);
    const u32 line = c.raw == 2 ? 4 : 5;
    // The line is at its active level when the acquisition arms.
    board->setPFILevel(line, !c.inverted);
    chip.write32(R::kSampleDivisorLow, 20000);
    chip.write32(R::kConvertDivisorLow, 200);
    chip.write32(R::kScanCountLow, 10);
    chip.write(R::kCommand, R::kArm);
    if (!c.waits) {
      EXPECT_EQ(chip.read(R::kState), R::kRunning);
      continue;
    }
    EXPECT_EQ(chip.read(R::kState), R::kWaiting);
    board->setPFILevel(line == 5 ? 4 : 5, true);  // another line
    board->setPFILevel(line, c.inverted);         // the other edge
    clock.advance(20 * kMs);
    EXPECT_EQ(chip.read(R::kState), R::kWaiting);
    EXPECT_EQ(board->conversionCount(), 0u);
    board->setPFILevel(line, !c.inverted);
    EXPECT_EQ(chip.read(R::kState), R::kRunning);
    clock.advance(10 * kMs + 10'000);
    EXPECT_EQ(chip.read(R::kState), R::kDone);
    EXPECT_EQ(board->conversionCount(), 10u);
    EXPECT_EQ(board->pfiLevel(line), !c.inverted);
  }
}
