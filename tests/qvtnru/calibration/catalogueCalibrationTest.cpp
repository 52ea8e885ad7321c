// Every board of the catalogue, emulated from a mis-calibrated, noisy start and calibrated through
// the local board's calibration manager with its own calibrator class. A calibrated board reads its
// reference and ground within one LSB, and every caldac a step table searched stands within one
// code of its target: the quantity the step measures, taken from the emulator's noiseless model,
// changes sign between the codes either side of it. The unipolar sets are checked loaded into their
// caldacs; the swept gain searches show in the stimulus they sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEmulatedDevice.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/clock.h"
#include "qvtnru/calibration/t7524Calibrator.h"
#include "qvtnru/calibration/t756xCalibrator.h"
#include "qvtnru/calibration/tT10lc12BitCalibrator.h"
#include "qvtnru/calibration/tT10lc12BitNoAoCalibrator.h"
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"
#include "qvtnru/calibration/tT10lcAddedAoCalibrator.h"
#include "qvtnru/calibration/tT2Calibrator.h"
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"
#include "qvtnru/calibration/tXT3Calibrator.h"
#include "qvtnru/calibration/tXT50Calibrator.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "tests/helpers/tStartedLibrary.h"

namespace {
using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nTarnEmu::tCalibrationCircuit;
using nTarnEmu::tCalibrationScanEntry;
using tSteps = std::span<const tCalibrationStep>;

constexpr f64 kExternalReference = 7.0;
constexpr u32 kReferenceConstant = 9;

// The step tables each calibrator class runs, in its order.
const std::map<std::string, std::vector<tSteps>>& stepTables() {
  static const std::map<std::string, std::vector<tSteps>> tables = {
      {"t7524Calibrator", {tT10lc16BitCalibrator::kAIBipolarSteps, t7524Calibrator::kAOBipolarSteps}},
      {"tT10lc16BitCalibrator", {tT10lc16BitCalibrator::kAIBipolarSteps, tT10lc16BitCalibrator::kAOBipolarSteps}},
      {"tT10lcAddedAoCalibrator",
       {tT10lc16BitCalibrator::kAIBipolarSteps, tT10lcAddedAoCalibrator::kAOBipolarSteps}},
      {"tT10lc16BitNoAoCalibrator", {tT10lc16BitCalibrator::kAIBipolarSteps}},
      {"tKSCalibrator", {tT10lc16BitCalibrator::kAIBipolarSteps}},
      {"tQUBX2730Calibrator", {tT10lc16BitCalibrator::kAIBipolarSteps}},
      {"t756xCalibrator",
       {t756xCalibrator::kAIUnipolarSteps, t756xCalibrator::kAIBipolarSteps, t756xCalibrator::kAOUnipolarSteps,
        t756xCalibrator::kAOBipolarSteps}},
      {"t756xNoAoCalibrator", {t756xCalibrator::kAIUnipolarSteps, t756xCalibrator::kAIBipolarSteps}},
      {"tT10lc12BitCalibrator", {tT10lc12BitCalibrator::kAISweptSteps, tT10lc12BitCalibrator::kAOBipolarSteps}},
      {"tT10lc12BitNoAoCalibrator", {tT10lc12BitNoAoCalibrator::kAISweptSteps}},
      {"tT2Calibrator",
       {tT2Calibrator::kAISweptGainSteps, tT2Calibrator::kAIUnipolarSteps, tT2Calibrator::kAISweptPostgainSteps,
        tT2Calibrator::kAOUnipolarSteps, tT10lc12BitCalibrator::kAOBipolarSteps}},
      {"tT2noAOCalibrator",
       {tT2Calibrator::kAISweptGainSteps, tT2Calibrator::kAIUnipolarSteps, tT2Calibrator::kAISweptPostgainSteps,
        tT10lc12BitCalibrator::kAOBipolarSteps}},
      {"tXT3Calibrator",
       {tXT3Calibrator::kAIBipolarOffsetSteps, tXT3Calibrator::kAIUnipolarSteps,
        tXT3Calibrator::kAIBipolarPostgainSteps, tXT3Calibrator::kAOUnipolarSteps,
        tT10lcAddedAoCalibrator::kAOBipolarSteps}},
      {"tXT50Calibrator",
       {tXT50Calibrator::kAIUnipolarSteps, tXT50Calibrator::kAIBipolarSteps, tXT50Calibrator::kAOBipolarSteps}},
  };
  return tables;
}

bool searches(const tCalibrationStep& s) {
  return s.kind != eCalibrationStep::kPreset && s.kind != eCalibrationStep::kPresetAndSettle;
}
bool isAOStep(const tCalibrationStep& s) {
  return s.kind == eCalibrationStep::kAOGain || s.kind == eCalibrationStep::kAOOffset ||
         s.kind == eCalibrationStep::kAOLinearity;
}
bool isSweep(const tCalibrationStep& s) {
  return s.kind == eCalibrationStep::kAIGainBySweepingAO || s.kind == eCalibrationStep::kAIGainBySweepingCaldac;
}

std::string shortName(const char* className) {
  const std::string name = className;
  const size_t colon = name.rfind(':');
  return colon == std::string::npos ? name : name.substr(colon + 1);
}

using nTestSupport::tStartedLibrary;

// One emulated board, mis-calibrated and noisy, with the calibration manager attached.
class tCatalogueBench {
 public:
  tCatalogueBench(const tBoardDescriptor* board, f64 adcOffset)
      : ranges_(nullptr, nullptr, nullptr, board) {
    nTarnEmu::tEmulatedDeviceOptions options;
    options.deviceNumber = 5;
    options.adcErrors = nTarnEmu::tBoardOptions::forProduct(board->productID).adcErrors;
    options.adcErrors->offset += adcOffset;
    std::string error;
    device_ = nTarnEmu::tEmulatedDevice::create(board->productID, options, error);
    if (!device_) {
      ADD_FAILURE() << error;
      return;
    }
    circuit().applyFactoryErrors();
    circuit().setNoise(0x5EED);
    tStatus2 s;
    proxy_ = std::make_unique<nQVMRL120::tDriverProxy>(device_->board().deviceGUID(), nullptr, s);
    manager_ = std::make_unique<tTarnSeriesCalibrationManager>();
    manager_->initialize(device_->board().deviceGUID(), board, *proxy_, s);
    EXPECT_EQ(s.getCode(), 0);
    const auto found = stepTables().find(shortName(board->calibration->calibratorClass));
    if (found == stepTables().end()) {
      ADD_FAILURE() << "no step tables for " << board->calibration->calibratorClass;
    } else {
      for (tSteps t : found->second) steps_.insert(steps_.end(), t.begin(), t.end());
    }
  }
  ~tCatalogueBench() { manager_.reset(); }

