#pragma once
// A signal on an emulated input, as a function of time, and its text forms: "VOLTS",
// "sine:AMPLITUDE:HZ[:OFFSET]", "square:AMPLITUDE:HZ[:OFFSET]", "ramp:AMPLITUDE:HZ[:OFFSET]".
#include <string>
#include <string_view>

#include "framework/pal/tTypes.h"

namespace nQVMHST100 {
struct tSignal {
  enum class tShape { constant, sine, square, ramp };
  tShape shape = tShape::constant;
  f64 amplitude = 0.0;  // peak volts about the offset (0 for a constant)
  f64 hz = 0.0;         // cycles per second (0 for a constant)
  f64 offset = 0.0;     // volts; a constant's value

  // The volts at `seconds` from the start of the run. A sine starts at the offset rising; a square
  // is high for the first half of each cycle; a ramp rises from offset - amplitude to offset +
  // amplitude over each cycle and falls back at once.
  f64 at(f64 seconds) const;
  bool constant() const { return shape == tShape::constant; }
};

// Reads one of the text forms above into `signal`; false with what is wrong in `reason`, a phrase
// to follow the argument ("the frequency '0' is not a positive number of hertz"). Numbers are
// finite decimals; an amplitude is not negative, a frequency is above 0.
bool readSignal(std::string_view text, tSignal& signal, std::string& reason);
}  // namespace nQVMHST100
