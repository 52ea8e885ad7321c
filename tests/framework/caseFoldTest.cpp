// The framework's own comparison folds with the generated table of the folded ranges.
#include "framework/mel/caseFold.h"

#include <gtest/gtest.h>

using nQVTVXS100::compareFolded;

// Equality does not need equal lengths: the 7 units of STRASSE match 6 because U+00DF folds to ss,
// and U+FB03 matches three letters. The Greek and Cyrillic pairs stay unfolded and compare by
// code, so U+03A3 sorts before U+03C3.
TEST(CompareFolded, FullFoldingOfTheFoldedRangesOnly) {
  struct tCase {
    std::u16string_view a, b;
    int expected;
  };
  const tCase cases[] = {
      {u"STRASSE", u"stra\u00DFe", 0}, {u"\uFB03", u"FFI", 0},   {u"\uFF21", u"\uFF41", 0},
      {u"ai1", u"AI10", -1},           {u"ai10", u"AI1", 1},     {u"a", u"B", -1},
      {u"\u03A3", u"\u03C3", -1},      {u"\u0436", u"\u0416", 1}, {u"", u"", 0},
      {u"", u"a", -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.size() << "/" << c.b.size() << " units");
    EXPECT_EQ(compareFolded(c.a, c.b), c.expected);
  }
}
