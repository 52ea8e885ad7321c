// The timing chip's analog-output update engine with the AO FIFO and latch, programmed through the
// chip's window and stepped on the virtual clock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/tBoard.h"
#include "emulator/tUpdateEngineThread.h"
#include "framework/pal/clock.h"
#include "framework/zrk/tUpdateEngineRegisters.h"
#include "tests/emulator/chipWindow.h"

namespace {
using nTarnEmu::tBoard;
using nTarnEmu::tDACWrite;
using nTarnEmuTest::tChipWindow;
using R = nQVZRK200::tUpdateEngineRegisters;

constexpr u64 kUs = 1'000;
constexpr u64 kMs = 1'000'000;
constexpr u32 kKLT7610T = 0x1930, kPCI7432T = 0x18B0, kPCI7566T = 0x2890;

// Interrupt line 1: writes the next aggregate of `source` (two codes) into the chip at each call.
struct tRefill final : nQVPAL100::iInterruptHandler {
  explicit tRefill(tBoard& b) : chip(b, 1) {}
  void onInterrupt() override {
    ++interrupts;
    if (next + 2 > source.size()) return;
    chip.write(R::kFIFOData, source[next++]);
    chip.write(R::kFIFOData, source[next++]);
  }
  tChipWindow chip;
  std::vector<u16> source;
  size_t next = 0;
  u32 interrupts = 0;
};

class UpdateEngine : public ::testing::Test {
 protected:
  void makeBoard(u32 productID) {
    chip.reset();
    board.reset();
    std::string error;
    board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, 32), error);
    ASSERT_NE(board, nullptr) << error;
    chip = std::make_unique<tChipWindow>(*board, 1);
  }
  // Two DACs in the order 1, 0; updates every `divisor` ticks from 2 ticks after arming.
  void program(u32 divisor, u32 count, u16 config, u16 threshold = 0) const {
    chip->write32(R::kDivisorLow, divisor);
    chip->write32(R::kStartDelayLow, 2);
    chip->write32(R::kUpdateCountLow, count);
    chip->write(R::kConfig, static_cast<u16>(config | (2u << R::kListLengthShift)));
    chip->write(R::kDACList, 0x01);  // entry 0: DAC 1, entry 1: DAC 0
    chip->write(R::kThreshold, threshold);
  }
  void fill(u32 aggregates) const {
    for (u32 k = 0; k < aggregates; ++k) {
      chip->write(R::kFIFOData, static_cast<u16>(100 + k));
      chip->write(R::kFIFOData, static_cast<u16>(200 + k));
    }
  }
  u32 updates() const { return chip->read32(R::kUpdatesLow); }
  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  std::unique_ptr<tBoard> board;
  std::unique_ptr<tChipWindow> chip;
};

TEST_F(UpdateEngine, TheFIFOHasTheBoardsDepthAndDropsCodesWhenFull) {
  const struct {
    u32 productID;
    u16 depth;
  } cases[] = {{kPCI7566T, 0}, {kPCI7432T, 2048}, {kKLT7610T, 512}};
  for (const auto& c : cases) {
    makeBoard(c.productID);
    EXPECT_EQ(chip->read(R::kFIFODepth), c.depth) << c.productID;
    program(20000, 0, 0, 16);
    if (!c.depth) continue;
    EXPECT_TRUE(chip->read(R::kState) & R::kThresholdReached);
    fill(c.depth);  // twice the depth in codes
    EXPECT_EQ(chip->read(R::kFIFOCount), c.depth);
    EXPECT_FALSE(chip->read(R::kState) & R::kThresholdReached);
    chip->write(R::kCommand, R::kClearFIFO);
    EXPECT_EQ(chip->read(R::kFIFOCount), 0u);
  }
}

