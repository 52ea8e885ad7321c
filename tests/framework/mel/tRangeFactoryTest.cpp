// Range objects made from static descriptors: sharing, what they let through and how they coerce.
#include "framework/mel/tRangeFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nQVMDBG100::tStatus2;
using namespace nQVMEL200;

namespace {
constexpr f64 kInf = std::numeric_limits<f64>::infinity();
constexpr f64 kNaN = std::numeric_limits<f64>::quiet_NaN();

// Makes the range for a descriptor, coerces one value and checks both the code and the value left
// behind. For a refused value, expected is the input itself, since a refusal must not alter it.
template <class T, class F>
void expectCoerce(const F& flyweight, T in, T expected, i32 expectedCode) {
  tStatus2 status;
  const iRange<T>* range = tRangeFactory::getRangeInstancePtr(flyweight, status);
  // Ends this helper only, before range is used; the calling test goes on.
  ASSERT_NE(range, nullptr);
  T value = in;
  range->coerce(value, 6166, &flyweight, status);
  EXPECT_EQ(status.getCode(), expectedCode) << "value " << in;
  // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
  if (std::isnan(static_cast<f64>(expected)))
    EXPECT_TRUE(std::isnan(static_cast<f64>(value)));
  else
    EXPECT_EQ(value, expected) << "value " << in;
}
}  // namespace

TEST(RangeFactory, SharesOneRangePerDescriptorAndNoticesChangedContents) {
  // The maximum lies below the minimum, so at first the range holds no value at all.
  tContinuousRangeFlyweight<f64> bridge{1e-7, 0.0, 0};
  tStatus2 status;
  const iRange<f64>* first = tRangeFactory::getRangeInstancePtr(bridge, status);
  // Compared with itself later rather than with a fixed number, because the factory's ranges are
  // shared with the other tests of the program.
  const u32 count = tRangeFactory::getRangeCount();
  EXPECT_EQ(tRangeFactory::getRangeInstancePtr(bridge, status), first);
  EXPECT_EQ(tRangeFactory::getRangeCount(), count);
  EXPECT_FALSE(first->contains(350.0));

  // Start-up opens the upper bound before any range is made from it in practice; a range made
  // earlier keeps the old contents, a later request gets the new ones.
  bridge.maximum = kInf;
  // The descriptor's address is the same but its contents are not, so sharing must depend on the
  // contents too.
  const iRange<f64>* opened = tRangeFactory::getRangeInstancePtr(bridge, status);
  EXPECT_NE(opened, first);
  EXPECT_TRUE(opened->contains(1e300));
  // The lower bound of 1e-7 is unchanged and still keeps 0 out.
  EXPECT_FALSE(opened->contains(0.0));
  EXPECT_FALSE(first->contains(350.0));
  EXPECT_EQ(status.getCode(), 0);
}

TEST(RangeFactory, ContinuousRangesRejectWhatLiesOutside) {
  // Both bounds belong to the range: 2 and 4095 pass, 1 and 5000 are refused and stay as they are.
  // Continuous ranges do not pull a value to the nearest bound.
  const tContinuousRangeFlyweight<u32> counts{2, 4095, 0};
  expectCoerce<u32>(counts, 2u, 2u, 0);
  expectCoerce<u32>(counts, 4095u, 4095u, 0);
  expectCoerce<u32>(counts, 5000u, 5000u, kStatusValueOutOfRange);
  expectCoerce<u32>(counts, 1u, 1u, kStatusValueOutOfRange);

  const tContinuousRangeFlyweight<u64> samples{0, 2048, 13};
  expectCoerce<u64>(samples, 2048u, 2048u, 0);
  expectCoerce<u64>(samples, 2049u, 2049u, kStatusValueOutOfRange);

  const tContinuousRangeFlyweight<f64> open{1e-7, kInf, 0};
  expectCoerce<f64>(open, 1e308, 1e308, 0);
  expectCoerce<f64>(open, 0.0, 0.0, kStatusValueOutOfRange);
  // NaN compares false with both bounds, so a check that merely looked for "below" or "above"
  // would let it through.
  expectCoerce<f64>(open, kNaN, kNaN, kStatusValueOutOfRange);
}

