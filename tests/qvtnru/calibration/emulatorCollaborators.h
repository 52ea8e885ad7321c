/*
 * One tWindows holds three mappings of a board's bus, and the AI, AO and caldac managers keep a
 * reference to it, so it must outlive them. Settings travel either through registers or through
 * fields: configureChannel of the AI manager leaves the coding and the sample count for the next
 * readAverages, and selectCaldac puts a number in a register that write relies on without naming
 * the caldac again. Configuration must therefore come before reading, and selection before
 * writing.
 */
#pragma once
// AI, AO and caldac managers that drive an emulated board through its bus windows, as the
// framework's supervisors do: a channel configuration loads the calibration scan memory, a reading
// strobes conversions and averages the FIFO's codes, an AO code goes to the DAC register and a
// caldac write to the calibration circuit. They do nothing under an error.
#include <cmath>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/busAccess.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"

namespace nEmulatorCollaborators {
using nQVMDBG100::tStatus2;
using nQVTNR100::tExactInterval;
using nTarnEmu::tCalibrationCircuit;

// Owns its mappings until destruction. Share it by reference, since the destructor of a copy would
// unmap the same three again, and keep the board alive longer, because the destructor uses its
// bus.
class tWindows {
 public:
  explicit tWindows(nTarnEmu::tBoard& board) : board_(board) {
    i32 code = 0;
    board_window = board.bus().map(0, 0, 0, 0, &code);
    zrk = board.bus().map(nQVZRK200::tMemMappedZRK::kWindowIndex, 0, 0, 0, &code);
    calibration = board.bus().map(tCalibrationCircuit::kWindowIndex, 0, 0, 0, &code);
  }
  ~tWindows() {
    board_.bus().unmap(&board_window, nullptr);
    board_.bus().unmap(&zrk, nullptr);
    board_.bus().unmap(&calibration, nullptr);
  }
  void put(u32 offset, u16 value) { nQVPAL100::busWrite16(calibration->base + offset, value); }

  nTarnEmu::tBoard& board_;
  nQVPAL100::tBusMapping* board_window = nullptr;
  nQVPAL100::tBusMapping* zrk = nullptr;
  nQVPAL100::tBusMapping* calibration = nullptr;
};

class tEmulatorAI : public nQVTNR100::iAIRuntimeManager {
 public:
  explicit tEmulatorAI(tWindows& windows) : w_(windows) {}
  void open(tStatus2&) override {}
  // Scans of several channels are not emulated: the call answers -50256, but leaves an earlier
  // fatal code in place.
  void configureScan(u32, u32, const tExactInterval*, u32, u32, u32, const nQVPAL100::tVector<u32>&, tStatus2& status,
                     u32, u32) override {
    if (!status.isFatal()) status.setCode(-50256);
  }
  // The unnamed arguments have no effect here; the coding comes from the range's lower limit
  // alone.
  void configureChannel(u32 first, u32 second, const tExactInterval* range, u32, u32, u32 samples, tStatus2& status,
                        u32, u32, u32) override {
    if (status.isFatal()) return;
    const f64 high = range ? nQVTNR100::tExactValue::toDouble(range->high) : 0.0;
    // The limit goes out as whole microvolts in two 16-bit halves: 5 V is 5000000, or 0x4C4B40, so
    // the low register gets 0x4B40 and the high one 0x004C. Rounding keeps a product just below a
    // whole number from losing a microvolt.
    const u32 microvolts = static_cast<u32>(std::lround(high * 1e6));
    // A null range counts as unipolar with an upper limit of 0.
    bipolar_ = range && range->low.mantissa < 0;
    samples_ = samples;
    w_.put(tCalibrationCircuit::kScanControl, 1);
    w_.put(tCalibrationCircuit::kScanPositive, static_cast<u16>(first));
    w_.put(tCalibrationCircuit::kScanNegative, static_cast<u16>(second));
    w_.put(tCalibrationCircuit::kScanRangeLow, static_cast<u16>(microvolts));
    w_.put(tCalibrationCircuit::kScanRangeHigh, static_cast<u16>(microvolts >> 16));
    w_.put(tCalibrationCircuit::kScanFlags, bipolar_ ? 0 : 1);
    // The append follows the pair, range and coding writes, so that the entry is complete when it
    // is taken.
    w_.put(tCalibrationCircuit::kScanAppend, 0);
  }
  u32 readRaw(u8*, tStatus2&) override { return 0; }
  // Gives one average, for the pair configured last. Under a fatal status *out keeps its old
  // value; with no samples configured it becomes 0.
  void readAverages(f64* out, tStatus2& status) override {
    if (status.isFatal()) return;
    f64 sum = 0.0;
    for (u32 i = 0; i < samples_; ++i) {
      // Each strobe is followed by one FIFO read, so no code is left over for the next reading.
      nQVPAL100::busWrite16(w_.zrk->base + nQVZRK200::tMemMappedZRK::kStrobeOffset, 1);
      const u16 code = nQVPAL100::busRead16(w_.board_window->base + nTarnEmu::tBoard::kAIFIFODataOffset);
      // The same bits mean different codes: 0xFFFF counts as -1 when bipolar and as 65535 when
      // unipolar.
      sum += bipolar_ ? f64(static_cast<i16>(code)) : f64(code);
    }
    *out = samples_ ? sum / samples_ : 0.0;
    ++reads;
  }
  void close(tStatus2&) override {}
  void setSampleSize(u32, tStatus2&) override {}
  u32 getSampleSize(tStatus2&) override { return 2; }
  void getBuffer(u8**, tStatus2&) override {}
  void sendADCControl(tStatus2&) override {}

