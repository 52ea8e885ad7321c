/*
 * Runs the two conversion functions of the analog model, DAC code to volts and volts to ADC code,
 * over tables of cases on a 10 V range. Each table starts with ideal converters and ends with rows
 * that carry gain or offset errors, and a trace message identifies the row that fails.
 */
#include "emulator/tAnalogModel.h"

#include <gtest/gtest.h>

using namespace nTarnEmu;

TEST(AnalogModel, DACCodesToVolts) {
  struct tCase {
    u16 code;
    u32 bits;
    tDACCoding coding;
    // Gain error is a fraction and offset is in volts: 0x4000 with {0.01, 0.0} gives 5 * 1.01 =
    // 5.05 V. Code 0 with {0.01, 0.003} must give exactly 0.003 V, so the offset is added after
    // the gain.
    tConverterErrors errors;
    f64 volts;
  };
  const tConverterErrors none{};
  const tCase cases[] = {
      {0x0000, 16, tDACCoding::kTwosComplement, none, 0.0},
      {0x7FFF, 16, tDACCoding::kTwosComplement, none, 10.0 * 32767 / 32768},
      {0x8000, 16, tDACCoding::kTwosComplement, none, -10.0},
      {0x4000, 16, tDACCoding::kTwosComplement, none, 5.0},
      {0x0800, 12, tDACCoding::kTwosComplement, none, -10.0},  // bit 11 is the sign of a 12-bit code
      {0xF7FF, 12, tDACCoding::kTwosComplement, none, 10.0 * 2047 / 2048},  // bits above 12 are not seen
      {0x0800, 12, tDACCoding::kOffsetBinary, none, 0.0},
      {0x0000, 12, tDACCoding::kOffsetBinary, none, -10.0},
      {0x4000, 16, tDACCoding::kTwosComplement, {0.01, 0.0}, 5.05},
      {0x4000, 16, tDACCoding::kTwosComplement, {0.0, -0.002}, 4.998},
      {0x0000, 16, tDACCoding::kTwosComplement, {0.01, 0.003}, 0.003},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << c.code << std::dec << " bits " << c.bits);
    EXPECT_NEAR(dacVoltage(c.code, c.bits, c.coding, 10.0, c.errors), c.volts, 1e-12);
  }
}

TEST(AnalogModel, VoltsToADCCodes) {
  struct tCase {
    f64 volts;
    u32 bits;
    bool unipolar;
    // Errors act on the voltage before it becomes a code: 5 V with a gain error of 0.5 converts as
    // 7.5 V, and 7.5 / 10 * 32768 is 0x6000.
    tConverterErrors errors;
    u16 code;
  };
  const tConverterErrors none{};
  const tCase cases[] = {
      {0.0, 16, false, none, 0x0000},
      {5.0, 16, false, none, 0x4000},
      {-10.0, 16, false, none, 0x8000},
      {10.0, 16, false, none, 0x7FFF},   // clamped at the top code
      {-12.0, 12, false, none, 0xF800},  // clamped, sign-extended 12-bit code
      {5.0, 12, false, none, 0x0400},
      {5.0, 16, true, none, 0x8000},
      {-1.0, 16, true, none, 0x0000},
      {5.0, 16, false, {0.0, 0.00030517578125}, 0x4001},  // one code of offset
      {5.0, 16, false, {0.5, 0.0}, 0x6000},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volts << " V, " << c.bits << " bits");
    EXPECT_EQ(adcCode(c.volts, c.bits, c.unipolar, 10.0, c.errors), c.code);
  }
}