  bool ready() const { return manager_ && !steps_.empty(); }
  tCalibrationCircuit& circuit() { return device_->board().calibration(); }
  const nTarnEmu::tBoardModel& model() const { return device_->board().model(); }
  nTarnEmu::tEEPROMImage& eeprom() { return device_->eeprom(); }
  nTarnEmu::tBoard& emulated() { return device_->board(); }
  bool hasAO() const { return model().dacCount > 0; }

  std::vector<u16> constants() {
    std::vector<u16> out;
    for (u32 k = 0; k <= tCalibrationCircuit::kLastCaldac; ++k) out.push_back(eeprom().workingConstant(k));
    return out;
  }
  // The constant indexes the step tables write.
  std::set<u32> tableConstants() const {
    std::set<u32> out;
    for (const tCalibrationStep& s : steps_)
      if (s.constant != kNoConstant) out.insert(s.constant);
    return out;
  }

  // The board's range for a calibration gain, in volts (its upper end).
  f64 rangeHigh(f32 gain, u32 polarity) const {
    tStatus2 s;
    const tExactInterval* range = ranges_.findRangeForGain(gain, polarity, s);
    return tExactValue::toDouble(range->high);
  }
  f64 codesPerVolt(f32 gain, u32 polarity) const {
    const f64 codes = std::ldexp(1.0, static_cast<int>(model().adcBits) - (polarity == kPolarityBipolar ? 1 : 0));
    return codes / rangeHigh(gain, polarity);
  }
  // The code of a pair on the range of `gain`, as the model has it; `asRead`: on a unipolar range
  // the mean of what the converter gives with its noise there, held at zero from below.
  f64 code(u32 positive, u32 negative, f32 gain, u32 polarity, bool asRead = false) {
    tCalibrationScanEntry e;
    e.positive = positive;
    e.negative = negative;
    e.rangeHigh = rangeHigh(gain, polarity);
    e.unipolar = polarity != kPolarityBipolar;
    const f64 x = circuit().idealCode(e);
    return e.unipolar && asRead ? meanAtTheFloor(x) : x;
  }
  // E[max(0, round(x + n))], n the converter's triangular noise on (-1, 1).
  static f64 meanAtTheFloor(f64 x) {
    if (x > 3.0) return x;
    auto cdf = [](f64 t) {
      if (t <= -1.0) return 0.0;
      if (t <= 0.0) return (t + 1.0) * (t + 1.0) / 2.0;
      if (t < 1.0) return 1.0 - (1.0 - t) * (1.0 - t) / 2.0;
      return 1.0;
    };
    f64 mean = 0.0;
    for (i32 k = 1; k <= 6; ++k) mean += k * (cdf(k + 0.5 - x) - cdf(k - 0.5 - x));
    return mean;
  }
  f64 ground(f32 gain, u32 polarity, bool asRead = false) { return code(256, 256, gain, polarity, asRead); }
  f64 referenceVolts() { return circuit().inputVolts(261) - circuit().inputVolts(257); }
  // The reference the gain searches aim at: the one constant 9 of the working set holds.
  f64 storedReferenceVolts() {
    return nTarnEmu::referenceVoltsOf(static_cast<i16>(eeprom().workingConstant(kReferenceConstant)),
                                      nTarnEmu::referenceEncodingOf(model().productID));
  }
  // The reference reading less its ideal code.
  f64 referenceError(f32 gain, u32 polarity) {
    return code(261, 257, gain, polarity) - referenceVolts() * codesPerVolt(gain, polarity);
  }

