// The board and terminal-kind tables: their rows against the catalogue, the two look-ups, and the
// catalogue cross-checks of every built row.
#include <gtest/gtest.h>

#include <vector>

#include "tests/qvtnru/capabilities/capabilityTestSupport.h"
#include "tools/travex/capabilityCrossChecks.h"

using namespace nQVTNR100;
using namespace nCapabilityTest;

namespace {
// Checks on the real tables that board rows line up with the catalogue, that both look-ups return
// the right entry or null, and that built rows pass the cross-checks. aiDescriptors() flattens the
// input channels of all boards into pairs, which channel() searches and the terminal-kind test
// loops over. Row and kind numbers in the helpers and cases are 1-based, so using one as a table
// index means subtracting one. A board counts as having analog output only with an ao record, a
// channel list and an AO list in it.
bool hasAnalogOutput(const tBoardDescriptor& b) { return b.ao && b.channels && b.channels->aoChannels; }

// Every analog-input, internal and sensor channel descriptor of the catalogue, with its board.
std::vector<std::pair<u32, const tChannelDescriptor*>> aiDescriptors() {
  std::vector<std::pair<u32, const tChannelDescriptor*>> out;
  for (u32 r = 0; r < kBoardCount; ++r) {
    const tBoardChannelList* c = kBoardDescriptorTable[r]->channels;
    // A board may lack any of the three lists, and a list that exists ends with a null pointer.
    // The pairs hold pointers into the catalogue, so these stay valid after the vector is gone.
    for (const tChannelDescriptor* const* list : {c->aiChannels, c->internalAIChannels, c->internalAIChannels2})
      for (u32 i = 0; list && list[i]; ++i) out.emplace_back(r + 1, list[i]);
  }
  return out;
}

// Gives the first descriptor of that name on the 1-based row, or null when the board has none.
const tChannelDescriptor* channel(u32 row, const char16_t* name) {
  for (const auto& [r, d] : aiDescriptors())
    if (r == row && std::u16string_view(d->name) == name) return d;
  return nullptr;
}
}  // namespace

TEST(CapabilityTables, BoardRowsFollowTheCatalogue) {
  for (u32 r = 0; r < kBoardCount; ++r) {
    const tBoardDescriptor& board = *kBoardDescriptorTable[r];
    const tBoardRangeInitializerEntry& row = kBoardRangeInitializerTable[r];
    EXPECT_EQ(row.productID, board.productID) << r + 1;
    // Compares addresses, not contents: the look-up must land on this very row.
    EXPECT_EQ(findBoardRangeInitializers(&board), &row) << r + 1;
    for (u32 s = 0; s < 3; ++s) EXPECT_NE(row.*kBoardSlots[s], nullptr) << r + 1;
    // Slots from 3 on are the AO ones and must be filled exactly when the board has analog output;
    // slots 0 to 2 are AI and allow no gap.
    for (u32 s = 3; s < kBoardSlotCount; ++s) EXPECT_EQ(row.*kBoardSlots[s] != nullptr, hasAnalogOutput(board)) << r + 1;
  }
  for (u32 r : {6u, 8u, 12u}) {
    EXPECT_FALSE(hasAnalogOutput(*kBoardDescriptorTable[r - 1]));
    EXPECT_EQ(kBoardRangeInitializerTable[r - 1].aoChannelRanges, nullptr);
  }
  // Only the product ID differs from row 1's board, so the null result shows that the other fields
  // are not enough to find a row.
  tBoardDescriptor unknown = *kBoardDescriptorTable[0];
  unknown.productID = 0x9999;
  EXPECT_EQ(findBoardRangeInitializers(&unknown), nullptr);
  EXPECT_EQ(findBoardRangeInitializers(nullptr), nullptr);
}

TEST(CapabilityTables, BuiltRowsAgreeWithTheCatalogue) {
  // Summed up over the calls of crossCheckRow(). A row skipped for want of an AI device slot makes
  // the total too small: the full sum is 37 * 136 + 27 * 80 = 7192.
  u32 installed = 0;
  for (u32 r = 0; r < kBoardCount; ++r) {
    if (!kBoardRangeInitializerTable[r].aiDeviceRanges) continue;
    for (const std::string& failure : nTravex::crossCheckRow(r, installed)) ADD_FAILURE() << failure;
  }
  // Every attribute present: the AI slots of the 37 rows and the AO slots of the 27 boards with AO.
  EXPECT_EQ(installed, 37u * (13 + 81 + 42) + 27u * (5 + 50 + 25));
}

