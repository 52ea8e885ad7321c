/*
 * Builds the lists and byte tables of three attribute hashes at compile time and keeps one
 * instance of each hash in a static slot. In the channel table two entries add up to an ID's
 * index; the device and wiring tables need the low byte alone. Static assertions check the tables
 * and iteration lists, so an ID change that breaks them stops the build. At run time
 * constructAttributeHash must fill a slot before attributeHash can return its hash.
 */
#include "qvtnru/ai/tAttributeHashes.h"

#include <array>

#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNX100 {
namespace {
using tTable = std::array<u8, 256>;

// The position in this list is the index: 6133 has index 0, 8552 has index 1. Moving an ID
// renumbers slots and may leave the byte sums without a solution.
constexpr u32 kChannelIDs[] = {6133, 8552, 6389, 6177, 6168, 5988, 104,  6140, 6139, 6392,  6134, 100,  6132,
                               6385, 6124, 6110, 6109, 8661, 8922, 8902, 8901, 8600, 148,   4244, 4247, 6284,
                               6283, 8586, 135,  6275, 6273, 6271, 5989, 5984, 80,   10681, 6448, 6438, 6436,
                               9048, 6432, 6431, 6430, 7506, 6166, 6165, 8972, 2434, 1685,  6147, 6146};
constexpr u32 kChannelIteration[] = {6271, 1685, 5984, 135,  6124, 148,  8661, 100,  8972, 6177,  6283, 6448, 104,
                                     6275, 6139, 6132, 6140, 6133, 6134, 6392, 6168, 8600, 6147,  6146, 6109, 6284,
                                     6110, 80,   8922, 6273, 5989, 5988, 6165, 6166, 2434, 4247,  4244, 6438, 6436,
                                     8902, 8901, 10681, 6431, 6432, 6430, 7506, 9048, 8552, 8586, 6389, 6385};
constexpr u32 kDeviceIDs[] = {8903, 8880, 6252, 8754, 8985, 4625, 8970};
constexpr u32 kDeviceIteration[] = {6252, 8970, 4625, 8754, 8880, 8903, 8985};
constexpr u32 kWiringIDs[] = {8677, 8660, 8659, 8658, 8657, 8655, 8654, 8650, 8649, 10677, 10676, 8853};
constexpr u32 kWiringIteration[] = {8853, 8650, 8658, 8660, 10677, 8655, 8657, 8659, 10676, 8654, 8677, 8649};

constexpr u32 highByte(u32 id) { return (id >> 8) & 0xFF; }
constexpr u32 lowByte(u32 id) { return id & 0xFF; }

// T[low byte] = index; bytes no ID uses hold 0xFF, which no index reaches.
template <std::size_t N>
constexpr tTable buildLowByteTable(const u32 (&ids)[N]) {
  tTable t{};
  t.fill(0xFF);
  // Of two IDs with the same low byte the later would win, and lowTableHolds would fail for the
  // earlier. Example: 8880 is 0x22B0 at index 1, so t[0xB0] is 1.
  for (u32 k = 0; k < N; ++k) t[lowByte(ids[k])] = static_cast<u8>(k);
  return t;
}

// T[high] + T[low] = index: an ID whose two bytes are equal fixes its byte at half its index;
// every other value follows from a known byte of an ID, and a byte that nothing fixes starts at 0.
// The checks below prove the result.
template <std::size_t N>
constexpr tTable buildByteSumTable(const u32 (&ids)[N]) {
  i32 value[256] = {};
  bool known[256] = {};
  for (u32 k = 0; k < N; ++k)
    if (highByte(ids[k]) == lowByte(ids[k])) {
      // 6168 is 0x1818 at index 4, so value[0x18] is 2. An odd index would lose its half here and
      // fail the check.
      value[highByte(ids[k])] = static_cast<i32>(k / 2);
      known[highByte(ids[k])] = true;
    }
  // Repeats until a pass fixes no further byte. From value[0x18] = 2, ID 6177 (0x1821, index 3)
  // gives value[0x21] = 1, and then 8552 (0x2168, index 1) gives value[0x68] = 0.
  for (bool progress = true; progress;) {
    progress = false;
    for (u32 k = 0; k < N; ++k) {
      const u32 a = highByte(ids[k]), b = lowByte(ids[k]);
      if (known[a] && !known[b]) {
        value[b] = static_cast<i32>(k) - value[a];
        known[b] = progress = true;
      } else if (known[b] && !known[a]) {
        value[a] = static_cast<i32>(k) - value[b];
        known[a] = progress = true;
      }
    }
    // Fixes a single byte and lets the loop spread it first; fixing a second one at once could
    // contradict what the first implies.
    for (u32 k = 0; k < N && !progress; ++k)
      if (!known[highByte(ids[k])] && !known[lowByte(ids[k])]) known[highByte(ids[k])] = progress = true;
  }
  tTable t{};
  // A negative value would wrap to a large byte. The check adds as u32, so such a table would not
  // pass.
  for (u32 i = 0; i < 256; ++i) t[i] = static_cast<u8>(value[i]);
  return t;
}

template <std::size_t N>
constexpr bool sumTableHolds(const tTable& t, const u32 (&ids)[N]) {
  for (u32 k = 0; k < N; ++k)
    if (u32(t[highByte(ids[k])]) + t[lowByte(ids[k])] != k) return false;
  return true;
}
template <std::size_t N>
constexpr bool lowTableHolds(const tTable& t, const u32 (&ids)[N]) {
  for (u32 k = 0; k < N; ++k)
    if (t[lowByte(ids[k])] != k) return false;
  return true;
}
// The iteration list holds the same IDs as the ID list.
template <std::size_t N>
constexpr bool samePermutation(const u32 (&ids)[N], const u32 (&iteration)[N]) {
  for (u32 a : ids) {
    u32 seen = 0;
    for (u32 b : iteration) seen += a == b;
    // Both lists have the same length, so one match for each ID leaves no place for a foreign one.
    if (seen != 1) return false;
  }
  return true;
}

constexpr tTable kChannelTable = buildByteSumTable(kChannelIDs);
constexpr tTable kDeviceTable = buildLowByteTable(kDeviceIDs);
constexpr tTable kWiringTable = buildLowByteTable(kWiringIDs);
static_assert(sumTableHolds(kChannelTable, kChannelIDs));
static_assert(lowTableHolds(kDeviceTable, kDeviceIDs));
static_assert(lowTableHolds(kWiringTable, kWiringIDs));
static_assert(samePermutation(kChannelIDs, kChannelIteration));
static_assert(samePermutation(kDeviceIDs, kDeviceIteration));
static_assert(samePermutation(kWiringIDs, kWiringIteration));

// Constant initialization makes the slots usable before any dynamic initialization runs.
constinit nQVTNR100::tStaticSlot<tAIChannelExpertAttributeHash> gChannel;
constinit nQVTNR100::tStaticSlot<tAIDeviceExpertAttributeHash> gDevice;
constinit nQVTNR100::tStaticSlot<tAIWiringSubExpertAttributeHash> gWiring;
}  // namespace

