// The decompressor refuses every image whose bytes do not hold together, with a code of its own, and
// never reads past what it was given.
#include "framework/routing/tDecompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/pal/memory.h"
#include "framework/routing/routingStatus.h"
#include "qvtnru/experts/tTopographyCache.h"
#include "tests/qvtnru/experts/decompressedImage.h"

namespace {
using nTopographyTest::compressed;
using nTopographyTest::inflatedBytes;
using nTopographyTest::tDecompressed;

constexpr u32 kPCI = nQVTNX100::kPCI;

// Copies the bytes because fields in the image need not be aligned: names of varying length and
// one-byte flags shift whatever follows them. The value is read in the host's byte order.
u32 readU32(const std::vector<u8>& b, std::size_t at) {
  u32 v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// Overwrites in place and keeps the vector's length, so offsets taken from the unchanged image
// stay valid. There is no bounds check, so the caller must pass an offset inside the image.
void writeU32(std::vector<u8>& b, std::size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); }
void writeU16(std::vector<u8>& b, std::size_t at, u16 v) { std::memcpy(b.data() + at, &v, 2); }

// Where the parts of an inflated image begin.
struct tOffsets {
  std::size_t nameCount, firstName, terminalLimit, firstTerminal, forwardPool, forwardIndex, selectors, descriptors,
      busLines;
};
// Walks the image from the front, because the parts vary in length and each begins where the one
// before it ends. It trusts every count it reads, so it may be given only a well-formed image,
// never a mutated one.
tOffsets offsetsOf(const std::vector<u8>& b) {
  tOffsets o{};
  // The first word also tells how many four-byte group words follow it, so the name count lies
  // right behind them.
  const u32 groups = readU32(b, 0);
  o.nameCount = 4 + 4 * groups;
  o.firstName = o.nameCount + 4;
  std::size_t at = o.firstName;
  // A name entry is a length, that many characters and a terminal number. A name of 4 characters
  // therefore takes 12 bytes.
  for (u32 i = 0, n = readU32(b, o.nameCount); i < n; ++i) at += 8 + readU32(b, at);
  o.terminalLimit = at;
  o.firstTerminal = at + 4;
  const u32 limit = readU32(b, at);
  // Terminal 0 has no record, so a limit of 10 means 9 records of 28 bytes.
  at = o.firstTerminal + 28 * (limit - 1);
  o.forwardPool = at;
  // Both directions have the same layout: a pool of 16-bit values preceded by their number, then
  // an index with one entry per terminal number, 0 included. Only the forward offsets are kept,
  // but the backward part must be walked to find the selectors.
  for (int direction = 0; direction < 2; ++direction) {
    at += 4 + 2 * readU32(b, at);
    if (direction == 0) o.forwardIndex = at;
    at += 4;
    for (u32 id = 0; id < limit; ++id) {
      u16 count;
      std::memcpy(&count, b.data() + at, 2);
      // An entry without edges is just its 16-bit count. Otherwise a 32-bit position in the pool
      // follows, which makes 6 bytes.
      at += count ? 6 : 2;
    }
  }
  o.selectors = at;
  at += 4;
  const u32 selectors = readU32(b, o.selectors);
  // A selector's list is its input count, then five bytes per input: a four-byte terminal number
  // and a one-byte inversion flag.
  for (u32 s = 0; s < selectors; ++s) at += 4 + 5 * readU32(b, at);
  o.descriptors = at;
  // The descriptors have no count of their own; there is one for each selector. A nonzero flag at
  // byte 12 lengthens the descriptor from 21 to 25 bytes.
  for (u32 s = 0; s < selectors; ++s) at += 21 + (b[at + 12] ? 4 : 0);
  o.busLines = at;
  return o;
}

// The change edits a copy of the good image in place, using offsets worked out from the original.
struct tMutation {
  const char* what;
  std::function<void(std::vector<u8>&, const tOffsets&)> change;
};

// Each mutation breaks one thing and is compressed again with its true length, so the stream
// itself is sound and the refusal has to come from the checks on the inflated fields.
TEST(Decompressor, RefusesImagesWhoseFieldsDoNotHoldTogether) {
  const std::vector<u8> good = inflatedBytes(kPCI);
  const tOffsets o = offsetsOf(good);
  ASSERT_EQ(readU32(good, o.busLines), 8u);  // the walk above landed where it should
  // Terminal numbers run below limit and name numbers below names, so these two values are the
  // first ones out of range.
  const u32 limit = readU32(good, o.terminalLimit);
  const u32 names = readU32(good, o.nameCount);
  // Skips the index length (4 bytes) and two empty entries of 2 bytes each, which puts terminal
  // 2's entry 8 bytes into the index. Its pool position follows 2 bytes later.
  const std::size_t pfi0Entry = o.forwardIndex + 4 + 2 + 2;  // ids 0 and 1 leave no edge
  // Some values are picked to catch narrow arithmetic. A selector count of 0x40000000 times a
  // four-byte word is 2 to the power 32, which is 0 in 32 bits, and 0x10001 cut to 16 bits is 1.
  // The trailer is a word and a byte, hence the offsets counted from the end.
  const tMutation mutations[] = {
      {"image version", [](auto& b, auto&) { writeU32(b, 0, 5); }},
      {"first group start", [](auto& b, auto&) { writeU32(b, 4, 1); }},
      {"group starts out of order", [](auto& b, auto&) { writeU32(b, 8, 70); }},
      {"name count beyond the bytes", [](auto& b, auto& o) { writeU32(b, o.nameCount, 0xFFFFFFFF); }},
      {"empty name", [](auto& b, auto& o) { writeU32(b, o.firstName, 0); }},
      {"name beyond the bytes", [](auto& b, auto& o) { writeU32(b, o.firstName, 0x7FFFFFFF); }},
      {"names out of order", [](auto& b, auto& o) { b[o.firstName + 4] = '~'; }},
      {"name of terminal 0", [](auto& b, auto& o) { writeU32(b, o.firstName + 4 + readU32(b, o.firstName), 0); }},
      {"name of no terminal",
       [&](auto& b, auto& o) { writeU32(b, o.firstName + 4 + readU32(b, o.firstName), limit); }},
      {"terminal count", [&](auto& b, auto& o) { writeU32(b, o.terminalLimit, limit + 1); }},
      {"terminal count beyond 16 bits", [](auto& b, auto& o) { writeU32(b, o.terminalLimit, 0x10001); }},
      {"canonical name of no name", [&](auto& b, auto& o) { writeU32(b, o.firstTerminal + 8, names); }},
      {"canonical name of another terminal", [](auto& b, auto& o) { writeU32(b, o.firstTerminal + 8, 0); }},
      {"resource beyond the code table", [](auto& b, auto& o) { writeU32(b, o.firstTerminal + 4, 10); }},
      {"bus kind beyond the code table", [](auto& b, auto& o) { writeU32(b, o.firstTerminal + 12, 10); }},
      {"pool of part of an edge", [](auto& b, auto& o) { writeU32(b, o.forwardPool, readU32(b, o.forwardPool) + 1); }},
      {"pool beyond the bytes", [](auto& b, auto& o) { writeU32(b, o.forwardPool, 0xFFFFFFF0); }},
      {"edge to terminal 0", [](auto& b, auto& o) { writeU16(b, o.forwardPool + 4, 0); }},
      {"edge to no terminal", [&](auto& b, auto& o) { writeU16(b, o.forwardPool + 4, static_cast<u16>(limit)); }},
      {"edge through no selector", [](auto& b, auto& o) { writeU16(b, o.forwardPool + 8, 0xFFFF); }},
      {"edge through another selector", [](auto& b, auto& o) { writeU16(b, o.forwardPool + 8, 0); }},
      {"index of another length", [&](auto& b, auto& o) { writeU32(b, o.forwardIndex, limit - 1); }},
      {"edges leaving terminal 0", [](auto& b, auto& o) { writeU16(b, o.forwardIndex + 4, 1); }},
      {"index inside an edge", [&](auto& b, auto&) { writeU32(b, pfi0Entry + 2, readU32(b, pfi0Entry + 2) + 1); }},
      {"index beyond the pool", [&](auto& b, auto&) { writeU16(b, pfi0Entry, 0xFFFF); }},
      {"selector count beyond the bytes", [](auto& b, auto& o) { writeU32(b, o.selectors, 0x40000000); }},
      {"input of no terminal", [&](auto& b, auto& o) { writeU32(b, o.selectors + 8, limit); }},
      {"inversion flag", [](auto& b, auto& o) { b[o.selectors + 12] = 2; }},
      {"selector index", [](auto& b, auto& o) { writeU32(b, o.descriptors, 1); }},
      {"selector group", [](auto& b, auto& o) { writeU32(b, o.descriptors + 4, 1); }},
      {"selector driving no terminal", [](auto& b, auto& o) { writeU32(b, o.descriptors + 8, 0); }},
      {"extra flag", [](auto& b, auto& o) { b[o.descriptors + 12] = 2; }},
      {"selector input count", [](auto& b, auto& o) { writeU32(b, o.descriptors + 13, 7); }},
      {"first input", [](auto& b, auto& o) { writeU32(b, o.descriptors + 17, 1); }},
      {"bus line count beyond the bytes", [](auto& b, auto& o) { writeU32(b, o.busLines, 0x20000000); }},
      {"bus line of another line number", [](auto& b, auto& o) { writeU32(b, o.busLines + 8, 21); }},
      {"bus beyond the bus lines", [](auto& b, auto&) { writeU32(b, b.size() - 9, 9); }},
      {"trailer word", [](auto& b, auto&) { writeU32(b, b.size() - 5, 1); }},
      {"trailer byte", [](auto& b, auto&) { b.back() = 0; }},
      {"a byte beyond the trailer", [](auto& b, auto&) { b.push_back(0); }},
      {"the last byte missing", [](auto& b, auto&) { b.pop_back(); }},
  };
  for (const tMutation& m : mutations) {
    // A fresh copy each time, so mutations do not add up and the offsets in o still fit.
    std::vector<u8> bytes = good;
    m.change(bytes, o);
    const std::vector<u8> image = compressed(bytes);
    tDecompressed d(kPCI, image.data(), static_cast<u32>(image.size()), static_cast<u32>(bytes.size()));
    EXPECT_EQ(d.info, nullptr) << m.what;
    // A refusal must also leave no scratch memory behind for the caller to release.
    EXPECT_EQ(d.scratch, nullptr) << m.what;
    EXPECT_EQ(d.status, nQVMRU220::kStatusCorruptTopography) << m.what;
  }
  // The control case: the unmodified bytes go through the same recompression and are accepted, so
  // the refusals above are due to the mutations and not to the way the images were packed.
  const std::vector<u8> image = compressed(good);
  tDecompressed unchanged(kPCI, image.data(), static_cast<u32>(image.size()), static_cast<u32>(good.size()));
  EXPECT_NE(unchanged.info, nullptr);
}

TEST(Decompressor, RefusesEveryTruncatedImage) {
  const std::vector<u8> good = inflatedBytes(nQVTNX100::kNoSYNK);
  // Steps by 13 bytes, an odd stride that cuts fields at varying places, then by single bytes near
  // the end. An image of 1000 bytes would be cut at 0, 13 and so on to 936, then at every length
  // up to 999.
  for (std::size_t n = 0; n < good.size(); n += (n + 64 < good.size() ? 13 : 1)) {
    // The shortened bytes form a complete stream with a matching declared length, so the missing
    // end can show only while the fields are read.
    const std::vector<u8> image = compressed(std::vector<u8>(good.begin(), good.begin() + n));
    tDecompressed d(nQVTNX100::kNoSYNK, image.data(), static_cast<u32>(image.size()), static_cast<u32>(n));
    ASSERT_EQ(d.status, nQVMRU220::kStatusCorruptTopography) << n;
  }
}

TEST(Decompressor, RefusesAStreamThatIsNotTheImageItClaims) {
  const nQVTNX100::tTopographyImage& pci = nQVTNX100::kTopographyImages[kPCI];
  const u8* bytes = nQVTNX100::kTopographyImageBytes + pci.imageOffset;
  // A copy, because the image table is constant and the other cases still need the intact bytes.
  std::vector<u8> flipped(bytes, bytes + pci.imageSize);
  // XOR with a nonzero value is sure to change the byte.
  flipped[flipped.size() / 2] ^= 0x5A;
  struct tCase {
    const char* what;
    const u8* image;
    u32 size, inflated, version;
    i32 code;
  };
  // A version mismatch has its own code, and all the other cases share the corrupt one. Where the
  // claimed size is one byte off, the stream itself is intact, so the inflated length has to match
  // exactly in both directions. The last case claims one byte more than the permitted maximum.
  const tCase cases[] = {
      {"another version", bytes, pci.imageSize, pci.inflatedSize, 0x01004011, nQVMRU220::kStatusTopographyVersion},
      {"one byte smaller", bytes, pci.imageSize, pci.inflatedSize - 1, nQVMRU230::tDecompressor::kVersion,
       nQVMRU220::kStatusCorruptTopography},
      {"one byte larger", bytes, pci.imageSize, pci.inflatedSize + 1, nQVMRU230::tDecompressor::kVersion,
       nQVMRU220::kStatusCorruptTopography},
      {"stream cut short", bytes, pci.imageSize - 10, pci.inflatedSize, nQVMRU230::tDecompressor::kVersion,
       nQVMRU220::kStatusCorruptTopography},
      {"stream damaged", flipped.data(), pci.imageSize, pci.inflatedSize, nQVMRU230::tDecompressor::kVersion,
       nQVMRU220::kStatusCorruptTopography},
      {"no image", nullptr, 0, pci.inflatedSize, nQVMRU230::tDecompressor::kVersion,
       nQVMRU220::kStatusCorruptTopography},
      {"too large to inflate", bytes, pci.imageSize, nQVMRU230::tDecompressor::kMaxInflatedSize + 1,
       nQVMRU230::tDecompressor::kVersion, nQVMRU220::kStatusCorruptTopography},
  };
  for (const tCase& c : cases) {
    tDecompressed d(kPCI, c.image, c.size, c.inflated, c.version);
    EXPECT_EQ(d.info, nullptr) << c.what;
    EXPECT_EQ(d.status, c.code) << c.what;
  }
}

TEST(Decompressor, DoesNothingUnderAnErrorAndKeepsAWarning) {
  // The counter is shared by all decompressions in the process, so the test compares it with this
  // starting value instead of a fixed number.
  const u32 before = nQVMRU230::tDecompressor::decompressionCount();
  const nQVTNX100::tTopographyImage& pci = nQVTNX100::kTopographyImages[kPCI];
  const u8* bytes = nQVTNX100::kTopographyImageBytes + pci.imageOffset;
  // The last argument is the status on entry. With a negative one no decompression is counted and
  // the code comes back unchanged.
  tDecompressed refused(kPCI, bytes, pci.imageSize, pci.inflatedSize, nQVMRU230::tDecompressor::kVersion, -1);
  EXPECT_EQ(refused.info, nullptr);
  EXPECT_EQ(refused.status, -1);
  EXPECT_EQ(nQVMRU230::tDecompressor::decompressionCount(), before);
  // A positive status is a warning: the work is done, and success does not reset the 7 to 0.
  tDecompressed warned(kPCI, bytes, pci.imageSize, pci.inflatedSize, nQVMRU230::tDecompressor::kVersion, 7);
  EXPECT_NE(warned.info, nullptr);
  EXPECT_EQ(warned.status, 7);
  EXPECT_EQ(nQVMRU230::tDecompressor::decompressionCount(), before + 1);
}

TEST(Decompressor, EachAllocationThatFailsGivesMemoryFullAndLeavesNothing) {
  u32 failures = 0;
  // Makes the first allocation fail, then the second, and so on. The loop ends with the first run
  // that succeeds, when n has passed the number of allocations made.
  for (u64 n = 1;; ++n) {
    nQVPAL100::memFailAfter(n);
    tDecompressed d(nQVTNX100::kPXI);
    const bool failed = d.info == nullptr;
    // Disarmed before the loop can exit, because the successful last run may leave the fault
    // pending for later tests.
    nQVPAL100::memClearFault();
    if (!failed) break;
    EXPECT_EQ(d.status, nQVPAL100::kStatusMemoryFull) << n;
    EXPECT_EQ(d.scratch, nullptr);
    ++failures;
  }
  EXPECT_GE(failures, 3u);  // the inflated bytes, zlib's state and window, the information
}

TEST(Decompressor, CleanupFreesAndClearsBothPointers) {
  auto* d = new tDecompressed(nQVTNX100::kNoSYNK);
  ASSERT_NE(d->info, nullptr);
  // Taken before both calls, so the increase of exactly 1 checked at the end also shows that the
  // call under an error was not counted.
  const u32 before = nQVMRU230::tDecompressor::cleanupCount();
  i32 error = -1;
  // With an error on entry both pointers must survive, otherwise the caller could no longer
  // release the memory.
  nQVMRU230::tDecompressor::cleanupTopographyDecompression(d->info, d->scratch, error);
  EXPECT_NE(d->info, nullptr);  // nothing under an error
  i32 status = 0;
  nQVMRU230::tDecompressor::cleanupTopographyDecompression(d->info, d->scratch, status);
  EXPECT_EQ(d->info, nullptr);
  EXPECT_EQ(d->scratch, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(nQVMRU230::tDecompressor::cleanupCount(), before + 1);
  // The cleanup has already set both pointers to null, so the object is destroyed with nothing
  // left to release through them.
  delete d;
}
}  // namespace
