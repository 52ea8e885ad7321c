// The calibration circuit: caldacs on window 2, the multiplexer's conversions and the trims each
// caldac applies.
#include <gtest/gtest.h>

#include <vector>

#include <algorithm>
#include <cmath>
#include <functional>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/busAccess.h"
#include "framework/zrk/tMemMappedZRK.h"

using namespace nTarnEmu;

namespace {
using tMap = tCalibrationCircuit::tWindowMap;

// Holds one board with three windows mapped: the calibration registers, the chip registers that
// take the convert strobe, and the board registers with the FIFO data and the DACs. A test usually
// sets up the circuit through the first, strobes through the second and reads the codes through
// the third.
class CalibrationCircuit : public testing::Test {
 protected:
  void make(u32 productID) {
    if (board) TearDown();
    // The old board must be gone before the new one is created, since both use device number 31.
    // Its windows are unmapped first, while it still exists.
    board.reset();
    std::string error;
    board = tBoard::create(tBoardOptions::forProduct(productID, 31), error);
    ASSERT_NE(board, nullptr) << error;
    i32 code = 0;
    calWindow = board->bus().map(tMap::kWindowIndex, 0, 0, 0, &code);
    zrkWindow = board->bus().map(nQVZRK200::tMemMappedZRK::kWindowIndex, 0, 0, 0, &code);
    boardWindow = board->bus().map(0, 0, 0, 0, &code);
    ASSERT_TRUE(calWindow && zrkWindow && boardWindow);
  }
  void SetUp() override { make(0x18B0); }  // PCI-7432T: 16-bit ADC, two 16-bit DACs
  void TearDown() override {
    board->bus().unmap(&calWindow, nullptr);
    board->bus().unmap(&zrkWindow, nullptr);
    board->bus().unmap(&boardWindow, nullptr);
  }
  tCalibrationCircuit& circuit() { return board->calibration(); }
  void put(u32 r, u16 v) { nQVPAL100::busWrite16(calWindow->base + r, v); }
  u16 get(u32 r) { return nQVPAL100::busRead16(calWindow->base + r); }
  // The first five writes describe the entry and the one to kScanAppend adds it, so that one has
  // to be last. The range is split into two 16-bit words: 5,000,000 microvolts is 0x4C4B40, so
  // 0x4B40 goes low and 0x004C high.
  void append(u32 positive, u32 negative, u32 microvolts, bool unipolar) {
    put(tMap::kScanPositive, static_cast<u16>(positive));
    put(tMap::kScanNegative, static_cast<u16>(negative));
    put(tMap::kScanRangeLow, static_cast<u16>(microvolts));
    put(tMap::kScanRangeHigh, static_cast<u16>(microvolts >> 16));
    put(tMap::kScanFlags, unipolar ? 1 : 0);
    put(tMap::kScanAppend, 0);
  }
  // Reads a single sample, so it suits scans of one entry; with more, the remaining samples would
  // stay in the FIFO and come out at the next read. convertScan() drains them all.
  u16 convertAndRead() {
    nQVPAL100::busWrite16(zrkWindow->base + nQVZRK200::tMemMappedZRK::kStrobeOffset, 1);
    return nQVPAL100::busRead16(boardWindow->base + tBoard::kAIFIFODataOffset);
  }
  // One convert strobe: the samples of the scan it converts.
  std::vector<u16> convertScan() {
    nQVPAL100::busWrite16(zrkWindow->base + nQVZRK200::tMemMappedZRK::kStrobeOffset, 1);
    std::vector<u16> samples;
    while (board->fifoCount() > 0) samples.push_back(nQVPAL100::busRead16(boardWindow->base + tBoard::kAIFIFODataOffset));
    return samples;
  }

  std::unique_ptr<tBoard> board;
  nQVPAL100::tBusMapping* calWindow = nullptr;
  nQVPAL100::tBusMapping* zrkWindow = nullptr;
  nQVPAL100::tBusMapping* boardWindow = nullptr;
};
}  // namespace

