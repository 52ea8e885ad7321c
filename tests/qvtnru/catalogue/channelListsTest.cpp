// The channel lists built by the catalogue's rules.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/qvtnru/catalogue/catalogueTestRows.h"

using namespace nCatalogueTest;

namespace {
// Casts one UTF-16 unit at a time to char, so the result is right only for names in the
// single-byte character range. The pointer must not be null, because the loop reads until it meets
// the zero unit.
std::string narrow(const char16_t* s) {
  std::string out;
  while (*s) out += char(*s++);
  return out;
}

// Keeps the order of the list, so a comparison with an expected vector fails on a swapped pair as
// well as on a missing or extra channel. The expected vectors below are therefore written in
// catalogue order.
std::vector<std::string> names(const tChannelDescriptor* const* list) {
  std::vector<std::string> out;
  for (u32 i = 0; i < listLength(list); ++i) out.push_back(narrow(list[i]->name));
  return out;
}

// Copies the values in front of the end marker and leaves the marker out. The caller passes the
// marker because terminal configuration lists and usage lists each have their own constant for it;
// with the wrong one the loop would run past the end of the array.
std::vector<u32> listOf(const u32* list, u32 end) {
  std::vector<u32> out;
  while (*list != end) out.push_back(*list++);
  return out;
}

const char* const kAIExpert = "nQVTNX100::tTNAIDeviceExpert";
// Stands for "no code" in two places: the negative input of a user channel and the routing word of
// an internal or hidden channel.
constexpr u32 kNone = kNoInputCode;

// Multiplexer codes of every internal channel of the catalogue.
const std::map<std::string, std::pair<u32, u32>> kInternalCodes = {
    {"_aognd_vs_aognd", {256, 256}}, {"_aognd_vs_aignd", {256, 257}}, {"_ao0_vs_aognd", {300, 256}},
    {"_ao1_vs_aognd", {301, 256}}, {"_aignd_vs_aignd", {257, 257}}, {"_calref_vs_calref", {261, 261}},
    {"_calref_vs_aignd", {261, 257}}, {"_ao0_vs_calref", {300, 261}}, {"_ao1_vs_calref", {301, 261}},
    {"_ao1_vs_ao0", {301, 300}}, {"_ao0_vs_ref", {300, 261}}, {"_ao1_vs_ref", {301, 261}},
    {"_caldac_vs_aignd", {260, 257}}, {"_caldac_vs_calref", {260, 261}}, {"_caldac_vs_ref", {260, 261}},
    {"_extcal_vs_aignd", {301, 300}}, {"_pod_calrefPos_vs_aignd", {301, 256}},
    {"_pod_calrefNeg_vs_aignd", {300, 256}}, {"_boardTempSensor_vs_aignd", {264, 257}},
    {"_PXI_QUBXbackplane_vs_aignd", {265, 266}}, {"_aignd", {257, 257}}, {"_aognd", {256, 257}},
    {"_ref", {261, 257}}, {"_cm_ref", {261, 261}}, {"_caldac", {260, 257}}, {"_extcal", {301, 300}},
    {"_pod_ref_pos", {301, 256}}, {"_pod_ref_neg", {300, 256}}, {"_board_temp_sensor", {264, 257}},
    {"_pxi_qubx_backplane", {265, 266}}, {"_ghost", {269, 269}}};

// Expected on the rows of the third entry of kInternalLists, all of which have analog outputs. The
// `_vs_` names come first and the short names after them, except for the last two, `_ao0_vs_ref`
// and `_ao1_vs_ref`.
const std::vector<std::string> kWithAO = {
    "_aognd_vs_aognd", "_aognd_vs_aignd", "_ao0_vs_aognd", "_ao1_vs_aognd", "_aignd_vs_aignd", "_calref_vs_calref",
    "_calref_vs_aignd", "_ao0_vs_calref", "_ao1_vs_calref", "_ao1_vs_ao0", "_aognd", "_aignd", "_cm_ref", "_ref",
    "_ao0_vs_ref", "_ao1_vs_ref"};
// Expected on rows 8 and 14, two boards without analog output, so no `_ao0` or `_ao1` name appears
// here.
const std::vector<std::string> kCaldac = {"_aignd_vs_aignd", "_caldac_vs_aignd", "_calref_vs_calref",
                                          "_calref_vs_aignd", "_caldac_vs_calref", "_aignd", "_caldac", "_cm_ref",
                                          "_ref", "_caldac_vs_ref"};

// Ties a set of rows, written as numbers and ranges for rows(), to the exact content of
// internalAIChannels on each of them.
struct tInternalLists {
  const char* rows;
  std::vector<std::string> internal;
};
// Together the row sets name each of rows 1 to 37 exactly once. A row dropped from here would no
// longer have the names in its first internal list compared, though expectInternalChannel would
// still check the fields of each channel.
const tInternalLists kInternalLists[] = {
    {"1-4,7",
     {"_ao1_vs_aognd", "_ao0_vs_aognd", "_calref_vs_aignd", "_aignd_vs_aignd", "_ref", "_aignd"}},
    {"6", {"_calref_vs_aignd", "_aignd_vs_aignd", "_ref", "_aignd"}},
    {"5,9,10,15-20,22,27,30-33,35-37", kWithAO},
    {"8,14", kCaldac},
    {"11,21,28,29",
     {"_aignd_vs_aignd", "_aognd_vs_aignd", "_ao0_vs_aognd", "_ao1_vs_aognd", "_calref_vs_aignd", "_ao0_vs_calref",
      "_ao1_vs_calref", "_ao1_vs_ao0", "_aignd", "_aognd", "_ref", "_ao0_vs_ref", "_ao1_vs_ref"}},
    {"12,13", {"_aignd_vs_aignd", "_aognd_vs_aignd", "_calref_vs_aignd", "_aignd", "_aognd", "_ref"}},
    {"23-26",
     {"_aignd_vs_aignd", "_caldac_vs_aignd", "_calref_vs_aignd", "_extcal_vs_aignd", "_pod_calrefPos_vs_aignd",
      "_pod_calrefNeg_vs_aignd", "_aignd", "_caldac", "_ref", "_extcal", "_pod_ref_pos", "_pod_ref_neg"}},
    {"34",
     {"_aignd_vs_aignd", "_caldac_vs_aignd", "_calref_vs_calref", "_calref_vs_aignd", "_caldac_vs_calref", "_extcal",
      "_aignd", "_caldac", "_cm_ref", "_ref", "_caldac_vs_ref"}},
};

// Derives the expected fields of an internal channel from its name alone, so one function serves
// every board and both internal lists. InternalChannelsByRow first checks which names a board has,
// then calls this for each descriptor.
void expectInternalChannel(const tChannelDescriptor& c) {
  const std::string name = narrow(c.name);
  SCOPED_TRACE(name);
  // An unknown name leaves this function here, so the at() below can't throw. Only this helper
  // returns; the calling test goes on with the next channel. A new internal channel needs an entry
  // in kInternalCodes first.
  ASSERT_TRUE(kInternalCodes.count(name));
  const auto [positive, negative] = kInternalCodes.at(name);
  EXPECT_EQ(c.kind, kChannelKindAI);
  // The spelling decides the class: `_ao0_vs_aognd` contains `_vs_` and must be 1, while the short
  // `_aognd` must be 2.
  EXPECT_EQ(c.channelClass, name.find("_vs_") != std::string::npos ? 1u : 2u);
  EXPECT_EQ(c.positiveInputCode, positive);
  EXPECT_EQ(c.negativeInputCode, negative);
  EXPECT_EQ(c.routingWord, kNone);
  // The negative code selects the list. `_calref_vs_aignd` has codes 261 and 257 and needs the
  // `_2` list; `_calref_vs_calref` has 261 twice and needs the `_0` list. The comparison is by
  // address, which works because equal lists are a single object.
  EXPECT_EQ(c.terminalConfigurations, negative == 257 ? kTerminalConfigurations_2 : kTerminalConfigurations_0);
  EXPECT_EQ(c.usages, kUsages_Internal);
  EXPECT_STREQ(c.deviceExpertClass, kAIExpert);
  EXPECT_EQ(c.channelFlags, 1u);
  // Both spellings of the temperature sensor channel carry a sensor record and a range initializer
  // class. Every other internal channel has a null sensor and an empty class name.
  const bool sensor = name == "_boardTempSensor_vs_aignd" || name == "_board_temp_sensor";
  if (sensor) {
    // Must stop the function when the pointer is null, since the next lines read through it.
    ASSERT_NE(c.sensor, nullptr);
    EXPECT_EQ(c.sensor->kind, 3u);
    EXPECT_EQ(c.sensor->name[0], u'\0');
    EXPECT_STREQ(c.rangeInitializerClass, "nQVTNX100::nICTempSensor::tSensorChannelARI");
  } else {
    EXPECT_EQ(c.sensor, nullptr);
    EXPECT_STREQ(c.rangeInitializerClass, "");
  }
}
}  // namespace

