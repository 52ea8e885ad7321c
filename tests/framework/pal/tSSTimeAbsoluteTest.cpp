// The platform time's conversion to seconds and its difference.
#include <gtest/gtest.h>

#include "framework/pal/tSSTimeAbsolute.h"

namespace {
using nQVPAL100::tSSTimeAbsolute;
// Half a second, since the fraction counts in units of 2^-64 s.
constexpr u64 kHalf = u64{1} << 63;

TEST(SSTimeAbsolute, ToSecondsReadsTheWholeSecondsWithTheirSignAndTheFraction) {
  // The low word, the fraction, comes first in the braces and the whole seconds second.
  const struct {
    tSSTimeAbsolute t;
    f64 seconds;
  } cases[] = {
      {{0, 0}, 0.0},
      {{kHalf, 3}, 3.5},
      {{kHalf >> 1, 0}, 0.25},
      {{kHalf, ~u64(0)}, -0.5},  // -1 s + 0.5 s
      {{0, 3881314917}, 3881314917.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(nQVPAL100::toSeconds(c.t), c.seconds) << c.t.high;
}

TEST(SSTimeAbsolute, ADifferenceBorrowsFromTheWholeSecondsAndKeepsSubMicrosecondPrecisionOfLargeTimes) {
  const tSSTimeAbsolute later{kHalf >> 1, 3881314918};    // .25 s
  const tSSTimeAbsolute earlier{kHalf, 3881314917};       // .5 s
  EXPECT_DOUBLE_EQ(nQVPAL100::toSeconds(later - earlier), 0.75);
  EXPECT_DOUBLE_EQ(nQVPAL100::toSeconds(earlier - later), -0.75);
  // 2^44 / 2^64 is 2^-20 s, about 9.5367e-7. A double near 3.9e9 has steps of about 4.8e-7, so the
  // tolerance of 1e-10 holds only if the times are subtracted before the conversion.
  const tSSTimeAbsolute tick{earlier.low + (u64{1} << 44), earlier.high};  // about 1 us later
  EXPECT_NEAR(nQVPAL100::toSeconds(tick - earlier), 9.5367e-7, 1e-10);
}
}  // namespace
