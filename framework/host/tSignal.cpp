/*
 * Reads a signal from text and computes its voltage at a given time. readSignal takes a bare
 * number as a constant and otherwise splits the text at its colons, checking the shape, the number
 * of values and then each value. The caller's signal is assigned only once everything has passed,
 * so a failure leaves it unchanged and gives a reason.
 */
#include "framework/host/tSignal.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace nQVMHST100 {
namespace {
constexpr const char* kForms = "VOLTS or SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp";

struct tShapeName {
  const char* name;
  tSignal::tShape shape;
};
constexpr tShapeName kShapes[] = {
    {"sine", tSignal::tShape::sine}, {"square", tSignal::tShape::square}, {"ramp", tSignal::tShape::ramp}};

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// A finite number, all of `text`.
bool finite(std::string_view text, f64& out) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, out);
  // from_chars stops at the first character it cannot use, so reaching the end rejects "5V". It
  // also accepts "inf" and "nan", which isfinite rejects.
  return error == std::errc() && at == end && std::isfinite(out);
}
}  // namespace

f64 tSignal::at(f64 seconds) const {
  const f64 cycles = seconds * hz;
  // floor rounds down for negative times as well: at 1 Hz, -0.25 s gives phase 0.75.
  const f64 phase = cycles - std::floor(cycles);  // [0, 1) of the current cycle
  switch (shape) {
    case tShape::constant: return offset;
    case tShape::sine: return offset + amplitude * std::sin(2.0 * std::numbers::pi * phase);
    // With amplitude 2 and offset 1 this is 3 V in the first half of the cycle and -1 V in the
    // second.
    case tShape::square: return offset + (phase < 0.5 ? amplitude : -amplitude);
    // Rises from offset - amplitude at phase 0, through the offset at 0.5, and drops back when the
    // next cycle starts.
    case tShape::ramp: return offset + amplitude * (2.0 * phase - 1.0);
  }
  return offset;
}

bool readSignal(std::string_view text, tSignal& signal, std::string& reason) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    tSignal constant;
    if (!finite(text, constant.offset)) {
      reason = quoted(text) + " is not a signal: " + kForms;
      return false;
    }
    signal = constant;
    return true;
  }
  const std::string_view name = text.substr(0, colon);
  const tShapeName* shape = nullptr;
  for (const tShapeName& s : kShapes)
    if (name == s.name) shape = &s;
  if (!shape) {
    reason = quoted(name) + " is not a shape (sine, square or ramp)";
    return false;
  }
  std::string_view fields[4];
  std::size_t count = 0;
  // Inside the loop count is the index of the current field, hence the increment after it:
  // "sine:1:50" breaks at index 1 and ends with 2. Fields past the fourth are counted but not
  // stored.
  for (std::string_view rest = text.substr(colon + 1);; ++count) {
    const std::size_t next = rest.find(':');
    if (count < 4) fields[count] = rest.substr(0, next);
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  ++count;
  // Empty fields count too: "sine:" has one value and is refused here, while "sine:1:" has two and
  // fails at the frequency.
  if (count < 2 || count > 3) {
    reason = std::string(shape->name) + " takes AMPLITUDE:HZ[:OFFSET], " + std::to_string(count) +
             (count == 1 ? " value" : " values") + " given";
    return false;
  }
  tSignal read;
  read.shape = shape->shape;
  if (!finite(fields[0], read.amplitude)) {
    reason = "the amplitude " + quoted(fields[0]) + " is not a number of volts";
    return false;
  }
  if (read.amplitude < 0.0) {
    reason = "the amplitude " + quoted(fields[0]) + " is negative (it is the peak about the offset)";
    return false;
  }
  // Zero hertz is refused here, although an amplitude of zero passes.
  if (!finite(fields[1], read.hz) || read.hz <= 0.0) {
    reason = "the frequency " + quoted(fields[1]) + " is not a positive number of hertz";
    return false;
  }
  // An offset left out keeps the default of tSignal.
  if (count == 3 && !finite(fields[2], read.offset)) {
    reason = "the offset " + quoted(fields[2]) + " is not a number of volts";
    return false;
  }
  signal = read;
  return true;
}
}  // namespace nQVMHST100