// Row 34 is left out because its analog inputs are hidden and follow other rules, which
// QUBXChannelsAreAllHidden checks. The expected values depend only on the channel number n and on
// whether the row is in noRSE.
TEST(ChannelLists, UserAIChannelsFollowTheirRules) {
  // On these rows the expected terminal lists are the two without a 2 in their names; the
  // remaining rows use the matching lists that have it.
  const std::set<int> noRSE = rows("1-4,6,7");
  for (int r : rows("1-33,35-37")) {
    SCOPED_TRACE(row(r).modelName);
    const tChannelDescriptor* const* ai = row(r).channels->aiChannels;
    for (u32 n = 0; n < listLength(ai); ++n) {
      const tChannelDescriptor& c = *ai[n];
      EXPECT_EQ(narrow(c.name), "ai" + std::to_string(n));
      EXPECT_EQ(c.kind, kChannelKindAI);
      EXPECT_EQ(c.channelClass, 0u);
      EXPECT_EQ(c.positiveInputCode, n);
      EXPECT_EQ(c.negativeInputCode, kNone);
      // Channels 0 to 15 are routed with 262 and all higher ones with 263, so the second value
      // occurs only on boards with more than 16 channels.
      EXPECT_EQ(c.routingWord, n < 16 ? 262u : 263u);
      EXPECT_EQ(c.usages, kUsages_AnalogInput);
      EXPECT_STREQ(c.deviceExpertClass, kAIExpert);
      EXPECT_EQ(c.sensor, nullptr);
      // The rule repeats in blocks of 16, and only the first eight channels of a block count as
      // lower. For n = 24, 24 % 16 is 8, so it is upper; for n = 48 the remainder is 0, so it is
      // lower again.
      const bool lower = n % 16 < 8;
      // Lower channels get a list with 0 in its name, upper ones the same list without it. Since
      // the check below compares addresses, a descriptor pointing to its own copy with equal
      // values would fail.
      const u32* expected = noRSE.count(r) ? (lower ? kTerminalConfigurations_0_3 : kTerminalConfigurations_3)
                                           : (lower ? kTerminalConfigurations_0_3_2 : kTerminalConfigurations_3_2);
      EXPECT_EQ(c.terminalConfigurations, expected) << n;
    }
  }
}

