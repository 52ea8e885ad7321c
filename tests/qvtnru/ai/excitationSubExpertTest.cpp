// The excitation sub-expert: the none record on the catalogue's boards, the choice among a
// fixture board's offered records, its reports, the scaling factors and the shared check.
#include "qvtnru/ai/tAIExcitationSubExpert.h"

#include "qvtnru/runtime/boardTableLookups.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;
using nQVTNX100::kNoExcitationRecord;
using nQVTNX100::kRequestedExcitationRecord;
using nQVTNX100::tAIExcitationSubExpert;
using nQVTNX100::tExcitationRecord;

namespace {
// Board records: 2.5 V and 10 V (in that order in memory), 1 mA.
const tExcitationRecord kBoardRecords[] = {{1, {2500, -3, 1}}, {1, {10, 0, 1}}, {1, {1, -3, 2}}};
// A record's value is its first number times ten to the power of its second: 2500 and -3 give 2.5,
// 10 and 0 give 10. The third number is 1 for the voltages and 2 for the current. The names are
// references into the array, so they keep the records' own addresses, which the tests compare with
// getSelectedRecord().
const tExcitationRecord& k2V5 = kBoardRecords[0];
const tExcitationRecord& k10V = kBoardRecords[1];

// An offer of `records` (null-terminated) on a copy of the PCI-7566T.
struct tOfferBoard {
  // The front end points to descriptor, descriptor to offer, and offer to the storage of list, all
  // within this one object. A copied tOfferBoard would still point into its source, so build it
  // where it is used and keep it alive as long as the expert under test.
  tOfferBoard(std::vector<const tExcitationRecord*> records, u32 perChannel = 0,
              const nQVTNR100::tAIExcitationConditionalEntry* const* conditional = nullptr)
      : fixture("PCI-7566T"), list(std::move(records)) {
    // The terminator goes in before list.data() is taken, because push_back can move the storage
    // and would leave the offer with a stale pointer.
    list.push_back(nullptr);
    offer = {nullptr, nullptr, list.data(), conditional};
    descriptor = {&offer, perChannel};
    fixture.frontEnd.excitation = &descriptor;
  }
  tFixtureBoard fixture;
  std::vector<const tExcitationRecord*> list;
  nQVTNR100::tAIExcitationOffer offer{};
  nQVTNR100::tAIExcitationDescriptor descriptor{};
};

// An excitation sub-expert with the capability defaults of every board: 6132 = 10167, 6133 = 0,
// 6275 = 0, 6134 = 10322, 6139 = 10050, 6140 = 0.
struct tExcitation {
  // initialize comes before the defaults, which are set on the expert's own attributes. channel is
  // declared before excitation and so is destroyed after it, which keeps the map alive for the
  // expert. The board is held by pointer and must outlive this object.
  explicit tExcitation(const nQVTNR100::tBoardDescriptor* board) : board(board) {
    excitation.initialize(channel.map, board, status);
    setDefault(excitation.sourceAttribute(), 10167);
    setDefault(excitation.valueAttribute(), 0.0);
    setDefault(excitation.scalingValueAttribute(), 0.0);
    setDefault(excitation.voltageOrCurrentAttribute(), 10322);
    setDefault(excitation.dcOrACAttribute(), 10050);
    setDefault(excitation.shuntAttribute(), 0u);
    EXPECT_EQ(status.getCode(), 0);
  }
  // Changes what the user desires and leaves the current values for verify() to write. A changed
  // request also makes the next verify() choose again, as TheMarksKeepTheChoice shows.
  void request(i32 source, f64 value) {
    excitation.sourceAttribute().setUserDesiredValue(source, status);
    excitation.valueAttribute().setUserDesiredValue(value, status);
  }
  // The channel class decides scale: the tests expect 0 for class 4 and 1 for classes 0 and 1. The
  // outputs and the status stay in the object, so a second call starts from what the first one
  // left.
  void verify(u32 channelClass = 4) {
    const nQVTNR100::tChannelDescriptor* d = nQVTNRLP100::findPhysicalChannelDescriptor(*board->channels, u"ai3", status);
    excitation.verify(channelClass, 8, *d, &scale, &requestFactor, &resultFactor, status);
  }
  std::vector<nQVMEL200::tAttributeBase*> attributes() {
    return {&excitation.sourceAttribute(),           &excitation.valueAttribute(), &excitation.scalingValueAttribute(),
            &excitation.voltageOrCurrentAttribute(), &excitation.dcOrACAttribute(), &excitation.shuntAttribute()};
  }
  // One missing mark is enough for false, so a false result does not tell which of the six
  // attributes is unmarked.
  bool allMarked() {
    for (nQVMEL200::tAttributeBase* a : attributes())
      if (!a->getFlag()) return false;
    return true;
  }

