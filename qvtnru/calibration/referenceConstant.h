#pragma once
// EEPROM constant 9, the onboard reference, in the encoding of each calibrator family, and the
// self-calibration target each family derives from it. The constant is stored as 16 bits and read
// back as a signed 16-bit value.
#include "framework/pal/tTypes.h"

namespace nQVTNR100 {

// Truncation towards zero; a value that is not finite gives 0 and one beyond 32 bits its nearest
// bound, so that no conversion is undefined whatever a failed measurement left.
constexpr i32 truncateReference(f64 value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<i32>(value);
}

// The 16-bit family and the XT3 boards: the reference voltage V on the 65536-codes-per-10-V scale.
constexpr i32 encodeReference16Bit(f64 volts) { return truncateReference((volts * 65536.0 / 10.0 - 32768.0) * 256.0); }
constexpr f64 referenceTarget16Bit(i16 constant) { return constant / 256.0 + 32768.0; }

// The 756x family and the XT50 board: the reference reading r of the calibrated input; the
// bipolar target is r, the unipolar one 2r.
constexpr i32 encodeReference756x(f64 reading) { return truncateReference((reading - 16384.0) * 256.0); }
constexpr f64 referenceTarget756x(i16 constant) { return constant / 256.0 + 16384.0; }

// The 12-bit boards with the 20 V span.
constexpr i32 encodeReference12Bit(f64 volts) { return truncateReference((volts * 4096.0 / 20.0 - 1024.0) * 256.0); }
constexpr f64 referenceTarget12Bit(i16 constant) { return 2.0 * (constant / 256.0 + 1024.0); }

// The T2 boards with the 10 V span.
constexpr i32 encodeReferenceT2(f64 volts) { return truncateReference((volts * 4096.0 / 10.0 - 2048.0) * 256.0); }
constexpr f64 referenceTargetT2(i16 constant) { return constant / 256.0 + 2048.0; }
}  // namespace nQVTNR100