TEST_F(CalibrationCircuit, CaldacsLatchTheirOwnWidthThroughTheWindowAndDropOtherNumbers) {
  // An untouched caldac stands at mid-scale, 128 of 256. The numbers 19 and 56 lie just outside
  // the range of caldacs and report a width of 0.
  EXPECT_EQ(circuit().caldacCode(20), 128);
  EXPECT_EQ(circuit().caldacWidth(22), 8u);
  EXPECT_EQ(circuit().caldacWidth(55), 8u);
  EXPECT_EQ(circuit().caldacWidth(19), 0u);
  EXPECT_EQ(circuit().caldacWidth(56), 0u);

  put(tMap::kCaldacNumber, 33);
  put(tMap::kCaldacData, 0x1FF);
  EXPECT_EQ(get(tMap::kCaldacData), 0xFF);
  EXPECT_EQ(get(tMap::kCaldacStatus), 0);
  for (u32 stray : {19u, 56u, 100u}) {
    put(tMap::kCaldacNumber, static_cast<u16>(stray));
    put(tMap::kCaldacData, 7);
    EXPECT_EQ(get(tMap::kCaldacStatus), 1);
  }
  EXPECT_EQ(circuit().droppedCaldacWrites(), 3u);
  // The number register still holds 100 from the loop, so 33 has to be selected again. The preset
  // ignores the data written and returns the caldac to 128. The log then shows the two accepted
  // writes and none of the three dropped ones.
  put(tMap::kCaldacNumber, 33);
  put(tMap::kCaldacPreset, 0);
  EXPECT_EQ(circuit().caldacLog(), (std::vector<tCaldacWrite>{{33, 0xFF}, {33, 128}}));

  // The self-calibrating converter's boards have a 12-bit pregain caldac.
  TearDown();
  make(0x1330);  // PCI-7561T
  EXPECT_EQ(circuit().caldacWidth(22), 12u);
  EXPECT_EQ(circuit().caldacCode(22), 2048);
  circuit().setCaldac(22, 0xFFFF);
  EXPECT_EQ(circuit().caldacCode(22), 4095);
}

TEST_F(CalibrationCircuit, ConversionsMeasureTheScanMemoryInTurn) {
  board->setInputVoltage(0, 2.0);
  board->setInputVoltage(8, -0.5);
  append(0, 8, 5'000'000, false);                             // 2.5 V differential on +-5 V
  append(kInputReference, kInputAIGround, 10'000'000, true);  // 5 V on 0 .. 10 V
  // Reading the append register gives the number of entries in the scan memory.
  EXPECT_EQ(get(tMap::kScanAppend), 2);
  // A strobe converts the whole scan memory, entry by entry.
  EXPECT_EQ(convertScan(), (std::vector<u16>{16384, 32768}));
  // Converting does not use up the scan memory: the next strobe starts again at the first entry.
  EXPECT_EQ(convertScan(), (std::vector<u16>{16384, 32768}));
  // Clipped at the range's ends.
  board->setInputVoltage(0, 9.0);
  const std::vector<u16> clipped = convertScan();
  ASSERT_EQ(clipped.size(), 2u);
  EXPECT_EQ(static_cast<i16>(clipped[0]), 32767);  // 9.5 V on +-5 V
  EXPECT_EQ(clipped[1], 32768);

  // Cleared, the conversions measure the front end's own list again.
  put(tMap::kScanControl, 1);
  // With the scan memory empty, the strobe measures the selected channel on the bipolar 10 V
  // range, where 9 V is no longer clipped.
  board->selectInputChannel(0);
  EXPECT_EQ(static_cast<i16>(convertAndRead()), static_cast<i16>(adcCode(9.0, 16, false, 10.0, {})));
}

