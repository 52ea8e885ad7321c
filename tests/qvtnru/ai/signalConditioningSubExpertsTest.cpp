// The coupling, bridge, resistance and filter sub-experts.
#include "framework/pal/memory.h"
#include "qvtnru/ai/tAIBridgeSubExpert.h"
#include "qvtnru/ai/tAICouplingSubExpert.h"
#include "qvtnru/ai/tAIFilterSubExpert.h"
#include "qvtnru/ai/tAIResistanceSubExpert.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"

using namespace nAITest;
using nQVMEL200::tWideString;

// Two coupling values map to a flag, 10045 to 1 and 10050 to 0. 10066 is refused with -50150, and
// the call still returns 0, so a caller has to look at the status to tell a refusal from a real 0.
TEST(AICouplingSubExpert, TheCouplingFlagOfTheScanEntry) {
  struct tCase {
    i32 coupling;
    u32 flag;
    i32 code;
  };
  for (const tCase& c : {tCase{10045, 1, 0}, tCase{10050, 0, 0}, tCase{10066, 0, -50150}}) {
    SCOPED_TRACE(c.coupling);
    tChannel channel;
    nQVTNX100::tAICouplingSubExpert coupling;
    tStatus2 status;
    coupling.initialize(channel.map, catalogueBoard("PCI-7566T"), status);
    // Addresses are compared because the map has to hand out the expert's own attribute object. A
    // value put on that object is then what a reader going through id 100 sees.
    EXPECT_EQ(channel.map.getAttribute(100, status), &coupling.couplingAttribute());
    setDefault(coupling.couplingAttribute(), c.coupling);
    EXPECT_EQ(coupling.getCouplingFlag(status), c.flag);
    EXPECT_EQ(status.getCode(), c.code);
    if (c.code) {
      EXPECT_STREQ(status.getFile(), "source/qvmfxx/ai/tAICouplingSubExpert");
      EXPECT_EQ(status.getLine(), 87);
    }
  }
}

namespace {
// The coupling test installs these limits on its fixture board and gets index 2 and value 350 from
// the attributes. The test on the plain catalogue board gets 4 and 0 from the same attributes.
const nQVTNR100::tAIClass1Limits kBridgeLimits = {0, 0.025, -0.025};

// The source and coupling attributes belong to this fixture, not to the bridge expert, which
// receives them as arguments of resolveBridgeInput and may rewrite them. The channel is declared
// before the expert, so the map that initialize fills outlives it.
struct tBridge {
  explicit tBridge(const nQVTNR100::tBoardDescriptor* board) : source(8600), coupling(100) {
    bridge.initialize(channel.map, board, status);
    setDefault(bridge.bridgeValueAttribute(), 350u);
    setDefault(bridge.configurationAttribute(), 10270);
    setDefault(source, tWideString(u"_external_channel"));
    setDefault(coupling, 10050);
  }
  tChannel channel;
  nQVTNX100::tAIBridgeSubExpert bridge;
  nQVMEL200::tAttribute<tWideString> source;
  nQVMEL200::tAttribute<i32> coupling;
  tStatus2 status;
  // Nine is not a result any row expects, so an output that still reads 9 was not written.
  u32 index = 9, value = 9, inputFlag = 9;
};
}  // namespace