TEST_F(UpdateEngine, AFiniteGenerationSendsOneAggregateAnUpdateAndHoldsTheLast) {
  makeBoard(kPCI7432T);
  program(20000, 5, 0);  // 1 kHz
  fill(8);
  chip->write(R::kCommand, R::kArm);
  EXPECT_EQ(board->dacLog().size(), 0u);  // the first update comes 2 ticks after arming
  clock.advance(100);
  EXPECT_EQ(updates(), 1u);
  clock.advance(1 * kMs - 1);
  EXPECT_EQ(updates(), 1u);
  clock.advance(1);
  EXPECT_EQ(updates(), 2u);
  clock.advance(100 * kMs);
  EXPECT_EQ(chip->read(R::kState) & (R::kDone | R::kRunning | R::kUnderflow), R::kDone);
  EXPECT_EQ(updates(), 5u);
  const std::vector<tDACWrite> log = board->dacLog();
  ASSERT_EQ(log.size(), 10u);
  for (u32 k = 0; k < 5; ++k) {
    EXPECT_EQ(log[2 * k], (tDACWrite{1, static_cast<u16>(100 + k)}));
    EXPECT_EQ(log[2 * k + 1], (tDACWrite{0, static_cast<u16>(200 + k)}));
    EXPECT_EQ(log[2 * k].update, k + 1);
    EXPECT_EQ(log[2 * k + 1].update, k + 1);
  }
  EXPECT_EQ(board->dacCode(1), 104u);
  EXPECT_EQ(board->dacCode(0), 204u);
  EXPECT_EQ(chip->read(R::kFIFOCount), 6u);  // three aggregates left
}

TEST_F(UpdateEngine, AnUpdateThatFindsTheFIFOShortUnderflowsAndStops) {
  makeBoard(kKLT7610T);
  program(2000, 0, 0);  // 10 kHz, continuous
  fill(3);
  chip->write(R::kCommand, R::kArm);
  clock.advance(10 * kMs);
  EXPECT_EQ(chip->read(R::kState) & (R::kRunning | R::kUnderflow), R::kUnderflow);
  EXPECT_EQ(updates(), 3u);
  EXPECT_EQ(board->dacLog().size(), 6u);
  EXPECT_TRUE(board->updateEngineState().underflow);
  // Clearing the FIFO clears the error; a fresh arm runs again.
  chip->write(R::kCommand, R::kClearFIFO);
  EXPECT_FALSE(chip->read(R::kState) & R::kUnderflow);
}

TEST_F(UpdateEngine, RegenerationReadsTheFIFORoundWithoutConsumingIt) {
  makeBoard(kKLT7610T);
  program(2000, 0, R::kRegenerate);
  fill(3);
  tRefill refill(*board);
  i32 code = 0;
  board->bus().attachInterrupt(tBoard::kUpdateInterruptLine, refill, &code);
  ASSERT_EQ(code, 0);
  chip->write(R::kCommand, R::kArm);
  clock.advance(1 * kMs);  // updates at 0.1 us, then every 100 us: 10 by now
  EXPECT_EQ(updates(), 10u);
  EXPECT_EQ(chip->read(R::kFIFOCount), 6u);
  const std::vector<tDACWrite> log = board->dacLog();
  ASSERT_EQ(log.size(), 20u);
  for (u32 k = 0; k < 10; ++k) EXPECT_EQ(log[2 * k].code, 100 + k % 3) << k;
  EXPECT_EQ(refill.interrupts, 0u);  // a regenerating FIFO wants nothing
  chip->write(R::kCommand, R::kStop);
  clock.advance(1 * kMs);
  EXPECT_EQ(updates(), 10u);
  board->bus().detachInterrupt(tBoard::kUpdateInterruptLine, refill);
  EXPECT_FALSE(board->hasUpdateInterruptHandler());
}