// States the routing and terminal rules with fixed numbers, independent of the formula in
// UserAIChannelsFollowTheirRules. The five rows are the ones whose aiChannels list has 64 entries.
TEST(ChannelLists, SixtyFourChannelBoardsRouteTheUpperChannelsWith263) {
  for (int r : rows("11,13,18,29,33")) {
    const tChannelDescriptor* const* ai = row(r).channels->aiChannels;
    // The fixed indexes below go up to 63, so a shorter list has to end the test here.
    ASSERT_EQ(listLength(ai), 64u) << r;
    for (u32 n = 16; n < 64; ++n) {
      EXPECT_EQ(narrow(ai[n]->name), "ai" + std::to_string(n));
      EXPECT_EQ(ai[n]->routingWord, 263u);
    }
    // Channel 15 is the last one before the change of routing word, so this pins the boundary from
    // below while the loop pins it from 16 up.
    EXPECT_EQ(ai[15]->routingWord, 262u);
    // Channel 24 is in the upper half of its block of 16 and channel 48 starts a new block, so the
    // pair shows that the pattern repeats above channel 15.
    EXPECT_EQ(ai[24]->terminalConfigurations, kTerminalConfigurations_3_2);
    EXPECT_EQ(ai[48]->terminalConfigurations, kTerminalConfigurations_0_3_2);
  }
}

