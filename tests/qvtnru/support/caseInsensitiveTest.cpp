// Comparison and search of wide text under full case folding of the folded ranges.
#include "qvtnru/support/caseInsensitive.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace nQVTNR100;
using std::u16string_view;

namespace {
// Both ranges are half-open and passed by their ends, so no terminator is needed. The result is
// -1, 0 or 1.
i32 compare(u16string_view a, u16string_view b) {
  return compareCaseInsensitive(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}
// Unlike the comparison, the search takes lengths and a signed start. It returns an index into the
// text, or -1.
i64 find(u16string_view text, i64 start, u16string_view pattern) {
  return findCaseInsensitive(text.data(), text.size(), start, pattern.data(), pattern.size());
}
std::u16string fold(char16_t c) {
  // Three units hold the longest folding used here, 0xFB03 to "ffi". The text is built from the
  // returned count and does not depend on a terminator.
  char16_t out[3];
  const u32 n = foldCodeUnit(c, out);
  return std::u16string(out, n);
}
}  // namespace

TEST(CaseFolding, TableEntries) {
  struct tCase {
    char16_t c;
    u16string_view folded;
  };
  // Units outside the folded ranges come back unchanged, among them Greek 0x03A3, Cyrillic 0x0410
  // and the lone surrogate 0xD800. 0xFB05 and 0xFB06 both give "st", so two different units can
  // compare equal.
  const tCase cases[] = {
      {u'A', u"a"},           {u'z', u"z"},          {u'1', u"1"},          {0x00DF, u"ss"},
      {0x0130, u"i\u0307"},   {0x0149, u"\u02BCn"},  {0x01F0, u"j\u030C"},  {0x0232, u"\u0233"},
      {0x1E96, u"h\u0331"},   {0x1E9A, u"a\u02BE"},  {0x1E9E, u"\u1E9E"},   {0xFB03, u"ffi"},
      {0xFB05, u"st"},        {0xFB06, u"st"},       {0x2160, u"\u2170"},   {0x216F, u"\u217F"},
      {0x24B6, u"\u24D0"},    {0xFF21, u"\uFF41"},   {0xFF3A, u"\uFF5A"},   {0x03A3, u"\u03A3"},
      {0x0410, u"\u0410"},    {0xD800, u"\xD800"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << static_cast<u32>(c.c));
    EXPECT_EQ(fold(c.c), std::u16string(c.folded));
  }
}

TEST(CaseFolding, Compares) {
  struct tCase {
    u16string_view a, b;
    i32 expected;
  };
  // The two sides advance through folded units independently: in the FB01 row with x, two units on
  // the left match three on the right. When one side is a prefix of the other, the shorter is the
  // smaller, as in ai1 against AI10. The sharp s against "st" is decided at its second folded
  // unit, s before t.
  const tCase cases[] = {
      {u"STRASSE", u"stra\u00DFe", 0},
      {u"stra\u00DFe", u"STRASSE", 0},
      {u"Dev1/ai0", u"dev1/AI0", 0},
      {u"ai1", u"AI10", -1},
      {u"ai10", u"AI1", 1},
      {u"\u03A3", u"\u03C3", -1},  // Greek compares case-sensitively
      {u"\u03C3", u"\u03A3", 1},
      {u"\u0416", u"\u0436", -1},  // so does Cyrillic
      {u"\uFF21", u"\uFF41", 0},
      {u"\uFB01", u"fi", 0},
      {u"\uFB01x", u"FIX", 0},
      {u"\u017F", u"s", 0},        // long s folds to s
      {u"\u2160", u"\u2170", 0},
      {u"\u24B6", u"\u24D0", 0},
      {u"", u"", 0},
      {u"", u"a", -1},
      {u"a", u"", 1},
      {u"a", u"B", -1},            // by folded units, not by code units ('B' < 'a')
      {u"\u00DF", u"st", -1},
      {u"\u00DF", u"sr", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.size() << "/" << c.b.size() << " units");
    EXPECT_EQ(compare(c.a, c.b), c.expected);
  }
}

TEST(CaseFolding, Finds) {
  struct tCase {
    u16string_view text;
    i64 start;
    u16string_view pattern;
    i64 expected;
  };
  // Results count units of the original text, not folded ones: in the first row G, r and o take 0
  // to 2, so the sharp s matches at 3. The start is inclusive: from 6 the pattern at 6 is still
  // found, from 7 it is not.
  const tCase cases[] = {
      {u"Gro\u00DFe", 0, u"ss", 3},
      {u"Gro\u00DFe", 0, u"SSE", 3},
      {u"/Dev1/pfi0", 0, u"PFI", 6},
      {u"/Dev1/pfi0", 6, u"PFI", 6},
      {u"/Dev1/pfi0", 7, u"PFI", -1},
      {u"/Dev1/pfi0", 0, u"/", 0},
      {u"/Dev1/pfi0", 1, u"/", 5},
      {u"MasterTimebaseDiv200", 0, u"timebase", 6},
      {u"ai0", 3, u"a", -1},   // start at the end
      {u"ai0", 9, u"a", -1},   // start beyond it
      {u"ai0", -1, u"a", -1},  // a negative start finds nothing
      {u"", 0, u"a", -1},
      {u"\u03C3\u03A3", 0, u"\u03A3", 1},
      {u"xyz", 0, u"xyzw", -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << ", " << c.text.size() << " units");
    EXPECT_EQ(find(c.text, c.start, c.pattern), c.expected);
  }
}

// The units after each range's end must not take part: each buffer goes on with the units that
// would complete a folding.
TEST(CaseFolding, StopsAtTheEndsOfTheRanges) {
  const char16_t sharpS[] = u"\u00DF";
  const char16_t ss[] = u"ss";
  EXPECT_EQ(compareCaseInsensitive(sharpS, sharpS + 1, ss, ss + 1), 1);  // "ss" is only "s" here
  EXPECT_EQ(compareCaseInsensitive(ss, ss + 1, sharpS, sharpS + 1), -1);
  EXPECT_EQ(compareCaseInsensitive(sharpS, sharpS + 1, ss, ss + 2), 0);

  const char16_t text[] = u"xss";
  EXPECT_EQ(findCaseInsensitive(text, 2, 0, sharpS, 1), -1);  // the text ends after "xs"
  EXPECT_EQ(findCaseInsensitive(text, 3, 0, sharpS, 1), 1);

  const char16_t pattern[] = u"ass";
  const char16_t aSharpS[] = u"a\u00DF";
  // With length 2 the pattern ends halfway through the folding of the sharp s and still matches;
  // with length 3 it uses the whole folding.
  EXPECT_EQ(findCaseInsensitive(aSharpS, 2, 0, pattern, 2), 0);  // "as" begins "ass"
  EXPECT_EQ(findCaseInsensitive(aSharpS, 2, 0, pattern, 3), 0);

  const char16_t* p = ss;
  // A match gives 0 and moves p past the units it used; a failed one leaves p where it was. These
  // calls share p, so their order matters: the second uses up both units, and the last one meets
  // an empty range and gives 1.
  EXPECT_EQ(matchFolding(0x00DF, p, ss + 1), 2);
  EXPECT_EQ(p, ss);
  EXPECT_EQ(matchFolding(0x00DF, p, ss + 2), 0);
  EXPECT_EQ(p, ss + 2);
  EXPECT_EQ(matchFolding(u's', p, ss + 2), 1);
}

TEST(CaseFolding, Helpers) {
  // The head holds the start of a pattern in folded form, filled up with zeros. The text unit is
  // folded before the comparison, which is why a capital S passes.
  const char16_t head[5] = {u's', u's', 0, 0, 0};
  EXPECT_TRUE(foldingStartsPattern(u's', head));
  EXPECT_TRUE(foldingStartsPattern(0x00DF, head));
  EXPECT_TRUE(foldingStartsPattern(u'S', head));
  EXPECT_FALSE(foldingStartsPattern(u't', head));
  const char16_t fHead[5] = {u'f', u'f', u'i', 0, 0};
  // FB03 agrees with all three units. FB00 folds to "ff" and passes on the first two alone, so
  // true means only that a match may begin here. FB01 folds to "fi" and fails at the second unit.
  EXPECT_TRUE(foldingStartsPattern(0xFB03, fHead));
  EXPECT_TRUE(foldingStartsPattern(0xFB00, fHead));
  EXPECT_FALSE(foldingStartsPattern(0xFB01, fHead));
  EXPECT_FALSE(foldingStartsPattern(0x03A3, fHead));

  // A pattern may end inside the folding of a text unit.
  const char16_t text[] = u"\u00DF";
  const char16_t pattern[] = u"s";
  // The reverse does not hold: text "s" runs out before the second s that the sharp s in the
  // pattern calls for.
  EXPECT_TRUE(startsWithFolded(text, text + 1, pattern, pattern + 1));
  EXPECT_FALSE(startsWithFolded(pattern, pattern + 1, text, text + 1));
}