TEST(CapabilityTables, EveryAnalogInputDescriptorHasOneTerminalKind) {
  // Distinct keys: no descriptor can match two rows.
  for (u32 i = 0; i < kTerminalKindCount; ++i)
    for (u32 j = i + 1; j < kTerminalKindCount; ++j) {
      const tTerminalRangeInitializerEntry& a = kTerminalRangeInitializerTable[i];
      const tTerminalRangeInitializerEntry& b = kTerminalRangeInitializerTable[j];
      EXPECT_FALSE(a.terminalConfigurations == b.terminalConfigurations && a.usages == b.usages &&
                   a.sensorKind == b.sensorKind && std::u16string_view(a.sensorName) == b.sensorName &&
                   std::string_view(a.rangeInitializerClass) == b.rangeInitializerClass)
          << i + 1 << " " << j + 1;
    }
  for (const auto& [row, d] : aiDescriptors())
    EXPECT_NE(findTerminalRangeInitializer(*d), nullptr) << row << " " << std::string(d->name.get(), d->name + 2);

  // The channels each kind serves.
  struct tCase {
    u32 row;
    const char16_t* channel;
    u32 kind;
  };
  // Kind 6 is left out because the sensor loop below covers it.
  const tCase cases[] = {{1, u"ai8", 1},  {7, u"ai15", 1}, {1, u"ai0", 2}, {6, u"ai7", 2},
                         {34, u"_ai3", 3}, {5, u"ai8", 4}, {11, u"ai24", 4}, {5, u"ai0", 5},
                         {11, u"ai16", 5}, {5, u"_aignd_vs_aignd", 7}};
  for (const tCase& c : cases) {
    const tChannelDescriptor* d = channel(c.row, c.channel);
    ASSERT_NE(d, nullptr) << c.row;
    EXPECT_EQ(findTerminalRangeInitializer(*d), kTerminalRangeInitializerTable[c.kind - 1].initialize) << c.row;
  }
  u32 sensors = 0;
  for (const auto& [row, d] : aiDescriptors())
    if (d->sensor) {
      ++sensors;
      EXPECT_EQ(findTerminalRangeInitializer(*d), kTerminalRangeInitializerTable[5].initialize) << row;
    }
  // Without this the loop above would also pass on a catalogue that holds no sensor.
  EXPECT_GT(sensors, 0u);
}

TEST(CapabilityTables, TerminalKindsMatchByListIdentityAndSensorRecord) {
  // Equal lists in other objects find nothing.
  const tChannelDescriptor& ai0 = *channel(5, u"ai0");
  const u32 terminals[] = {0, 3, 2, kTerminalConfigurationEnd};
  const u32 usages[] = {0, 2, 3, 4, 5, 6, 7, 8, 10, kUsageEnd};
  // Each check starts again from ai0, so just one field differs from a descriptor that does match:
  // the cases above find kind 5 for it.
  tChannelDescriptor copy = ai0;
  copy.terminalConfigurations = terminals;
  EXPECT_EQ(findTerminalRangeInitializer(copy), nullptr);
  copy = ai0;
  copy.usages = usages;
  EXPECT_EQ(findTerminalRangeInitializer(copy), nullptr);
  copy = ai0;
  copy.channelFlags = 0;
  EXPECT_EQ(findTerminalRangeInitializer(copy), nullptr);

  // The lists of kind 6: the sensor record and the class name choose between kinds 6 and 7.
  const tChannelSensorDescriptor sensor{3, u""};
  const tChannelSensorDescriptor named{3, u"x"};
  tChannelDescriptor d = ai0;
  d.terminalConfigurations = kTerminalConfigurations_2;
  d.usages = kUsages_Internal;
  d.sensor = &sensor;
  d.rangeInitializerClass = "nQVTNX100::nICTempSensor::tSensorChannelARI";
  EXPECT_EQ(findTerminalRangeInitializer(d), kTerminalRangeInitializerTable[5].initialize);
  d.rangeInitializerClass = "nqvtnx100::nICTempSensor::tSensorChannelARI";  // compared case-sensitively
  EXPECT_EQ(findTerminalRangeInitializer(d), nullptr);
  d.rangeInitializerClass = "nQVTNX100::nICTempSensor::tSensorChannelARI";
  d.sensor = &named;
  EXPECT_EQ(findTerminalRangeInitializer(d), nullptr);
  // Class name and sensor record must fit together: the class without a record finds nothing,
  // neither of them gives kind 7, and a record without the class finds nothing again.
  d.sensor = nullptr;
  EXPECT_EQ(findTerminalRangeInitializer(d), nullptr);
  d.rangeInitializerClass = "";
  EXPECT_EQ(findTerminalRangeInitializer(d), kTerminalRangeInitializerTable[6].initialize);
  d.sensor = &sensor;
  EXPECT_EQ(findTerminalRangeInitializer(d), nullptr);
}