TEST(AIBridgeSubExpert, CouplingAndInputSourceAgree) {
  struct tCase {
    const char* label;
    i32 coupling;
    bool couplingByUser;
    const char16_t* source;
    bool sourceByUser;
    i32 code, line;
    u32 inputFlag;
    i32 couplingAfter;
    const char* sourceAfter;
  };
  // When coupling and source disagree, the user-set one wins. Take DC (10050) on ground: if both
  // are set it is the error -201125, if just the source is set the coupling moves to 10066, and
  // otherwise the source moves to _external_channel. The ground coupling 10066 on the external
  // input mirrors this. The upper-case ground name meets the same conflict, so the comparison
  // ignores case.
  const tCase cases[] = {
      {"DC on an input", 10050, true, u"ai0", true, 0, 0, 0, 10050, "ai0"},
      {"DC on ground, both set", 10050, true, u"_AIGND_VS_AIGND", true, -201125, 114, 9, 10050, "_AIGND_VS_AIGND"},
      {"DC on ground, the source set", 10050, false, u"_aignd_vs_aignd", true, 0, 0, 1, 10066, "_aignd_vs_aignd"},
      {"DC on ground, the coupling set", 10050, true, u"_aignd_vs_aignd", false, 0, 0, 0, 10050, "_external_channel"},
      {"DC on ground, neither set", 10050, false, u"_aignd_vs_aignd", false, 0, 0, 0, 10050, "_external_channel"},
      {"ground coupling on ground", 10066, true, u"_aignd_vs_aignd", true, 0, 0, 1, 10066, "_aignd_vs_aignd"},
      {"ground coupling on the input, both set", 10066, true, u"_external_channel", true, -201125, 132, 9, 10066,
       "_external_channel"},
      {"ground coupling on the input, the source set", 10066, false, u"_external_channel", true, 0, 0, 1, 10050,
       "_external_channel"},
      {"ground coupling on the input, neither set", 10066, false, u"_external_channel", false, 0, 0, 0, 10066,
       "_aignd_vs_aignd"},
      {"AC coupling", 10045, true, u"ai0", true, -50003, 148, 9, 10045, "ai0"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tFixtureBoard fixture("PCI-7566T");
    fixture.frontEnd.class1Limits = &kBridgeLimits;
    tBridge b(&fixture.board);
    // The value goes in first and the state is raised separately below, so a row can pair any
    // value with either origin. The origin decides which side gives way.
    setDefault(b.coupling, c.coupling);
    setDefault(b.source, tWideString(c.source));
    if (c.couplingByUser) b.coupling.setState(nQVMEL200::kStateUserSet);
    if (c.sourceByUser) b.source.setState(nQVMEL200::kStateUserSet);
    b.bridge.resolveBridgeInput(&b.index, &b.value, &b.inputFlag, b.source, b.coupling, b.status);
    EXPECT_EQ(b.status.getCode(), c.code);
    EXPECT_EQ(b.status.getLine(), c.line);
    // Index and value are expected on the refused rows too: they are written before the coupling
    // is judged, while the input flag keeps its 9 there.
    EXPECT_EQ(b.index, 2u);
    EXPECT_EQ(b.value, 350u);
    EXPECT_EQ(b.inputFlag, c.inputFlag);
    EXPECT_EQ(b.coupling.getCurrentValue(), c.couplingAfter);
    EXPECT_EQ(text(b.source.getCurrentValue()), c.sourceAfter);
  }
}

TEST(AIBridgeSubExpert, ConfigurationIndexAndBoardsWithoutBridges) {
  // These are the five configuration values the test covers. 10300 yields 4, the same index that a
  // board without bridge limits reports below.
  const std::pair<i32, u32> indexes[] = {{10182, 0}, {10187, 1}, {10270, 2}, {10228, 3}, {10300, 4}};
  for (auto [configuration, index] : indexes) EXPECT_EQ(nQVTNX100::bridgeConfigurationIndexOf(configuration), index);

  tBridge b(catalogueBoard("PCI-7566T"));
  for (u32 id : {2434u, 135u, 148u, 8661u, 6124u}) EXPECT_NE(b.channel.map.getAttribute(id, b.status), nullptr) << id;
  // 10045 was refused with -50003 on the board with bridge limits. Here it passes with code 0, so
  // the coupling is not judged when the board has no bridges.
  setDefault(b.coupling, 10045);
  b.bridge.resolveBridgeInput(&b.index, &b.value, &b.inputFlag, b.source, b.coupling, b.status);
  EXPECT_EQ(b.status.getCode(), 0);
  // The fixture configured 10270 and 350, which would give 2 and 350, so 4 and 0 come from the
  // board and not from the attributes.
  EXPECT_EQ(b.index, 4u);
  EXPECT_EQ(b.value, 0u);
  EXPECT_EQ(b.inputFlag, 0u);
}

namespace {
struct tResistance {
  explicit tResistance(const nQVTNR100::tBoardDescriptor* board) {
    resistance.initialize(channel.map, board, status);
    // Every row asks for configuration 2, so the outcome depends on whether the board's list holds
    // a 2.
    setDefault(resistance.configurationAttribute(), 2);
  }
  tChannel channel;
  nQVTNX100::tAIResistanceSubExpert resistance;
  tStatus2 status;
  u32 configuration = 9;
};
}  // namespace

TEST(AIResistanceSubExpert, TheConfigurationFromTheBoardsList) {
  // A zero ends each list, so {0} is a present but empty list.
  const u32 threeTwo[] = {3, 2, 0};
  const u32 threeFour[] = {3, 4, 0};
  const u32 none[] = {0};
  struct tCase {
    const char* label;
    const u32* list;
    u32 measurementType;
    i32 code, line;
    u32 configuration;
    std::vector<std::string> items;
  };
  // A refusal reports the attribute 6273, the requested value 2 and the permitted values, here 3
  // and 4, or "empty" when the list has no entries. Type 10302 fails earlier with -50150, before a
  // list is consulted, and so carries no items.
  const tCase cases[] = {
      {"in the list", threeTwo, 10278, 0, 0, 2, {}},
      {"in the four-wire list", threeTwo, 10301, 0, 0, 2, {}},
      {"not in the list", threeFour, 10278, -200077, 104, 9,
       {"43=attr 6273", "36=enum 6273:2", "19=enum 6273:3, enum 6273:4"}},
      {"an empty list", none, 10278, -200077, 104, 9, {"43=attr 6273", "36=enum 6273:2", "19=empty"}},
      {"no list for the type", threeTwo, 10302, -50150, 81, 9, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The same list fills both slots, so a row holds whichever slot its measurement type selects.
    const nQVTNR100::tAIClass0Limits limits = {1000.0, 0.0, c.list, c.list};
    tFixtureBoard fixture("PCI-7566T");
    fixture.frontEnd.class0Limits = &limits;
    tResistance r(&fixture.board);
    r.resistance.verify(&r.configuration, c.measurementType, r.status);
    EXPECT_EQ(r.status.getCode(), c.code);
    EXPECT_EQ(r.status.getLine(), c.line);
    // A refused configuration is not written out, which leaves the 9.
    EXPECT_EQ(r.configuration, c.configuration);
    EXPECT_EQ(items(r.status), c.items);
  }
  // A list that cannot be copied for the report is the allocation failure.
  const nQVTNR100::tAIClass0Limits limits = {1000.0, 0.0, threeFour, threeFour};
  tFixtureBoard fixture("PCI-7566T");
  fixture.frontEnd.class0Limits = &limits;
  tResistance r(&fixture.board);
  // The fault is armed after the expert is built, so it strikes inside verify, and it is cleared
  // before the expectations run. The list lacks 2 on purpose: the copy is made for the refusal
  // report, and its failure replaces -200077 with -50352.
  nQVPAL100::memFailAfter(1);
  r.resistance.verify(&r.configuration, 10278, r.status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(r.status.getCode(), -50352);
  EXPECT_EQ(r.configuration, 9u);
}

namespace {
struct tFilter {
  explicit tFilter(const nQVTNR100::tBoardAIFrontEndDescriptor* frontEnd) {
    filter.initialize(channel.map, frontEnd, status);
    setDefault(filter.enableAttribute(), 0u);
    setDefault(filter.filterValueAttribute(), 0.0);
  }
  tChannel channel;
  nQVTNX100::tAIFilterSubExpert filter;
  tStatus2 status;
};
}  // namespace

TEST(AIFilterSubExpert, TheFilterCodeFromTheTable) {
  // A value takes the first entry that is not below it, and the code is that position plus one:
  // 5000 falls to 10000 at position 1, giving 2. With the filter off the code is 0.
  const f64 table[] = {1000.0, 10000.0, 100000.0};
  struct tCase {
    u32 count;
    u32 enable;
    f64 value;
    u32 code;
  };
  const tCase cases[] = {
      {3, 1, 5000.0, 2}, {3, 1, 1000.0, 1}, {3, 1, 100000.0, 3}, {3, 1, 200000.0, 99}, {3, 0, 5000.0, 0}, {0, 1, 5000.0, 99},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.enable) + " " + std::to_string(c.value));
    tFixtureBoard fixture("PCI-7566T");
    fixture.frontEnd.filterCount = c.count;
    fixture.frontEnd.filterValues = table;
    tFilter f(&fixture.frontEnd);
    f.filter.enableAttribute().setValue(c.enable, f.status);
    f.filter.filterValueAttribute().setValue(c.value, f.status);
    // The 99 survives when no entry fits, as for 200000 or a count of zero. The status stays at 0
    // in those rows, so the caller gets no error to go by.
    u32 code = 99, enable = 99;
    f.filter.getScanFields(&code, &enable, f.status);
    EXPECT_EQ(f.status.getCode(), 0);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(enable, c.enable);
  }
}

TEST(AIFilterSubExpert, ChannelsOfATaskAgreeOnTheFilter) {
  struct tCase {
    const char* label;
    u32 kind;
    u32 first, second;
    bool secondSet;
    i32 code;
    std::vector<std::string> items;
    u32 anySet;
  };
  // The first channel's setting becomes the reference, and a later one that differs is refused
  // with its own value: off then on reports 6146 with 1. Kind 0 skips the comparison, so the same
  // pair passes, yet anySet is still raised.
  const tCase cases[] = {
      {"both on", 1, 1, 1, true, 0, {}, 1},
      {"off then on", 1, 0, 1, true, -200106, {"43=attr 6146", "83=enum 6146:1"}, 1},
      {"both at the default", 1, 0, 0, false, 0, {}, 0},
      {"front end of kind 0", 0, 0, 1, true, 0, {}, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tFixtureBoard fixture("PCI-7566T");
    fixture.frontEnd.kind = c.kind;
    tFilter a(&fixture.frontEnd), b(&fixture.frontEnd);
    a.filter.enableAttribute().setValue(c.first, a.status);
    if (c.secondSet)
      userSets(b.filter.enableAttribute(), c.second);
    u32 anySet = 0, reference = 77;
    tStatus2 status;
    // The 1 marks the first channel of the task, which stores the reference; the 0 below marks a
    // later one, which is compared. Both calls share anySet, reference and status, so their order
    // matters.
    a.filter.verifySharedFilter(1, &anySet, &reference, status);
    b.filter.verifySharedFilter(0, &anySet, &reference, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(items(status), c.items);
    if (c.code) {
      EXPECT_EQ(status.getLine(), 152);
    }
    EXPECT_EQ(anySet, c.anySet);
    // On kind 0 the reference is not stored, so the starting 77 remains.
    EXPECT_EQ(reference, c.kind ? c.first : 77u);
  }
}
