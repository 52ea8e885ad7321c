/*
 * Inflates a compressed topography image and turns it into one memory block that starts with a
 * tTopographyInformation and continues with its arrays. decompressTopography fills a scratch
 * buffer, then build runs walk over it twice: once to measure and bounds-check, once to fill
 * arrays placed from those measurements. holdsTogether checks the indices between the parts before
 * the result is handed out. Terminal and bus names point into the scratch buffer, so the
 * information and its scratch must live equally long, and cleanupTopographyDecompression frees
 * both together.
 */
#include "framework/routing/tDecompressor.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <new>

#include "framework/pal/memory.h"
#include "framework/routing/routingStatus.h"

namespace nQVMRU230 {
namespace {
using namespace nQVMRU210;

// Both counters rise for calls that got past the incoming-error test, so a decompression that
// later fails is counted too. They are atomic because concurrent calls share them.
std::atomic<u32> gDecompressions{0};
std::atomic<u32> gCleanups{0};

// Seven 32-bit fields as walk reads them, 7 * 4 = 28; this is the size in the image and not that
// of tTerminalRecord.
constexpr u32 kTerminalRecordBytes = 28;
// The limit is one past the largest id, so 0x10000 still admits id 65535.
constexpr u32 kMaxTerminalLimit = 0x10000;  // edge ends are 16-bit ids

// Little-endian fields of the inflated bytes; any read beyond the end marks the reader failed.
class tReader {
 public:
  tReader(const u8* bytes, std::size_t size) : p_(bytes), size_(size) {}
  // A failure is sticky: later reads return 0 and do not advance, so a caller may read several
  // fields and test once at the end.
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  std::size_t remaining() const { return ok_ ? size_ - at_ : 0; }
  u8 u8v() {
    if (!need(1)) return 0;
    return p_[at_++];
  }
  u16 u16v() {
    if (!need(2)) return 0;
    // Combining bytes by shifts makes the result independent of host byte order and alignment:
    // 0x34, 0x12 gives 0x1234.
    const u16 v = static_cast<u16>(p_[at_] | (p_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  u32 u32v() {
    if (!need(4)) return 0;
    // Each byte is widened to u32 before its shift, since a promoted int shifted by 24 could run
    // into the sign bit.
    const u32 v = static_cast<u32>(p_[at_]) | (static_cast<u32>(p_[at_ + 1]) << 8) |
                  (static_cast<u32>(p_[at_ + 2]) << 16) | (static_cast<u32>(p_[at_ + 3]) << 24);
    at_ += 4;
    return v;
  }
  // Returns a pointer into the buffer and copies nothing. A length of 0 succeeds and gives the
  // current position.
  const u8* bytes(std::size_t n) {
    if (!need(n)) return nullptr;
    const u8* r = p_ + at_;
    at_ += n;
    return r;
  }
  // False (and failed) unless `count` items of at least `bytes` each can still follow.
  bool canHold(u64 count, u32 bytes) {
    // Dividing instead of multiplying avoids overflow. With 20 bytes left and items of 8, 20 / 8 =
    // 2, so a count of 3 fails before any loop or allocation relies on it.
    if (ok_ && count <= remaining() / bytes) return true;
    ok_ = false;
    return false;
  }

 private:
  bool need(std::size_t n) {
    // at_ never passes size_, so the subtraction cannot wrap, whereas at_ + n could for a huge n.
    if (ok_ && size_ - at_ >= n) return true;
    ok_ = false;
    return false;
  }
  const u8* p_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Filled by the measuring pass and used by build to size every array. terminalLimit includes the
// unused id 0, so there are terminalLimit - 1 real terminals.
struct tCounts {
  u32 groups = 0;
  u32 names = 0;
  u32 terminalLimit = 0;
  u32 edges[2] = {0, 0};  // forward, reverse
  u32 selectors = 0;
  u32 inputs = 0;
  u32 busLines = 0;
  u32 buses = 0;
};

// Where the fill pass writes.
struct tArrays {
  u32* groupStarts;
  tNameRecord* names;
  tTerminalRecord* terminals;
  tEdge* edges[2];
  tEdgeIndex* index[2];
  tSelectorRecord* selectors;
  tSelectorInput* inputs;
  tBusLine* busLines;
  tBus* buses;
};

// One pass over the layout. The first (no arrays) checks that every count fits the bytes and counts;
// the second fills the arrays and checks each selector's input count against its inputs.
bool walk(tReader& r, tCounts& c, tArrays* a) {
  // The version also serves as the number of group starts: version 3 is followed by three of them,
  // version 4 by four. Their order is checked later, in holdsTogether.
  const u32 version = r.u32v();
  if (version != 3 && version != 4) return false;
  c.groups = version;
  for (u32 g = 0; g < c.groups; ++g) {
    const u32 start = r.u32v();
    if (a) a->groupStarts[g] = start;
  }
  c.names = r.u32v();
  // A name takes at least 8 bytes, 4 for its length and 4 for its terminal, plus the text itself,
  // which r.bytes checks separately.
  if (!r.canHold(c.names, 8)) return false;
  for (u32 i = 0; i < c.names; ++i) {
    const u32 length = r.u32v();
    if (length == 0) return false;
    const u8* text = r.bytes(length);
    const u32 terminal = r.u32v();
    if (!r.ok()) return false;
    // The record keeps a pointer into the inflated bytes. The text has no terminating zero, as the
    // terminal id follows it directly, so the length must always go with it.
    if (a) a->names[i] = {reinterpret_cast<const char*>(text), length, terminal};
  }
  c.terminalLimit = r.u32v();
  // Zero is refused first so that terminalLimit - 1 cannot wrap. The image holds no record for id
  // 0; its slot keeps the zeros that build put there.
  if (c.terminalLimit == 0 || c.terminalLimit > kMaxTerminalLimit ||
      !r.canHold(c.terminalLimit - 1, kTerminalRecordBytes))
    return false;
  for (u32 id = 1; id < c.terminalLimit; ++id) {
    tTerminalRecord t;
    t.flags = r.u32v();
    t.resource = r.u32v();
    t.canonicalName = r.u32v();
    t.busKind = r.u32v();
    t.busSubkind = r.u32v();
    // The two signed fields are stored as raw 32-bit words, so 0xFFFFFFFF becomes -1.
    t.line = static_cast<i32>(r.u32v());
    t.setMask = static_cast<i32>(r.u32v());
    if (a) a->terminals[id] = t;
  }
  for (u32 d = 0; d < 2; ++d) {
    const u32 words = r.u32v();
    // The stored length counts 16-bit words, three to an edge: 12 words are 4 edges of 6 bytes
    // each.
    if (words % 3 != 0 || !r.canHold(words / 3, 6)) return false;
    const u32 edges = c.edges[d] = words / 3;
    for (u32 e = 0; e < edges; ++e) {
      tEdge edge;
      edge.terminal = r.u16v();
      edge.value = r.u16v();
      edge.selector = r.u16v();
      if (a) a->edges[d][e] = edge;
    }
    // The index repeats the terminal limit. It must match, because the index array is sized from
    // the first one.
    if (r.u32v() != c.terminalLimit) return false;
    for (u32 id = 0; id < c.terminalLimit; ++id) {
      const u32 count = r.u16v();
      u32 position = 0;
      // A terminal without edges stores only its 16-bit count; the position follows just for
      // nonzero counts.
      if (count != 0) {
        position = r.u32v();
        // Positions count words as well. Position 6 with count 2 means edges 2 and 3, so at least
        // 4 edges must exist. Testing position / 3 against edges first keeps the subtraction from
        // wrapping. Id 0 may have no edges.
        if (id == 0 || position % 3 != 0 || position / 3 > edges || count > edges - position / 3) return false;
      }
      if (!r.ok()) return false;
      if (a) a->index[d][id] = {position / 3, count};
    }
  }
  c.selectors = r.u32v();
  if (!r.canHold(c.selectors, 4)) return false;
  c.inputs = 0;
  for (u32 s = 0; s < c.selectors; ++s) {
    const u32 count = r.u32v();
    // An input is 5 bytes: a 32-bit source and a one-byte inverted flag.
    if (!r.canHold(count, 5)) return false;
    if (a) {
      // Kept here only until the selector's full record is read below, which must repeat both
      // values. Inputs lie in one array in selector order, so counts of 2, 0 and 3 give first
      // inputs 0, 2 and 2.
      a->selectors[s].inputCount = count;
      a->selectors[s].firstInput = c.inputs;
    }
    for (u32 k = 0; k < count; ++k) {
      const u32 source = r.u32v();
      const u8 inverted = r.u8v();
      if (inverted > 1) return false;
      if (a) a->inputs[c.inputs + k] = {source, inverted};
    }
    c.inputs += count;
  }
  for (u32 s = 0; s < c.selectors; ++s) {
    tSelectorRecord d;
    d.index = r.u32v();
    d.group = r.u32v();
    d.destination = r.u32v();
    const u8 hasExtra = r.u8v();
    if (hasExtra > 1) return false;
    d.hasExtra = hasExtra;
    // The extra word is present only when its flag is 1, so a record takes 21 or 25 bytes.
    d.extra = hasExtra ? r.u32v() : 0;
    d.inputCount = r.u32v();
    d.firstInput = r.u32v();
    if (!r.ok()) return false;
    if (a) {
      // Possible only in the second pass, since the first has nowhere to remember each selector's
      // count. It must come before the assignment that overwrites the remembered values.
      if (d.inputCount != a->selectors[s].inputCount || d.firstInput != a->selectors[s].firstInput) return false;
      a->selectors[s] = d;
    }
  }
  c.busLines = r.u32v();
  if (!r.canHold(c.busLines, 8)) return false;
  for (u32 i = 0; i < c.busLines; ++i) {
    const u32 terminal = r.u32v();
    const u32 line = r.u32v();
    if (a) a->busLines[i] = {terminal, line};
  }
  c.buses = 0;
  // The bus section exists only when there are bus lines. Its smallest entry is 12 bytes: length,
  // first line and line count with an empty name.
  if (c.busLines != 0) {
    c.buses = r.u32v();
    if (!r.canHold(c.buses, 12)) return false;
    for (u32 i = 0; i < c.buses; ++i) {
      const u32 length = r.u32v();
      const u8* name = r.bytes(length);
      const u32 first = r.u32v();
      const u32 count = r.u32v();
      if (!r.ok()) return false;
      if (a) a->buses[i] = {reinterpret_cast<const char*>(name), length, first, count};
    }
  }
  // The layout ends with a zero word and a byte of 1, and nothing may follow. A truncated image
  // fails here as well, because a failed read gives 0 for that last byte.
  if (r.u32v() != 0 || r.u8v() != 1) return false;
  return r.ok() && r.remaining() == 0;
}

// The selector must be in range already; edgeThroughSelector makes sure of it before calling.
bool isInputOf(const tTopographyInformation& t, u32 source, u32 selector) {
  const tSelectorInput* in = t.inputsOf(selector);
  for (u32 k = 0; k < t.selectors[selector].inputCount; ++k)
    if (in[k].source == source) return true;
  return false;
}

bool edgeThroughSelector(const tTopographyInformation& t, u32 source, u32 destination, u32 selector) {
  // The order matters: the range tests guard the array accesses to their right.
  return t.isTerminal(source) && t.isTerminal(destination) && selector < t.selectorCount &&
         t.selectors[selector].destination == destination && isInputOf(t, source, selector);
}

// The relations between the parts: every index names what exists, names are in order, each edge
// passes through its selector and appears in both directions.
bool holdsTogether(const tTopographyInformation& t) {
  for (u32 g = 0; g < t.groupCount; ++g) {
    const u32 start = t.groupStarts[g];
    // Starts begin at 0, rise strictly and stay within the selector count. With 10 selectors, 0,
    // 4, 10 passes and leaves the last group empty, while 0, 4, 4 fails.
    if ((g == 0 && start != 0) || (g > 0 && start <= t.groupStarts[g - 1]) || start > t.selectorCount) return false;
  }
  for (u32 s = 0; s < t.selectorCount; ++s) {
    const tSelectorRecord& d = t.selectors[s];
    // A selector must sit in its own slot and inside its group's range, the last group running to
    // the end. With starts 0, 4, 10, selector 5 has to state group 1. The group is range-checked
    // before it is used as an index.
    if (d.index != s || d.group >= t.groupCount || s < t.groupStarts[d.group] ||
        (d.group + 1 < t.groupCount && s >= t.groupStarts[d.group + 1]) || !t.isTerminal(d.destination))
      return false;
  }
  for (u32 i = 0; i < t.selectorInputCount; ++i)
    if (!t.isTerminal(t.selectorInputs[i].source)) return false;
  for (u32 i = 0; i < t.nameCount; ++i) {
    if (!t.isTerminal(t.names[i].terminal)) return false;
    // The order is strict, so two names that compare equal are refused too.
    if (i > 0 && compareTerminalNames(t.names[i - 1].view(), t.names[i].view()) >= 0) return false;
  }
  for (u32 id = 1; id < t.terminalLimit; ++id) {
    const tTerminalRecord& r = t.terminals[id];
    // The canonical name must lead back to the same terminal, so each terminal has at least one
    // name. The other three fields index the caller's code table, so an empty table passes only
    // when there are no terminals.
    if (r.canonicalName >= t.nameCount || t.names[r.canonicalName].terminal != id || r.resource >= t.codeCount ||
        r.busKind >= t.codeCount || r.busSubkind >= t.codeCount)
      return false;
  }
  for (u32 id = 1; id < t.terminalLimit; ++id) {
    for (const tEdge& e : t.edgesFrom(id)) {
      // This also proves e.terminal to be a valid terminal, which the edgesInto call below needs.
      if (!edgeThroughSelector(t, id, e.terminal, e.selector)) return false;
      bool mirrored = false;
      for (const tEdge& back : t.edgesInto(e.terminal))
        mirrored = mirrored || (back.terminal == id && back.selector == e.selector);
      if (!mirrored) return false;
    }
    // Reverse edges are not searched for a forward partner here; build compares the two totals
    // before calling this function.
    for (const tEdge& e : t.edgesInto(id))
      if (!edgeThroughSelector(t, e.terminal, id, e.selector)) return false;
  }
  for (u32 i = 0; i < t.busLineCount; ++i) {
    const tBusLine& line = t.busLines[i];
    if (!t.isTerminal(line.terminal) || static_cast<i32>(line.line) != t.terminals[line.terminal].line) return false;
  }
  // The sum is formed in 64 bits, as 0xFFFFFFFF + 2 would wrap to 1 in 32 bits and pass.
  for (u32 i = 0; i < t.busCount; ++i)
    if (static_cast<u64>(t.buses[i].firstLine) + t.buses[i].lineCount > t.busLineCount) return false;
  return true;
}

// zlib's allocation hook. The product is widened to size_t before multiplying, and no status is
// passed because zlib reports a null result through its own return code.
void* zAllocate(void*, uInt items, uInt size) {
  return nQVPAL100::memAllocate(static_cast<std::size_t>(items) * size, nullptr);
}
void zFree(void*, void* p) { nQVPAL100::memFree(p); }

// The image inflated into `out` (exactly `size` bytes); a zlib failure to allocate gives -50352, any
// other failure -89110.
i32 inflateImage(const u8* image, u32 imageSize, u8* out, u32 size) {
  z_stream z{};
  z.zalloc = &zAllocate;
  z.zfree = &zFree;
  if (inflateInit(&z) != Z_OK) return nQVPAL100::kStatusMemoryFull;
  z.next_in = const_cast<Bytef*>(image);
  z.avail_in = imageSize;
  z.next_out = out;
  z.avail_out = size;
  // One call with Z_FINISH is enough because the output buffer already has the full expected size;
  // a longer stream cannot reach Z_STREAM_END.
  const int result = inflate(&z, Z_FINISH);
  // The stream must end, fill the output exactly and leave no input behind. This is evaluated
  // before inflateEnd releases the stream's state.
  const bool whole = result == Z_STREAM_END && z.total_out == size && z.avail_in == 0;
  inflateEnd(&z);
  if (result == Z_MEM_ERROR) return nQVPAL100::kStatusMemoryFull;
  return whole ? 0 : nQVMRU220::kStatusCorruptTopography;
}

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
constexpr std::size_t aligned(std::size_t n) { return (n + 7) & ~static_cast<std::size_t>(7); }

// The block of the information and its arrays, carved in order.
class tCarver {
 public:
  // Hands out offsets only, so the whole block can be sized before it is allocated. Each offset is
  // a multiple of 8 because the running size is rounded after every piece. An empty piece shares
  // its offset with the next one.
  std::size_t take(std::size_t bytes) {
    const std::size_t at = size_;
    size_ = aligned(size_ + bytes);
    return at;
  }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = aligned(sizeof(tTopographyInformation));
};

const tTopographyInformation* build(const u8* bytes, u32 size, const u32* codes, u32 count,
                                    const char* const* setNames, i32& status) {
  tCounts c;
  // Nothing has been allocated when this pass fails, so there is nothing to free.
  tReader measure(bytes, size);
  if (!walk(measure, c, nullptr)) {
    nQVPAL100::storeCode(status, nQVMRU220::kStatusCorruptTopography);
    return nullptr;
  }
  std::size_t textBytes = 0;
  // Each set name is counted with its terminating zero, matching the copy loop below.
  for (u32 i = 0; i < count; ++i) textBytes += std::strlen(setNames[i]) + 1;

  tCarver carve;
  const std::size_t groupsAt = carve.take(sizeof(u32) * c.groups);
  const std::size_t namesAt = carve.take(sizeof(tNameRecord) * c.names);
  const std::size_t terminalsAt = carve.take(sizeof(tTerminalRecord) * c.terminalLimit);
  std::size_t edgesAt[2], indexAt[2];
  for (u32 d = 0; d < 2; ++d) {
    edgesAt[d] = carve.take(sizeof(tEdge) * c.edges[d]);
    indexAt[d] = carve.take(sizeof(tEdgeIndex) * c.terminalLimit);
  }
  const std::size_t selectorsAt = carve.take(sizeof(tSelectorRecord) * c.selectors);
  const std::size_t inputsAt = carve.take(sizeof(tSelectorInput) * c.inputs);
  const std::size_t busLinesAt = carve.take(sizeof(tBusLine) * c.busLines);
  const std::size_t busesAt = carve.take(sizeof(tBus) * c.buses);
  const std::size_t codesAt = carve.take(sizeof(u32) * count);
  const std::size_t setNamesAt = carve.take(sizeof(const char*) * count);
  const std::size_t textAt = carve.take(textBytes);

  // Everything lives in one allocation, so a single memFree releases the information with all its
  // arrays.
  u8* block = static_cast<u8*>(nQVPAL100::memAllocate(carve.size(), &status));
  if (!block) return nullptr;
  std::memset(block, 0, carve.size());
  auto at = [block](std::size_t offset) { return static_cast<void*>(block + offset); };
  tArrays a{static_cast<u32*>(at(groupsAt)),
            static_cast<tNameRecord*>(at(namesAt)),
            static_cast<tTerminalRecord*>(at(terminalsAt)),
            {static_cast<tEdge*>(at(edgesAt[0])), static_cast<tEdge*>(at(edgesAt[1]))},
            {static_cast<tEdgeIndex*>(at(indexAt[0])), static_cast<tEdgeIndex*>(at(indexAt[1]))},
            static_cast<tSelectorRecord*>(at(selectorsAt)),
            static_cast<tSelectorInput*>(at(inputsAt)),
            static_cast<tBusLine*>(at(busLinesAt)),
            static_cast<tBus*>(at(busesAt))};
  tCounts filled;
  tReader fill(bytes, size);
  // The result is only tested after the information has been built, so that one failure path below
  // covers both this pass and the relations.
  const bool read = walk(fill, filled, &a);

  u32* codeCopy = static_cast<u32*>(at(codesAt));
  const char** nameCopy = static_cast<const char**>(at(setNamesAt));
  char* text = static_cast<char*>(at(textAt));
  for (u32 i = 0; i < count; ++i) {
    codeCopy[i] = codes[i];
    const std::size_t n = std::strlen(setNames[i]) + 1;
    std::memcpy(text, setNames[i], n);
    nameCopy[i] = text;
    text += n;
  }

  // Built at the very start of the block, which makes the information's address the one that has
  // to go to memFree.
  auto* info = new (block) tTopographyInformation{
      .version = c.groups, .groupCount = c.groups, .groupStarts = a.groupStarts,
      .nameCount = c.names, .names = a.names, .terminalLimit = c.terminalLimit, .terminals = a.terminals,
      .edgeCount = c.edges[0], .forwardEdges = a.edges[0], .forwardIndex = a.index[0],
      .reverseEdges = a.edges[1], .reverseIndex = a.index[1], .selectorCount = c.selectors,
      .selectors = a.selectors, .selectorInputCount = c.inputs, .selectorInputs = a.inputs,
      .busLineCount = c.busLines, .busLines = a.busLines, .busCount = c.buses, .buses = a.buses,
      .codeCount = count, .codes = codeCopy, .setNames = nameCopy};
  // A single edgeCount describes both directions, so the two totals must agree. An incomplete fill
  // is caught first, before holdsTogether follows indices in half-filled arrays.
  if (!read || c.edges[0] != c.edges[1] || !holdsTogether(*info)) {
    nQVPAL100::memFree(block);
    nQVPAL100::storeCode(status, nQVMRU220::kStatusCorruptTopography);
    return nullptr;
  }
  return info;
}
}  // namespace

// scratch is assigned only on success; on failure the caller's pointer stays as it was and both
// buffers made here are freed.
const tTopographyInformation* tDecompressor::decompressTopography(const tSSVersion& version, u32 inflatedSize,
                                                                 const u8* image, u32 imageSize, const u32* codes,
                                                                 u32 count, const char* const* setNames,
                                                                 void*& scratch, i32& status) {
  if (status < 0) return nullptr;
  gDecompressions.fetch_add(1);
  if (version.getPacked() != kVersion) {
    nQVPAL100::storeCode(status, nQVMRU220::kStatusTopographyVersion);
    return nullptr;
  }
  // Null tables are accepted when count is 0. Otherwise both are checked before any set name is
  // read, since build calls strlen on each.
  bool tablesPresent = count == 0 || (codes && setNames);
  for (u32 i = 0; tablesPresent && i < count; ++i) tablesPresent = setNames[i] != nullptr;
  // The size limit is applied before the first allocation, so the image's stated size cannot ask
  // for more than kMaxInflatedSize.
  if (!image || imageSize == 0 || inflatedSize == 0 || inflatedSize > kMaxInflatedSize || !tablesPresent) {
    nQVPAL100::storeCode(status, nQVMRU220::kStatusCorruptTopography);
    return nullptr;
  }
  u8* bytes = static_cast<u8*>(nQVPAL100::memAllocate(inflatedSize, &status));
  if (!bytes) return nullptr;
  const i32 inflated = inflateImage(image, imageSize, bytes, inflatedSize);
  const tTopographyInformation* info = nullptr;
  if (inflated < 0)
    nQVPAL100::storeCode(status, inflated);
  else
    info = build(bytes, inflatedSize, codes, count, setNames, status);
  if (!info) {
    nQVPAL100::memFree(bytes);
    return nullptr;
  }
  scratch = bytes;
  return info;
}

void tDecompressor::cleanupTopographyDecompression(const tTopographyInformation*& information, void*& scratch,
                                                   i32& status) {
  // Under an incoming error nothing is freed and both pointers keep their values, so the buffers
  // still belong to the caller.
  if (status < 0) return;
  nQVPAL100::memFree(const_cast<tTopographyInformation*>(information));
  nQVPAL100::memFree(scratch);
  information = nullptr;
  scratch = nullptr;
  gCleanups.fetch_add(1);
}

u32 tDecompressor::decompressionCount() { return gDecompressions.load(); }
u32 tDecompressor::cleanupCount() { return gCleanups.load(); }
}  // namespace nQVMRU230
