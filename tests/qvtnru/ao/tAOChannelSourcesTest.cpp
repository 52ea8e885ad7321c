// External reference and offset sources of the AO channel expert: the table codes, the allowed
// names of the board's lists, the channel's own output, and the parses with their reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/qvtnru/ao/aoChannelFixture.h"

namespace {
using namespace nAOChannelTest;

// Each list ends with a null pointer, which is how a list without a stored length shows its end,
// so a new name goes before it. In the calls below list 0 is the reference list and list 1 the
// offset list.
const char* const kExtRefOnly[] = {"EXTREF", nullptr};
const char* const kExtRefAndAo1[] = {"EXTREF", "ao1", nullptr};
const char* const kAPFI0Only[] = {"APFI0", nullptr};

}  // namespace

TEST(AOChannelSources, TableCodesAreExactAndAllowedNamesIgnoreCase) {
  tFixtureBoard fixture(kExtRefOnly, nullptr);
  tChannel channel(&fixture.board, 0);
  struct tCase {
    const char* name;
    u32 list;
    u32 code;
    i32 error;
  };
  // The columns are name, list, expected code and expected error. Lower-case "apfi1" and "EXTREF "
  // with its trailing space both fail, so the match is exact, and list 2 fails even for a known
  // name. A failed lookup gives 7, but so does AOGND without an error: only the status tells the
  // two apart.
  const tCase cases[] = {{"APFI1", 0, 4, 0},        {"ao3", 1, 11, 0},         {"AOGND", 1, 7, 0},
                         {"apfi1", 0, 7, -50150},   {"EXTREF", 2, 7, -50150},  {"EXTREF ", 0, 7, -50150}};
  for (const tCase& c : cases) {
    tStatus2 status;
    EXPECT_EQ(channel.expert->sourceCodeForName(nQVPAL100::tString(c.name), c.list, status), c.code) << c.name;
    EXPECT_EQ(status.getCode(), c.error) << c.name;
    EXPECT_EQ(status.getLine(), c.error ? 704 : 0) << c.name;
  }
  tStatus2 status;
  // One status serves all the calls because a refused name is an answer, not an error. Even list
  // 2, which the code lookup reports as -50150, only gives false here.
  EXPECT_TRUE(channel.expert->isSourceNameAllowed(tName(u"extref"), 0, status));
  EXPECT_FALSE(channel.expert->isSourceNameAllowed(tName(u"APFI0"), 0, status));
  EXPECT_FALSE(channel.expert->isSourceNameAllowed(tName(u"EXTREF"), 1, status));  // null offset list
  EXPECT_FALSE(channel.expert->isSourceNameAllowed(tName(u"EXTREF"), 2, status));
  EXPECT_EQ(status.getCode(), 0);
}

TEST(AOChannelSources, ResolvingNamesTheOwnOutputButStillGivesItsCode) {
  // Both lists name ao1 and the channel is built for DAC 1, so that entry is the channel's own
  // output in either list.
  tFixtureBoard fixture(kExtRefAndAo1, kExtRefAndAo1);
  tChannel channel(&fixture.board, 1);
  {
    tStatus2 setup;
    channel.expert->referenceSourceNameAttribute().setUserDesiredValue(tName(u"AO1"), setup);
    channel.expert->offsetSourceNameAttribute().setUserDesiredValue(tName(u"ao1"), setup);
  }
  struct tCase {
    const char16_t* name;
    u32 list;
    u32 code;
    i32 error;
    i32 line;
  };
  // Channel codes are 8 plus the channel number: ao0 gives 8 and ao1 gives 9. The own output
  // returns its code 9 together with -200077, while an unknown name returns 7 with -50150. "Apfi0"
  // resolves to 3 although the table lookup is exact, so resolving has to settle the case of the
  // name first.
  const tCase cases[] = {{u"Apfi0", 0, 3, 0, 0},        {u"ao0", 0, 8, 0, 0},          {u"nowhere", 0, 7, -50150, 757},
                         {u"nowhere", 1, 7, -50150, 844}, {u"AO1", 0, 9, -200077, 749}, {u"ao1", 1, 9, -200077, 836}};
  for (const tCase& c : cases) {
    tStatus2 status;
    const u32 code = c.list == 0 ? channel.expert->resolveReferenceSourceCode(tName(c.name), status)
                                 : channel.expert->resolveOffsetSourceCode(tName(c.name), status);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(status.getLine(), c.line);
    if (c.error == -200077) {
      const std::vector<std::string> items = nQVTest::itemTexts(status.getDescription());
      // A fatal check, because the next lines index the vector and a shorter report would be read
      // past its end.
      ASSERT_EQ(items.size(), 3u);
      EXPECT_EQ(items[0], c.list == 0 ? "43=attr 8786" : "43=attr 8788");
      EXPECT_EQ(items[2], "19=str /Dev1/EXTREF");
    }
  }
  tStatus2 status;
  nQVPAL100::tVector<tName> names;
  channel.expert->allowedSourceNames(names, 0, status);
  ASSERT_EQ(names.size(), 1u);  // "ao1" left out for DAC 1
  EXPECT_EQ(narrow(names[0]), "/Dev1/EXTREF");
}

