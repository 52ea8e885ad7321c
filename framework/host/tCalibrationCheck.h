#pragma once
// Whether an emulated board reads true with the caldac codes it holds, as a calibration must leave
// it: the onboard reference against AI ground within `codes` of what the reference is taken to be,
// and ground within `codes` of 0, both at gain 1 without noise. A calibration on a board with
// converter noise reaches one code; without noise each average stops at a whole code of the +-10 V
// range, two at gain 1.
#include <cmath>
#include <cstdio>
#include <string>

#include "emulator/tBoardModel.h"
#include "emulator/tCalibrationCircuit.h"

namespace nQVMHST100 {
class tCalibrationCheck {
 public:
  static constexpr f64 kGainOneRange = 5.0;  // the +-5 V range the calibration measures at gain 1

  tCalibrationCheck(const nTarnEmu::tBoardModel& model, const nTarnEmu::tCalibrationCircuit& circuit,
                    f64 referenceVolts, f64 codes = 1.0)
      : model_(model), circuit_(circuit), referenceVolts_(referenceVolts), codes_(codes) {}

  // The board's reading of a pair of inputs at gain 1, in codes.
  f64 reading(u32 positive, u32 negative) const {
    nTarnEmu::tCalibrationScanEntry entry;
    entry.positive = positive;
    entry.negative = negative;
    entry.rangeHigh = kGainOneRange;
    return circuit_.idealCode(entry);
  }
  f64 referenceTarget() const {
    return referenceVolts_ * std::ldexp(1.0, static_cast<int>(model_.adcBits)) / (2 * kGainOneRange);
  }
  // "reference 32702.46, ground -0.00".
  std::string readings() const {
    return "reference " + fixed(reading(nTarnEmu::kInputReference, nTarnEmu::kInputAIGround)) + ", ground " +
           fixed(reading(nTarnEmu::kInputAOGround, nTarnEmu::kInputAOGround));
  }
  bool calibrated() const {
    return std::abs(reading(nTarnEmu::kInputReference, nTarnEmu::kInputAIGround) - referenceTarget()) <= codes_ &&
           std::abs(reading(nTarnEmu::kInputAOGround, nTarnEmu::kInputAOGround)) <= codes_;
  }
  static std::string fixed(f64 value, int digits = 2) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
  }

 private:
  const nTarnEmu::tBoardModel& model_;
  const nTarnEmu::tCalibrationCircuit& circuit_;
  f64 referenceVolts_;
  f64 codes_;
};
}  // namespace nQVMHST100
