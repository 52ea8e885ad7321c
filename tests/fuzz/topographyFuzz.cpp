// Fuzzes the topography decompressor. The first byte picks the form of the rest: even, the inflated
// bytes themselves (compressed here and claimed at their own size); odd, a zlib stream claimed at the
// size the next four bytes give (little-endian, at most 1 MiB). Every buffer handed over is exactly as
// long as its contents, so the sanitizers catch any read past one. Beyond them: whatever decompresses
// must answer every name it holds with its terminal, and every edge must pass through its selector.
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/routing/tDecompressor.h"
#include "tests/fuzz/topographyFuzzTables.h"

namespace {
void check(bool ok) {
  if (!ok) std::abort();
}

void checkInformation(const nQVMRU210::tTopographyInformation& t) {
  for (u32 i = 0; i < t.nameCount; ++i) check(t.findTerminal(t.names[i].view()) == t.names[i].terminal);
  for (u32 id = 1; id < t.terminalLimit; ++id) {
    check(t.names[t.terminals[id].canonicalName].terminal == id);
    for (const auto& e : t.edgesFrom(id)) check(t.selectors[e.selector].destination == e.terminal);
    for (const auto& e : t.edgesInto(id)) check(t.selectors[e.selector].destination == id);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<u8> image;
  u32 inflated = 0;
  if ((data[0] & 1) == 0) {
    uLongf n = compressBound(size - 1);
    image.resize(n);
    if (compress(image.data(), &n, data + 1, size - 1) != Z_OK) return 0;
    image.resize(n);
    inflated = static_cast<u32>(size - 1);
  } else {
    if (size < 5) return 0;
    std::memcpy(&inflated, data + 1, 4);
    inflated &= (1u << 20) - 1;
    image.assign(data + 5, data + size);
  }
  // A copy of exactly the image's length (a vector's capacity may be larger).
  std::vector<u8> exact(image.begin(), image.end());
  exact.shrink_to_fit();
  void* scratch = nullptr;
  i32 status = 0;
  const nQVMRU210::tTopographyInformation* info = nQVMRU230::tDecompressor::decompressTopography(
      tSSVersion(nQVMRU230::tDecompressor::kVersion), inflated, exact.empty() ? nullptr : exact.data(),
      static_cast<u32>(exact.size()), topographyFuzz::kCodes, topographyFuzz::kCodeCount, topographyFuzz::kSetNames,
      scratch, status);
  check((info != nullptr) == (status == 0));
  if (info) {
    checkInformation(*info);
    nQVMRU230::tDecompressor::cleanupTopographyDecompression(info, scratch, status);
    check(!info && !scratch);
  }
  return 0;
}