TEST(AOChannelSources, ParsesAcceptOrReportTheAllowedNames) {
  struct tCase {
    const char* what;
    const char* const* reference;
    const char* const* offset;
    u32 dacIndex;
    // 0 runs the reference parse and anything else the offset parse; the same choice picks the
    // attributes the loop prepares and reads.
    u32 offsetParse;
    const char16_t* name;
    bool valueSet;
    u32 groundReference;
    i32 error;
    i32 line;
    u32 code;
    // The current name after a successful parse. After a failure the loop expects the marker
    // "before" in its place.
    const char* stored;
    std::vector<std::string> items;
  };
  // A bare terminal is stored with a leading slash and the device, "extref" as "/Dev1/extref", and
  // a bare channel without the slash, "ao1" as "Dev1/ao1". The user's spelling is kept, and a name
  // that already carries its device is stored unchanged. In the report, item 19 holds the allowed
  // names, or "empty" when there is no list.
  const tCase cases[] = {
      {"lower case accepted", kExtRefOnly, nullptr, 0, 0, u"extref", true, 0, 0, 0, 2, "/Dev1/extref", {}},
      {"qualified terminal", kExtRefOnly, nullptr, 0, 0, u"/Dev1/EXTREF", true, 0, 0, 0, 2, "/Dev1/EXTREF", {}},
      {"physical channel", kExtRefAndAo1, nullptr, 0, 0, u"ao1", true, 0, 0, 0, 9, "Dev1/ao1", {}},
      {"qualified channel stored as given", kExtRefAndAo1, nullptr, 0, 0, u"dev1/AO1", true, 0, 0, 0, 9, "dev1/AO1", {}},
      {"not listed", kExtRefOnly, nullptr, 0, 0, u"APFI0", true, 0, -200077, 2360, 0, "",
       {"43=attr 8786", "36=str APFI0", "19=str /Dev1/EXTREF"}},
      {"no list", nullptr, nullptr, 0, 0, u"EXTREF", true, 0, -200077, 2360, 0, "",
       {"43=attr 8786", "36=str EXTREF", "19=empty"}},
      {"channel on another device", kExtRefAndAo1, nullptr, 0, 0, u"Other/ao1", true, 0, -200077, 2360, 0, "",
       {"43=attr 8786", "36=str Other/ao1", "19=str /Dev1/EXTREF, str Dev1/ao1"}},
      {"terminal on another device", kExtRefOnly, nullptr, 0, 0, u"/Other/EXTREF", true, 0, -200077, 2360, 0, "",
       {"43=attr 8786", "36=str /Other/EXTREF", "19=str /Dev1/EXTREF"}},
      {"own output", kExtRefAndAo1, nullptr, 1, 0, u"ao1", true, 0, -200077, 749, 9, "",
       {"43=attr 8786", "36=str ao1", "19=str /Dev1/EXTREF"}},
      {"value never set", kExtRefOnly, nullptr, 0, 0, u"EXTREF", false, 0, -200540, 2274, 0, "", {"43=attr 306", "83=enum 306:10200"}},
      {"ground reference allowed", kExtRefOnly, nullptr, 0, 0, u"EXTREF", true, 1, -200974, 2281, 0, "",
       {"43=attr 6192", "25=u32 1", "43=attr 306", "25=enum 306:10200"}},
      {"offset accepted", nullptr, kAPFI0Only, 0, 1, u"apfi0", true, 0, 0, 0, 3, "/Dev1/apfi0", {}},
      {"fixture lists: own output", kFixtureSources, kFixtureSources, 1, 0, u"ao1", true, 0, -200077, 749, 9, "",
       {"43=attr 8786", "36=str ao1", "19=str /Dev1/APFI0"}},
      {"fixture lists: offset from ao1", kFixtureSources, kFixtureSources, 0, 1, u"AO1", true, 0, 0, 0, 9, "Dev1/AO1",
       {}},
      {"offset without list", nullptr, nullptr, 0, 1, u"APFI0", true, 1, -200077, 2496, 7, "",
       {"43=attr 8788", "36=str APFI0", "19=empty"}},
      {"offset value never set", nullptr, kAPFI0Only, 0, 1, u"APFI0", false, 0, -200540, 2417, 7, "",
       {"43=attr 8787", "83=enum 8787:10200"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tFixtureBoard fixture(c.reference, c.offset);
    tChannel channel(&fixture.board, c.dacIndex);
    tAOChannelExpert& e = *channel.expert;
    tStatus2 setup;
    auto& name = c.offsetParse ? e.offsetSourceNameAttribute() : e.referenceSourceNameAttribute();
    name.setRange(nullptr);  // the capability range of the offset name would refuse the test's names
    name.setUserDesiredValue(tName(c.name), setup);
    // The parse reads the desired name and writes the current one. Giving the current name a
    // marker first makes a write by a failing parse visible.
    name.setValue(tName(u"before"), setup);
    // Only the state is changed, not the value: with the state left alone the parse stops with
    // -200540 before it looks at the name.
    if (c.valueSet) (c.offsetParse ? e.offsetValueAttribute() : e.referenceValueAttribute()).setState(nQVMEL200::kStateUserSet);
    e.groundReferenceAllowedAttribute().setValue(c.groundReference, setup);
    ASSERT_EQ(setup.getCode(), 0);
    const u32 codeBefore = c.offsetParse ? e.getOffsetSourceCode() : e.getReferenceSourceCode();

    tStatus2 status;
    c.offsetParse ? e.parseExternalOffsetSource(status) : e.parseExternalReferenceSource(status);
    EXPECT_EQ(status.getCode(), c.error);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(nQVTest::itemTexts(status.getDescription()), c.items);
    const u32 code = c.offsetParse ? e.getOffsetSourceCode() : e.getReferenceSourceCode();
    if (c.error == 0 || c.line == 749) {
      EXPECT_EQ(code, c.code);
    } else {
      EXPECT_EQ(code, codeBefore);
    }
    EXPECT_EQ(narrow(name.getCurrentValue()), c.error ? "before" : c.stored);
  }
}

TEST(AOChannelSources, AnIncomingErrorChangesNothing) {
  tFixtureBoard fixture(kExtRefOnly, kExtRefOnly);
  tChannel channel(&fixture.board, 0);
  tStatus2 status;
  // Without this error EXTREF would resolve to 2. With it the lookups must return 7 and the vector
  // must stay empty, which shows that they stop before doing any work.
  status.setCode(-1);
  EXPECT_EQ(channel.expert->sourceCodeForName(nQVPAL100::tString("EXTREF"), 0, status), 7u);
  EXPECT_EQ(channel.expert->resolveReferenceSourceCode(tName(u"EXTREF"), status), 7u);
  EXPECT_FALSE(channel.expert->isSourceNameAllowed(tName(u"EXTREF"), 0, status));
  nQVPAL100::tVector<tName> names;
  channel.expert->allowedSourceNames(names, 0, status);
  channel.expert->parseExternalReferenceSource(status);
  EXPECT_EQ(names.size(), 0u);
  EXPECT_EQ(status.getCode(), -1);
}

TEST(AOChannelSources, InternalSelectCodesShareTheCodeSpace) {
  tFixtureBoard fixture(nullptr, nullptr);
  tChannel channel(&fixture.board, 0);
  struct tCase {
    f64 volts;
    u32 offset;
    u32 code;
    i32 line;
  };
  // Internal voltages take 0, 1, 5 and 6, which leaves 2, 3 and 4 to EXTREF, APFI0 and APFI1.
  // Voltages match within a small tolerance: 5.0 + 5e-8 counts as 5 V, 5.0 + 2e-7 does not. As an
  // offset, -5e-8 counts as zero and gives 7 without an error, while a reference of 0.0 gives the
  // same 7 with an error.
  const tCase cases[] = {{10.0, 0, 0, 0},      {5.0 + 5e-8, 0, 1, 0}, {2.0, 0, 5, 0},   {1.0, 0, 6, 0},
                         {0.0, 0, 7, 601},     {7.5, 0, 7, 601},      {5.0, 1, 1, 0},   {-5e-8, 1, 7, 0},
                         {10.0, 1, 7, 625},    {5.0 + 2e-7, 1, 7, 625}};
  for (const tCase& c : cases) {
    tStatus2 status;
    const u32 code = c.offset ? channel.expert->offsetCode(c.volts, status) : channel.expert->referenceCode(c.volts, status);
    EXPECT_EQ(code, c.code) << c.volts;
    EXPECT_EQ(status.getCode(), c.line ? -50150 : 0) << c.volts;
    EXPECT_EQ(status.getLine(), c.line) << c.volts;
  }
  tStatus2 status;
  status.setCode(-1);
  // 10.0 V normally gives 0, so the 7 shows that the incoming error was noticed before the voltage
  // was compared.
  EXPECT_EQ(channel.expert->referenceCode(10.0, status), 7u);
  EXPECT_EQ(status.getCode(), -1);
}
