/*
 * Reads typed values out of the fuzz input, builds the same forms for seeds, and writes the seed
 * files. The wider integers go through one little-endian pair, takeLE and putLE, so both
 * directions agree. Write failures collect in one process-wide flag that allSeedsWritten reports
 * at the end.
 */
#include "tests/fuzz/fuzzSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "emulator/tEmulatedDevice.h"
#include "qvtnru/module/startupTable.h"

namespace nFuzz {
namespace {
// The first byte is the lowest: 34 12 gives 0x1234. Bytes missing at the end of the input count as
// 0, so a lone 34 gives 0x0034.
u64 takeLE(tInput& in, u32 width) {
  u64 value = 0;
  for (u32 i = 0; i < width; ++i) value |= static_cast<u64>(in.takeU8()) << (8 * i);
  return value;
}
void putLE(tBytes& out, u64 value, u32 width) {
  for (u32 i = 0; i < width; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}
}  // namespace

u8 tInput::takeU8() { return at_ < size_ ? data_[at_++] : 0; }
u16 tInput::takeU16() { return static_cast<u16>(takeLE(*this, 2)); }
u32 tInput::takeU32() { return static_cast<u32>(takeLE(*this, 4)); }
u64 tInput::takeU64() { return takeLE(*this, 8); }

tBytes tInput::takeBytes(std::size_t count) {
  // Limits the count to what is left: with size 10, position 7 and count 5, it takes 3 bytes.
  const std::size_t n = std::min(count, size_ - std::min(at_, size_));
  tBytes out(data_ + at_, data_ + at_ + n);
  at_ += n;
  return out;
}

tBytes tInput::takeChunk() { return takeBytes(takeU16()); }
// Asking for the whole size is enough, since takeBytes cuts it to the remainder.
tBytes tInput::takeRest() { return takeBytes(size_); }

void putU8(tBytes& out, u8 value) { out.push_back(value); }
void putU16(tBytes& out, u16 value) { putLE(out, value, 2); }
void putU32(tBytes& out, u32 value) { putLE(out, value, 4); }
void putU64(tBytes& out, u64 value) { putLE(out, value, 8); }
void putBytes(tBytes& out, const tBytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
void putChunk(tBytes& out, const tBytes& chunk) {
  // The length is stored in 16 bits, so a longer chunk would get a truncated length and misalign
  // what follows.
  check(chunk.size() <= 0xFFFF, "a seed chunk beyond 65535 bytes");
  putU16(out, static_cast<u16>(chunk.size()));
  putBytes(out, chunk);
}

namespace {
bool gSeedsWritten = true;

void seedFailed(const std::string& path) {
  std::fprintf(stderr, "cannot write %s\n", path.c_str());
  gSeedsWritten = false;
}
}  // namespace

tSeedWriter::tSeedWriter(const std::string& directory, const std::string& target)
    : directory_(directory + "/" + target) {
  // A target directory that already exists also counts as a failure.
  if (::mkdir(directory_.c_str(), 0755) != 0) seedFailed(directory_);
}

void tSeedWriter::write(const std::string& name, const tBytes& bytes) {
  const std::string path = directory_ + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes before the test of written so that an opened file is closed even after a short
  // write; it can also report errors from flushing buffered data.
  if (!(f && std::fclose(f) == 0 && written)) seedFailed(path);
}

bool allSeedsWritten() { return gSeedsWritten; }

void startLibrary() {
  static const bool started = [] {
    nQVTNR100::runStartup();
    return true;
  }();
  (void)started;
}

void clearDeviceLogs(nTarnEmu::tEmulatedDevice& device) {
  device.board().clearLogs();
  device.driver().clearControlLog();
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}
}  // namespace nFuzz