TEST(RangeFactory, DiscreteRangesMoveByTheirCodeWords) {
  static const f64 lows[] = {-10.0, -5.0, -1.0, -0.2, 0.0};
  static const f64 highs[] = {0.1, 0.5, 1.0, 5.0, 10.0};
  // Lower limits move down so that the span still covers the request: -3 becomes -5 and 2 becomes
  // 0. Nothing lies below -12, so the second word moves it up to -10.
  const tDiscreteRangeFlyweight<f64> lowLimits{lows, 5, 0, kCoerceDown, kCoerceUp};
  // The mirror image for upper limits: 3 becomes 5 and 0.05 becomes 0.1, while 12 is past the end
  // and comes down to 10.
  const tDiscreteRangeFlyweight<f64> highLimits{highs, 5, 0, kCoerceUp, kCoerceDown};
  const tDiscreteRangeFlyweight<f64> exact{highs, 5, 0, 0, 0};
  struct {
    const tDiscreteRangeFlyweight<f64>* range;
    f64 in;
    f64 out;
    i32 code;
  } cases[] = {
      {&lowLimits, -5.0, -5.0, 0},   {&lowLimits, -3.0, -5.0, 0},  {&lowLimits, -12.0, -10.0, 0},
      {&lowLimits, 2.0, 0.0, 0},     {&highLimits, 3.0, 5.0, 0},   {&highLimits, 12.0, 10.0, 0},
      {&highLimits, 0.05, 0.1, 0},   {&exact, 1.0, 1.0, 0},        {&exact, 3.0, 3.0, kStatusValueOutOfRange},
      {&lowLimits, kNaN, kNaN, kStatusValueOutOfRange},
  };
  for (const auto& c : cases) expectCoerce<f64>(*c.range, c.in, c.out, c.code);

  // Enumeration values are matched exactly; 10280 is refused and not moved to 10230.
  static const i32 modes[] = {10150, 10230};
  const tDiscreteRangeFlyweight<i32> enumeration{modes, 2, 0, 0, 0};
  expectCoerce<i32>(enumeration, 10230, 10230, 0);
  expectCoerce<i32>(enumeration, 10280, 10280, kStatusValueOutOfRange);
}

TEST(RangeFactory, StringRangesIgnoreCaseAndGiveTheListedSpelling) {
  static const char16_t* const names[] = {u"PFI0", u"RTSI0"};
  // The code words allow moving, but for strings they have no effect on a name that is not listed:
  // "PFI1" below is refused.
  const tDiscreteRangeFlyweight<const char16_t*> terminals{names, 2, 0, kCoerceDown, kCoerceUp};
  tStatus2 status;
  const auto* range = tRangeFactory::getRangeInstancePtr(terminals, status);
  ASSERT_NE(range, nullptr);
  nQVTVXS100::tCaseInsensitiveBasicString value(u"pfi0");
  EXPECT_TRUE(range->contains(value));
  // The value is accepted in any case and then rewritten as the descriptor spells it.
  range->coerce(value, 4488, &terminals, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(value.view() == u"PFI0");

  nQVTVXS100::tCaseInsensitiveBasicString other(u"PFI1");
  range->coerce(other, 4488, &terminals, status);
  EXPECT_EQ(status.getCode(), kStatusValueOutOfRange);
  EXPECT_TRUE(other.view() == u"PFI1");
}

TEST(RangeFactory, AllocationFailureGivesNoRange) {
  static const u32 values[] = {1, 2, 3};
  // A descriptor that was not used before, as an existing range would be shared without the
  // allocation that is meant to fail.
  const tDiscreteRangeFlyweight<u32> fresh{values, 3, 0, 0, 0};
  tStatus2 status;
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(tRangeFactory::getRangeInstancePtr(fresh, status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  // Nothing under an error.
  EXPECT_EQ(tRangeFactory::getRangeInstancePtr(fresh, status), nullptr);
  tStatus2 clean;
  // The failed attempt left nothing behind that would stand in the way: with a clean status the
  // range is made.
  EXPECT_NE(tRangeFactory::getRangeInstancePtr(fresh, clean), nullptr);
}