  // The output of a DAC at a raw code, with its polarity as the step's AO word sets it.
  f64 aoVolts(u32 dac, u32 code) {
    return circuit().aoVolts(dac, static_cast<u16>(code), emulated().dacErrors(dac));
  }
  void setAOPolarity(bool unipolar) {
    circuit().window().write16(tCalibrationCircuit::tWindowMap::kAOPolarity, unipolar ? 3 : 0);
  }

  // What a searching step measures, less its target, without noise.
  f64 residual(const tCalibrationStep& s) {
    const u32 pol = s.polarity;
    switch (s.kind) {
      case eCalibrationStep::kAIGain:
      case eCalibrationStep::kAIGainBySweepingAO:
      case eCalibrationStep::kAIGainBySweepingCaldac:
        return code(261, 257, s.gain, pol) - ground(s.gain, pol) - storedReferenceVolts() * codesPerVolt(s.gain, pol);
      case eCalibrationStep::kAIOffset:
        return ground(s.gain, pol);  // a working point's target gives way to zero once the step is done
      case eCalibrationStep::kAIPregainOffset:
        return pregain(s) - s.target;
      case eCalibrationStep::kAIPostgainOffset:
        return ground(s.gain, pol, true) - pregain(s) * s.gain - s.target;
      case eCalibrationStep::kAOGain:
        return (aoVolts(s.aoChannel, s.code1) - aoVolts(s.aoChannel, s.code2)) * codesPerVolt(s.gain, pol) -
               s.target;
      case eCalibrationStep::kAOOffset:
        return aoVolts(s.aoChannel, 0) * codesPerVolt(s.gain, kPolarityBipolar) - s.target;
      case eCalibrationStep::kAOLinearity:
        return (aoVolts(s.aoChannel, s.code1) - aoVolts(s.aoChannel, s.code2)) *
                   codesPerVolt(s.gain, kPolarityBipolar) -
               s.target;
      default:
        return 0.0;
    }
  }
  f64 pregain(const tCalibrationStep& s) {
    return (ground(s.gain, s.polarity, true) - ground(s.gainA, s.polarity, true)) / (s.gain - s.gainA);
  }

