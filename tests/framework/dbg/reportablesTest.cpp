// Report values: rendering through a translator, comparison, copies, and allocation failures.
#include "framework/dbg/reportables.h"

#include <gtest/gtest.h>

#include "framework/pal/memory.h"
#include "tests/helpers/reportText.h"

using namespace nQVMDBG100;
using nQVPAL100::tVector;
using nQVPAL100::tWString;
using nQVTest::narrow;

namespace {
class Reportables : public testing::Test {
 protected:
  // A failure armed with memFailAfter is global and may not have been used up when a test ends;
  // clearing it keeps it from striking an allocation of the next test.
  void TearDown() override { nQVPAL100::memClearFault(); }
};

// The status goes both into and out of translate: an error already in it leaves the text empty,
// which the callers use to check that nothing was rendered.
std::string render(const iVariantReportable& r, nQVTest::tTypedTranslator& t, tStatus2& status) {
  tWString out;
  r.translate(t, out, status);
  return narrow(out);
}
}  // namespace

TEST_F(Reportables, TranslateWalksTheList) {
  tStatus2 s;
  nQVTest::tTypedTranslator t;
  t.leadIn = "<";
  t.listStart = "[";
  // The lead-in and the list start come once, before the first value, while the type name is
  // repeated with each value.
  EXPECT_EQ(render(tIntrinsicTypeReportable<f64>(tVector<f64>{1.0, 2.5}, s), t, s), "<[f64 1, f64 2.5");
  EXPECT_EQ(render(tIntrinsicTypeReportable<u32>(7u, s), t, s), "<[u32 7");
  EXPECT_EQ(render(tEnumPropertyReportable(9, tVector<i32>{10150, 10230}, s), t, s), "<[enum 9:10150, enum 9:10230");
  EXPECT_EQ(render(tIntrinsicTypeReportable<tWString>(tVector<tWString>{}, s), t, s), "<[empty");
  // An empty list is rendered as the word empty only if the translator supplies one; without it
  // the lead-in and the list start still appear.
  t.withEmptyText = false;
  EXPECT_EQ(render(tIntrinsicTypeReportable<tWString>(tVector<tWString>{}, s), t, s), "<[");
  EXPECT_EQ(s.getCode(), 0);

  tStatus2 failed;
  // With an error already in the status even the lead-in is left out, so the result is empty and
  // not "<[".
  failed.setCode(-50004);
  EXPECT_EQ(render(tIntrinsicTypeReportable<u32>(7u, s), t, failed), "");

  // The default text form.
  EXPECT_EQ(std::string(tIntrinsicTypeReportable<u64>(5000ull, s).toText().c_str()), "5000");
  // The default text joins the values with commas and drops the property number 9, which the
  // translator form above shows with each value.
  EXPECT_EQ(std::string(tEnumPropertyReportable(9, tVector<i32>{10150, 10230}, s).toText().c_str()), "10150, 10230");
  EXPECT_EQ(std::string(tIntrinsicTypeReportable<f64>(tVector<f64>{}, s).toText().c_str()), "(none)");
}

TEST_F(Reportables, OneValueUnderAnErrorHoldsNothing) {
  tStatus2 failed;
  failed.setCode(-50004);
  // The constructor for one value checks the status first and stores nothing under an error, so
  // the object later renders like an empty list, even with a good status.
  tIntrinsicTypeReportable<f64> one(1.0, failed);
  EXPECT_TRUE(one.getValues().empty());
  nQVTest::tTypedTranslator t;
  tStatus2 s;
  EXPECT_EQ(render(one, t, s), "empty");
  // The list form copies in any case and leaves the error alone.
  tIntrinsicTypeReportable<f64> list(tVector<f64>{1.0, 2.0}, failed);
  EXPECT_EQ(list.getValues().size(), 2u);
  EXPECT_EQ(failed.getCode(), -50004);
}