TEST_F(UpdateEngine, ADivisorLoadedWhileRunningTakesEffectAtTheNextUpdate) {
  makeBoard(kPCI7432T);
  program(20000, 0, R::kRegenerate);
  fill(1);
  chip->write(R::kCommand, R::kArm);
  clock.advance(2500 * kUs);  // updates at 0, 1 and 2 ms (plus 100 ns)
  EXPECT_EQ(updates(), 3u);
  chip->write32(R::kDivisorLow, 6667);  // 2999.85 Hz
  EXPECT_FALSE(chip->read(R::kState) & R::kDivisorRefused);
  clock.advance(500 * kUs + 100);  // the next update still comes at the old period
  EXPECT_EQ(updates(), 4u);
  EXPECT_EQ(board->updateEngineState().divisor, 6667u);
  clock.advance(333'350 - 1);
  EXPECT_EQ(updates(), 4u);
  clock.advance(1);
  EXPECT_EQ(updates(), 5u);
  clock.advance(3 * 333'350);
  EXPECT_EQ(updates(), 8u);
  // The log carries each update's time: 1 ms apart up to the fourth, 333.35 us from then on.
  const std::vector<tDACWrite> log = board->dacLog();
  ASSERT_EQ(log.size(), 16u);
  const u64 armed = log[0].time - 100;
  const u64 expected[] = {0, 1 * kMs, 2 * kMs, 3 * kMs, 3 * kMs + 333'350, 3 * kMs + 2 * 333'350};
  for (u32 k = 0; k < 6; ++k) {
    EXPECT_EQ(log[2 * k].time - armed, expected[k] + 100) << k;
    EXPECT_EQ(log[2 * k + 1].time, log[2 * k].time);
  }

  // The fault switch: a refused load keeps the running period.
  board->setRefuseDivisorChanges(true);
  chip->write32(R::kDivisorLow, 20000);
  EXPECT_TRUE(chip->read(R::kState) & R::kDivisorRefused);
  clock.advance(10 * 333'350);
  EXPECT_EQ(updates(), 18u);
  EXPECT_EQ(board->updateEngineState().divisor, 6667u);
  // A divisor below two is never taken.
  board->setRefuseDivisorChanges(false);
  chip->write32(R::kDivisorLow, 1);
  EXPECT_TRUE(chip->read(R::kState) & R::kDivisorRefused);
}

TEST_F(UpdateEngine, WithoutAFIFOEachUpdateTakesTheLatch) {
  makeBoard(kPCI7566T);
  tRefill refill(*board);
  for (u16 k = 0; k < 4; ++k) refill.source.insert(refill.source.end(), {static_cast<u16>(10 + k), static_cast<u16>(20 + k)});
  i32 code = 0;
  board->bus().attachInterrupt(tBoard::kUpdateInterruptLine, refill, &code);
  ASSERT_EQ(code, 0);
  program(20000, 0, R::kLatchStrict);
  refill.onInterrupt();  // primes the latch before the start
  chip->write(R::kCommand, R::kArm);
  clock.advance(3 * kMs + 100);  // updates at 0..3 ms, the latch refilled after each
  EXPECT_EQ(updates(), 4u);
  std::vector<tDACWrite> log = board->dacLog();
  ASSERT_EQ(log.size(), 8u);
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_EQ(log[2 * k], (tDACWrite{1, static_cast<u16>(10 + k)}));
    EXPECT_EQ(log[2 * k].update, k + 1);
  }
  clock.advance(1 * kMs);  // the source ran dry: a strict latch underflows
  EXPECT_EQ(chip->read(R::kState) & (R::kRunning | R::kUnderflow), R::kUnderflow);

  // Without the strict flag an empty latch holds the DACs (a sample clock without buffer).
  board->clearDACLog();
  program(20000, 0, 0);
  chip->write(R::kCommand, R::kArm);
  clock.advance(2 * kMs + 100);
  EXPECT_EQ(updates(), 3u);
  EXPECT_TRUE(board->dacLog().empty());
  chip->write(R::kFIFOData, 7);
  chip->write(R::kFIFOData, 8);
  clock.advance(1 * kMs);
  log = board->dacLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].update, 4u);
  EXPECT_EQ(board->dacCode(1), 7u);
  EXPECT_EQ(board->dacCode(0), 8u);
  EXPECT_TRUE(chip->read(R::kState) & R::kRunning);
  board->bus().detachInterrupt(tBoard::kUpdateInterruptLine, refill);
}

// A repeated write of the FIFO data register pushes a run in order in one access, dropping what a
// full FIFO cannot hold; elsewhere it writes the register each time; astray it counts each write.
TEST_F(UpdateEngine, ARepeatedFIFOWritePushesARunInOneAccess) {
  makeBoard(kKLT7610T);
  program(20000, 0, 0, 16);
  const u16 run[] = {1, 2, 3, 4, 5, 6};
  nQVPAL100::busWriteRepeated16(chip->mapping->base + R::kFIFOData, run, 6);
  EXPECT_EQ(chip->read(R::kFIFOCount), 6u);
  const std::vector<u16> more(board->model().aoFIFODepth, 9);
  nQVPAL100::busWriteRepeated16(chip->mapping->base + R::kFIFOData, more.data(), static_cast<u32>(more.size()));
  EXPECT_EQ(chip->read(R::kFIFOCount), board->model().aoFIFODepth);
  chip->write(R::kCommand, R::kArm);
  clock.advance(1 * kMs + 100);  // two updates
  EXPECT_EQ(board->dacLog(), (std::vector<tDACWrite>{{1, 1}, {0, 2}, {1, 3}, {0, 4}}));
  const u16 thresholds[] = {3, 9};
  nQVPAL100::busWriteRepeated16(chip->mapping->base + R::kThreshold, thresholds, 2);
  EXPECT_EQ(chip->read(R::kThreshold), 9u);
  const u64 stray = nQVPAL100::busStrayAccessCount();
  nQVPAL100::busWriteRepeated16(chip->mapping->base + 0x61, thresholds, 2);
  EXPECT_EQ(nQVPAL100::busStrayAccessCount(), stray + 2);
}

