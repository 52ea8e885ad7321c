// The typed lookups into the framework's calibration context.
#include <gtest/gtest.h>

#include "framework/cal/tCalibrationContext.h"

using nQVAVL100::tValue;
using nQVCAL100::tCalibrationContext;
using nQVMDBG100::tStatus2;

namespace {
TEST(tCalibrationContextTest, LooksUpTheStoredIDExactly) {
  tCalibrationContext context;
  ASSERT_TRUE(context.set(10757, tValue<i32>(-3)));
  ASSERT_TRUE(context.set(8960, tValue<f64>(7.25)));
  ASSERT_TRUE(context.set(8962, tValue<u32>(5)));
  ASSERT_TRUE(context.set(8962, tValue<u32>(6)));  // replaced

  tStatus2 s;
  EXPECT_EQ(context.getI32Attribute(10757, s), -3);
  // The second set for 8962 overwrote the first, so the lookup gives 6 and not 5. It was stored as
  // u32 and still answers the i32 lookup.
  EXPECT_EQ(context.getI32Attribute(8962, s), 6);
  EXPECT_EQ(context.getF64Attribute(s), 7.25);
  EXPECT_EQ(s.getCode(), 0);

  // Absent, between two stored IDs.
  EXPECT_EQ(context.getI32Attribute(8961, s), -1);
  // A failed i32 lookup shows in two places: the returned -1 and this code. Since -1 could also be
  // a stored value, the status decides.
  EXPECT_EQ(s.getCode(), -50150);
  EXPECT_STREQ(s.getFile(), "includes/qvcal/tCalibrationContext");
  EXPECT_EQ(s.getLine(), 308);
  // An incoming error answers without looking.
  EXPECT_EQ(context.getI32Attribute(10757, s), -1);
  // The status still holds -50150 from the 8961 lookup, so even the stored 8960 gives 0.0 and not
  // 7.25.
  EXPECT_EQ(context.getF64Attribute(s), 0.0);
}

TEST(tCalibrationContextTest, AMissingReferenceVoltageReportsItsOwnLine) {
  tCalibrationContext context;
  // An f64 under the neighbouring ID must not stand in for the absent 8960: the lookup goes by ID,
  // not by type.
  context.set(8961, tValue<f64>(1.0));
  tStatus2 s;
  EXPECT_EQ(context.getF64Attribute(s), 0.0);
  EXPECT_EQ(s.getCode(), -50150);
  EXPECT_EQ(s.getLine(), 444);
}
}  // namespace
