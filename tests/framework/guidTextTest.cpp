// The text form of GUIDs, both ways.
#include <gtest/gtest.h>

#include "framework/orb/tGUID.h"

TEST(GUIDText, ReadsBackWhatItWritesAndRefusesOtherText) {
  // The first three fields print as numbers, highest digit first; the eight bytes of data4 print
  // in order, two in the fourth group and six in the fifth.
  const nQVORB100::tGUID g{0x7A4E0001, 0x2890, 0x0E30, {0x74, 0x61, 0x72, 0x6E, 0x65, 0x6D, 0x75, 0x00}};
  char text[40];
  g.toText(text);
  EXPECT_STREQ(text, "{7A4E0001-2890-0E30-7461-726E656D7500}");
  nQVORB100::tGUID back;
  ASSERT_TRUE(nQVORB100::tGUID::fromText(text, back));
  EXPECT_EQ(back, g);
  for (const char* bad : {"7A4E0001-2890-0E30-7461-726E656D7500", "{7A4E0001-2890-0E30-7461-726E656D75}",
                          "{7A4E0001-2890-0E30-7461-726E656D7500", "", static_cast<const char*>(nullptr)}) {
    // Preset to values no bad text contains, so that a partial parse would show.
    nQVORB100::tGUID untouched{1, 2, 3, {}};
    EXPECT_FALSE(nQVORB100::tGUID::fromText(bad, untouched)) << (bad ? bad : "null");
    EXPECT_EQ(untouched, (nQVORB100::tGUID{1, 2, 3, {}}));
  }
}