// Justifies the address comparisons in the other tests. It maps the content of each of the six
// terminal lists to its address, then looks up the list of every analog input channel by content
// and requires that very address.
TEST(ChannelLists, TerminalAndUsageListsAreSharedByContent) {
  const std::vector<const u32*> terminalLists = {kTerminalConfigurations_0,   kTerminalConfigurations_2,
                                                 kTerminalConfigurations_3,   kTerminalConfigurations_0_3,
                                                 kTerminalConfigurations_3_2, kTerminalConfigurations_0_3_2};
  std::map<std::vector<u32>, const u32*> byContent;
  for (const u32* l : terminalLists) byContent[listOf(l, kTerminalConfigurationEnd)] = l;
  // Two lists with the same content would share one map key, the later one overwriting the
  // earlier, and the size would fall below six. The lookup by content would then be ambiguous.
  ASSERT_EQ(byContent.size(), terminalLists.size());
  for (const tBoardDescriptor* board : kBoardDescriptorTable) {
    const tBoardChannelList& lists = *board->channels;
    for (auto list : {lists.aiChannels, lists.internalAIChannels, lists.internalAIChannels2})
      for (u32 i = 0; i < listLength(list); ++i) {
        const tChannelDescriptor& c = *list[i];
        // For a content that is none of the six, operator[] inserts a null pointer, which differs
        // from the channel's list, so an unknown list fails here instead of passing unnoticed.
        EXPECT_EQ(byContent[listOf(c.terminalConfigurations, kTerminalConfigurationEnd)], c.terminalConfigurations)
            << board->modelName << " " << narrow(c.name);
        EXPECT_TRUE(c.usages == kUsages_AnalogInput || c.usages == kUsages_Internal);
      }
  }
  // Pins the values as well as their order, since the loop above only shows that each channel uses
  // one of these two lists.
  EXPECT_EQ(listOf(kUsages_AnalogInput, kUsageEnd), (std::vector<u32>{0, 2, 3, 4, 5, 6, 7, 8, 10}));
  EXPECT_EQ(listOf(kUsages_Internal, kUsageEnd), (std::vector<u32>{8, 4}));
}

// Checks the first internal list against kInternalLists and the second against one of two sensor
// lists, then runs expectInternalChannel over both.
TEST(ChannelLists, InternalChannelsByRow) {
  for (const auto& e : kInternalLists)
    for (int r : rows(e.rows)) {
      SCOPED_TRACE(row(r).modelName);
      EXPECT_EQ(names(row(r).channels->internalAIChannels), e.internal);
    }
  // Both variants end with `_ghost`. The longer one adds the two backplane channels, which are
  // expected on rows 23 to 33 only.
  const std::vector<std::string> sensors = {"_boardTempSensor_vs_aignd", "_board_temp_sensor", "_ghost"};
  const std::vector<std::string> pxiSensors = {"_boardTempSensor_vs_aignd", "_PXI_QUBXbackplane_vs_aignd",
                                               "_board_temp_sensor", "_pxi_qubx_backplane", "_ghost"};
  for (int r = 1; r <= int(kBoardCount); ++r) {
    SCOPED_TRACE(row(r).modelName);
    const nQVTNR100::tChannelDescriptor* const* second = row(r).channels->internalAIChannels2;
    // These boards must have a null pointer for the second list, not an empty list.
    if (rows("1-4,6,7,22").count(r)) {
      EXPECT_EQ(second, nullptr);
    } else {
      EXPECT_EQ(names(second), rows("23-33").count(r) ? pxiSensors : sensors);
    }
    // A braced range needs a single element type, so get() turns the first list into the same raw
    // pointer type as `second`. On rows where `second` is null, listLength receives that null and
    // has to yield zero for the loop to be skipped.
    for (const nQVTNR100::tChannelDescriptor* const* list : {row(r).channels->internalAIChannels.get(), second})
      for (u32 i = 0; i < listLength(list); ++i) expectInternalChannel(*list[i]);
  }
}

