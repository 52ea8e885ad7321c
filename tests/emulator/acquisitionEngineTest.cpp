// The timing chip's hardware-timed acquisition engine, programmed through the chip's window and
// run on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tAcquisitionEngineThread.h"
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
// Scans later than the lag limit are lost as an undrained FIFO loses them; the rest convert.
TEST_F(AcquisitionEngine, ALagLimitLosesTheLateScansAndReportsTheOverflow) {
  board->aiFrontEnd().setScanList({{0, 0.0}, {1, 0.0}});
  board->setInputVoltage(0, 1.0);
  board->setInputVoltage(1, -2.0);
  program(2000, 0);  // 10 kHz, two entries a scan, no interrupt
  chip->write(R::kCommand, R::kArm);
  clock.advance(50 * kMs);
  EXPECT_TRUE(board->runEngine(2 * kMs));
  EXPECT_EQ(board->conversionCount(), 2u * chip->scans() - 2u);  // the last scan converts after its clock
  EXPECT_TRUE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
  const u32 kept = board->fifoCount();
  EXPECT_GE(kept, 2u * 19u);
  EXPECT_LE(kept, 2u * 21u);
  // What was kept is whole scans, in step with the scan list.
  tWindow window(*board, 0);
  const nTarnEmu::tScanEntry e0{0, 0.0}, e1{1, 0.0};
  for (u32 i = 0; i < kept; ++i)
    EXPECT_EQ(window.read(tBoard::kAIFIFODataOffset), board->aiFrontEnd().codeOf(i % 2 ? e1 : e0)) << i;
  // Without a lag, nothing is lost.
  chip->write(tMemMappedZRK::kStrobeOffset, 1u << 1);  // FIFO clear
  clock.advance(kMs);
  EXPECT_TRUE(board->runEngine(2 * kMs));
  EXPECT_FALSE(chip->read(tMemMappedZRK::kAIStatusOffset) & tMemMappedZRK::kAIStatusFIFOOverflow);
}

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

// On the real clock, with no one accessing the board, the engine thread converts into the FIFO as
// the sample clock runs.
TEST(AcquisitionEngineThread, ConvertsWithoutOtherAccesses) {
  std::string error;
  std::unique_ptr<tBoard> board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x2890, 34), error);
  ASSERT_NE(board, nullptr) << error;
  nTarnEmuTest::tChipWindow chip(*board, 1);
  chip.write32(R::kSampleDivisorLow, 2000);  // 10 kHz
  chip.write32(R::kStartDelayLow, 2000);
  chip.write32(R::kConvertDivisorLow, 200);
  chip.write32(R::kDelayLow, 100);
  chip.write32(R::kScanCountLow, 0);
  std::atomic<u32> landed{0};
  board->aiFrontEnd().setSampleHook([&] { ++landed; });
  {
    nTarnEmu::tAcquisitionEngineThread engine(*board);
    chip.write(R::kCommand, R::kArm);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (landed < 20 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(landed.load(), 20u);
  board->aiFrontEnd().setSampleHook(nullptr);
}
}  // namespace