tAIChannelExpertAttributeHash::tAIChannelExpertAttributeHash()
    : tListedAttributeHash(std::size(kChannelIDs), kChannelIDs, kChannelIteration, kChannelTable.data()) {}
tAIDeviceExpertAttributeHash::tAIDeviceExpertAttributeHash()
    : tListedAttributeHash(std::size(kDeviceIDs), kDeviceIDs, kDeviceIteration, kDeviceTable.data()) {}
tAIWiringSubExpertAttributeHash::tAIWiringSubExpertAttributeHash()
    : tListedAttributeHash(std::size(kWiringIDs), kWiringIDs, kWiringIteration, kWiringTable.data()) {}

// The numbers must select the same hash in all three switches; any other number gives null here
// and is ignored by the other two.
const iAttributeHash* attributeHash(u32 which) {
  switch (which) {
    case 0: return gChannel.live() ? &gChannel.get() : nullptr;
    case 1: return gDevice.live() ? &gDevice.get() : nullptr;
    case 2: return gWiring.live() ? &gWiring.get() : nullptr;
    default: return nullptr;
  }
}

void constructAttributeHash(u32 which) {
  switch (which) {
    case 0: gChannel.construct(); break;
    case 1: gDevice.construct(); break;
    case 2: gWiring.construct(); break;
    default: break;
  }
}

void destroyAttributeHash(u32 which) {
  switch (which) {
    case 0: gChannel.destroy(); break;
    case 1: gDevice.destroy(); break;
    case 2: gWiring.destroy(); break;
    default: break;
  }
}
}  // namespace nQVTNX100