// Boards without an analog output record are skipped here; for them the BoardRow test requires a
// null aoChannels.
TEST(ChannelLists, AnalogOutputChannels) {
  for (const tBoardDescriptor* board : kBoardDescriptorTable) {
    if (!board->ao) continue;
    const tChannelDescriptor* const* ao = board->channels->aoChannels;
    // Ends the test on a wrong list, because the loop below reads two entries without checking the
    // length again.
    ASSERT_EQ(names(ao), (std::vector<std::string>{"ao0", "ao1"})) << board->modelName;
    for (u32 k = 0; k < 2; ++k) {
      EXPECT_EQ(ao[k]->kind, kChannelKindAO);
      EXPECT_EQ(ao[k]->channelClass, 0u);
      EXPECT_EQ(ao[k]->aoChannelIndex, k);
      EXPECT_EQ(listOf(ao[k]->terminalConfigurations, kTerminalConfigurationEnd), (std::vector<u32>{2}));
      EXPECT_EQ(listOf(ao[k]->usages, kUsageEnd), (std::vector<u32>{15}));
      EXPECT_STREQ(ao[k]->deviceExpertClass, "nQVTNX100::tTNAODeviceExpert");
    }
  }
}

// Leaves out rows 4, 10 and 27, which have four ports, and row 34, whose channels are hidden. All
// other rows must have the same nine digital entries and three counters.
TEST(ChannelLists, OnePortDigitalAndCounterChannels) {
  for (int r : rows("1-3,5-9,11-26,28-33,35-37")) {
    SCOPED_TRACE(row(r).modelName);
    const tChannelDescriptor* const* digital = row(r).channels->digitalChannels;
    ASSERT_EQ(names(digital), (std::vector<std::string>{"port0", "port0/line0", "port0/line1", "port0/line2",
                                                         "port0/line3", "port0/line4", "port0/line5", "port0/line6",
                                                         "port0/line7"}));
    // Compares addresses: all one-port boards point to one shared list, so a change to it reaches
    // each of these rows.
    EXPECT_EQ(digital, row(1).channels->digitalChannels);
    const tChannelDescriptor& port = *digital[0];
    EXPECT_EQ(port.kind, kChannelKindDigital);
    EXPECT_EQ(port.isPort, 1u);
    EXPECT_EQ(port.isLine, 0u);
    // The port itself names no expert class; its eight lines do.
    EXPECT_STREQ(port.deviceExpertClass, "");
    ASSERT_EQ(listLength(port.lines), 8u);
    for (u32 k = 0; k < 8; ++k) {
      const tChannelDescriptor& line = *digital[1 + k];
      // The port must refer to the very descriptors that stand in the list, not to copies. The
      // port is entry 0, so line k is entry 1 + k.
      EXPECT_EQ(port.lines[k], &line);
      EXPECT_EQ(line.isLine, 1u);
      EXPECT_EQ(line.isPort, 0u);
      EXPECT_EQ(line.portIndex, 0u);
      EXPECT_EQ(line.lineIndex, k);
      EXPECT_EQ(line.terminalName, nullptr);
      EXPECT_STREQ(line.deviceExpertClass, "nQVCDX100::tDigDeviceExpert");
      EXPECT_EQ(listOf(line.usages, kUsageEnd), (std::vector<u32>{31, 32}));
      EXPECT_EQ(line.terminalConfigurations, kTerminalConfigurations_None);
    }
    const tChannelDescriptor* const* counters = row(r).channels->counterChannels;
    ASSERT_EQ(names(counters), (std::vector<std::string>{"ctr0", "ctr1", "freqout"}));
    EXPECT_EQ(listOf(counters[0]->usages, kUsageEnd), (std::vector<u32>{17, 18, 19, 20, 21, 28, 29, 30}));
    // The two counters share one usage list object, so comparing the pointers is enough once the
    // values of ctr0 are known. freqout has a list of its own with the single usage 28.
    EXPECT_EQ(counters[1]->usages, counters[0]->usages);
    EXPECT_EQ(listOf(counters[2]->usages, kUsageEnd), (std::vector<u32>{28}));
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(counters[k]->kind, kChannelKindCounter);
      EXPECT_EQ(counters[k]->terminalConfigurations, kTerminalConfigurations_None);
      EXPECT_STREQ(counters[k]->deviceExpertClass, "nQVZRKX100::tZRKCounterDeviceExpert");
    }
  }
}

