// Signals on a board's analog inputs: every conversion samples the signal at its own time on the
// platform clock, through the calibration multiplexer's scan memory and the front end's list alike,
// by the engine and by convert strobes; a constant replaces a signal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/clock.h"
#include "framework/zrk/tAcquisitionEngineRegisters.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "tests/emulator/chipWindow.h"

namespace {
using nQVZRK200::tMemMappedZRK;
using nTarnEmu::tBoard;
using R = nQVZRK200::tAcquisitionEngineRegisters;

constexpr u64 kMs = 1'000'000;
// Volts rising 1 V a millisecond from the signal's start: each conversion's time shows in its code.
f64 ramp(f64 seconds) { return seconds * 1000.0; }
// The noiseless code of `volts` on +-10 V of a 16-bit converter with the caldacs at mid-scale.
u16 codeOf(f64 volts) { return nTarnEmu::adcCode(volts, 16, false, 10.0, {}); }

class InputSignal : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    board = tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x18B0, 31), error);  // 16 bits, +-10 V
    ASSERT_NE(board, nullptr) << error;
    chip = std::make_unique<nTarnEmuTest::tChipWindow>(*board, 1);
    window = std::make_unique<nTarnEmuTest::tChipWindow>(*board, 0);
  }
  // Scans every millisecond from 1 ms after the arm, their conversions 5 us after the sample clock
  // and 10 us apart.
  void arm(u32 scans) const {
    chip->write32(R::kSampleDivisorLow, 20000);
    chip->write32(R::kStartDelayLow, 20000);
    chip->write32(R::kConvertDivisorLow, 200);
    chip->write32(R::kDelayLow, 100);
    chip->write32(R::kScanCountLow, scans);
    chip->write(R::kCommand, R::kArm);
  }
  std::vector<u16> drain() const {
    std::vector<u16> samples;
    while (board->fifoCount() > 0) samples.push_back(window->read(tBoard::kAIFIFODataOffset));
    return samples;
  }
  // The conversion of entry `entry` in scan `scan`, in seconds from the arm.
  static f64 at(u32 scan, u32 entry) { return (scan + 1) * 1e-3 + 5e-6 + entry * 10e-6; }

  nQVPAL100::tVirtualClock clock;
  nQVPAL100::tScopedClock use{clock};
  std::unique_ptr<tBoard> board;
  std::unique_ptr<nTarnEmuTest::tChipWindow> chip, window;
};

TEST_F(InputSignal, TheEngineSamplesTheScanMemoryAtEachConversion) {
  board->setInputSignal(0, ramp);
  board->setInputVoltage(2, 1.5);
  EXPECT_TRUE(board->holdsSignal(0));
  EXPECT_FALSE(board->holdsSignal(2));
  // Input 0 against ground, and input 2 against input 0: a signal on either side.
  board->calibration().setScanList({{0, nTarnEmu::kInputAIGround, 10.0, false}, {2, 0, 10.0, false}});
  arm(4);
  clock.advance(5 * kMs);
  const std::vector<u16> samples = drain();
  ASSERT_EQ(samples.size(), 8u);
  for (u32 s = 0; s < 4; ++s) {
    EXPECT_EQ(samples[2 * s], codeOf(ramp(at(s, 0)))) << s;
    EXPECT_EQ(samples[2 * s + 1], codeOf(1.5 - ramp(at(s, 1)))) << s;
  }
  // The signal reads what it holds now; a constant replaces it, and the entry's code is kept again.
  EXPECT_DOUBLE_EQ(board->inputVoltage(0), ramp(5e-3));
  board->setInputVoltage(0, -2.0);
  EXPECT_FALSE(board->holdsSignal(0));
  arm(2);
  clock.advance(3 * kMs);
  EXPECT_EQ(drain(), (std::vector<u16>{codeOf(-2.0), codeOf(3.5), codeOf(-2.0), codeOf(3.5)}));
}

TEST_F(InputSignal, TheFrontEndsListAndConvertStrobesSampleAtTheirTime) {
  clock.advance(7 * kMs);
  board->setInputSignal(1, ramp);  // its time 0 is now
  board->aiFrontEnd().setScanList({{1, 0.0}, {1, 0.0}});
  arm(3);
  clock.advance(4 * kMs);
  const std::vector<u16> samples = drain();
  ASSERT_EQ(samples.size(), 6u);
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(samples[i], codeOf(ramp(at(i / 2, i % 2)))) << i;
  // A strobe converts the scan now, each of its conversions at the clock's time; a transfer that
  // bypasses the FIFO too.
  chip->write(tMemMappedZRK::kStrobeOffset, 1);
  EXPECT_EQ(drain(), (std::vector<u16>{codeOf(ramp(4e-3)), codeOf(ramp(4e-3))}));
  clock.advance(kMs / 2);
  std::vector<u16> scan(2);
  board->aiFrontEnd().convertScan(scan.data());
  EXPECT_EQ(scan, (std::vector<u16>{codeOf(ramp(4.5e-3)), codeOf(ramp(4.5e-3))}));
  board->calibration().setScanList({{1, nTarnEmu::kInputAIGround, 10.0, false}});
  board->aiFrontEnd().convertScan(scan.data());
  EXPECT_EQ(scan[0], codeOf(ramp(4.5e-3)));
}

TEST_F(InputSignal, TheNoiseJoinsEachSample) {
  auto slow = [](f64 seconds) { return seconds; };  // 1 V a second
  board->setInputSignal(0, slow);
  board->calibration().setScanList({{0, nTarnEmu::kInputAIGround, 10.0, false}});
  board->calibration().setNoise(0x5EED);
  arm(200);
  clock.advance(201 * kMs);
  const std::vector<u16> samples = drain();
  ASSERT_EQ(samples.size(), 200u);
  u32 moved = 0;
  for (u32 s = 0; s < 200; ++s) {
    const i32 off = static_cast<i16>(samples[s]) - static_cast<i16>(codeOf(slow(at(s, 0))));
    EXPECT_LE(off < 0 ? -off : off, 1) << s;
    moved += off != 0;
  }
  EXPECT_GT(moved, 20u);
}
}  // namespace
