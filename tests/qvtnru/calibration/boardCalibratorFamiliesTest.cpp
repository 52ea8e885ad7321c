// The calibrators of the 756x and 12-bit families and of the XT3 and XT50 boards, driven with the
// recording AI, AO and caldac managers over a model on which every search lands on a known code,
// and the real EEPROM manager on an emulated board's EEPROM image: which caldac each constant comes
// from and in which order, the targets each calibration derives, the bag code, the swept gain
// searches, the slots that only raise, and the rule that nothing is written after a failed search.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "emulator/tEmulatedDevice.h"
#include "framework/pal/clock.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "qvtnru/calibration/referenceConstant.h"
#include "qvtnru/calibration/t756xNoAoCalibrator.h"
#include "qvtnru/calibration/tT10lc12BitNoAoCalibrator.h"
#include "qvtnru/calibration/tT2noAOCalibrator.h"
#include "qvtnru/calibration/tXT3Calibrator.h"
#include "qvtnru/calibration/tXT50Calibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/calibration/fakeCalibratorBench.h"
#include "tests/qvtnru/calibration/fakeMonotoneCircuit.h"

using namespace nCalibrationFakes;
using namespace nQVTNR100;

namespace {
using tConstantSource = std::pair<u32, u32>;  // (EEPROM constant, caldac whose code it holds)
using tSources = std::vector<tConstantSource>;

// One calibrator class with the board it runs on and what its two calibrations must leave behind.
// The tests below take the class from make and compare the recorded writes with self and external,
// entry by entry and in order.
struct tFamilyCase {
  const char* name;
  u32 productID;
  std::function<tTNBoardCalibrator*()> make;
  tSources self;      // constant writes of a self-calibration, in order
  tSources external;  // of an external calibration (constant 9 has caldac 0)
  u32 selfBagCodes;
  bool adcControl;
  // Picks which of the converter's two periods the divisor must equal. It is true for exactly the
  // four 12-bit rows, so the external test also uses it to tell which boards send the bag code
  // after constant 9.
  bool secondDivisor;
  u32 samples;
  // The caldac that serves as the stimulus of the gain sweep, or -1 where no caldac does and the
  // AO writes are looked at instead.
  i32 sweptCaldac;
};

// GoogleTest finds this overload through the argument's namespace and prints the class name for a
// failing parameter; without it the message would show the struct's raw bytes.
void PrintTo(const tFamilyCase& c, std::ostream* os) { *os << c.name; }

// Gives each row a factory instead of an object, so every bench gets a calibrator of its own. The
// caller owns the result; tFamilyBench puts it into its unique_ptr.
template <class T>
std::function<tTNBoardCalibrator*()> maker() {
  return [] { return new T(); };
}

// Keeps order and duplicates. Both matter: the 12-bit external calibrations write their AI
// constants twice, before and after constant 9, and the tests compare whole sequences.
tSources concat(std::initializer_list<tSources> parts) {
  tSources out;
  for (const tSources& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Read {31, 20} as "constant 31 holds the code found for caldac 20". The bipolar table uses the
// same caldacs again for other constants, so a caldac alone does not tell which constant was
// written.
const tSources k756xUnipolar = {{31, 20}, {30, 21}, {26, 22}, {28, 24}, {29, 25}};
const tSources k756xBipolar = {{20, 20}, {21, 21}, {22, 22}, {24, 24}, {25, 25}};
const tSources k756xAO = {{42, 37}, {44, 39}, {52, 47}, {54, 49}, {37, 37}, {39, 39}, {47, 47}, {49, 49}};
const tSources k12BitAI = {{20, 20}, {22, 22}, {23, 23}, {24, 24}};
const tSources kT2AI = {{20, 20}, {22, 22}, {32, 32}, {24, 24}};
const tSources k12BitAO = {{36, 36}, {37, 37}, {39, 39}, {46, 46}, {47, 47}, {49, 49}};
const tSources kT2AOUnipolar = {{41, 36}, {42, 37}, {44, 39}, {51, 46}, {52, 47}, {54, 49}};
const tSources kXT3AI = {{20, 20}, {21, 21}, {22, 22}, {23, 23}, {32, 32}, {33, 33}, {24, 24}, {25, 25}};
const tSources kXT3AO = {{41, 36}, {42, 37}, {43, 38}, {44, 39}, {51, 46}, {52, 47}, {53, 48}, {54, 49},
                         {36, 36}, {37, 37}, {38, 38}, {39, 39}, {46, 46}, {47, 47}, {48, 48}, {49, 49}};
const tSources kXT50AI = {{31, 20}, {30, 21}, {26, 22}, {28, 24}, {20, 20}, {21, 21}, {22, 22}, {24, 24}};
const tSources kXT50AO = {{37, 37}, {39, 39}, {47, 47}, {49, 49}};
const tSources kReference = {{9, 0}};
const tSources kReferenceOverCaldac37 = {{9, 37}};  // measured over the caldac 37 sweep

// The other tests pick rows by their position here (0 is the 756x, 2 and 3 the T10 pair, 4 the T2,
// 6 the XT3, 7 the XT50), so add new rows at the end or adjust those indices.
const tFamilyCase kFamilies[] = {
    {"t756xCalibrator", 0x1330, maker<t756xCalibrator>(), concat({k756xUnipolar, k756xBipolar, k756xAO}),
     concat({k756xUnipolar, k756xBipolar, kReference, k756xAO}), 1, true, false, 1000, -1},
    {"t756xNoAoCalibrator", 0x1270, maker<t756xNoAoCalibrator>(), concat({k756xUnipolar, k756xBipolar}),
     concat({k756xUnipolar, k756xBipolar, kReference}), 0, true, false, 1000, -1},
    {"tT10lc12BitCalibrator", 0x2A70, maker<tT10lc12BitCalibrator>(), concat({k12BitAI, k12BitAO}),
     concat({k12BitAI, kReference, k12BitAI, k12BitAO}), 1, false, true, 1000, -1},
    {"tT10lc12BitNoAoCalibrator", 0x2A60, maker<tT10lc12BitNoAoCalibrator>(), k12BitAI,
     concat({k12BitAI, kReferenceOverCaldac37, k12BitAI}), 1, false, true, 1000, 37},
    {"tT2Calibrator", 0x1350, maker<tT2Calibrator>(), concat({kT2AI, kT2AOUnipolar, k12BitAO}),
     concat({kT2AI, kReference, kT2AI, kT2AOUnipolar, k12BitAO}), 1, false, true, 1000, -1},
    {"tT2noAOCalibrator", 0x02C4, maker<tT2noAOCalibrator>(), concat({kT2AI, k12BitAO}),
     concat({kT2AI, kReference, kT2AI, k12BitAO}), 1, false, true, 1000, -1},
    {"tXT3Calibrator", 0x18B0, maker<tXT3Calibrator>(), concat({kXT3AI, kXT3AO}),
     concat({kXT3AI, kReference, kXT3AO}), 1, false, false, 10000, -1},
    {"tXT50Calibrator", 0x0162, maker<tXT50Calibrator>(), concat({kXT50AI, kXT50AO}),
     concat({kXT50AI, kReference, kXT50AO}), 1, true, false, 1000, -1},
};

// Constant writes seen by the EEPROM supervisor, each with the caldac written last before it.
class tFamilyBench : public nTestSupport::tFakeCalibratorBench {
 public:
  // The model is installed on the fake AI before the calibrator is made and initialized, so every
  // reading the calibrator asks for is answered by it. Tests may still change circuit.base and
  // circuit.deadCaldac after construction, as long as they do so before they start a calibration.
  explicit tFamilyBench(const tFamilyCase& c) : tFakeCalibratorBench(c.productID, contentsFor(c.productID)) {
    circuit.sweptCaldac = c.sweptCaldac;
    circuit.base = {{{0, 8}, 5.0}, {{261, 257}, 4.99}};  // the user's and the onboard reference
    circuit.install(ai);
    calibrator.reset(c.make());
    initialize(*calibrator);
  }

  // Static because it runs while the base class is being constructed. The encoding of the stored
  // reference depends on the product, so an image with the wrong one would make the calibrator
  // start from a different reference.
  static nTarnEmu::tEEPROMContents contentsFor(u32 productID) {
    nTarnEmu::tEEPROMContents contents;
    contents.encoding = nTarnEmu::referenceEncodingOf(productID);
    return contents;
  }
  // The caldac writes made before each constant write.
  std::vector<size_t> constantWriteMarks() const {
    // Each entry is a running total of caldac writes at the moment of the request, so the entries
    // never fall and two equal neighbours mean that no caldac was written between the two
    // constants.
    std::vector<size_t> out;
    for (const nTestSupport::tEEPROMRequest& r : constantWrites()) out.push_back(r.caldacWrites);
    return out;
  }
  // The caldac behind each constant write, in order; 0 where no caldac write came between (constant 9).
  std::vector<u32> writtenCaldacs() const {
    std::vector<u32> out;
    size_t previous = 0;
    for (size_t writes : constantWriteMarks()) {
      // With marks 10, 25, 25 the result is the caldac of write 9, that of write 24, and 0,
      // because the third constant had no new write before it. A reference measured during a
      // caldac sweep therefore shows the swept caldac and not 0.
      out.push_back(writes > previous ? u32(caldacs.writes[writes - 1].caldac) : 0);
      previous = writes;
    }
    return out;
  }

  tMonotoneCircuit circuit{caldacs, ao, -1, -1, {}};
  // Declared after the circuit, so it is destroyed first, while the circuit and the base's fakes
  // still exist.
  std::unique_ptr<tTNBoardCalibrator> calibrator;
};

std::vector<u32> caldacsOf(const tSources& sources) {
  std::vector<u32> out;
  for (const auto& s : sources) out.push_back(s.second);
  return out;
}

// Every constant 20 .. 55 holds the ideal code of its caldac if the calibration wrote it, else the
// factory's 128.
void expectConstants(const tSources& sources, std::function<u16(u32)> constant) {
  // A constant that is written twice takes one entry here, which loses nothing, since the expected
  // code depends on the caldac alone. Constant 9 is left out because it holds the reference and
  // not a caldac code.
  std::map<u32, u32> expected;
  for (const auto& [k, caldac] : sources)
    if (k != 9) expected[k] = tMonotoneCircuit::ideal(caldac);
  // The loop runs over the whole range and not just over the expected entries, so a write to a
  // constant that the calibration should leave alone shows up as a value other than 128.
  for (u32 k = 20; k <= 55; ++k) {
    auto it = expected.find(k);
    EXPECT_EQ(constant(k), it == expected.end() ? 128u : it->second) << "constant " << k;
  }
}

class tFamilyTest : public ::testing::TestWithParam<tFamilyCase> {};

// A self-calibration works in EEPROM mode 14693 and its constants are read back from the working
// set. The external test below is the counterpart, with mode 14694 and the external set.
TEST_P(tFamilyTest, SelfCalibrationWritesEachConstantFromItsCaldacInTableOrder) {
  const tFamilyCase& c = GetParam();
  tFamilyBench bench(c);
  bench.calibrator->selfCalibrate(bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  EXPECT_EQ(bench.eeprom->getCurrentMode(), 14693u);
  EXPECT_EQ(bench.context.scanWord(), 1u);
  const nQVTNR100::tBoardAIConverter* converter = bench.board->ai->converter;
  EXPECT_EQ(bench.context.divisor(),
            c.secondDivisor ? converter->convertPeriodSeveralChannels : converter->convertPeriodOneChannel);
  EXPECT_EQ(bench.context.samples(), c.samples);
  EXPECT_EQ(bench.writtenCaldacs(), caldacsOf(c.self));
  expectConstants(c.self, [&](u32 k) { return bench.device->eeprom().workingConstant(k); });
  EXPECT_EQ(bench.caldacs.bagCodes.size(), c.selfBagCodes);
  EXPECT_EQ(bench.ai.adcControls, c.adcControl ? 1u : 0u);
}

TEST_P(tFamilyTest, ExternalCalibrationStoresItsConstantsAndConstant9InTheExternalSet) {
  const tFamilyCase& c = GetParam();
  tFamilyBench bench(c);
  // Taken before the calibration, to show afterwards that the new constant 9 went to the external
  // set and left the working one as it was.
  const u16 factoryReference = bench.device->eeprom().workingConstant(9);
  bench.calibrator->externalCalibrate(5.0, bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  EXPECT_EQ(bench.eeprom->getCurrentMode(), 14694u);
  EXPECT_EQ(bench.writtenCaldacs(), caldacsOf(c.external));
  expectConstants(c.external, [&](u32 k) { return bench.device->eeprom().externalConstant(k); });
  EXPECT_EQ(bench.device->eeprom().workingConstant(9), factoryReference);
  // Bag code 300 once, before constant 9 on every board but the 12-bit ones, whose second pass
  // sends it after.
  ASSERT_EQ(bench.caldacs.bagCodes, (std::vector<std::string>{"300 AI"}));
  // The position of constant 9 in the table is also its position among the recorded writes, since
  // the sequences were compared above. For t756xNoAoCalibrator it is 10, after five unipolar and
  // five bipolar constants; for the T10 boards it is 4.
  const size_t reference = std::find_if(c.external.begin(), c.external.end(), [](auto& s) { return s.first == 9; }) -
                           c.external.begin();
  // Compares two totals of caldac writes: the one at the bag code and the one at constant 9. The
  // bag code came first if its total is not the larger.
  EXPECT_EQ(bench.caldacs.bagCodeWrites[0] <= bench.constantWriteMarks()[reference], !c.secondDivisor);
}

INSTANTIATE_TEST_SUITE_P(Classes, tFamilyTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// A dead caldac in the middle of each family: the constants before it stay, none is written after
// it, and no bag code is sent.
struct tFailureCase {
  u32 family;
  i32 deadCaldac;
  // The number of entries that precede the dead caldac in the family's self table. For the T2 row
  // the table starts with caldacs 20, 22 and 32, so a dead 32 leaves two constants written.
  size_t constantsBefore;
};

class tFamilyFailureTest : public ::testing::TestWithParam<tFailureCase> {};

TEST_P(tFamilyFailureTest, ACaldacThatCannotBracketStopsEveryLaterWrite) {
  const tFailureCase& f = GetParam();
  const tFamilyCase& c = kFamilies[f.family];
  tFamilyBench bench(c);
  // The dead caldac is set after the bench is built, so the calibrator initializes normally and
  // fails when its search reaches this caldac.
  bench.circuit.deadCaldac = f.deadCaldac;
  bench.calibrator->selfCalibrate(bench.status);
  EXPECT_EQ(bench.status.getCode(), -200157);
  ASSERT_EQ(bench.constantWrites().size(), f.constantsBefore);
  // The constants written before the failure keep their new codes and the rest must still read
  // 128: a failed calibration is not rolled back.
  const tSources before(c.self.begin(), c.self.begin() + f.constantsBefore);
  expectConstants(before, [&](u32 k) { return bench.device->eeprom().workingConstant(k); });
  // The search did try the dead caldac, and no other caldac was touched after it failed.
  EXPECT_EQ(bench.caldacs.writes.back().caldac, f.deadCaldac);
  EXPECT_TRUE(bench.caldacs.bagCodes.empty());
  EXPECT_TRUE(bench.ao.writes.empty() || c.sweptCaldac < 0);
}

INSTANTIATE_TEST_SUITE_P(Families, tFamilyFailureTest,
                         ::testing::Values(tFailureCase{0, 21, 1},   // 756x: the unipolar fine gain
                                           tFailureCase{2, 23, 2},   // 12-bit: the fine pregain offset
                                           tFailureCase{4, 32, 2},   // T2: the unipolar ground offset
                                           tFailureCase{6, 33, 5},   // XT3: inside the bipolar step
                                           tFailureCase{7, 24, 3}),  // XT50: the unipolar postgain offset
                         [](const auto& info) { return std::string(kFamilies[info.param.family].name); });

// Calibrators that record the targets their AI steps receive.
template <class T>
class tTargetSpy : public T {
 public:
  // Records the target before it forwards, so the target is kept even if the step fails. The call
  // is qualified with T:: because a plain call would be virtual and end up here again.
  void calibrateAIUnipolar(f64 target, tStatus2& status) override {
    unipolar.push_back(target);
    T::calibrateAIUnipolar(target, status);
  }
  void calibrateAIBipolar(f64 target, tStatus2& status) override {
    bipolar.push_back(target);
    T::calibrateAIBipolar(target, status);
  }
  std::vector<f64> unipolar, bipolar;
};

// Serves the 12-bit classes, whose AI step takes a gain as well as a target; the pairs stay in
// call order, which the tests rely on to check the first and the second pass.
template <class T>
class tSweepSpy : public T {
 public:
  void calibrateAISwept(f64 target, f64 gain, tStatus2& status) override {
    sweeps.push_back({target, gain});
    T::calibrateAISwept(target, gain, status);
  }
  std::vector<std::pair<f64, f64>> sweeps;
};

TEST(t756xCalibratorTest, TheUnipolarTargetIsTwiceTheBipolarOne) {
  {
    // A copy of the row with another factory: the board and tables stay the same, but the
    // calibrator is the spy. The static_cast below is valid only because make builds exactly that
    // type.
    tFamilyCase c = kFamilies[0];
    c.make = maker<tTargetSpy<t756xCalibrator>>();
    tFamilyBench bench(c);
    bench.device->eeprom();  // constant 9 as the factory wrote it for 5.0 V: r = 16384
    auto* spy = static_cast<tTargetSpy<t756xCalibrator>*>(bench.calibrator.get());
    spy->selfCalibrate(bench.status);
    EXPECT_EQ(spy->unipolar, (std::vector<f64>{32768.0}));
    EXPECT_EQ(spy->bipolar, (std::vector<f64>{16384.0}));
  }
  tFamilyCase c = kFamilies[7];
  c.make = maker<tTargetSpy<tXT50Calibrator>>();
  tFamilyBench bench(c);
  auto* spy = static_cast<tTargetSpy<tXT50Calibrator>*>(bench.calibrator.get());
  spy->externalCalibrate(5.0, bench.status);
  // The target of 5.0 V on a 10 V span: 2^32 x 5 / (10 x 65535) = 32768 x 65536 / 65535, or about
  // 32768.5. The bipolar range spans twice as much, so its target is half of that, about 16384.25.
  const f64 k = 4294967296.0 * 5.0 / (10.0 * 65535.0);
  ASSERT_EQ(spy->unipolar.size(), 1u);
  EXPECT_DOUBLE_EQ(spy->unipolar[0], k);
  EXPECT_NEAR(k, 32768.5, 0.01);
  EXPECT_EQ(spy->bipolar, (std::vector<f64>{k * 0.5}));
}

TEST(t756xCalibratorTest, Constant9IsTheFreshReferenceReadingAndReproducesItInSelfCalibration) {
  tFamilyBench bench(kFamilies[1]);  // no AO step after constant 9
  bench.circuit.base[{261, 257}] = 16400.25;
  bench.calibrator->externalCalibrate(5.0, bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  const u16 stored = bench.device->eeprom().externalConstant(9);
  EXPECT_EQ(stored, 4160u);  // (16400.25 - 16384) x 256
  // The reading: 1000 samples of 261/257 at scan word 0 on +-10 V.
  const auto& last = bench.ai.readConfigs.back();
  // One reading of 256/256 follows the reference reading, which is why the latter is second from
  // the end. This holds for the chosen class because it has no AO step that would add readings
  // after constant 9.
  EXPECT_EQ(std::make_pair(last.first, last.second), std::make_pair(256u, 256u));
  const auto& reference = bench.ai.readConfigs[bench.ai.readConfigs.size() - 2];
  EXPECT_EQ(reference.first, 261u);
  EXPECT_EQ(reference.scanWord, 0u);
  EXPECT_EQ(reference.samples, 1000u);
  EXPECT_DOUBLE_EQ(tExactValue::toDouble(reference.range->high), 10.0);
  // The way back: 4160 / 256 + 16384 = 16400.25. The cast to i16 matters for references below the
  // nominal value, whose constants are negative but are stored as u16; -524, for example, is
  // stored as 65012.
  EXPECT_DOUBLE_EQ(referenceTarget756x(static_cast<i16>(stored)), 16400.25);
}

// The swept gain searches of the three classes that have one.
struct tSweptCase {
  u32 family;
  f64 gain;
  i32 code;
  u32 lastStimulusCode;  // 0: refused
};

// The gain inputs of a calibration, set from outside.
struct tGainInputsAccess : tTNBoardCalibrator {
  // A protected member cannot be called through a reference to the base, but a pointer to it may
  // be formed through the derived struct and then applied to any tTNBoardCalibrator. No object of
  // this struct is ever created.
  static void set(tTNBoardCalibrator& c, u32 a1, u32 a2, u32 b1, u32 b2) {
    (c.*(&tGainInputsAccess::setGainInputs))(a1, a2, b1, b2);
  }
};

class tSweptGainTest : public ::testing::TestWithParam<tSweptCase> {};

TEST_P(tSweptGainTest, OnlyGains05And1AreSweptToTheirEndVolts) {
  const tSweptCase& t = GetParam();
  const tFamilyCase& c = kFamilies[t.family];
  tFamilyBench bench(c);
  auto* calibrator = static_cast<tTN12BitCalibratorBase*>(bench.calibrator.get());
  // The sweep is called on its own here, so the test makes the preparations itself: the gain
  // inputs, the measurement settings, and the EEPROM manager opened and then started.
  tGainInputsAccess::set(*calibrator, 300, 261, 300, 256);
  bench.context.setMeasurement(1, 60, 1000);
  bench.eeprom->open(14693, bench.status);
  bench.eeprom->start(bench.status);
  calibrator->calibrateAISwept(1000.0, t.gain, bench.status);
  ASSERT_EQ(bench.status.getCode(), t.code);
  // A refused gain must leave the hardware alone, with no caldac write and no AI reading. Each
  // class reports its own source file and line, hence the table by name.
  if (t.code != 0) {
    static const std::map<std::string, std::pair<const char*, u32>> kSources = {
        {"tT10lc12BitCalibrator", {"source/qvmfxr/zrk/tarnseries/cal/calibrators/tT10lc12BitCalibrator", 142}},
        {"tT10lc12BitNoAoCalibrator", {"source/qvmfxr/zrk/tarnseries/cal/calibrators/tT10lc12BitNoAoCalibrator", 86}},
        {"tT2Calibrator", {"source/qvmfxr/zrk/tarnseries/cal/calibrators/tT2Calibrator", 191}},
    };
    EXPECT_STREQ(bench.status.getFile(), kSources.at(c.name).first);
    EXPECT_EQ(bench.status.getLine(), kSources.at(c.name).second);
    EXPECT_TRUE(bench.caldacs.writes.empty());
    EXPECT_EQ(bench.ai.reads, 0u);
    return;
  }
  // Holds the largest code written and not the final one, so a later write of a smaller code does
  // not change the result. The stimulus is caldac 37 on the board without AO and the AO channel on
  // the others.
  u32 last = 0;
  if (c.sweptCaldac == 37) {
    for (u32 code : bench.caldacs.writesTo(37)) last = std::max(last, code);
  } else {
    for (const auto& w : bench.ao.writes) last = std::max<u32>(last, w.code);
  }
  EXPECT_EQ(last, t.lastStimulusCode);
  // The gain reaches the search as its range: +-10 V at 0.5, +-5 V at 1.0.
  EXPECT_DOUBLE_EQ(tExactValue::toDouble(bench.ai.readConfigs[0].range->high), t.gain < 0.75 ? 10.0 : 5.0);
}

// The gain is compared with a small tolerance: 0.50000005 is still taken as 0.5 and ends at the
// same code 1842, while 1.0000002 is refused.
INSTANTIATE_TEST_SUITE_P(Gains, tSweptGainTest,
                         ::testing::Values(tSweptCase{2, 0.5, 0, 1842}, tSweptCase{2, 0.50000005, 0, 1842},
                                           tSweptCase{2, 1.0, 0, 816}, tSweptCase{2, 0.7, -50150, 0},
                                           tSweptCase{3, 0.5, 0, 239}, tSweptCase{3, 1.0, 0, 176},
                                           tSweptCase{3, 1.0000002, -50150, 0}, tSweptCase{4, 1.0, 0, 816},
                                           tSweptCase{4, 2.0, -50150, 0}));

TEST(tTN12BitCalibratorTest, TheBipolarStepAndStoreReferenceOnlyRaise) {
  tFamilyBench bench(kFamilies[4]);
  bench.calibrator->calibrateAIBipolar(2048.0, bench.status);
  EXPECT_EQ(bench.status.getCode(), -50150);
  EXPECT_STREQ(bench.status.getFile(), "source/qvmfxr/zrk/tarnseries/cal/calibrators/tTN12BitCalibratorBase");
  EXPECT_EQ(bench.status.getLine(), 92u);
  // A second, clean status, because the first still holds -50150 and an incoming error is kept, as
  // the calls further down show.
  tStatus2 store;
  bench.calibrator->storeReference(store);
  EXPECT_EQ(store.getCode(), -50256);
  EXPECT_EQ(store.getLine(), 219u);
  // Under an incoming error neither replaces it.
  bench.calibrator->storeReference(bench.status);
  EXPECT_EQ(bench.status.getCode(), -50150);
  EXPECT_TRUE(bench.caldacs.writes.empty());
  EXPECT_EQ(bench.ai.reads, 0u);
}

TEST(tTN12BitCalibratorTest, ExternalCalibrationSweepsAtGain05ThenAgainAtGain1FromTheNewConstant) {
  struct tCase {
    u32 family;
    // Constants count 1/256 of a code from the nominal 5.0 V. On the T10 boards 4.99 V is 1021.952
    // codes, 2.048 below 1024, and -2.048 x 256 gives -524. The T2 counts from 2048: -4.096 x 256
    // = -1048.576, stored as -1048. Both second targets come to 2043.90625.
    i32 constant;  // for 4.99 V against 5.0 V
    f64 secondTarget;
  };
  for (const tCase& t : {tCase{2, -524, 2.0 * (-524 / 256.0 + 1024.0)}, tCase{3, -524, 2.0 * (-524 / 256.0 + 1024.0)},
                         tCase{4, -1048, -1048 / 256.0 + 2048.0}}) {
    tFamilyCase c = kFamilies[t.family];
    if (t.family == 3) c.make = maker<tSweepSpy<tT10lc12BitNoAoCalibrator>>();
    else if (t.family == 2) c.make = maker<tSweepSpy<tT10lc12BitCalibrator>>();
    else c.make = maker<tSweepSpy<tT2Calibrator>>();
    tFamilyBench bench(c);
    // E: 1024 codes of 5.0 V on the 20 V span, R: 4.99 V.
    bench.circuit.base[{0, 8}] = -1024.0;
    bench.circuit.base[{300, 261}] = -1024.0 * 4.99 / 5.0;
    bench.calibrator->externalCalibrate(5.0, bench.status);
    ASSERT_EQ(bench.status.getCode(), 0) << c.name;
    auto* base = static_cast<tTN12BitCalibratorBase*>(bench.calibrator.get());
    EXPECT_EQ(base->referenceConstant(), t.constant) << c.name;
    EXPECT_EQ(bench.device->eeprom().externalConstant(9), static_cast<u16>(t.constant)) << c.name;
    std::vector<std::pair<f64, f64>> sweeps;
    // The three spies share no base that has sweeps, so the cast has to name the type that make
    // built for this family.
    if (t.family == 3) sweeps = static_cast<tSweepSpy<tT10lc12BitNoAoCalibrator>*>(base)->sweeps;
    else if (t.family == 2) sweeps = static_cast<tSweepSpy<tT10lc12BitCalibrator>*>(base)->sweeps;
    else sweeps = static_cast<tSweepSpy<tT2Calibrator>*>(base)->sweeps;
    // The first pass aims at the user's 5.0 V at gain 0.5, where a 20 V span puts it at 4096 x 5 /
    // 20 = 1024 codes. At gain 1 the span is 10 V and the target doubles, now worked out from the
    // constant just measured.
    EXPECT_EQ(sweeps, (std::vector<std::pair<f64, f64>>{{1024.0, 0.5}, {t.secondTarget, 1.0}})) << c.name;
    // The two reference readings: 10000-sample sweeps on +-10 V at scan word 1.
    std::set<std::pair<u32, u32>> measured;
    // The sample count picks out the reference readings, since the searches of these families
    // average 1000 samples. The set folds repeated readings of the same pair of inputs into one.
    for (const tAIConfig& r : bench.ai.readConfigs)
      if (r.samples == 10000) {
        measured.insert({r.first, r.second});
        EXPECT_EQ(r.scanWord, 1u);
        EXPECT_DOUBLE_EQ(tExactValue::toDouble(r.range->high), 10.0);
      }
    EXPECT_EQ(measured, (std::set<std::pair<u32, u32>>{{0, 8}, {0, 262}, {300, 261}, {300, 256}})) << c.name;
  }
}

// T must be the class of the given row, because the board comes from the row and the calibrator
// from T. Both encodings agree at 5.0 V: 2 x (0 / 256 + 1024) for the T10 and 0 / 256 + 2048 for
// the T2 are each 2048.
template <class T>
void expectFiveVoltsEncodesAsZeroAndTargets2048(u32 family) {
  tFamilyCase c = kFamilies[family];
  c.make = maker<tSweepSpy<T>>();
  tFamilyBench bench(c);
  auto* spy = static_cast<tSweepSpy<T>*>(bench.calibrator.get());
  EXPECT_EQ(spy->referenceToConstant(5.0, bench.status), 0) << c.name;
  EXPECT_EQ(spy->voltsToCode(5.0), 2048.0) << c.name;
  spy->selfCalibrate(bench.status);  // the factory's constant 9 is that of 5.0 V
  // Self-calibration sweeps once, at gain 1; the pass at gain 0.5 belongs to the external
  // calibration, which has to measure the reference first.
  EXPECT_EQ(spy->sweeps, (std::vector<std::pair<f64, f64>>{{2048.0, 1.0}})) << c.name;
}

TEST(tTN12BitCalibratorTest, FiveVoltsEncodesAsZeroAndSelfCalibrationTargets2048) {
  expectFiveVoltsEncodesAsZeroAndTargets2048<tT10lc12BitCalibrator>(2);
  expectFiveVoltsEncodesAsZeroAndTargets2048<tT2Calibrator>(4);
}

TEST(tXT3CalibratorTest, PresetsAndParksBeforeTheSearchesAndMeasuresTheReferenceVoltage) {
  tFamilyBench bench(kFamilies[6]);
  // The two references get clearly different voltages, so the 7.5 expected below can come only
  // from reading 261/257 and not from the 5.0 V passed in.
  bench.circuit.base[{261, 257}] = 7.5;
  bench.circuit.base[{0, 8}] = 5.0;
  bench.calibrator->externalCalibrate(5.0, bench.status);
  ASSERT_EQ(bench.status.getCode(), 0);
  const std::vector<tFakeCaldacs::tWrite> first(bench.caldacs.writes.begin(), bench.caldacs.writes.begin() + 6);
  EXPECT_EQ(first, (std::vector<tFakeCaldacs::tWrite>{{20, 128}, {21, 128}, {24, 128}, {25, 128}, {22, 128}, {23, 128}}));
  // The seventh write is the first one of a search, which starts caldac 20 at code 0, so all six
  // presets were made before any search began.
  EXPECT_EQ(bench.caldacs.writes[6], (tFakeCaldacs::tWrite{20, 0}));
  EXPECT_DOUBLE_EQ(static_cast<tXT3Calibrator*>(bench.calibrator.get())->referenceVolts(), 7.5);
  EXPECT_EQ(bench.device->eeprom().externalConstant(9), static_cast<u16>(encodeReference16Bit(7.5)));
  // Every search reading averages 10000 samples.
  for (const tAIConfig& r : bench.ai.readConfigs)
    if (r.scanWord == 1) {
      EXPECT_EQ(r.samples, 10000u);
    }
}

TEST(tXT50CalibratorTest, TheBipolarStepSettlesAfterItsPreset) {
  tFamilyBench bench(kFamilies[7]);
  // The step is called directly, without the unipolar one before it, so the first recorded write
  // is its own preset.
  bench.calibrator->calibrateAIBipolar(16384.0, bench.status);
  // The preset of 21, then the settle wait before the first search's first write.
  ASSERT_GE(bench.caldacs.writes.size(), 2u);
  EXPECT_EQ(bench.caldacs.writes[0], (tFakeCaldacs::tWrite{21, 128}));
  EXPECT_GE(bench.clock.sleepCount(), 1u);
}

TEST(tFamilyClassesTest, TheClassesAreCreatedByNameAndTheBaseIsAbstract) {
  // The classes can be created by name only after startup has registered them, and teardown has to
  // come last, once every created object has been given back.
  runStartup();
  for (const tFamilyCase& c : kFamilies) {
    const std::string name = std::string("nQVTNR100::") + c.name;
    tStatus2 s;
    iZRKBoardCalibrator* calibrator = createByName<iZRKBoardCalibrator>(name.c_str(), s);
    ASSERT_NE(calibrator, nullptr) << name;
    EXPECT_STREQ(calibrator->getClass()->getName(), name.c_str());
    EXPECT_NE(nQVORB100::castTo<tTNBoardCalibrator>(calibrator), nullptr);
    i32 code = 0;
    // An object created by name is given back through its class and not with a plain delete.
    calibrator->getClass()->deleteInstance(calibrator, code);
  }
  tStatus2 s;
  // The abstract base cannot be created: the result is null and the status carries the error, so a
  // caller has to check one of them before using the pointer.
  EXPECT_EQ(createByName<iZRKBoardCalibrator>("nQVTNR100::tTN12BitCalibratorBase", s), nullptr);
  EXPECT_EQ(s.getCode(), -88306);
  runTeardown();
}
}  // namespace