// Each port takes nine entries, itself and then its eight lines, so four ports fill entries 0 to
// 35. The two wide ports follow at 36 and 37, which gives 38.
TEST(ChannelLists, FourPortBoardsList38DigitalEntries) {
  for (int r : rows("4,10,27")) {
    SCOPED_TRACE(row(r).modelName);
    const tChannelDescriptor* const* digital = row(r).channels->digitalChannels;
    EXPECT_EQ(digital, kFourPortDigitalChannels);
    ASSERT_EQ(listLength(digital), 38u);
    std::vector<std::string> expected;
    for (int p = 0; p < 4; ++p) {
      expected.push_back("port" + std::to_string(p));
      for (int k = 0; k < 8; ++k) expected.push_back("port" + std::to_string(p) + "/line" + std::to_string(k));
    }
    expected.push_back("port0_32");
    expected.push_back("port1_16");
    EXPECT_EQ(names(digital), expected);
    for (u32 p = 0; p < 4; ++p) {
      const tChannelDescriptor& port = *digital[p * 9];
      EXPECT_EQ(port.isPort, 1u);
      EXPECT_EQ(port.portIndex, p);
      ASSERT_EQ(listLength(port.lines), 8u);
      for (u32 k = 0; k < 8; ++k) {
        EXPECT_EQ(port.lines[k], digital[p * 9 + 1 + k]);
        EXPECT_EQ(port.lines[k]->portIndex, p);
        EXPECT_EQ(port.lines[k]->lineIndex, k);
        EXPECT_STREQ(port.lines[k]->deviceExpertClass, "nQVEFX100::t8255DeviceExpert");
      }
    }
    // The wide ports have no line descriptors of their own but point to those of the eight-bit
    // ports. port0_32 covers all 32 lines, and port1_16 the 16 lines of ports 1 and 2.
    EXPECT_EQ(listLength(digital[36]->lines), 32u);
    EXPECT_EQ(digital[36]->lines[31], digital[35]);  // port3/line7
    ASSERT_EQ(listLength(digital[37]->lines), 16u);
    EXPECT_EQ(digital[37]->lines[0], digital[10]);   // port1/line0
    EXPECT_EQ(digital[37]->lines[15], digital[26]);  // port2/line7
    EXPECT_EQ(row(r).digital->ports[3]->portNumber, 3u);
    // The port array of the digital record ends with a null pointer, here after the fourth port.
    EXPECT_EQ(row(r).digital->ports[4], nullptr);
  }
}

