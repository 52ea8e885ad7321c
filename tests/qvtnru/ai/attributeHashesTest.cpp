// The three AI attribute hashes: every listed ID at its index, the iteration lists, and IDs
// outside a hash, also those whose table sum is another ID's index.
#include <gtest/gtest.h>

#include <vector>

#include "qvtnru/ai/tAttributeHashes.h"

namespace {
using nQVTNX100::iAttributeHash;

struct tHashCase {
  const char* name;
  const iAttributeHash& hash;
  std::vector<u32> ids;  // by index
  std::vector<u32> iteration;
};

const nQVTNX100::tAIChannelExpertAttributeHash kChannel;
const nQVTNX100::tAIDeviceExpertAttributeHash kDevice;
const nQVTNX100::tAIWiringSubExpertAttributeHash kWiring;

std::vector<tHashCase> cases() {
  return {
      {"channel",
       kChannel,
       {6133, 8552, 6389, 6177, 6168, 5988, 104,  6140, 6139, 6392,  6134, 100,  6132, 6385, 6124, 6110, 6109,
        8661, 8922, 8902, 8901, 8600, 148,  4244, 4247, 6284,  6283, 8586, 135,  6275, 6273, 6271, 5989, 5984,
        80,   10681, 6448, 6438, 6436, 9048, 6432, 6431, 6430, 7506, 6166, 6165, 8972, 2434, 1685, 6147, 6146},
       {6271, 1685, 5984, 135,  6124, 148,  8661, 100,  8972, 6177, 6283, 6448, 104,   6275, 6139, 6132, 6140,
        6133, 6134, 6392, 6168, 8600, 6147, 6146, 6109, 6284, 6110, 80,   8922,  6273, 5989, 5988, 6165, 6166,
        2434, 4247, 4244, 6438, 6436, 8902, 8901, 10681, 6431, 6432, 6430, 7506, 9048, 8552, 8586, 6389, 6385}},
      {"device", kDevice, {8903, 8880, 6252, 8754, 8985, 4625, 8970}, {6252, 8970, 4625, 8754, 8880, 8903, 8985}},
      {"wiring",
       kWiring,
       {8677, 8660, 8659, 8658, 8657, 8655, 8654, 8650, 8649, 10677, 10676, 8853},
       {8853, 8650, 8658, 8660, 10677, 8655, 8657, 8659, 10676, 8654, 8677, 8649}},
  };
}
}  // namespace

TEST(AIAttributeHashes, EveryListedIDAtItsIndexAndTheIterationList) {
  for (const tHashCase& c : cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.hash.count(), c.ids.size());
    for (u32 i = 0; i < c.ids.size(); ++i) EXPECT_EQ(c.hash.indexOf(c.ids[i]), i) << c.ids[i];
    EXPECT_EQ(std::vector<u32>(c.hash.begin(), c.hash.end()), c.iteration);
  }
  EXPECT_EQ(kChannel.indexOf(6133), 0u);
  EXPECT_EQ(kDevice.indexOf(8970), 6u);
  EXPECT_EQ(kWiring.indexOf(8853), 11u);
}

TEST(AIAttributeHashes, AnIDOutsideTheHashHasNoIndex) {
  for (const tHashCase& c : cases()) {
    SCOPED_TRACE(c.name);
    // The bits above the ones the table reads give each listed ID's own table sum, a valid index.
    for (u32 id : c.ids) {
      EXPECT_EQ(c.hash.indexOf(id + 0x10000), iAttributeHash::kNotInSet) << id;
      EXPECT_EQ(c.hash.indexOf(id | 0x80000000), iAttributeHash::kNotInSet) << id;
    }
    for (u32 id : {0u, 1u, 9999u, 0xFFFFFFFFu}) EXPECT_EQ(c.hash.indexOf(id), iAttributeHash::kNotInSet) << id;
  }
  // The other hashes' IDs are outside each hash.
  EXPECT_EQ(kChannel.indexOf(8970), iAttributeHash::kNotInSet);
  EXPECT_EQ(kDevice.indexOf(6133), iAttributeHash::kNotInSet);
  EXPECT_EQ(kWiring.indexOf(6389), iAttributeHash::kNotInSet);
}
