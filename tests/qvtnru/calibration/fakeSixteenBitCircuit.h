#pragma once
// A small linear model of a 16-bit family board for the recording fakes: AI codes from the input
// pair, the range and the AI caldacs; AO loopback volts from the DAC codes and the AO caldacs. Each
// caldac starts off its ideal code by a set amount, so every search has work to do; one caldac can
// be made dead (no effect) so that its search cannot bracket.
#include <cmath>

#include "tests/qvtnru/calibration/calibrationFakes.h"

namespace nCalibrationFakes {
struct tSixteenBitCircuit {
  tFakeCaldacs& caldacs;
  tFakeAO& ao;
  u32 dacBits = 12;
  f64 referenceVolts = 4.99;
  f64 externalVolts = 7.0;
  i32 deadCaldac = -1;
  // Per-caldac steps.
  static constexpr f64 kGainStep = 0.0005;       // 20: relative AI gain
  static constexpr f64 kPregainStep = 2e-4;      // 22, coarse, volts at the input
  static constexpr f64 kPregainFineStep = 2e-5;  // 23
  static constexpr f64 kPostgainStep = 2e-3;     // 24, volts at the gain-1 scale
  static constexpr f64 kAOGainStep = 0.0005;     // 37/47 coarse, 38/48 fine (a tenth)
  static constexpr f64 kAOOffsetStep = 1e-3;     // 39/49 coarse, 36/46 also fine offset (a hundredth)
  static constexpr f64 kLinearityStep = 5e-5;    // 36/46 on codes with the top bit set

  f64 step(i32 caldac, f64 perCode, f64 ideal = 128.0) const {
    return caldac == deadCaldac ? 0.0 : (f64(caldacs.code(caldac)) - ideal) * perCode;
  }
  f64 aiGain() const { return 1.0 + step(20, kGainStep, 145.0); }
  f64 pregain() const { return step(22, kPregainStep, 112.5) + step(23, kPregainFineStep); }
  f64 postgain() const { return step(24, kPostgainStep, 153.0); }

  f64 aoVolts(u32 channel) const {
    const i32 base = channel == 0 ? 36 : 46;
    const u16 raw = ao.codes.count(channel) ? ao.codes.at(channel) : 0;
    const u32 top = 1u << (dacBits - 1);
    const i32 code = i32(raw & ((1u << dacBits) - 1)) - ((raw & top) ? i32(1u << dacBits) : 0);
    const f64 gain = 1.0 + step(base + 1, kAOGainStep, 120.0) + step(base + 2, kAOGainStep / 10, 128.0);
    const f64 offset = step(base + 3, kAOOffsetStep, 140.0) + step(base, kAOOffsetStep / 100, 128.0);
    const f64 linearity = (raw & top) ? step(base, kLinearityStep, 100.0) : 0.0;
    return f64(code) / f64(top) * 10.0 * gain + offset + linearity;
  }

  f64 inputVolts(const tAIConfig& c) const {
    if (c.first == 261 && c.second == 257) return referenceVolts;
    if ((c.first == 0 && c.second == 8) || (c.first == 301 && c.second == 300)) return externalVolts;
    if (c.first == 300 && c.second == 0x100) return aoVolts(0);
    if (c.first == 301 && c.second == 0x100) return aoVolts(1);
    return 0.0;  // the grounded pair
  }

  // 6553.6 codes per volt at gain 1 (+-5 V), the range's gain from its upper end.
  f64 read(const tAIConfig& c) const {
    const f64 high = c.range ? nQVTNR100::tExactValue::toDouble(c.range->high) : 0.0;
    const f64 gain = high > 0.0 ? 5.0 / high : 0.0;
    return 6553.6 * (gain * aiGain() * (inputVolts(c) + pregain()) + postgain());
  }

  void install(tFakeAI& ai) {
    ai.circuit = [this](const tAIConfig& c) { return read(c); };
  }
};
}  // namespace nCalibrationFakes
