// The clause rule as a generated slot runs it: errors on entry and on the way, missing
// attributes, warnings, and a failing setter or range factory.
#include <gtest/gtest.h>

#include <vector>

#include "framework/pal/memory.h"
#include "tests/qvtnru/capabilities/capabilityTestSupport.h"

using namespace nQVTNR100;
using namespace nCapabilityTest;
using nQVMDBG100::tStatus2;

namespace {
const tSlotClauses& kChannelClauses = nCapabilityClauses::kBoardSlotClauses[aiChannel];
void kltChannel(nQVMEL200::iAttributeProvider* provider, tStatus2& status) {
  kBoardRangeInitializerTable[4].aiChannelRanges(provider, status);
}

std::vector<u32> firstIDs(const tSlotClauses& slot, u32 n) { return std::vector<u32>(slot.ids, slot.ids + n); }

u32 installedCount(const tCapabilityAttributes& a) {
  u32 n = 0;
  for (u32 i = 0; i < a.slot().count; ++i) n += a.at(i).getState() == nQVMEL200::kStateDefault ? 1 : 0;
  return n;
}
}  // namespace

TEST(CapabilityClauseRule, ErrorOnEntryAsksNothingAndAWarningStopsNothing) {
  tCapabilityAttributes failed(kChannelClauses);
  tStatus2 error;
  error.setCode(-50004);
  kltChannel(&failed, error);
  EXPECT_TRUE(failed.requested.empty());
  EXPECT_EQ(installedCount(failed), 0u);
  EXPECT_EQ(error.getCode(), -50004);

  tCapabilityAttributes warned(kChannelClauses);
  tStatus2 warning;
  warning.setCode(200013);
  kltChannel(&warned, warning);
  EXPECT_EQ(warning.getCode(), 200013);
  expectInstalled(warned);
}

TEST(CapabilityClauseRule, MissingAttributesAreSkippedSilently) {
  // None held: every ID asked once, in order, and nothing changes.
  tCapabilityAttributes none(kChannelClauses);
  for (u32 i = 0; i < kChannelClauses.count; ++i) none.omit(kChannelClauses.ids[i]);
  tStatus2 status;
  kltChannel(&none, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(none.requested, firstIDs(kChannelClauses, kChannelClauses.count));
  EXPECT_EQ(installedCount(none), 0u);

  // Some held: exactly those get their defaults and ranges.
  tCapabilityAttributes some(kChannelClauses);
  for (u32 id : {6431u, 6166u, 10748u, 6124u}) some.omit(id);
  kltChannel(&some, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(some.requested, firstIDs(kChannelClauses, kChannelClauses.count));
  EXPECT_EQ(installedCount(some), kChannelClauses.count - 4);
  EXPECT_EQ(some.at(some.indexOf(6166)).getState(), nQVMEL200::kStateConstructed);
  EXPECT_EQ(attribute<f64>(some, 6166).getRange(), nullptr);
  EXPECT_EQ(rangeOf(some, 6165), "{0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 2.5, 5.0, 10.0; 0, 2, 1}");

  // Running again gives the same contents and the same range objects.
  const std::string before = rangeOf(some, 8972);
  const auto* range = attribute<u32>(some, 8972).getRange();
  kltChannel(&some, status);
  EXPECT_EQ(rangeOf(some, 8972), before);
  EXPECT_EQ(attribute<u32>(some, 8972).getRange(), range);
}

TEST(CapabilityClauseRule, AnErrorOnTheWayEndsTheRunAtItsClause) {
  // The provider fails while handing out clause 20's attribute: that one stays as built.
  tCapabilityAttributes provider(kChannelClauses);
  provider.failAt(6284, -50150);
  tStatus2 status;
  kltChannel(&provider, status);
  EXPECT_EQ(status.getCode(), -50150);
  EXPECT_EQ(provider.requested, firstIDs(kChannelClauses, 20));
  EXPECT_EQ(installedCount(provider), 19u);
  EXPECT_EQ(provider.at(19).getState(), nQVMEL200::kStateConstructed);

  // The range factory cannot allocate the range of clause 40 (6124, on a descriptor whose bound no
  // range has been made for): clause 40 keeps its default, its descriptor and the null range.
  tCapabilityAttributes warm(kChannelClauses);
  tStatus2 warmStatus;
  kltChannel(&warm, warmStatus);
  nQVMEL200::tContinuousRangeFlyweight<f64>& bridge = boardBridgeRange(4);
  const f64 saved = bridge.maximum;
  bridge.maximum = 4.5e6;
  tCapabilityAttributes factory(kChannelClauses);
  tStatus2 failed;
  nQVPAL100::memFailAfter(1);
  kltChannel(&factory, failed);
  nQVPAL100::memClearFault();
  bridge.maximum = saved;
  EXPECT_EQ(failed.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(factory.requested, firstIDs(kChannelClauses, 40));
  EXPECT_EQ(installedCount(factory), 40u);
  const tAttribute<f64>& bridged = attribute<f64>(factory, 6124);
  EXPECT_EQ(bridged.getCurrentValue(), 350.0);
  EXPECT_EQ(bridged.getFlyweight(), &bridge);
  EXPECT_EQ(bridged.getRange(), nullptr);

  // A string default that cannot be built: -50352, and neither it nor anything after is set.
  tCapabilityAttributes timing(nCapabilityClauses::kBoardSlotClauses[aiTiming]);
  tStatus2 memory;
  nQVPAL100::memFailAfter(1);
  kBoardRangeInitializerTable[4].aiTimingRanges(&timing, memory);
  nQVPAL100::memClearFault();
  EXPECT_EQ(memory.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(timing.requested, firstIDs(timing.slot(), 1));
  EXPECT_EQ(installedCount(timing), 0u);
}
