// The AO channel's range step: the user's reference, offset and range ends pinned and checked, then
// reference, offset and polarity chosen for the output limits, with each error's line and report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/qvtnru/ao/aoChannelFixture.h"

namespace {
using namespace nAOChannelTest;

// Boards: the catalogue's bipolar PCI-7566T, its unipolar PCI-7432T (external span [-11, 11],
// reference list {"EXTREF"}), and copies of these with descriptors of the tests' own.
enum class tBoardKind {
  k7566,
  k7432,
  // Has a fixed range with 7.5 as its high end. Requests on it are compared with 7.5, and accepted
  // ones take 7.5 instead of choosing from a reference list.
  kOwn,
  kTwoReferences,
  kTenThenFive,
  kOddReference,
  kOffsets,
  kHighOffsetFirst,
  k7566Offsets,
  kOffsetSources
};

// The list of source names ends with a null pointer.
const char* const kExtRef[] = {"EXTREF", nullptr};

// Changes the fixture's copy of the board. The tests call it before they build the channel, so
// that the channel sees the changed descriptor from the start.
void prepare(tFixtureBoard& b, tBoardKind kind) {
  switch (kind) {
    case tBoardKind::k7566:
    case tBoardKind::k7432: break;
    case tBoardKind::kOwn: makeOwnDescriptor(b); break;
    case tBoardKind::kTwoReferences: b.references({5.0, 10.0}); break;
    case tBoardKind::kOddReference: b.references({7.5}); break;
    case tBoardKind::kOffsets: b.offsets({0.0, 5.0}); break;
    // The offsets of kOffsets in reverse. With 5 listed first, limits such as 6 to 9 make the
    // expert report that an offset is needed.
    case tBoardKind::kHighOffsetFirst: b.offsets({5.0, 0.0}); break;
    case tBoardKind::k7566Offsets: b.offsets({0.0, 5.0}); break;
    // The values of kTwoReferences in reverse, so that order can be seen to matter: for the limits
    // 0 to 5 the tie case expects 10, the reference listed first.
    case tBoardKind::kTenThenFive: b.references({10.0, 5.0}); break;
    // Both the reference and the offset can come from EXTREF. That changes which error a minimum
    // at the reference gives: -200867 here, -200868 without sources.
    case tBoardKind::kOffsetSources: b.sources(kExtRef, kExtRef); break;
  }
}

const char* modelOf(tBoardKind kind) {
  // A new kind that is not named here gets the PCI-7432T without notice. Kinds meant for the
  // bipolar board must be added to this condition as well as to prepare.
  return kind == tBoardKind::k7566 || kind == tBoardKind::kOddReference || kind == tBoardKind::k7566Offsets
             ? "PCI-7566T"
             : "PCI-7432T";
}

struct tSetting {
  u32 id;
  f64 value;
};

struct tExpected {
  f64 reference;
  f64 high;
  f64 low;
  u32 bipolar;
};

// A marker outside the values used in the cases, so it cannot be mistaken for an expected one.
constexpr f64 kUntouched = -999.0;

// kUntouched stands for the value the attribute held before the call.
void expectRange(tChannel& c, const tExpected& x, const f64 (&before)[3]) {
  // The array holds reference, high and low in that order. Polarity has no marker and is compared
  // in each case, also after an error.
  EXPECT_EQ(c.current(6194), x.reference == kUntouched ? before[0] : x.reference);
  EXPECT_EQ(c.current(6190), x.high == kUntouched ? before[1] : x.high);
  EXPECT_EQ(c.current(6189), x.low == kUntouched ? before[2] : x.low);
  EXPECT_EQ(c.e().getBipolarRange(), x.bipolar);
}

TEST(AOChannelRange, PinningTheDACRangeFromTheUsersSettings) {
  struct tCase {
    const char* what;
    tBoardKind board;
    // The user's values by attribute ID: 6194 is the reference, 6190 the high end and 6189 the low
    // end. Which of the three are present decides the path through the pinning step.
    std::vector<tSetting> set;
    i32 error;
    // Many refusals share -200077, so the reported line is what shows which check refused.
    i32 line;
    std::vector<std::string> items;
    // A refusal can come after part of the work. For reference 10 with high 12 the reference is
    // already written while the high end is untouched; for reference 10 with low -12 both
    // reference and high are written.
    tExpected range;
    // 1 in the error cases too. It is 0 in two cases: when nothing is set, and when a unipolar low
    // of 0 is the only value, which fixes the polarity but leaves the reference open.
    u32 pinned;
  };
  // With the references 5 and 10, a high of 7 skips 5 and takes 10, the first that covers it. A
  // low of -7 also leads to 10 and is written as -10. A listed reference may be missed by a tiny
  // amount: 10.00000005 counts as 10 and the listed value is stored.
  const tCase cases[] = {
      {"reference within the tolerance takes the listed value", tBoardKind::k7566, {{6194, 10.00000005}}, 0, 0, {},
       {10.0, 10.0, -10.0, 1}, 1},
      {"reference and the same high", tBoardKind::k7566, {{6194, 10.0}, {6190, 10.0}}, 0, 0, {}, {10.0, 10.0, -10.0, 1}, 1},
      {"high above the reference", tBoardKind::k7566, {{6194, 10.0}, {6190, 12.0}}, -200077, 930,
       {"43=attr 6190", "25=f64 12", "43=attr 6194", "25=f64 10"}, {10.0, kUntouched, kUntouched, 1}, 1},
      {"reference not listed", tBoardKind::k7566, {{6194, 7.0}}, -200077, 2171,
       {"43=attr 6194", "36=f64 7", "19=f64 10"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"high above the fixed range", tBoardKind::kOwn, {{6194, 7.5}, {6190, 8.0}}, -200077, 905,
       {"43=attr 6190", "36=f64 8", "19=f64 7.5"}, {7.5, kUntouched, kUntouched, 1}, 1},
      {"high inside the fixed range becomes its high", tBoardKind::kOwn, {{6194, 7.5}, {6190, 7.0}}, 0, 0, {},
       {7.5, 7.5, kUntouched, 1}, 1},
      {"low below minus the reference", tBoardKind::k7566, {{6194, 10.0}, {6189, -12.0}}, -200077, 979,
       {"43=attr 6189", "25=f64 -12", "43=attr 6194", "25=f64 10"}, {10.0, 10.0, kUntouched, 1}, 1},
      {"unipolar low with the reference: unipolar from the unipolar low", tBoardKind::k7432,
       {{6194, 10.0}, {6189, 0.0}}, 0, 0, {}, {10.0, 10.0, 0.0, 0}, 1},
      {"low not below high", tBoardKind::k7566, {{6189, 5.0}, {6190, 5.0}}, -200082, 1023,
       {"43=attr 6189", "83=f64 5", "43=attr 6190", "83=f64 5"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"unipolar request inside the fixed range", tBoardKind::kOwn, {{6189, 0.0}, {6190, 5.0}}, 0, 0, {},
       {7.5, 7.5, kUntouched, 0}, 1},
      {"unipolar request beyond the fixed range", tBoardKind::kOwn, {{6189, 0.0}, {6190, 9.0}}, -200077, 1052,
       {"43=attr 6190", "36=f64 9", "19=f64 7.5"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"unipolar request", tBoardKind::k7432, {{6189, 0.0}, {6190, 5.0}}, 0, 0, {}, {10.0, 10.0, kUntouched, 0}, 1},
      {"unipolar request beyond every reference", tBoardKind::k7432, {{6189, 0.0}, {6190, 12.0}}, -200077, 1083,
       {"43=attr 6190", "36=f64 12", "115=f64 10", "116=f64 -10"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"bipolar request on a fixed range", tBoardKind::kOwn, {{6189, -5.0}, {6190, 5.0}}, -200077, 1099,
       {"43=attr 6189", "36=f64 -5", "19=f64 0"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"bipolar request", tBoardKind::k7566, {{6189, -5.0}, {6190, 5.0}}, 0, 0, {}, {10.0, 10.0, -10.0, 1}, 1},
      {"bipolar request, high out of reach", tBoardKind::k7566, {{6189, -5.0}, {6190, 12.0}}, -200077, 1136,
       {"43=attr 6190", "36=f64 12", "115=f64 10", "116=f64 -10"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"bipolar request, low out of reach", tBoardKind::k7566, {{6189, -12.0}, {6190, 5.0}}, -200077, 1147,
       {"43=attr 6189", "36=f64 -12", "115=f64 10", "116=f64 -10"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"high alone inside the fixed range", tBoardKind::kOwn, {{6190, 5.0}}, 0, 0, {}, {7.5, 7.5, kUntouched, 0}, 1},
      {"high alone beyond the fixed range", tBoardKind::kOwn, {{6190, 9.0}}, -200077, 1175,
       {"43=attr 6190", "36=f64 9", "19=f64 7.5"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"high alone takes the first covering reference", tBoardKind::kTwoReferences, {{6190, 7.0}}, 0, 0, {},
       {10.0, 10.0, kUntouched, 1}, 1},
      {"high alone beyond every reference", tBoardKind::k7566, {{6190, 12.0}}, -200077, 1205,
       {"43=attr 6190", "36=f64 12", "115=f64 10", "116=f64 -10"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"unipolar low alone frees the range", tBoardKind::k7432, {{6189, 0.0}}, 0, 0, {}, {kUntouched, kUntouched, kUntouched, 0},
       0},
      {"low alone", tBoardKind::kTwoReferences, {{6189, -7.0}}, 0, 0, {}, {10.0, 10.0, -10.0, 1}, 1},
      {"low alone beyond every reference", tBoardKind::k7566, {{6189, -12.0}}, -200077, 1249,
       {"43=attr 6189", "36=f64 -12", "115=f64 10", "116=f64 -10"}, {kUntouched, kUntouched, kUntouched, 1}, 1},
      {"nothing set", tBoardKind::k7566, {}, 0, 0, {}, {kUntouched, kUntouched, kUntouched, 1}, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFixtureBoard board(modelOf(c.board));
    prepare(board, c.board);
    tChannel channel(&board.board);
    for (const tSetting& s : c.set) channel.setUser(s.id, s.value);
    // Read after the user's values are in and directly before the call, so that an untouched value
    // means untouched by pinDACRange itself.
    const f64 before[3] = {channel.current(6194), channel.current(6190), channel.current(6189)};
    tStatus2 status;
    channel.e().pinDACRange(status);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(status.getLine(), c.line);
    // Without an error the status names no file.
    EXPECT_STREQ(status.getFile(), c.error ? "source/qvmfxx/ao/tAOChannelExpert" : "");
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), c.items);
    expectRange(channel, c.range, before);
    EXPECT_EQ(channel.e().getRangePinned(), c.pinned);
  }
}

TEST(AOChannelRange, SelectingReferenceOffsetAndPolarityForTheOutputLimits) {
  struct tResult {
    // The values read back from 6194, 6190, 6189 and 8789. High and low describe the range without
    // the offset, which is added only in the DAC range below.
    f64 reference, high, low, offset;
    // The reference code is the board's select code for the chosen reference, such as 0 for 10 and
    // 1 for 5 on the board with two references. Offset code 7 goes with the cases where no offset
    // of 5 is in use.
    u32 bipolar, referenceCode, offsetCode;
    // With offset 5 and the limits 5 to 10, the part left for the reference is 0 to 5. This fits
    // the unipolar range 0 to 10, and the DAC range becomes 0 + 5 to 10 + 5, so 5 to 15. The
    // limits themselves stay as the user gave them.
    f64 minimum, maximum, dacLow, dacHigh;
  };
  struct tCase {
    const char* what;
    tBoardKind board;
    f64 minimum, maximum;
    std::vector<tSetting> set;
    i32 error;
    i32 line;
    std::vector<std::string> items;
    tResult result;  // checked when no error is expected
  };
  // Among the ranges that cover the limits the narrowest wins. For 0 to 5 with reference 10, the
  // unipolar 0 to 10 beats -10 to 10 where the board supports it. A user's offset can push limits
  // out of reach: -8 to 8 less 5 is -13 to 3, and -13 lies below -10.
  const tCase cases[] = {
      {"unipolar is narrower", tBoardKind::k7432, 0.0, 5.0, {}, 0, 0, {}, {10, 10, 0, 0, 0, 0, 7, 0, 5, 0, 10}},
      {"bipolar limits", tBoardKind::k7432, -5.0, 5.0, {}, 0, 0, {}, {10, 10, -10, 0, 1, 0, 7, -5, 5, -10, 10}},
      {"no unipolar support", tBoardKind::k7566, 0.0, 5.0, {}, 0, 0, {}, {10, 10, -10, 0, 1, 0, 7, 0, 5, -10, 10}},
      {"a tie keeps the earlier candidate", tBoardKind::kTenThenFive, 0.0, 5.0, {}, 0, 0, {},
       {10, 10, 0, 0, 0, 0, 7, 0, 5, 0, 10}},
      {"the narrowest bipolar reference", tBoardKind::kTwoReferences, -5.0, 5.0, {}, 0, 0, {},
       {5, 5, -5, 0, 1, 1, 7, -5, 5, -5, 5}},
      {"minimum beyond the board", tBoardKind::k7566, -12.0, 5.0, {}, -200077, 249,
       {"43=attr 4487", "36=f64 -12", "115=f64 10", "116=f64 -10"}, {}},
      {"reference set, bipolar limits", tBoardKind::k7432, -5.0, 5.0, {{6194, 10.0}}, 0, 0, {},
       {10, 10, -10, 0, 1, 0, 7, -5, 5, -10, 10}},
      {"minimum reaches the reference", tBoardKind::k7566, 10.0, 10.0, {{6194, 10.0}}, -200868, 1963,
       {"43=attr 4487", "25=f64 10", "43=attr 4486", "25=f64 10", "43=attr 6194", "25=f64 10"}, {}},
      {"minimum reaches the reference, offset sources", tBoardKind::kOffsetSources, 10.0, 10.0, {{6194, 10.0}},
       -200867, 1942, {"43=attr 4487", "25=f64 10", "43=attr 4486", "25=f64 10", "43=attr 6194", "25=f64 10"}, {}},
      {"a reference without a select code", tBoardKind::kOddReference, -5.0, 5.0, {}, -50150, 601, {}, {}},
      {"an offset the board does not list", tBoardKind::k7566, -5.0, 5.0, {{8789, 5.0}}, -200077, 2262,
       {"43=attr 8789", "36=f64 5", "19=f64 0"}, {}},
      {"pinned with the user's offset", tBoardKind::kOffsets, 5.0, 10.0, {{6194, 10.0}, {8789, 5.0}}, 0, 0, {},
       {10, 10, 0, 5, 0, 0, 1, 5, 10, 5, 15}},
      {"pinned reference needs an offset", tBoardKind::kHighOffsetFirst, 6.0, 9.0, {{6194, 10.0}}, -200867, 1646,
       {"43=attr 4487", "25=f64 6", "43=attr 4486", "25=f64 9", "43=attr 6194", "25=f64 10"}, {}},
      {"pinned high needs an offset", tBoardKind::kHighOffsetFirst, 6.0, 9.0, {{6190, 10.0}}, -200872, 1678,
       {"43=attr 4487", "25=f64 6", "43=attr 4486", "25=f64 9", "43=attr 6190", "25=f64 10"}, {}},
      {"offset moves the limits out of reach", tBoardKind::kOffsets, -8.0, 8.0, {{8789, 5.0}}, -200869, 1386,
       {"43=attr 4487", "25=f64 -8", "43=attr 4486", "25=f64 8", "43=attr 8789", "25=f64 5"}, {}},
      {"same without reference sources", tBoardKind::k7566Offsets, -8.0, 8.0, {{8789, 5.0}}, -200870, 1407,
       {"43=attr 4487", "25=f64 -8", "43=attr 4486", "25=f64 8", "43=attr 8789", "25=f64 5"}, {}},
      {"free range with the user's offset", tBoardKind::kOffsets, 5.0, 10.0, {{8789, 5.0}}, 0, 0, {},
       {10, 10, 0, 5, 0, 0, 1, 5, 10, 5, 15}},
      {"pinned high reached by the minimum", tBoardKind::k7566, 10.0, 10.0, {{6190, 10.0}}, -200873, 2076,
       {"43=attr 4487", "25=f64 10", "43=attr 4486", "25=f64 10", "43=attr 6190", "25=f64 10"}, {}},
      {"same with offset sources", tBoardKind::kOffsetSources, 10.0, 10.0, {{6190, 10.0}}, -200872, 2045,
       {"43=attr 4487", "25=f64 10", "43=attr 4486", "25=f64 10", "43=attr 6190", "25=f64 10"}, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFixtureBoard board(modelOf(c.board));
    prepare(board, c.board);
    tChannel channel(&board.board);
    // 4487 and 4486 are the minimum and maximum the output must reach. Each case has them; the
    // settings in the loop below are the optional constraints.
    channel.setUser(4487, c.minimum);
    channel.setUser(4486, c.maximum);
    for (const tSetting& s : c.set) channel.setUser(s.id, s.value);
    tStatus2 status;
    channel.e().selectOutputRange(status);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), c.items);
    tAOChannelExpert& e = channel.e();
    if (c.error == -50150) {
      // No select code exists for 7.5, so the reference code reads 7, which no successful case
      // here expects.
      EXPECT_EQ(e.getReferenceSourceCode(), 7u);
    }
    if (c.error) {
      // A failed selection leaves the DAC range unknown, so later steps cannot take up a
      // half-chosen one. The result in such a case is empty, hence the continue.
      EXPECT_FALSE(e.getDACOutputRange().high.known);
      continue;
    }
    const tResult& r = c.result;
    EXPECT_EQ(channel.current(6194), r.reference);
    EXPECT_EQ(channel.current(6190), r.high);
    EXPECT_EQ(channel.current(6189), r.low);
    EXPECT_EQ(channel.current(8789), r.offset);
    EXPECT_EQ(e.getBipolarRange(), r.bipolar);
    EXPECT_EQ(e.getReferenceSourceCode(), r.referenceCode);
    EXPECT_EQ(e.getOffsetSourceCode(), r.offsetCode);
    EXPECT_EQ(channel.current(4487), r.minimum);
    EXPECT_EQ(channel.current(4486), r.maximum);
    // The 1 beside each value marks that end as known. After construction both ends were unknown.
    EXPECT_EQ(e.getOutputLimitRange(), nQVTNR100::f64kRange({r.minimum, 1}, {r.maximum, 1}));
    EXPECT_EQ(e.getDACOutputRange(), nQVTNR100::f64kRange({r.dacLow, 1}, {r.dacHigh, 1}));
  }
}

// External values are checked against the inclusive span, without tolerance, and not written.
TEST(AOChannelRange, ExternalReferenceAndOffsetValuesUseTheInclusiveSpan) {
  struct tCase {
    // 1 tests the offset and 0 the reference. Both follow the same rule but report their own
    // attribute and line.
    u32 offset;
    // The span is -11 to 11 with both ends included. 11.0 passes and 11.0000001 is refused,
    // whereas a listed internal reference still accepts 10.00000005. The report shows 11 for the
    // refused value because its text is rounded.
    f64 value;
    i32 error;
    i32 line;
    std::vector<std::string> items;
  };
  const tCase cases[] = {
      {0, 11.0, 0, 0, {}},
      {0, 11.0000001, -200077, 2146, {"43=attr 6194", "36=f64 11", "115=f64 11", "116=f64 -11"}},
      {1, -5.0, 0, 0, {}},
      {1, -11.0000001, -200077, 2237, {"43=attr 8789", "36=f64 -11", "115=f64 11", "116=f64 -11"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.value);
    tFixtureBoard board("PCI-7432T");
    board.sources(kExtRef, kExtRef);
    tChannel channel(&board.board);
    tAOChannelExpert& e = channel.e();
    tStatus2 setup;
    auto& selection = c.offset ? e.offsetSelectionAttribute() : e.referenceSelectionAttribute();
    auto& name = c.offset ? e.offsetSourceNameAttribute() : e.referenceSourceNameAttribute();
    // The ranges are taken off first, so that the selection 10167 and the name are not checked
    // against a list of allowed values. The setup status is tested below, before the call that
    // matters.
    selection.setRange(nullptr);
    name.setRange(nullptr);
    selection.setUserDesiredValue(10167, setup);
    name.setUserDesiredValue(tName(u"EXTREF"), setup);
    channel.setUser(c.offset ? 8789 : 6194, c.value);
    ASSERT_EQ(setup.getCode(), 0);
    tStatus2 status;
    // verify is used here instead of a single step, because it is what evaluates the source
    // selection and marks the value as external.
    e.verify(status);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), c.items);
    // The source is recognised as external before its value is checked, so the flag is 1 in the
    // refused cases as well.
    EXPECT_EQ(c.offset ? e.getExternalOffset() : e.getExternalReference(), 1u);
    EXPECT_EQ(channel.current(c.offset ? 8789 : 6194), c.value);  // not written on this path
  }
}
// An external reference reaches limits beyond the internal ones, so that the minimum can reach the
// reference plus the user's offset.
TEST(AOChannelRange, TheMinimumReachingReferenceAndOffsetIsRefused) {
  tFixtureBoard board("PCI-7432T");
  // Only the reference may be external on this board; there is no source list for the offset,
  // whose value is set directly below.
  board.sources(kExtRef, nullptr);
  tChannel channel(&board.board);
  tAOChannelExpert& e = channel.e();
  tStatus2 setup;
  e.referenceSelectionAttribute().setRange(nullptr);
  e.referenceSelectionAttribute().setUserDesiredValue(10167, setup);
  e.referenceSourceNameAttribute().setUserDesiredValue(tName(u"EXTREF"), setup);
  ASSERT_EQ(setup.getCode(), 0);
  // Reference 11 plus offset 0 is 11, and the minimum is 11 too. Reaching the sum is enough to be
  // refused; it need not be exceeded. With an internal reference of 10 these limits would already
  // fail as beyond the board.
  channel.setUser(6194, 11.0);
  channel.setUser(8789, 0.0);
  channel.setUser(4487, 11.0);
  channel.setUser(4486, 11.0);
  tStatus2 status;
  e.verify(status);
  EXPECT_EQ(status.getCode(), -200866);
  EXPECT_EQ(status.getLine(), 1909);
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
            (std::vector<std::string>{"43=attr 4487", "25=f64 11", "43=attr 4486", "25=f64 11", "43=attr 6194",
                                      "25=f64 11", "43=attr 8789", "25=f64 0"}));
  // The source code and the polarity are set before the minimum is compared, so they hold the new
  // choice even though the call fails. Code 2 is the external source; the internal references in
  // the cases above gave 0 and 1.
  EXPECT_EQ(e.getReferenceSourceCode(), 2u);
  EXPECT_EQ(e.getBipolarRange(), 0u);
  EXPECT_EQ(e.referenceValueAttribute().getFlag(), 0u);  // verified again next time
}
}  // namespace