TEST_F(Reportables, Equals) {
  tStatus2 s;
  const tIntrinsicTypeReportable<f64> a(tVector<f64>{1.0, 2.0}, s), b(tVector<f64>{1.0, 2.0}, s),
      c(tVector<f64>{1.0, 2.0, 3.0}, s), d(tVector<f64>{2.0, 1.0}, s);
  const tIntrinsicTypeReportable<u32> u(tVector<u32>{1, 2}, s);
  const tIntrinsicTypeReportable<u64> w(tVector<u64>{1, 2}, s);
  EXPECT_TRUE(a.equals(b, s));
  EXPECT_FALSE(a.equals(c, s));
  EXPECT_FALSE(a.equals(d, s));
  EXPECT_FALSE(u.equals(w, s));  // another class
  // The values agree and the property numbers differ, so the number takes part in the comparison.
  // The next line shows that a single value equals a list of one.
  EXPECT_FALSE(tEnumPropertyReportable(9, 1, s).equals(tEnumPropertyReportable(8, 1, s), s));
  EXPECT_TRUE(tEnumPropertyReportable(9, 1, s).equals(tEnumPropertyReportable(9, tVector<i32>{1}, s), s));
  // Both sides hold the number 9, but the class is compared as well, so an attribute number never
  // equals a plain u32.
  EXPECT_FALSE(tPropertyIDReportable(9, s).equals(tIntrinsicTypeReportable<u32>(9u, s), s));
  EXPECT_TRUE(tGUIDReportable(nQVORB100::tGUID{1}, s).equals(tGUIDReportable(nQVORB100::tGUID{1}, s), s));
  EXPECT_EQ(s.getCode(), 0);
}

TEST_F(Reportables, ClonesAndTheirFailures) {
  tStatus2 s;
  const tIntrinsicTypeReportable<tWString> texts(tVector<tWString>{u"a string longer than the inline buffer", u"b"}, s);
  // The clone is a new object that the caller owns and deletes through the iCloneable pointer.
  nQVORB100::iCloneable* copy = texts.clone(s);
  ASSERT_NE(copy, nullptr);
  const auto* r = nQVORB100::castTo<tIntrinsicTypeReportable<tWString>>(copy);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->equals(texts, s));
  delete copy;

  // Each round makes the n-th allocation from here fail. The second string, u"b", is short enough
  // for the inline buffer and adds none, so three rounds reach every allocation of a clone. Each
  // must end in null and the memory status, not in a partly filled copy.
  for (u64 n = 1; n <= 3; ++n) {  // the object, the list, the long string
    SCOPED_TRACE(n);
    nQVPAL100::memFailAfter(n);
    tStatus2 f;
    EXPECT_EQ(texts.clone(f), nullptr);
    EXPECT_EQ(f.getCode(), nQVPAL100::kStatusMemoryFull);
  }

  // The object is a local here and takes no allocation of its own, so the list is the first and
  // the long string the second; in a clone they are the second and third.
  nQVPAL100::memFailAfter(2);  // the copied long string
  tStatus2 f;
  tIntrinsicTypeReportable<tWString> partial(texts.getValues(), f);
  EXPECT_EQ(f.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_STREQ(f.getFile(), "includes/qvmdbg/tIntrinsicTypeReportable");  // a source named without a line
  EXPECT_EQ(f.getLine(), 0);
  // The list had its memory and only a string failed, yet the whole list is dropped: a reader sees
  // all the values or none.
  EXPECT_TRUE(partial.getValues().empty());
}

TEST_F(Reportables, DescriptionKeepsCopiesInOrder) {
  tStatus2 s;
  tStatus2Description d;
  {
    // This value and the temporary below are gone before the items are read, so the description
    // must have copied them when they were added.
    tIntrinsicTypeReportable<u32> v(5000u, s);
    d.addReportItem(36, v, s);
    d.addReportItem(43, tPropertyIDReportable(9, s), s);
  }
  EXPECT_EQ(nQVTest::itemTexts(d), (std::vector<std::string>{"36=u32 5000", "43=attr 9"}));
  char text[64];
  // toString uses the default text of each value, so the type name u32 seen in the item texts is
  // missing here.
  d.toString(text, sizeof text);
  EXPECT_STREQ(text, "36=5000; 43=attribute 9");

  tStatus2 cloneStatus;
  nQVORB100::iCloneable* copy = d.clone(cloneStatus);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(nQVTest::itemTexts(nQVORB100::castTo<iStatus2Description>(copy)),
            (std::vector<std::string>{"36=u32 5000", "43=attr 9"}));
  delete copy;

  // Adding an item starts with an allocation. When that fails, the status gets the memory error
  // and the two items already held stay as they were.
  nQVPAL100::memFailAfter(1);
  d.addReportItem(19, tIntrinsicTypeReportable<u32>(1u, s), s);
  EXPECT_EQ(s.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(d.getReportItemCount(), 2u);
}