  // A residual this small counts as zero: for the gain searches, one unit of constant 9 (the target
  // is known to no better).
  f64 zeroBand(const tCalibrationStep& s) {
    if (s.kind != eCalibrationStep::kAIGain && !isSweep(s)) return 1e-9;
    const i16 c9 = static_cast<i16>(eeprom().workingConstant(kReferenceConstant));
    const nTarnEmu::tReferenceEncoding encoding = nTarnEmu::referenceEncodingOf(model().productID);
    return (nTarnEmu::referenceVoltsOf(static_cast<i16>(c9 + 1), encoding) - nTarnEmu::referenceVoltsOf(c9, encoding)) *
           codesPerVolt(s.gain, s.polarity);
  }

  // The step's target lies within one code of its caldac: the residual changes sign (or vanishes)
  // between the codes either side.
  ::testing::AssertionResult withinOneCode(const tCalibrationStep& s) {
    const u32 k = s.caldac;
    const u16 c = circuit().caldacCode(k);
    const u32 top = (1u << circuit().caldacWidth(k)) - 1u;
    auto at = [&](u32 code) {
      circuit().setCaldac(k, static_cast<u16>(code));
      const f64 r = residual(s);
      circuit().setCaldac(k, c);
      return r;
    };
    const f64 band = zeroBand(s);
    auto sign = [band](f64 r) { return std::fabs(r) <= band ? 0 : (r < 0.0 ? -1 : 1); };
    const int below = sign(at(c > 0 ? c - 1 : c)), here = sign(at(c)), above = sign(at(c < top ? c + 1 : c));
    if (here == 0 || below * above <= 0)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "caldac " << k << " at " << c << " (constant " << s.constant
                                         << "): residual " << at(c > 0 ? c - 1 : c) << ", " << at(c) << ", "
                                         << at(c < top ? c + 1 : c);
  }

  // Checks every searching step of the given sets in the caldacs as they stand.
  void expectSearchesWithinOneCode(const std::function<bool(const tCalibrationStep&)>& inSet) {
    for (const tCalibrationStep& s : steps_) {
      if (!searches(s) || s.constant == kNoConstant || !inSet(s) || (isAOStep(s) && !hasAO())) continue;
      EXPECT_TRUE(withinOneCode(s));
    }
  }

  // The working set as the caldacs hold it: each constant stored under its own caldac, checked.
  void expectWorkingSetCalibrated() {
    const f32 gain = 1.0f;
    EXPECT_NEAR(referenceError(gain, kPolarityBipolar), 0.0, 1.0);
    EXPECT_NEAR(ground(gain, kPolarityBipolar), 0.0, 1.0);
    for (const tCalibrationStep& s : steps_)
      if (searches(s) && s.constant == s.caldac) {
        EXPECT_EQ(eeprom().workingConstant(s.constant), circuit().caldacCode(s.caldac)) << s.constant;
      }
    setAOPolarity(false);
    expectSearchesWithinOneCode([](const tCalibrationStep& s) { return s.constant == s.caldac; });
  }