  const nQVTNR100::tBoardDescriptor* board;
  tChannel channel;
  tAIExcitationSubExpert excitation;
  tStatus2 status;
  // No case expects a computed 7, so an output that still holds 7 was not written by verify().
  u32 scale = 7;
  f64 requestFactor = 7.0, resultFactor = 7.0;
};
}  // namespace

// With no excitation offered, the source is not held against a list: 10167, 10200 and 10230 all
// end in the none record without an error. On a board with an offer, a source outside it is
// reported with -200077.
TEST(AIExcitationSubExpert, CatalogueBoardsHaveNoExcitationWhateverTheSource) {
  for (i32 source : {10167, 10200, 10230}) {
    SCOPED_TRACE(source);
    tExcitation e(catalogueBoard("PCI-7566T"));
    e.request(source, 5.0);
    // The current value starts at 5.0, so the 0.0 expected below can only come from verify().
    e.excitation.valueAttribute().setValue(5.0, e.status);
    // The user's scaling value does not reach the factors when there is no excitation: both come
    // out as 0.0, not 3.3.
    userSets(e.excitation.scalingValueAttribute(), 3.3);
    e.verify();
    EXPECT_EQ(e.status.getCode(), 0);
    EXPECT_EQ(e.excitation.getSelectedRecord(), &kNoExcitationRecord);
    EXPECT_EQ(e.excitation.valueAttribute().getCurrentValue(), 0.0);
    EXPECT_EQ(e.scale, 0u);
    EXPECT_EQ(e.requestFactor, 0.0);
    EXPECT_EQ(e.resultFactor, 0.0);
    EXPECT_TRUE(e.allMarked());
  }
}