// A conversion keeps its entry's code only until something it depends on changes.
TEST_F(CalibrationCircuit, AConversionFollowsEveryChangeItsCodeDependsOn) {
  struct tCase {
    const char* what;
    u32 positive;
    bool unipolar;
    std::function<void()> change;
    std::function<void()> setUp = [] {};
  };
  // The lambdas reach the board and its windows through the fixture when they are called, so they
  // act on the board that make() creates for their row and not on the one present while the table
  // is built.
  auto writeDAC0 = [&](u16 code) { nQVPAL100::busWrite16(boardWindow->base + tBoard::kDACDataOffset, code); };
  const tCase cases[] = {
      {"user input", 0, false, [&] { board->setInputVoltage(0, 1.25); }},
      {"caldac", kInputAIGround, false, [&] { circuit().setCaldac(24, 150); }},
      {"caldac through the window", kInputAIGround, false,
       [&] {
         put(tMap::kCaldacNumber, 25);
         put(tMap::kCaldacData, 90);
       }},
      {"onboard reference", kInputReference, false, [&] { board->aiFrontEnd().setReferenceVolts(4.5); }},
      {"temperature", kInputTemperature, false, [&] { board->aiFrontEnd().setTemperatureCelsius(60.0); }},
      {"sense input", kInputSense, false, [&] { circuit().setSenseVolts(kInputSense, -0.75); }},
      {"DAC code", kInputAOLoopback0, false, [&] { writeDAC0(0x2000); }},
      {"AO polarity", kInputAOLoopback0, false, [&] { put(tMap::kAOPolarity, 1); }, [&] { writeDAC0(0x4000); }},
      {"factory errors", kInputReference, false, [&] { circuit().applyFactoryErrors(); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new board for each row keeps one row's change out of the next.
    make(0x18B0);
    tCalibrationScanEntry entry;
    entry.positive = c.positive;
    entry.rangeHigh = 10.0;
    entry.unipolar = c.unipolar;
    // The AO polarity row needs a DAC code other than 0 beforehand: code 0 is 0 V in both codings,
    // while 0x4000 is 5 V bipolar and 2.5 V unipolar.
    c.setUp();
    circuit().setScanList({entry});
    const u16 before = convertAndRead();
    c.change();
    const u16 after = convertAndRead();
    EXPECT_NE(after, before);
    // Being different is not enough, so the new code is also compared with one worked out afresh.
    // The cast goes through i32 because a negative floating-point value cannot be converted
    // directly to an unsigned type: -0.75 V is about -2458, which wraps to 63078.
    const f64 ideal = std::round(circuit().idealCode(entry));
    EXPECT_EQ(after, static_cast<u16>(static_cast<i32>(c.unipolar ? std::min(ideal, 65535.0) : ideal)));
  }
}

TEST_F(CalibrationCircuit, NodesOfTheMultiplexer) {
  board->aiFrontEnd().setTemperatureCelsius(25.0);
  circuit().setCaldac(37, 140);
  circuit().setSenseVolts(kInputSense, 0.25);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputTemperature), 0.75);
  // The node spreads the code over 20 V centred on zero, so 140 gives 0.9375 V.
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputCaldacNode), 140 * 20.0 / 256 - 10.0);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputReference), tAIFrontEnd::kDefaultReferenceVolts);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputSense), 0.25);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputAIGround), 0.0);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(999), 0.0);
}