  // The unipolar sets (stored under constants of their own) loaded into their caldacs and checked.
  // False when the board's tables have none.
  bool expectUnipolarSetsCalibrated() {
    auto unipolarSet = [](const tCalibrationStep& s) { return searches(s) && s.constant != s.caldac; };
    bool any = false;
    for (const tCalibrationStep& s : steps_)
      if (unipolarSet(s) && s.constant != kNoConstant && (!isAOStep(s) || hasAO())) {
        circuit().setCaldac(s.caldac, eeprom().workingConstant(s.constant));
        any = true;
      }
    if (!any) return false;
    setAOPolarity(true);
    expectSearchesWithinOneCode(unipolarSet);
    EXPECT_NEAR(referenceError(1.0f, kPolarityUnipolar) - ground(1.0f, kPolarityUnipolar), 0.0, 1.0);
    EXPECT_NEAR(ground(1.0f, kPolarityUnipolar), 0.0, 1.0);
    return true;
  }

  // Distinct levels of 0.9 V and up that the swept stimulus took: AO channel 0 (bipolar), or caldac 37
  // on boards without AO (-10 V at code 0, 20 V over its 256 codes). The AO steps write no level
  // between 0.9 and 4.5 V.
  size_t sweptLevels() {
    std::set<u32> levels;
    auto inSweep = [](f64 volts) { return volts >= 0.9 && volts <= 4.51; };
    if (hasAO()) {
      for (const auto& w : emulated().dacLog())
        if (w.dac == 0 && inSweep(nTarnEmu::dacVoltage(w.code, model().dacBits, model().dacCoding,
                                                       model().aoFullScale, {})))
          levels.insert(w.code);
    } else {
      for (const auto& w : circuit().caldacLog())
        if (w.caldac == tT10lc12BitNoAoCalibrator::kStimulusCaldac && inSweep(w.code * 20.0 / 256.0 - 10.0))
          levels.insert(w.code);
    }
    return levels.size();
  }
  bool sweeps() const {
    return std::any_of(steps_.begin(), steps_.end(), isSweep);
  }

  void selfCalibrate(tStatus2& status) { manager_->selfCalibrate(status); }
  void externalCalibrate(tStatus2& status) {
    emulated().connectExternalReference(kExternalReference);
    u32 token = 0;
    manager_->openSession(u"", token, status);
    manager_->externalCalibrate(kExternalReference, status);
    tStatus2 closing;
    manager_->closeSession(status.isFatal() ? 1 : 0, token, closing);
    status.merge(closing);
  }