  // Counts completed readAverages calls, not conversions.
  u32 reads = 0;

 private:
  tWindows& w_;
  bool bipolar_ = true;
  u32 samples_ = 0;
};

class tEmulatorAO : public nQVTNR100::iAORuntimeManager {
 public:
  explicit tEmulatorAO(tWindows& windows) : w_(windows) {}
  // The AO word selects the coding: 1 bipolar, 0 unipolar.
  void configureChannel(u32 channel, u32, u32 word3, u32, u32, u32 groundReference, tStatus2& status) override {
    if (status.isFatal()) return;
    // A set bit means unipolar. The register takes all channels at once, so the mask is
    // remembered: with channel 1 unipolar (binary 10), configuring channel 0 as bipolar must still
    // write binary 10.
    polarity_ = word3 == 1 ? (polarity_ & ~(1u << channel)) : (polarity_ | (1u << channel));
    w_.put(tCalibrationCircuit::kAOPolarity, static_cast<u16>(polarity_));
    // This register has no channel part, so the last configured channel decides it.
    w_.put(tCalibrationCircuit::kAOGroundReference, static_cast<u16>(groundReference ? 1 : 0));
  }
  void writeCode(u32 channel, u16 code, tStatus2& status) override {
    if (status.isFatal()) return;
    // DAC registers lie two bytes apart, so channel 1 is at offset 2 from channel 0.
    nQVPAL100::busWrite16(w_.board_window->base + nTarnEmu::tBoard::kDACDataOffset + 2 * channel, code);
  }
  void stopAll(tStatus2&) override {}

 private:
  tWindows& w_;
  u32 polarity_ = 0;
};

class tEmulatorCaldacs : public nQVTNR100::iCaldacRuntimeManager {
 public:
  explicit tEmulatorCaldacs(tWindows& windows) : w_(windows) {}
  void open(tStatus2&) override {}
  void selectCaldac(i32 caldac, tStatus2& status, u32, u32) override {
    if (!status.isFatal()) w_.put(tCalibrationCircuit::kCaldacNumber, static_cast<u16>(caldac));
  }
  void write(u32 value, tStatus2& status) override {
    if (!status.isFatal()) w_.put(tCalibrationCircuit::kCaldacData, static_cast<u16>(value));
  }
  // The bag codes are only noted in bagCodes; no register is written, so the emulated caldacs keep
  // their codes.
  void sendCode301ToAllBags(tStatus2& status) override { record(status, "301 all"); }
  void sendCode301ToAIBag(tStatus2& status) override { record(status, "301 AI"); }
  void sendCode301ToAOBags(tStatus2& status) override { record(status, "301 AO"); }
  void sendCode300ToAllBags(tStatus2& status) override { record(status, "300 all"); }
  void sendCode300ToAIBag(tStatus2& status) override { record(status, "300 AI"); }
  void sendCode300ToAOBags(tStatus2& status) override { record(status, "300 AO"); }
  void close(tStatus2&) override {}

  std::vector<std::string> bagCodes;

 private:
  void record(tStatus2& status, const char* what) {
    if (!status.isFatal()) bagCodes.push_back(what);
  }
  tWindows& w_;
};
}  // namespace nEmulatorCollaborators
