// Signals on emulated inputs: their text forms, read or refused with the reason, and their volts
// over time.
#include <gtest/gtest.h>

#include <string>

#include "framework/host/tSignal.h"

namespace {
using nQVMHST100::tSignal;
using tShape = tSignal::tShape;

// A plain number is a constant whose volts go into the offset, with amplitude and frequency 0. The
// other shapes take amplitude, then hertz, then an offset that is 0 if left out.
TEST(Signal, ReadsEachForm) {
  struct tCase {
    const char* text;
    tShape shape;
    f64 amplitude, hz, offset;
  } const cases[] = {
      {"1.25", tShape::constant, 0.0, 0.0, 1.25},
      {"-3e-1", tShape::constant, 0.0, 0.0, -0.3},
      {"sine:2:5", tShape::sine, 2.0, 5.0, 0.0},
      {"sine:0.5:1000:-1.5", tShape::sine, 0.5, 1000.0, -1.5},
      {"square:1:50:0.25", tShape::square, 1.0, 50.0, 0.25},
      {"ramp:0:0.5", tShape::ramp, 0.0, 0.5, 0.0},
  };
  for (const tCase& c : cases) {
    tSignal signal;
    std::string reason;
    ASSERT_TRUE(nQVMHST100::readSignal(c.text, signal, reason)) << c.text << ": " << reason;
    EXPECT_EQ(signal.shape, c.shape) << c.text;
    EXPECT_DOUBLE_EQ(signal.amplitude, c.amplitude) << c.text;
    EXPECT_DOUBLE_EQ(signal.hz, c.hz) << c.text;
    EXPECT_DOUBLE_EQ(signal.offset, c.offset) << c.text;
    EXPECT_EQ(signal.constant(), c.shape == tShape::constant) << c.text;
  }
}

// Text without a colon gets the whole form explained; with one, the reason names the part at
// fault. An empty part still counts as given, so "sine::5" fails on its amplitude and not on the
// number of values. Values must be finite: 1e999 is beyond the range of f64 and is refused like
// nan and inf.
TEST(Signal, RefusesMistakesWithTheReasonAndLeavesTheSignal) {
  struct tCase {
    const char* text;
    const char* reason;
  } const cases[] = {
      {"", "'' is not a signal: VOLTS or SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp"},
      {"1.25V", "'1.25V' is not a signal: VOLTS or SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp"},
      {"nan", "'nan' is not a signal: VOLTS or SHAPE:AMPLITUDE:HZ[:OFFSET] with SHAPE sine, square or ramp"},
      {"triangle:1:5", "'triangle' is not a shape (sine, square or ramp)"},
      {"Sine:1:5", "'Sine' is not a shape (sine, square or ramp)"},
      {"sine:1", "sine takes AMPLITUDE:HZ[:OFFSET], 1 value given"},
      {"ramp:1:2:3:4", "ramp takes AMPLITUDE:HZ[:OFFSET], 4 values given"},
      {"sine:x:5", "the amplitude 'x' is not a number of volts"},
      {"sine::5", "the amplitude '' is not a number of volts"},
      {"square:-1:5", "the amplitude '-1' is negative (it is the peak about the offset)"},
      {"sine:1:0", "the frequency '0' is not a positive number of hertz"},
      {"sine:1:-5", "the frequency '-5' is not a positive number of hertz"},
      {"sine:1:inf", "the frequency 'inf' is not a positive number of hertz"},
      {"sine:1:5:", "the offset '' is not a number of volts"},
      {"sine:1:5:1e999", "the offset '1e999' is not a number of volts"},
  };
  for (const tCase& c : cases) {
    tSignal signal;
    // A value that differs from the default, so that a refused text that reset or partly filled
    // the signal would be noticed.
    signal.offset = 7.0;
    std::string reason;
    EXPECT_FALSE(nQVMHST100::readSignal(c.text, signal, reason)) << c.text;
    EXPECT_EQ(reason, c.reason) << c.text;
    EXPECT_EQ(signal.offset, 7.0) << c.text;
  }
}

TEST(Signal, GivesTheVoltsOfEachShapeOverTheCycle) {
  const tSignal constant{tShape::constant, 0.0, 0.0, 1.25};
  // At 0.05 s a quarter of the cycle has passed, giving 1 + 2 = 3 V, and at 0.15 s three quarters,
  // giving 1 - 2 = -1 V. 100.05 s is 500 whole cycles and a quarter, so it gives 3 V again.
  const tSignal sine{tShape::sine, 2.0, 5.0, 1.0};      // 0.2 s a cycle
  // The high half comes first: -0.5 + 1 = 0.5 V until 0.05 s, then -0.5 - 1 = -1.5 V. The samples
  // at 0.049 and 0.051 s lie on either side of the step, where rounding cannot decide the result.
  const tSignal square{tShape::square, 1.0, 10.0, -0.5};  // 0.1 s a cycle
  // Rises from -2 V to 2 V in 1 s, so 0.999 s gives -2 + 4 x 0.999 = 1.996 V. At 1.0 s the next
  // cycle has begun and the value is back at -2 V.
  const tSignal ramp{tShape::ramp, 2.0, 1.0, 0.0};
  struct tCase {
    const tSignal& signal;
    f64 seconds, volts;
  } const cases[] = {
      {constant, 0.0, 1.25},  {constant, 1e6, 1.25},
      {sine, 0.0, 1.0},       {sine, 0.05, 3.0},     {sine, 0.1, 1.0},   {sine, 0.15, -1.0}, {sine, 100.05, 3.0},
      {square, 0.0, 0.5},     {square, 0.049, 0.5},  {square, 0.051, -1.5}, {square, 0.101, 0.5},
      {ramp, 0.0, -2.0},      {ramp, 0.25, -1.0},    {ramp, 0.5, 0.0},   {ramp, 0.999, 1.996}, {ramp, 1.0, -2.0},
  };
  for (const tCase& c : cases) EXPECT_NEAR(c.signal.at(c.seconds), c.volts, 1e-9) << c.seconds;
}
}  // namespace