 private:
  tStartedLibrary library_;
  nQVPAL100::tVirtualClock clock_;
  nQVPAL100::tScopedClock useClock_{clock_};
  tDACCalibrator ranges_;
  std::unique_ptr<nTarnEmu::tEmulatedDevice> device_;
  std::unique_ptr<nQVMRL120::tDriverProxy> proxy_;
  std::unique_ptr<tTarnSeriesCalibrationManager> manager_;
  std::vector<tCalibrationStep> steps_;  // of the class's step tables, in its order
};

std::string boardName(u32 index) {
  std::string name(kBoardDescriptorTable[index]->modelName);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

class tCatalogueCalibrationTest : public ::testing::TestWithParam<u32> {
 protected:
  const tBoardDescriptor* board() const { return kBoardDescriptorTable[GetParam()]; }
  // The constants that differ from `before`, less constant 9.
  static std::set<u32> changed(const std::vector<u16>& before, const std::vector<u16>& after) {
    std::set<u32> out;
    for (u32 k = 0; k < before.size(); ++k)
      if (before[k] != after[k] && k != kReferenceConstant) out.insert(k);
    return out;
  }
  void expectCalibrated(tCatalogueBench& bench, const std::vector<u16>& before) {
    bench.expectWorkingSetCalibrated();
    const std::set<u32> written = changed(before, bench.constants());
    const std::set<u32> allowed = bench.tableConstants();
    for (u32 k : written) EXPECT_TRUE(allowed.count(k)) << "constant " << k << " is in no step table";
    const bool unipolar = bench.expectUnipolarSetsCalibrated();
    const std::string calibrator = shortName(board()->calibration->calibratorClass);
    if (calibrator.rfind("t756x", 0) == 0 || calibrator == "tXT50Calibrator") {
      EXPECT_TRUE(unipolar);
    }
    if (bench.sweeps()) {
      EXPECT_GE(bench.sweptLevels(), 10u);
    }
  }
};

TEST_P(tCatalogueCalibrationTest, SelfCalibrationLeavesTheBoardCalibrated) {
  tCatalogueBench bench(board(), 0.0);
  ASSERT_TRUE(bench.ready());
  ASSERT_GT(std::fabs(bench.referenceError(1.0f, kPolarityBipolar)), 2.0);  // an error to remove
  const std::vector<u16> before = bench.constants();
  tStatus2 status;
  bench.selfCalibrate(status);
  ASSERT_EQ(status.getCode(), 0);
  expectCalibrated(bench, before);
}

TEST_P(tCatalogueCalibrationTest, ExternalCalibrationLeavesTheBoardCalibrated) {
  tCatalogueBench bench(board(), 0.0);
  ASSERT_TRUE(bench.ready());
  tStatus2 status;
  bench.selfCalibrate(status);
  ASSERT_EQ(status.getCode(), 0);
  const std::vector<u16> before = bench.constants();
  bench.externalCalibrate(status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(bench.eeprom().workingConstant(kReferenceConstant), bench.eeprom().externalConstant(kReferenceConstant));
  expectCalibrated(bench, before);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, tCatalogueCalibrationTest, ::testing::Range(0u, kBoardCount),
                         [](const auto& info) { return boardName(info.param); });

// An input offset beyond what the pregain caldacs trim: the search of the first of them cannot
// bracket. The gain constants searched before it keep what they found; nothing after it is written.
struct tFailureCase {
  u32 productID;
  f64 offsetVolts;
  std::set<u32> kept;
};
void PrintTo(const tFailureCase& c, std::ostream* os) { *os << std::hex << c.productID; }

class tCatalogueFailureTest : public ::testing::TestWithParam<tFailureCase> {};

TEST_P(tCatalogueFailureTest, AnUnbracketedSearchKeepsTheConstantsBeforeItAndWritesNoneAfter) {
  tStatus2 lookup;
  tCatalogueBench bench(findBoard(GetParam().productID, lookup), GetParam().offsetVolts);
  ASSERT_TRUE(bench.ready());
  const std::vector<u16> before = bench.constants();
  tStatus2 status;
  bench.selfCalibrate(status);
  EXPECT_EQ(status.getCode(), kStatusSelfCalibrationCannotBracket);
  std::set<u32> written;
  const std::vector<u16> after = bench.constants();
  for (u32 k = 0; k < before.size(); ++k)
    if (before[k] != after[k]) written.insert(k);
  EXPECT_EQ(written, GetParam().kept);
  if (bench.hasAO()) {
    EXPECT_EQ(bench.circuit().caldacCode(37), 128u);  // no AO search ran
  }
}

INSTANTIATE_TEST_SUITE_P(Families, tCatalogueFailureTest,
                         ::testing::Values(tFailureCase{0x2C80, 0.02, {20}},        // 16-bit
                                           tFailureCase{0x1330, 0.05, {30, 31}},    // 756x
                                           tFailureCase{0x2A70, 0.05, {20}},        // 12-bit
                                           tFailureCase{0x1350, 0.05, {20}},        // 12-bit, 10 V span
                                           tFailureCase{0x18B0, 0.05, {20, 21}},    // XT3
                                           tFailureCase{0x0162, 0.05, {30, 31}}));  // XT50
}  // namespace