// On this board every channel name begins with an underscore, and its analog inputs look like
// internal channels: class 1, the internal usage list and no routing word.
TEST(ChannelLists, QUBXChannelsAreAllHidden) {
  const tBoardDescriptor& qubx = row(34);
  // Makes sure that row 34 is still the expected board, since all that follows is specific to it.
  // Inserting a board earlier in the table would shift the row numbers.
  ASSERT_EQ(qubx.productID, 0x0329u);
  const tChannelDescriptor* const* ai = qubx.channels->aiChannels;
  ASSERT_EQ(listLength(ai), 8u);
  for (u32 n = 0; n < 8; ++n) {
    EXPECT_EQ(narrow(ai[n]->name), "_ai" + std::to_string(n));
    EXPECT_EQ(ai[n]->channelClass, 1u);
    EXPECT_EQ(ai[n]->positiveInputCode, n);
    // Unlike the user channels of other boards, each input names a fixed negative code eight above
    // its positive one: channel 0 uses 0 and 8, channel 7 uses 7 and 15.
    EXPECT_EQ(ai[n]->negativeInputCode, n + 8);
    EXPECT_EQ(ai[n]->routingWord, kNone);
    EXPECT_EQ(ai[n]->terminalConfigurations, kTerminalConfigurations_0);
    EXPECT_EQ(ai[n]->usages, kUsages_Internal);
    EXPECT_STREQ(ai[n]->deviceExpertClass, kAIExpert);
  }
  EXPECT_EQ(qubx.ao, nullptr);
  EXPECT_EQ(qubx.channels->aoChannels, nullptr);
  EXPECT_EQ(names(qubx.channels->digitalChannels),
            (std::vector<std::string>{"_port0", "_port0/line0", "_port0/line1", "_port0/line2", "_port0/line3",
                                      "_port0/line4", "_port0/line5", "_port0/line6", "_port0/line7"}));
  EXPECT_EQ(names(qubx.channels->counterChannels), (std::vector<std::string>{"_ctr0", "_ctr1", "_freqout"}));
  EXPECT_EQ(qubx.channels->pinTable, nullptr);
  EXPECT_EQ(qubx.channels->accessoryMap2, nullptr);
  // Goes over every list the board has; aoChannels is missing here because it was just required to
  // be null. An empty name fails too, as its first character is then the zero terminator.
  for (auto list : {qubx.channels->aiChannels, qubx.channels->internalAIChannels, qubx.channels->internalAIChannels2,
                    qubx.channels->digitalChannels, qubx.channels->counterChannels})
    for (const std::string& n : names(list)) EXPECT_EQ(n[0], '_') << n;
}

// The size of the pin table follows the number of analog inputs: 66 entries for 64 channels, 17
// for the others.
TEST(ChannelLists, ConnectorPinTables) {
  for (int r = 1; r <= int(kBoardCount); ++r) {
    const tBoardPinTable* pins = row(r).channels->pinTable;
    // Row 34 has a null pin table, as QUBXChannelsAreAllHidden requires.
    if (r == 34) continue;
    ASSERT_NE(pins, nullptr) << r;
    const bool wide = listLength(row(r).channels->aiChannels) == 64;
    ASSERT_EQ(pins->end - pins->begin, wide ? 66 : 17) << r;
    // Keys must rise strictly, so a duplicate fails as well as a wrong order. The loop starts at
    // the second entry to keep e[-1] inside the table.
    for (const tBoardPinEntry* e = pins->begin + 1; e != pins->end; ++e) EXPECT_LT(e[-1].key, e->key);
    // Key 262 comes right after 64 or 16 smaller keys. In the 17-entry table it is the last; in
    // the wide one a single larger key follows it.
    EXPECT_EQ(pins->begin[wide ? 64 : 16].key, 262);
    // Doesn't follow `wide` alone: rows 10 and 27 have 16 analog inputs and still need kind 1,
    // while row 4, the other four-port board, needs 0.
    EXPECT_EQ(row(r).channels->connectorKind, rows("10,11,13,18,27,29,33").count(r) ? 1u : 0u) << r;
  }
}