// Each AI trim, ten codes above mid-scale, moves the ideal code by the amount the model gives; the
// caldacs without a role move nothing.
TEST_F(CalibrationCircuit, EachAITrimMovesTheReadingByItsAmount) {
  // With 2 V applied, both entries read the same: 2 / 5 * 32768 and 2 / 10 * 65536 are each
  // 13107.2 codes. One starting value therefore serves all rows.
  board->setInputVoltage(0, 2.0);
  const tCalibrationScanEntry bipolar{0, kInputAIGround, 5.0, false};   // 13107.2 codes
  const tCalibrationScanEntry unipolar{0, kInputAIGround, 10.0, true};  // 13107.2 codes
  struct tCase {
    u32 caldac;
    const tCalibrationScanEntry* entry;
    f64 delta;
  };
  // Caldacs 20 and 21 trim gain, so their effect scales with the reading. 22 and 23 trim the
  // offset ahead of the gain, which is 2 on the 5 V range: 10 * 20e-6 * 2 * 3276.8 is about 1.31
  // codes. 24 and 25 act after it and lack that factor. 32 and 33 act on unipolar entries, at
  // 6553.6 codes per volt, and leave the bipolar entry alone.
  const tCase cases[] = {
      {20, &bipolar, 13107.2 * 10 * 4e-5},
      {21, &bipolar, 13107.2 * 10 * 2.5e-6},
      {22, &bipolar, 10 * 20e-6 * 2 * 3276.8},
      {23, &bipolar, 10 * 1.25e-6 * 2 * 3276.8},
      {24, &bipolar, 10 * 1.2e-3 * 3276.8},
      {25, &bipolar, 10 * 75e-6 * 3276.8},
      {32, &unipolar, 10 * 0.6e-3 * 6553.6},
      {33, &unipolar, 10 * 37.5e-6 * 6553.6},
      {32, &bipolar, 0.0},
      {26, &bipolar, 0.0},
      {34, &bipolar, 0.0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.caldac);
    circuit().resetCaldacs();
    const f64 before = circuit().idealCode(*c.entry);
    EXPECT_NEAR(before, 13107.2, 1e-9);
    circuit().setCaldac(c.caldac, static_cast<u16>(circuit().caldacCode(c.caldac) + 10));
    EXPECT_NEAR(circuit().idealCode(*c.entry) - before, c.delta, 1e-9);
    // Monotonic over the whole code range.
    f64 last = -1e300;
    // A step of 15 still reaches both ends of the range, since 255 and 4095 are both multiples of
    // 15.
    for (u32 code = 0; code < (1u << circuit().caldacWidth(c.caldac)); code += 15) {
      circuit().setCaldac(c.caldac, static_cast<u16>(code));
      const f64 now = circuit().idealCode(*c.entry);
      EXPECT_GE(now, last);
      last = now;
    }
  }
}

TEST_F(CalibrationCircuit, EachAOTrimMovesTheOutputByItsAmount) {
  const f64 lsb = 20.0 / 65536;
  struct tCase {
    u32 caldac;
    u32 dac;
    u16 code;
    f64 delta;
  };
  // Codes are two's complement here. Caldac 36 moves 0xFFFF but not 0x4000, so it acts on the
  // negative half alone. The last row shows that a caldac of DAC 0 leaves DAC 1 untouched.
  const tCase cases[] = {
      {37, 0, 0x4000, 5.0 * 10 * 4e-5},
      {38, 0, 0x4000, 5.0 * 10 * 2.5e-6},
      {39, 0, 0x4000, -10 * 40e-6},  // the offset falls with its code
      {36, 0, 0x4000, 0.0},
      {36, 0, 0xFFFF, 10 * 0.02 * lsb},
      {47, 1, 0x4000, 5.0 * 10 * 4e-5},
      {49, 1, 0x0000, -10 * 40e-6},
      {46, 1, 0x8000, 10 * 0.02 * lsb},
      {37, 1, 0x4000, 0.0},
  };
  const tConverterErrors none{};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.caldac);
    circuit().resetCaldacs();
    const f64 before = circuit().aoVolts(c.dac, c.code, none);
    circuit().setCaldac(c.caldac, 138);
    EXPECT_NEAR(circuit().aoVolts(c.dac, c.code, none) - before, c.delta, 1e-12);
  }
  // The linearity trim changes the step across the most significant bit only.
  circuit().resetCaldacs();
  // Fifty codes at 0.02 LSB each lift the negative half by one LSB, so code 0xFFFF, normally one
  // LSB below zero, meets code 0 at 0 V, while the step from 0 to 1 keeps its size.
  circuit().setCaldac(36, 128 + 50);  // one LSB more on the negative half
  EXPECT_NEAR(circuit().aoVolts(0, 0x0000, none) - circuit().aoVolts(0, 0xFFFF, none), 0.0, 1e-12);
  EXPECT_NEAR(circuit().aoVolts(0, 0x0001, none) - circuit().aoVolts(0, 0x0000, none), lsb, 1e-12);

  // On the boards without a linearity trim caldac 36 trims the offset finely.
  TearDown();
  make(0x28C0);  // PCI-7524
  circuit().setCaldac(36, 138);
  EXPECT_NEAR(circuit().aoVolts(0, 0x4000, none) - 5.0, 10 * 2.5e-6, 1e-12);
}

