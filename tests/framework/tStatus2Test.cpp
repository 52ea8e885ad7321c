/*
 * Checks which code a status keeps when a second one arrives by raise, plain store or merge, and
 * which record of component, file, line and description stays with it. An error replaces a
 * warning, a warning replaces success, and between two of the same rank the first stays. The table
 * covers the codes; the other tests look at the record behind them.
 */
#include "framework/dbg/tStatus2.h"

#include <gtest/gtest.h>

#include "framework/dbg/tIntrinsicTypeReportable.h"

using nQVMDBG100::tStatus2;

namespace {
// For 0 nothing is raised, so the status stays as constructed, without a record.
tStatus2 holding(i32 code) {
  tStatus2 s;
  if (code) s._allocateImplementationObject(code, "first", "first.cpp", 1);
  return s;
}

// One row of the table: the code held, the code arriving and the code expected after each way in.
// Positive codes are warnings and negative ones errors, so 200013 gives way to -50004, but -50352
// does not.
struct tRuleCase {
  i32 held;
  i32 incoming;
  i32 afterRaise;
  i32 afterStore;
  i32 afterMerge;
};

// {0, warning, error} held x {0, warning, error} incoming, under raise, plain store and merge.
const tRuleCase kCases[] = {
    {0, 0, 0, 0, 0},
    {0, 200013, 200013, 200013, 200013},
    {0, -50004, -50004, -50004, -50004},
    {200013, 0, 200013, 200013, 200013},
    {200013, 88800, 200013, 200013, 200013},
    {200013, -50004, -50004, -50004, -50004},
    {-50352, 0, -50352, -50352, -50352},
    {-50352, 200013, -50352, -50352, -50352},
    {-50352, -50004, -50352, -50352, -50352},
};
}  // namespace

TEST(Status2, RaiseStoreAndMergeRules) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << " incoming " << c.incoming);
    tStatus2 raised = holding(c.held);
    raised._allocateImplementationObject(c.incoming, "qvtnru", "second.cpp", 2);
    EXPECT_EQ(raised.getCode(), c.afterRaise);

    tStatus2 stored = holding(c.held);
    stored.setCode(c.incoming);
    EXPECT_EQ(stored.getCode(), c.afterStore);

    tStatus2 merged = holding(c.held);
    merged.merge(holding(c.incoming));
    EXPECT_EQ(merged.getCode(), c.afterMerge);
  }
}

TEST(Status2, FirstErrorKeepsItsRecord) {
  tStatus2 s;
  s._allocateImplementationObject(-50004, "qvtnru", "a.cpp", 10);
  s._allocateImplementationObject(-50003, "other", "b.cpp", 20);
  EXPECT_EQ(s.getCode(), -50004);
  EXPECT_STREQ(s.getComponent(), "qvtnru");
  EXPECT_STREQ(s.getFile(), "a.cpp");
  EXPECT_EQ(s.getLine(), 10);
}

TEST(Status2, PlainStoreCarriesNoLocationAndMergeCopiesIt) {
  tStatus2 s;
  s.setCode(-223747);
  EXPECT_EQ(s.getCode(), -223747);
  EXPECT_FALSE(s.hasImplementationObject());
  EXPECT_STREQ(s.getFile(), "");

  tStatus2 target(holding(200013));
  tStatus2 source;
  source._allocateImplementationObject(-89000, "qvtnru", "c.cpp", 30);
  target.merge(source);
  EXPECT_EQ(target.getCode(), -89000);
  EXPECT_STREQ(target.getFile(), "c.cpp");
  EXPECT_EQ(target.getLine(), 30);
}

TEST(Status2, DescriptionAttachedLater) {
  nQVMDBG100::tStatus2Description description;
  nQVMDBG100::tStatus2 ignored;
  description.addReportItem(43, nQVMDBG100::tIntrinsicTypeReportable<u32>(4976, ignored), ignored);
  description.addNewline(ignored);
  description.addReportItem(0, nQVMDBG100::tIntrinsicTypeReportable<u32>(7, ignored), ignored);
  EXPECT_EQ(description.findMatchingUsageType(43), 0);
  EXPECT_EQ(description.findMatchingUsageType(nQVMDBG100::kNewlineUsageType), 1);
  // The search begins at the given index; the only 43 is item 0, so starting from 1 finds nothing.
  EXPECT_EQ(description.findMatchingUsageType(43, 1), -1);
  EXPECT_EQ(description.findMatchingUsageType(5), -1);

  // Success takes no description; a plain code takes it without a location; a raised one keeps its own.
  tStatus2 none;
  none.setDescription(description);
  EXPECT_EQ(none.getDescription(), nullptr);
  tStatus2 plain;
  plain.setCode(-50150);
  plain.setDescription(description);
  ASSERT_NE(plain.getDescription(), nullptr);
  // The newline counts as an item: value, newline, value.
  EXPECT_EQ(plain.getDescription()->getReportItemCount(), 3u);
  EXPECT_EQ(plain.getLine(), 0);
  tStatus2 raised = holding(-50004);
  raised.setDescription(description);
  raised.setDescription(description);
  // Still three items after two calls, not six: a description is not appended to the one already
  // there.
  EXPECT_EQ(raised.getDescription()->getReportItemCount(), 3u);
  EXPECT_STREQ(raised.getFile(), "first.cpp");
}
