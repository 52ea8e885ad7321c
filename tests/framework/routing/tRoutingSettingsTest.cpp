// The settings of a routing primitive: copies and their serialised form.
#include <gtest/gtest.h>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/routing/tRoutingSettings.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVMRU220::tRoutingSettings;

// Fills one settings object, then checks that a clone and a write-then-read round trip both give
// back equal fields. The same serialised bytes are cut short to show that a failed read leaves its
// target empty, and a forced allocation failure shows what clone returns and reports. The two
// helpers work as a pair: a field set here is covered only if the comparison below looks at it
// too.
tRoutingSettings sample() {
  tRoutingSettings s;
  s.device = nQVORB100::tGUID{0x11223344, 5, 6, {7, 8, 9}};
  s.selectors.push_back({50, 3, 0});
  s.selectors.push_back({2, 1, 1});
  s.outputLines.push_back(7);
  tStatus2 status;
  s.setRuntimePrimitiveID(42, status);
  return s;
}

bool same(const tRoutingSettings& a, const tRoutingSettings& b) {
  tStatus2 status;
  if (a.device != b.device || a.selectors.size() != b.selectors.size() || !(a.outputLines == b.outputLines)) return false;
  // The sizes were compared above, so indexing b by a's count stays in range.
  for (std::size_t i = 0; i < a.selectors.size(); ++i)
    if (a.selectors[i].selector != b.selectors[i].selector || a.selectors[i].input != b.selectors[i].input ||
        a.selectors[i].inverted != b.selectors[i].inverted)
      return false;
  return a.getRuntimePrimitiveID(status) == b.getRuntimePrimitiveID(status);
}

TEST(RoutingSettings, CloneAndReadBackWhatWasWritten) {
  const tRoutingSettings s = sample();
  tStatus2 status;
  nQVORB100::iCloneable* copy = s.clone(status);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(same(s, *dynamic_cast<tRoutingSettings*>(copy)));
  delete copy;

  nQVORB100::tBufferObjectWriter writer;
  s.writeExternal(writer, status);
  tRoutingSettings back;
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  back.readExternal(reader, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(same(s, back));

  // A count beyond what the input holds is refused before anything is kept.
  for (std::size_t cut : {std::size_t{20}, writer.size() - 6}) {
    tRoutingSettings partial;
    tStatus2 s2;
    nQVORB100::tBufferObjectReader shortReader(writer.data(), cut);
    partial.readExternal(shortReader, s2);
    EXPECT_LT(s2.getCode(), 0) << cut;
    EXPECT_TRUE(partial.selectors.empty());
    EXPECT_TRUE(partial.device.isNull());
  }
  // The status shared by the whole test is expected to be 0 up to here, so the -50352 below comes
  // from this clone. The fault is lifted before the code is checked.
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(s.clone(status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), -50352);
}
}  // namespace