TEST_F(CalibrationCircuit, UnipolarCodingAndGroundReferenceOfTheLoopbacks) {
  board->calibration().setScanList({});
  // The register of DAC 1 follows that of DAC 0 by two bytes. Read as straight binary, 0xC000 is
  // 49152 / 65536 * 10 = 7.5 V; as two's complement it would be -5 V.
  nQVPAL100::busWrite16(boardWindow->base + tBoard::kDACDataOffset + 2, 0xC000);
  // The polarity register has one bit per DAC, so the value 2 switches DAC 1 and leaves DAC 0
  // bipolar.
  put(tMap::kAOPolarity, 2);  // DAC 1 straight binary
  EXPECT_TRUE(circuit().isDACUnipolar(1));
  EXPECT_FALSE(circuit().isDACUnipolar(0));
  EXPECT_DOUBLE_EQ(board->aoVoltage(1), 7.5);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputAOLoopback1), 7.5);
  put(tMap::kAOGroundReference, 1);
  EXPECT_TRUE(circuit().isGroundReferenceOn());
  // The ground reference subtracts the middle of the DAC's own range: 7.5 - 5 = 2.5 V for the
  // unipolar DAC 1, and nothing for the bipolar DAC 0 below.
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputAOLoopback1), 2.5);  // against mid-scale
  nQVPAL100::busWrite16(boardWindow->base + tBoard::kDACDataOffset, 0x2000);
  EXPECT_DOUBLE_EQ(circuit().inputVolts(kInputAOLoopback0), 2.5);  // bipolar: against 0 V
}

TEST_F(CalibrationCircuit, FactoryErrorsAndNoise) {
  const tCalibrationScanEntry ground{kInputAIGround, kInputAIGround, 5.0, false};
  const tCalibrationScanEntry reference{kInputReference, kInputAIGround, 5.0, false};
  EXPECT_DOUBLE_EQ(circuit().idealCode(ground), 0.0);
  circuit().applyFactoryErrors();
  // The pregain offset is doubled by the gain of the 5 V range, the postgain offset is added to
  // it, and the gain error then scales the sum before 3276.8 codes per volt turn it into a code.
  const f64 offset = (tFactoryErrors::kAIPregainOffset * 2 + tFactoryErrors::kAIPostgainOffset) *
                     (1 + tFactoryErrors::kAIGain) * 3276.8;
  EXPECT_NEAR(circuit().idealCode(ground), offset, 1e-9);
  // Subtracting the ground reading removes the offsets, which leaves the reference voltage times
  // the gain and its error.
  EXPECT_NEAR(circuit().idealCode(reference) - offset, 4.99 * 2 * 3276.8 * (1 + tFactoryErrors::kAIGain), 1e-9);
  EXPECT_NEAR(circuit().aoVolts(0, 0x4000, {}), 5.0 * (1 + tFactoryErrors::kAOGain[0]) + tFactoryErrors::kAOOffset[0],
              1e-12);

  // Noise: within one LSB, centred, the same for the same seed.
  auto run = [&](u64 seed) {
    // Setting the seed restarts the noise, which is why a second run with 42 repeats the first
    // code for code.
    circuit().setNoise(seed);
    circuit().setScanList({ground});
    std::vector<i16> codes;
    for (int i = 0; i < 2000; ++i) codes.push_back(static_cast<i16>(convertAndRead()));
    return codes;
  };
  const std::vector<i16> first = run(42);
  f64 sum = 0;
  for (i16 c : first) {
    // One code of noise plus half a code of rounding gives the bound of 1.5.
    EXPECT_LE(std::abs(c - offset), 1.5);
    sum += c;
  }
  // Averaging 2000 samples brings back the fraction of a code that rounding hides in a single one,
  // so the mean must lie within 0.1 of the ideal value.
  EXPECT_NEAR(sum / first.size(), offset, 0.1);
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
}
