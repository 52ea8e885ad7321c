// The four topography images as the decompressor gives them back: their counts and sizes, the
// layout's invariants, the data's terminals and selectors, and the edges that tell the images apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "kTopographyExpectations.h"
#include "qvtnru/experts/tTopographyCache.h"
#include "tests/qvtnru/experts/decompressedImage.h"

namespace {
using nQVMRU210::tTopographyInformation;
using nTopographyTest::tDecompressed;

// What one image must contain. The number of groupStarts is also the image's expected version.
struct tCounts {
  const char* className;
  u32 terminals, names, selectors, edges, inflated, busLines;
  std::vector<u32> groupStarts;
};
// Indexed by topography number. The two kinds with OBR have two more terminals, selectors and
// edges than their counterparts. Their two terminals form a group in front, which moves the other
// starts up by two: 0, 42, 57 becomes 0, 2, 44, 59.
const tCounts kCounts[] = {
    {"nNoSYNKTarnSeries::tTopography", 87, 209, 65, 479, 18124, 0, {0, 42, 57}},
    {"nNoSYNKWithOBRTarnSeries::tTopography", 89, 215, 67, 481, 18435, 0, {0, 2, 44, 59}},
    {"nPCITarnSeries::tTopography", 87, 225, 65, 479, 18452, 8, {0, 42, 57}},
    {"nPXITarnSeries::tTopography", 89, 230, 67, 481, 18769, 8, {0, 2, 44, 59}},
};

// Terminal 0 means that the name is unknown, so real terminals start at 1. The failure is recorded
// and 0 is returned, as the callers need a value to go on with.
u32 id(const tTopographyInformation& t, const char* name) {
  const u32 terminal = t.findTerminal(std::string_view(name));
  EXPECT_NE(terminal, 0u) << name;
  return terminal;
}
// Gives canonical names whatever alias the test asks with. Being a set, it hides parallel edges
// between the same two terminals.
std::set<std::string> destinationsOf(const tTopographyInformation& t, const char* source) {
  std::set<std::string> out;
  for (const auto& e : t.edgesFrom(id(t, source))) out.insert(std::string(t.canonicalName(e.terminal)));
  return out;
}
// In an incoming edge, the terminal member is the source, not the destination.
std::set<std::string> sourcesOf(const tTopographyInformation& t, const char* destination) {
  std::set<std::string> out;
  for (const auto& e : t.edgesInto(id(t, destination))) out.insert(std::string(t.canonicalName(e.terminal)));
  return out;
}
bool hasOBR(u32 k) { return k == nQVTNX100::kNoSYNKWithOBR || k == nQVTNX100::kPXI; }

class TopographyImage : public testing::TestWithParam<u32> {};
// One parameter serves as the index into kTopographyImages, kTopographies and kCounts, so the
// three tables must keep the same order.
INSTANTIATE_TEST_SUITE_P(All, TopographyImage, testing::Range(0u, u32{nQVTNX100::kTopographyCount}));

TEST_P(TopographyImage, InflatesToTheCountsAndSizeOfItsKind) {
  const u32 k = GetParam();
  const tCounts& c = kCounts[k];
  EXPECT_EQ(nQVTNX100::kTopographyImages[k].inflatedSize, c.inflated);
  EXPECT_EQ(nTopographyData::kTopographies[k].className, c.className);
  tDecompressed d(k);
  ASSERT_EQ(d.status, 0);
  ASSERT_NE(d.info, nullptr);
  // A reference into d, which has to stay alive as long as t is used.
  const tTopographyInformation& t = *d.info;
  EXPECT_EQ(t.version, c.groupStarts.size());
  EXPECT_EQ(std::vector<u32>(t.groupStarts, t.groupStarts + t.groupCount), c.groupStarts);
  EXPECT_EQ(t.terminalCount(), c.terminals);
  EXPECT_EQ(t.nameCount, c.names);
  EXPECT_EQ(t.selectorCount, c.selectors);
  EXPECT_EQ(t.edgeCount, c.edges);
  EXPECT_EQ(t.busLineCount, c.busLines);
  EXPECT_EQ(t.codeCount, nQVTNX100::kTopographyImages[k].codeCount);
}

TEST_P(TopographyImage, NamesAreInOrderAndEveryEdgeIsListedBothWays) {
  tDecompressed d(GetParam());
  ASSERT_NE(d.info, nullptr);
  const tTopographyInformation& t = *d.info;
  // The comparison is strict, so two names that differ only in case would fail as well as a wrong
  // order.
  for (u32 i = 1; i < t.nameCount; ++i) {
    std::string a(t.names[i - 1].view()), b(t.names[i].view());
    // The parameter is an unsigned char because tolower is undefined for negative values, which a
    // plain char may have.
    std::transform(a.begin(), a.end(), a.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(b.begin(), b.end(), b.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_LT(a, b);
  }
  // Each tuple is source, destination, selector, value. Multisets keep repeated edges, so an edge
  // listed twice one way and once the other is noticed.
  std::multiset<std::tuple<u32, u32, u32, u32>> forward, reverse;
  // Ids run from 1 up to but not including terminalLimit.
  for (u32 id = 1; id < t.terminalLimit; ++id) {
    // canonicalName is an index into the name table, and the entry there has to lead back to the
    // same terminal.
    EXPECT_EQ(t.names[t.terminals[id].canonicalName].terminal, id);
    for (const auto& e : t.edgesFrom(id)) forward.insert({id, e.terminal, e.selector, e.value});
    // Here id is the destination, so the first two places are swapped to match the forward tuples.
    for (const auto& e : t.edgesInto(id)) reverse.insert({e.terminal, id, e.selector, e.value});
  }
  EXPECT_EQ(forward.size(), t.edgeCount);
  EXPECT_EQ(forward, reverse);
  for (const auto& [source, destination, selector, value] : forward) {
    // A selector belongs to one destination, so every edge through it must end there.
    EXPECT_EQ(t.selectors[selector].destination, destination);
    EXPECT_EQ(value, destination + 1);  // the first edge value the data chooses
  }
}

TEST_P(TopographyImage, GivesBackTheDataTerminalsAndSelectors) {
  const u32 k = GetParam();
  const nTopographyData::tTopography& data = nTopographyData::kTopographies[k];
  tDecompressed d(k);
  ASSERT_NE(d.info, nullptr);
  const tTopographyInformation& t = *d.info;
  ASSERT_EQ(t.terminalCount(), data.terminals.size());
  for (const auto& expected : data.terminals) {
    const auto& r = t.terminals[expected.id];
    // The first name in the data is the canonical one; the others are aliases.
    EXPECT_EQ(t.canonicalName(expected.id), expected.names[0]);
    std::set<std::string> names;
    // Scans the whole name table, so an alias too many is found as well as a missing one.
    for (u32 i = 0; i < t.nameCount; ++i)
      if (t.names[i].terminal == expected.id) names.insert(std::string(t.names[i].view()));
    EXPECT_EQ(names, std::set<std::string>(expected.names.begin(), expected.names.end())) << expected.names[0];
    EXPECT_EQ(std::tie(r.flags, r.resource, r.busKind, r.busSubkind, r.line, r.setMask),
              std::tie(expected.flags, expected.resource, expected.busKind, expected.busSubkind, expected.line,
                       expected.setMask))
        << expected.names[0];
  }
  ASSERT_EQ(t.selectorCount, data.selectors.size());
  for (u32 s = 0; s < t.selectorCount; ++s) {
    const auto& expected = data.selectors[s];
    const auto& r = t.selectors[s];
    EXPECT_EQ(r.destination, expected.destination);
    EXPECT_EQ(r.group, expected.group);
    EXPECT_EQ(r.hasExtra != 0, expected.hasExtra);
    // The extra value has a meaning only when hasExtra is set. It is then the selector's own
    // index.
    if (r.hasExtra) {
      EXPECT_EQ(r.extra, s);
    }
    ASSERT_EQ(r.inputCount, expected.inputs.size());
    // Compared place by place, since the order of the inputs is part of the data.
    for (u32 i = 0; i < r.inputCount; ++i) {
      EXPECT_EQ(t.inputsOf(s)[i].source, expected.inputs[i].source);
      EXPECT_EQ(t.inputsOf(s)[i].inverted != 0, expected.inputs[i].inverted);
    }
  }
  ASSERT_EQ(t.busLineCount, data.busLines.size());
  for (u32 i = 0; i < t.busLineCount; ++i)
    EXPECT_EQ(std::tie(t.busLines[i].terminal, t.busLines[i].line),
              std::tie(data.busLines[i].terminal, data.busLines[i].line));
  ASSERT_EQ(t.busCount, data.buses.size());
  for (u32 i = 0; i < t.busCount; ++i) {
    EXPECT_EQ(std::string(t.buses[i].name, t.buses[i].nameLength), data.buses[i].name);
    EXPECT_EQ(std::tie(t.buses[i].firstLine, t.buses[i].lineCount),
              std::tie(data.buses[i].firstLine, data.buses[i].lineCount));
  }
  // Codes and set names are parallel tables, both with codeCount entries.
  EXPECT_EQ(std::vector<u32>(t.codes, t.codes + t.codeCount), data.codes);
  EXPECT_EQ(std::vector<std::string>(t.setNames, t.setNames + t.codeCount), data.setNames);
}

TEST_P(TopographyImage, HasTheTellingEdges) {
  const u32 k = GetParam();
  tDecompressed d(k);
  ASSERT_NE(d.info, nullptr);
  const tTopographyInformation& t = *d.info;
  // PFI0 stands apart from the other PFI terminals: it leads to the comparison event alone and to
  // none of the raw inputs below.
  EXPECT_EQ(destinationsOf(t, "PFI0"), std::set<std::string>{"AnalogComparisonEvent"});
  EXPECT_EQ(sourcesOf(t, "PFI0"), std::set<std::string>{"ai/SafeStartTrigger"});
  // The fifteen chip inputs that PFI1 to PFI9 all reach.
  std::set<std::string> raw = {"ZRK/Counter0SourceRaw",        "ZRK/Counter0GateRaw",         "ZRK/counter1SourceRaw",
                               "ZRK/Counter1GateRaw",          "ZRK/AI/AI_START1_Raw",        "ZRK/AI/AI_START2_Raw",
                               "ZRK/AI/AI_SI_Source_Raw",      "ZRK/AI/AI_CONVERT_Raw",       "ZRK/AI/AI_START_Raw",
                               "ZRK/AI/AI_STOP_Raw",           "ZRK/AI/AI_External_Gate_Raw", "ZRK/AO/AO_UPDATE_Source_Raw",
                               "ZRK/AO/AO_UI_Source_Raw",      "ZRK/AO/AO_External_Gate_Raw", "ZRK/AO/AO_START1_Raw"};
  // PFI7 is left out because its destinations depend on the image; it is checked on its own below.
  for (const char* pfi : {"PFI1", "PFI2", "PFI3", "PFI4", "PFI5", "PFI6", "PFI8", "PFI9"})
    EXPECT_EQ(destinationsOf(t, pfi), raw) << pfi;
  // PFI7 starts from the same fifteen and gains a sixteenth destination, _qubxPxiTrig1, in the
  // images with OBR.
  std::set<std::string> pfi7 = raw;
  if (hasOBR(k)) {
    pfi7.insert("_qubxPxiTrig1");
    EXPECT_EQ(sourcesOf(t, "_qubxPxiTrig1"), std::set<std::string>{"PFI7"});
    // The set above would also match several parallel edges from PFI7, so the number of edges is
    // checked separately.
    EXPECT_EQ(t.edgesInto(id(t, "_qubxPxiTrig1")).count, 1u);
    EXPECT_EQ(sourcesOf(t, "_qubxPxiTrig0"), std::set<std::string>{"AIHoldComplete"});
    // In these images the OBR name is an alias of PFI7, not a terminal of its own.
    EXPECT_EQ(t.findTerminal(std::string_view("OBR/STARTSCAN")), id(t, "PFI7"));
  } else {
    // Without OBR the name is not in the image at all, so the lookup gives 0.
    EXPECT_EQ(t.findTerminal(std::string_view("_qubxPxiTrig1")), 0u);
  }
  EXPECT_EQ(destinationsOf(t, "PFI7"), pfi7);
  EXPECT_EQ(destinationsOf(t, "ai/SampleClock"), (std::set<std::string>{"PFI7", "ZRK/SYNKBoard2", "ZRK/SYNKBoard3"}));
  EXPECT_EQ(destinationsOf(t, "ai/SampleStart"), std::set<std::string>{"ai/SamplePulse"});
  EXPECT_EQ(destinationsOf(t, "ai/ScanInProgress"), std::set<std::string>{"ai/SamplePulse"});
}

TEST(TopographyImages, BusLinesOfThePCIAndPXIImages) {
  struct tLine {
    const char* name;
    u32 line;
    u32 flags;
    i32 setMask;
  };
  const std::vector<tLine> pci = {{"SYNK0", 20, 182, 32}, {"SYNK1", 22, 182, 32}, {"SYNK2", 24, 182, 32},
                                  {"SYNK3", 26, 182, 32}, {"SYNK4", 28, 182, 32}, {"SYNK5", 30, 182, 32},
                                  {"SYNK6", 32, 182, 32}, {"SYNK7", 34, 182, 32}};
  // Trigger n is line n. There is no PXI_Trig6; PXI_Star makes up the eighth line, with a line
  // number far from the others and flags and a set mask of its own.
  const std::vector<tLine> pxi = {{"PXI_Star", 1000000, 150, 1 << 30}, {"PXI_Trig0", 0, 182, 32},
                                  {"PXI_Trig1", 1, 182, 32},          {"PXI_Trig2", 2, 182, 32},
                                  {"PXI_Trig3", 3, 182, 32},          {"PXI_Trig4", 4, 182, 32},
                                  {"PXI_Trig5", 5, 182, 32},          {"PXI_Trig7", 7, 182, 32}};
  for (auto [k, lines] : {std::pair{nQVTNX100::kPCI, pci}, std::pair{nQVTNX100::kPXI, pxi}}) {
    tDecompressed d(k);
    ASSERT_NE(d.info, nullptr);
    const tTopographyInformation& t = *d.info;
    ASSERT_EQ(t.busLineCount, lines.size());
    // Compared by position, so the order of the bus lines is checked too.
    for (u32 i = 0; i < t.busLineCount; ++i) {
      const auto& r = t.terminals[t.busLines[i].terminal];
      EXPECT_EQ(t.canonicalName(t.busLines[i].terminal), lines[i].name);
      EXPECT_EQ(t.busLines[i].line, lines[i].line);
      EXPECT_EQ(r.flags, lines[i].flags);
      EXPECT_EQ(r.setMask, lines[i].setMask);
      // The resource is an index into the image's code table, not the code itself. All bus lines
      // of both images lead to the same code.
      EXPECT_EQ(t.codes[r.resource], 0x11u);
    }
  }
  // The chip's SYNK terminals are gone: their names lead to the bus lines.
  tDecompressed pciImage(nQVTNX100::kPCI);
  // Written in lower case on purpose, to show that lookups ignore case.
  EXPECT_EQ(pciImage.info->canonicalName(pciImage.info->findTerminal(std::string_view("zrk/synk_osc"))), "SYNK7");
  // The PXI names work on the PCI image as aliases, so a PXI trigger finds the SYNK line of the
  // same number.
  EXPECT_EQ(pciImage.info->canonicalName(pciImage.info->findTerminal(std::string_view("PXI_Trig3"))), "SYNK3");
  tDecompressed pxiImage(nQVTNX100::kPXI);
  // PXI_Star takes the place of the missing sixth trigger, so the chip's SYNK6 leads to it, while
  // SYNK7 keeps its number.
  EXPECT_EQ(pxiImage.info->canonicalName(pxiImage.info->findTerminal(std::string_view("ZRK/SYNK6"))), "PXI_Star");
  EXPECT_EQ(pxiImage.info->canonicalName(pxiImage.info->findTerminal(std::string_view("SYNK7"))), "PXI_Trig7");
}

TEST(TopographyImages, OrdinaryTerminalsTakeTheirPartsResourceAndSet) {
  // The index of code 1 (analog input) differs between the code tables.
  struct tCase {
    u32 topography;
    const char* terminal;
    u32 code;  // of the resource
    i32 setMask;
  };
  // The expected code is the one behind the index, so a case holds whichever code table its image
  // uses. The masks combine: the paired counter output has 24, which is 8 of Ctr0Source plus 16 of
  // Ctr1Gate, and PFI3 has -1, all bits set.
  const tCase cases[] = {
      {nQVTNX100::kNoSYNK, "ai/SampleClock", 1, 1},          {nQVTNX100::kPCI, "ai/SampleClock", 1, 1},
      {nQVTNX100::kPXI, "ao/SampleClock", 2, 2},             {nQVTNX100::kNoSYNKWithOBR, "Ctr0Source", 3, 8},
      {nQVTNX100::kPCI, "Ctr1Gate", 4, 16},                  {nQVTNX100::kNoSYNK, "PairedCtrOutputPulse", 0, 24},
      {nQVTNX100::kPXI, "AnalogComparisonEvent", 0, 4},      {nQVTNX100::kNoSYNK, "PFI3", 0, -1},
      {nQVTNX100::kNoSYNKWithOBR, "_qubxPxiTrig1", 0, 1},
  };
  for (const tCase& c : cases) {
    // Each case inflates its own image, which must outlive the record r taken from it.
    tDecompressed d(c.topography);
    ASSERT_NE(d.info, nullptr);
    const auto& r = d.info->terminals[id(*d.info, c.terminal)];
    EXPECT_EQ(d.info->codes[r.resource], c.code) << c.terminal;
    EXPECT_EQ(r.setMask, c.setMask) << c.terminal;
  }
}
}  // namespace
