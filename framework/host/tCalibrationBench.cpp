/*
 * Prepares an emulated board for calibration and runs one on it. Opening finds the model, emulates
 * the board on its image, loads the circuit's caldacs from the image's working constants and sets
 * the virtual clock to the present. The other methods need a successful open, since they use the
 * device without testing it. A run puts the calibration on a worker thread while the calling
 * thread reports progress from the circuit's caldac log.
 */
#include "framework/host/tCalibrationBench.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "emulator/sixteenBitFamily.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

namespace nQVMHST100 {
namespace {
using tCircuit = nTarnEmu::tCalibrationCircuit;
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
constexpr u64 kConverterNoiseSeed = 0x5EED;
constexpr auto kProgressPeriod = std::chrono::milliseconds(50);
}  // namespace

void setUpCalibrationCircuit(nTarnEmu::tEmulatedDevice& device) {
  tCircuit& circuit = device.board().calibration();
  circuit.applyFactoryErrors();
  // A converter's own noise dithers its averages, so a reference measured on the +-10 V range
  // keeps the precision of the gain-1 range it calibrates (without it each average stops at a
  // whole code there, two codes at gain 1).
  circuit.setNoise(kConverterNoiseSeed);
  for (u32 k = tCircuit::kFirstCaldac; k <= tCircuit::kLastCaldac; ++k)
    circuit.setCaldac(k, device.eeprom().workingConstant(k));
  // Comes after the loop so that the setup's own writes are not counted as progress of a
  // calibration.
  circuit.clearCaldacLog();
}

bool tCalibrationBench::open(const tStateBoard& board, const std::string& directory, std::string& failure) {
  model_ = nTarnEmu::findBoardModel(board.productID);
  if (!model_) {
    failure = "no emulated board has the product ID " + std::to_string(board.productID);
    return false;
  }
  std::string error;
  device_ = emulateStateBoard(board, directory, error);
  if (!device_) {
    failure = std::string("cannot emulate the ") + model_->modelName + ": " + error;
    return false;
  }
  deviceNumber_ = board.deviceNumber;
  setUpCalibrationCircuit(*device_);
  clock_.setOrigin(nQVPAL100::realClock().absoluteTime());
  return true;
}

tCalibrationCheck tCalibrationBench::check() const {
  return tCalibrationCheck(*model_, device_->board().calibration(),
                           nTarnEmu::onboardReferenceVolts(model_->productID, nTarnEmu::tFactoryErrors::kReferenceVolts));
}

std::vector<u16> tCalibrationBench::constants() const {
  std::vector<u16> out;
  for (u32 k = tCircuit::kFirstCaldac; k <= tCircuit::kLastCaldac; ++k) out.push_back(device_->eeprom().workingConstant(k));
  return out;
}

// Position i stands for caldac kFirstCaldac + i, so with 20 as the first, a change at position 4
// is reported as caldac 24. Positions beyond the shorter list are not compared.
std::string tCalibrationBench::constantsChanged(const std::vector<u16>& before) const {
  const std::vector<u16> now = constants();
  std::string text;
  for (std::size_t i = 0; i < now.size() && i < before.size(); ++i)
    if (now[i] != before[i])
      text += (text.empty() ? "" : " ") + std::to_string(tCircuit::kFirstCaldac + i) + "=" + std::to_string(now[i]);
  return text.empty() ? "none" : text;
}

std::u16string tCalibrationBench::password() const {
  const std::vector<u8> bytes = device_->eeprom().contents();
  std::u16string text;
  for (u32 at = tLayout::kPasswordRecord; at + 1 < tLayout::kPasswordRecord + tLayout::kRecordSize; at += 2) {
    // Each unit is stored low byte first: bytes 0x41, 0x00 give 'A'. A zero unit ends the text, or
    // else the end of the record does.
    const char16_t unit = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

void tCalibrationBench::connectExternalReference(f64 volts) { device_->board().connectExternalReference(volts); }

void tCalibrationBench::run(const std::function<void()>& calibration,
                            const std::function<void(std::size_t, bool)>& progress) {
  const tCircuit& circuit = device_->board().calibration();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Put in use within the worker, for as long as the calibration lasts; the polling loop below
    // sleeps in real time.
    nQVPAL100::tScopedClock use(clock_);
    calibration();
    done = true;
  });
  while (!done) {
    progress(circuit.caldacLog().size(), false);
    std::this_thread::sleep_for(kProgressPeriod);
  }
  worker.join();
  // After the join the log no longer grows from this calibration, so this count is final. It is
  // reported even when the calibration ends before the first poll.
  progress(circuit.caldacLog().size(), true);
}
}  // namespace nQVMHST100
