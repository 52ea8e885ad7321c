// Comparisons of the case-insensitive wide string ignore letter case in every form.
#include "framework/mel/tCaseInsensitiveBasicString.h"

#include <gtest/gtest.h>

using nQVTVXS100::tCaseInsensitiveBasicString;

TEST(CaseInsensitiveString, ComparesWithoutRegardToCase) {
  const tCaseInsensitiveBasicString a(u"Dev1/ai0");
  const tCaseInsensitiveBasicString b(u"dev1/AI0");
  const nQVPAL100::tWString plain(u"DEV1/AI0");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_TRUE(a == plain);
  EXPECT_TRUE(a == u"DEV1/Ai0");
  // The operand order is turned round: a plain literal on the left must fold case too.
  EXPECT_TRUE(u"DEV1/Ai0" == a);
  EXPECT_TRUE(a == std::u16string_view(u"dev1/ai0"));
  EXPECT_FALSE(a == u"dev1/ai1");
  // Neither is less than the other, so a sorted container would treat the two spellings as one
  // key.
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(a <= b && a >= b);
}

TEST(CaseInsensitiveString, OrdersByFoldedText) {
  const tCaseInsensitiveBasicString ai1(u"ai1"), AI10(u"AI10"), ai10(u"ai10"), AI1(u"AI1");
  // "ai1" is a prefix of "ai10" and so comes first, whichever of the two is in capitals.
  EXPECT_TRUE(ai1 < AI10);
  EXPECT_TRUE(ai10 > AI1);
  EXPECT_TRUE((ai1 <=> AI10) < 0);
  EXPECT_TRUE(tCaseInsensitiveBasicString(u"b") > u"A");
  EXPECT_TRUE(u"A" < tCaseInsensitiveBasicString(u"b"));
  // Code-unit order would put "B" before "a".
  EXPECT_TRUE(tCaseInsensitiveBasicString(u"a") < nQVPAL100::tWString(u"B"));
  // An empty string sorts before any text, and a null pointer compares as an empty string.
  EXPECT_TRUE(tCaseInsensitiveBasicString() < u"a");
  EXPECT_TRUE(tCaseInsensitiveBasicString() == static_cast<const char16_t*>(nullptr));
}

TEST(CaseInsensitiveString, CopyKeepsTheFailureMark) {
  nQVPAL100::tWString failed;
  // The mark has to survive the conversion; otherwise text that could not be stored would pass for
  // a good string.
  failed.setFailed();
  const tCaseInsensitiveBasicString copy(failed);
  EXPECT_TRUE(copy.failed());
}