// For a request of 5.0 the 10 V record is too high, so 2.5 is taken. A request 5e-10 short of 10
// still gets 10 V, so the comparison has a small tolerance. Requests outside the offered values
// are refused, not clamped: 12.0 lies above the largest and 1.0 below the smallest voltage.
// Offering the none record helps a request of 0.0, but not one of 1.0.
TEST(AIExcitationSubExpert, TheBoardsValueNotAboveTheRequest) {
  struct tCase {
    const char* label;
    bool noneOffered;
    f64 requested;
    const tExcitationRecord* chosen;  // null: -200077
    f64 current;
    // The values are listed in ascending order, although the board offers 10 V first and the none
    // record last.
    std::string allowed;
  };
  const tCase cases[] = {
      {"5 V", true, 5.0, &k2V5, 2.5, ""},
      {"10 V", true, 10.0, &k10V, 10.0, ""},
      {"just below 10 V", true, 10.0 - 5e-10, &k10V, 10.0, ""},
      {"12 V", true, 12.0, nullptr, 0.0, "19=f64 0, f64 2.5, f64 10"},
      {"12 V without none", false, 12.0, nullptr, 0.0, "19=f64 2.5, f64 10"},
      {"1 V", true, 1.0, nullptr, 0.0, "19=f64 0, f64 2.5, f64 10"},
      {"below zero", true, -1.0, nullptr, 0.0, "19=f64 0, f64 2.5, f64 10"},
      {"zero", true, 0.0, &kNoExcitationRecord, 0.0, ""},
      {"zero without none", false, 0.0, nullptr, 0.0, "19=f64 2.5, f64 10"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<const tExcitationRecord*> records = {&k10V, &k2V5};
    if (c.noneOffered) records.push_back(&kNoExcitationRecord);
    tOfferBoard board(records);
    tExcitation e(&board.fixture.board);
    e.request(10200, c.requested);
    // None of the cases chooses -3.0, so it shows both outcomes: replaced after a choice, still
    // there after an error.
    e.excitation.valueAttribute().setValue(-3.0, e.status);
    e.verify();
    if (c.chosen) {
      EXPECT_EQ(e.status.getCode(), 0);
      EXPECT_EQ(e.excitation.getSelectedRecord(), c.chosen);
      EXPECT_EQ(e.excitation.valueAttribute().getCurrentValue(), c.current);
      EXPECT_EQ(e.scale, 0u);  // class 4
      // The request factor is the value asked for and the result factor the value the board
      // supplies. In the 5 V case they differ: 5.0 and 2.5.
      EXPECT_EQ(e.requestFactor, c.requested);
      EXPECT_EQ(e.resultFactor, c.current);
      EXPECT_TRUE(e.allMarked());
    } else {
      EXPECT_EQ(e.status.getCode(), -200077);
      // -200077 is raised at several places; the line number tells this report on the value, 511,
      // from those on the source, 440, and on the kind, 480.
      EXPECT_EQ(e.status.getLine(), 511);
      const std::vector<std::string> it = items(e.status);
      // A fatal check, since the next lines index the items.
      ASSERT_EQ(it.size(), 3u);
      EXPECT_EQ(it[0], "43=attr 6133");
      EXPECT_EQ(it[2], c.allowed);
      // The earlier current value and no marks.
      EXPECT_EQ(e.excitation.valueAttribute().getCurrentValue(), -3.0);
      EXPECT_FALSE(e.allMarked());
    }
  }
}

// Both twins are worth 5: 5 times 1 and 5000 times 0.001. The set is ordered by address, where
// twins[1] comes last, although the board offers it first. A choice by the order of the offer
// would end at twins[0].
TEST(AIExcitationSubExpert, OfEqualBoardValuesTheLastInTheSetsOrderWins) {
  const tExcitationRecord twins[] = {{1, {5, 0, 1}}, {1, {5000, -3, 1}}};
  tOfferBoard board({&twins[1], &twins[0]});
  tExcitation e(&board.fixture.board);
  e.request(10200, 5.0);
  e.verify();
  EXPECT_EQ(e.status.getCode(), 0);
  EXPECT_EQ(e.excitation.getSelectedRecord(), &twins[1]);
}

// The sources allowed follow from the records offered: a board record brings 10200, the none
// record 10230 and the requested-value record 10167. An unknown source gets the same report as one
// not offered, while an unknown 6134 gives -50150 without items.
TEST(AIExcitationSubExpert, ReportsOfAnUnofferedSourceOrKind) {
  struct tCase {
    const char* label;
    std::vector<const tExcitationRecord*> records;
    i32 source;
    i32 voltageOrCurrent;
    i32 code, line;
    std::vector<std::string> items;
  };
  const tCase cases[] = {
      {"current without current records", {&k2V5, &k10V}, 10200, 10134, -200077, 480,
       {"43=attr 6134", "36=enum 6134:10134", "19=enum 6134:10322"}},
      {"an external source not offered", {&k2V5, &kNoExcitationRecord}, 10167, 10322, -200077, 440,
       {"43=attr 6132", "36=enum 6132:10167", "19=enum 6132:10200, enum 6132:10230"}},
      {"no source not offered", {&k2V5, &kRequestedExcitationRecord}, 10230, 10322, -200077, 440,
       {"43=attr 6132", "36=enum 6132:10230", "19=enum 6132:10167, enum 6132:10200"}},
      {"an unknown source", {&k2V5}, 12345, 10322, -200077, 440,
       {"43=attr 6132", "36=enum 6132:12345", "19=enum 6132:10200"}},
      {"an unknown voltage-or-current", {&k2V5}, 10200, 99, -50150, 142, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tOfferBoard board(c.records);
    tExcitation e(&board.fixture.board);
    // k2V5 is in each offer and would serve 5.0 as a voltage, so the source or the kind alone
    // causes the report.
    e.request(c.source, 5.0);
    e.excitation.voltageOrCurrentAttribute().setUserDesiredValue(c.voltageOrCurrent, e.status);
    e.verify();
    EXPECT_EQ(e.status.getCode(), c.code);
    EXPECT_EQ(e.status.getLine(), c.line);
    EXPECT_EQ(items(e.status), c.items);
  }
}

TEST(AIExcitationSubExpert, TheRequestedValueAndTheLoneCandidate) {
  {
    // Source 10167 with the requested-value record: 6133 becomes the request.
    tOfferBoard board({&kRequestedExcitationRecord, &k2V5});
    tExcitation e(&board.fixture.board);
    e.request(10167, 3.0);
    // Class 0 instead of the default 4, so that scale is expected to be 1. The 3.0 would be
    // refused nowhere for lack of a board value: the requested-value record takes it as it is,
    // although 2.5 V is offered too.
    e.verify(0);
    EXPECT_EQ(e.status.getCode(), 0);
    EXPECT_EQ(e.excitation.getSelectedRecord(), &kRequestedExcitationRecord);
    EXPECT_EQ(e.excitation.valueAttribute().getCurrentValue(), 3.0);
    EXPECT_EQ(e.scale, 1u);  // class 0 scales by the excitation
    EXPECT_EQ(e.requestFactor, 3.0);
    EXPECT_EQ(e.resultFactor, 3.0);
  }
  // One candidate and 6133 at its default: the candidate's value is the request.
  tOfferBoard board({&k10V});
  tExcitation e(&board.fixture.board);
  // request() is not used here because it would also set 6133. With that attribute left at its
  // default the lone record supplies 10.0; a 0.0 asked for with two voltages on offer is an error,
  // as in "zero without none".
  e.excitation.sourceAttribute().setUserDesiredValue(10200, e.status);
  e.verify();
  EXPECT_EQ(e.status.getCode(), 0);
  EXPECT_EQ(e.excitation.getSelectedRecord(), &k10V);
  EXPECT_EQ(e.excitation.valueAttribute().getCurrentValue(), 10.0);
}

// The scaling value changes the factors, not the choice: the 10 V record is still selected, but
// both factors become 3.3 instead of 10.0. It must be set by the user; the default of 0.0 from the
// constructor replaces nothing.
TEST(AIExcitationSubExpert, TheScalingValueReplacesBothFactors) {
  tOfferBoard board({&k2V5, &k10V});
  tExcitation e(&board.fixture.board);
  e.request(10200, 10.0);
  userSets(e.excitation.scalingValueAttribute(), 3.3);
  e.verify(1);
  EXPECT_EQ(e.status.getCode(), 0);
  EXPECT_EQ(e.excitation.getSelectedRecord(), &k10V);
  EXPECT_EQ(e.scale, 1u);
  EXPECT_EQ(e.requestFactor, 3.3);
  EXPECT_EQ(e.resultFactor, 3.3);

  // A bridge channel whose shunt setting the user set to 0.
  tExcitation shunt(&board.fixture.board);
  // The shunt attribute is 0 in both halves of this test. As a default it passed in the call
  // above; set by the user, the same 0 is refused with -201127. The state of the attribute
  // decides, not its value.
  shunt.request(10200, 10.0);
  userSets(shunt.excitation.shuntAttribute(), 0u);
  shunt.verify(1);
  EXPECT_EQ(shunt.status.getCode(), -201127);
  EXPECT_EQ(shunt.status.getLine(), 279);
  EXPECT_FALSE(shunt.allMarked());
}

// While the marks it looks at hold, verify() returns without computing anything, so its outputs
// keep what the caller had in them.
TEST(AIExcitationSubExpert, TheMarksKeepTheChoice) {
  tOfferBoard board({&k2V5, &k10V});
  tExcitation e(&board.fixture.board);
  e.request(10200, 10.0);
  e.verify();
  ASSERT_EQ(e.excitation.getSelectedRecord(), &k10V);
  // 6134's mark is not looked at.
  e.excitation.voltageOrCurrentAttribute().setFlag(0);
  // A fresh computation would write 10.0 here, so a 7.0 after the call means that the earlier
  // choice was kept.
  e.resultFactor = 7.0;
  e.verify();
  EXPECT_EQ(e.resultFactor, 7.0);
  // A new request clears 6133's mark.
  e.request(10200, 5.0);
  e.verify();
  EXPECT_EQ(e.excitation.getSelectedRecord(), &k2V5);
}

// An entry's first number says what its third is compared with: 0 the positive code, 1 the
// negative code, 2 the measurement index. Entry 3 asks for positive code 4 and fails against 3.
// Entry 4 has the unknown kind 5, so k10V stays out although its 3 would match. conditional[0] is
// offered both outright and by condition, yet appears once.
TEST(AIExcitationSubExpert, CandidatesByCondition) {
  const tExcitationRecord conditional[] = {{1, {5, 0, 1}}, {1, {6, 0, 1}}, {1, {7, 0, 1}}, {1, {8, 0, 1}}};
  // ai3: positive code 3, negative 0xFFFFFFFF; measurement index 8.
  const nQVTNR100::tAIExcitationConditionalEntry entries[] = {
      {0, &conditional[0], 3}, {1, &conditional[1], 0xFFFFFFFF}, {2, &conditional[2], 8}, {0, &conditional[3], 4},
      {5, &k10V, 3}};
  const nQVTNR100::tAIExcitationConditionalEntry* const list[] = {&entries[0], &entries[1], &entries[2], &entries[3],
                                                                  &entries[4], nullptr};
  tOfferBoard board({&k2V5, &conditional[0]}, 0, list);
  tExcitation e(&board.fixture.board);
  tAIExcitationSubExpert::tCandidateSet candidates;
  const nQVTNR100::tChannelDescriptor* ai3 =
      nQVTNRLP100::findPhysicalChannelDescriptor(*board.fixture.board.channels, u"ai3", e.status);
  e.excitation.collectCandidates(candidates, *ai3, 8, e.status);
  EXPECT_EQ(e.status.getCode(), 0);
  // Each at most once, in the order of their addresses.
  std::vector<const tExcitationRecord*> expected = {&k2V5, &conditional[0], &conditional[1], &conditional[2]};
  // k2V5 is static and the conditional array is local, so the order of their addresses is not
  // fixed and has to be worked out at run time.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(std::vector<const tExcitationRecord*>(candidates.begin(), candidates.end()), expected);
}

// The slot carries the record from channel to channel. The first channel fills it and later ones
// are compared with it. The report names the second channel's request, not the record chosen for
// it: 6133 appears as 5, although 2.5 V was selected.
TEST(AIExcitationSubExpert, ChannelsOfATaskShareOneExcitation) {
  struct tCase {
    const char* label;
    u32 perChannel;
    i32 secondVoltageOrCurrent;
    f64 second;
    i32 code;
    std::vector<std::string> items;
  };
  const tCase cases[] = {
      {"the same record", 0, 10322, 10.0, 0, {}},
      {"another record", 0, 10322, 5.0, -200257,
       {"86=empty", "-1=str \n", "166=attr 6132", "83=enum 6132:10200", "-1=str \n", "166=attr 6133", "83=f64 5"}},
      {"another unit", 0, 10134, 1.0, -200257,
       {"86=empty", "-1=str \n", "166=attr 6132", "83=enum 6132:10200", "-1=str \n", "166=attr 6133", "83=f64 1",
        "-1=str \n", "166=attr 6134", "83=enum 6134:10134"}},
      {"each channel its own", 1, 10322, 5.0, 0, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The 1 mA record is included so that the case with 10134 finds a current to choose.
    tOfferBoard board({&k2V5, &k10V, &kBoardRecords[2]}, c.perChannel);
    tExcitation first(&board.fixture.board), second(&board.fixture.board);
    first.request(10200, 10.0);
    first.verify();
    second.request(10200, c.second);
    second.excitation.voltageOrCurrentAttribute().setUserDesiredValue(c.secondVoltageOrCurrent, second.status);
    second.verify();
    // The second channel must be valid on its own, so that an error below can only come from the
    // comparison of the two.
    ASSERT_EQ(second.status.getCode(), 0);
    const tExcitationRecord* slot = &nQVTNX100::kDefaultExcitationRecord;
    tStatus2 status;
    // The 1 marks the first channel, which overwrites the default record in the slot without
    // comparing. The second call passes 0.
    first.excitation.checkSharedExcitation(1, &slot, status);
    EXPECT_EQ(slot, &k10V);
    second.excitation.checkSharedExcitation(0, &slot, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(items(status), c.items);
    if (c.code == -200257) {
      EXPECT_EQ(status.getLine(), 345);
    }
    // A refused channel leaves the slot as it was. With an excitation per channel nothing is
    // compared and the slot moves on to the second channel's record.
    EXPECT_EQ(slot, c.perChannel ? second.excitation.getSelectedRecord() : &k10V);
  }
  // Without an excitation descriptor the slot keeps the first channel's record.
  tExcitation a(catalogueBoard("PCI-7566T")), b(catalogueBoard("PCI-7566T"));
  a.verify();
  b.verify();
  const tExcitationRecord* slot = &nQVTNX100::kDefaultExcitationRecord;
  tStatus2 status;
  a.excitation.checkSharedExcitation(1, &slot, status);
  b.excitation.checkSharedExcitation(0, &slot, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(slot, &kNoExcitationRecord);
}