// The next event is the update after which the FIFO asks for data (at most its threshold left),
// the run's last, or the next where each update asks (the latch); none while regenerating without
// an end, and 0 while the engine does not run.
TEST_F(UpdateEngine, TheNextEventIsTheUpdateThatAsksForDataOrEndsTheRun) {
  constexpr u64 kNone = nTarnEmu::tUpdateEngine::kNoEvent;
  const struct {
    u32 productID;
    u32 count;
    u16 config;
    u16 threshold;
    u32 aggregates;
    u64 after;  // ns from the arm; kNone for none
  } cases[] = {
      {kKLT7610T, 0, 0, 4, 5, 100 + 2 * kMs},      // 10 codes: the third update leaves 4
      {kKLT7610T, 2, 0, 4, 5, 100 + 1 * kMs},      // the run ends first
      {kKLT7610T, 0, 0, 4, 2, 100},                // at the threshold already
      {kKLT7610T, 0, R::kRegenerate, 4, 5, kNone},
      {kKLT7610T, 5, R::kRegenerate, 4, 5, 100 + 4 * kMs},
      {kPCI7566T, 0, R::kLatchStrict, 0, 0, 100},  // each update empties the latch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.productID << " count " << c.count << " config " << c.config);
    makeBoard(c.productID);
    program(20000, c.count, c.config, c.threshold);  // 1 kHz
    fill(c.aggregates);
    EXPECT_EQ(board->updateEngineState().nextEvent, 0u);
    const u64 armed = clock.nowNanoseconds();
    chip->write(R::kCommand, R::kArm);
    const u64 next = board->updateEngineState().nextEvent;
    EXPECT_EQ(next == kNone ? kNone : next - armed, c.after);
    EXPECT_FALSE(board->updateEngineState().awaited);
  }
}

// On the real clock, with no one accessing the board, the engine thread makes the updates as they
// fall due.
TEST(UpdateEngineThread, MakesTheUpdatesWithoutOtherAccesses) {
  std::string error;
  std::unique_ptr<tBoard> board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(kPCI7432T, 33), error);
  ASSERT_NE(board, nullptr) << error;
  tChipWindow chip(*board, 1);
  chip.write32(R::kDivisorLow, 2000);  // 10 kHz
  chip.write32(R::kStartDelayLow, 2);
  chip.write32(R::kUpdateCountLow, 0);
  chip.write(R::kConfig, static_cast<u16>(R::kRegenerate | (1u << R::kListLengthShift)));
  chip.write(R::kFIFOData, 5);
  std::atomic<u64> updates{0};
  board->setDACWriteHook([&](const tDACWrite& w) { updates = w.update; });
  {
    nTarnEmu::tUpdateEngineThread engine(*board);
    chip.write(R::kCommand, R::kArm);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (updates < 20 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GE(updates.load(), 20u);
  board->setDACWriteHook(nullptr);
}
}  // namespace

namespace {
// On the real clock a waiter for updates wakes when the engine thread has made them; it returns
// false at once when the engine stops, and at its timeout.
TEST(UpdateEngineThread, AWaiterForUpdatesWakesWhenTheyAreMadeOrTheEngineStops) {
  std::string error;
  std::unique_ptr<tBoard> board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(kPCI7432T, 34), error);
  ASSERT_NE(board, nullptr) << error;
  tChipWindow chip(*board, 1);
  chip.write32(R::kDivisorLow, 2000);  // 10 kHz
  chip.write32(R::kStartDelayLow, 2);
  chip.write32(R::kUpdateCountLow, 0);
  chip.write(R::kConfig, static_cast<u16>(R::kRegenerate | (1u << R::kListLengthShift)));
  chip.write(R::kFIFOData, 5);
  EXPECT_FALSE(board->awaitUpdates(1, 10'000'000'000));  // not running
  nTarnEmu::tUpdateEngineThread engine(*board);
  chip.write(R::kCommand, R::kArm);
  EXPECT_TRUE(board->awaitUpdates(50, 10'000'000'000));
  EXPECT_GE(board->updateEngineState().updates, 50u);
  EXPECT_FALSE(board->awaitUpdates(u64{1} << 40, 20'000'000));
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    tChipWindow own(*board, 1);
    own.write(R::kCommand, R::kStop);
  });
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(board->awaitUpdates(u64{1} << 40, 60'000'000'000));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));  // the stop, not the timeout
  stopper.join();
  EXPECT_FALSE(board->updateEngineState().running);
}
}  // namespace
