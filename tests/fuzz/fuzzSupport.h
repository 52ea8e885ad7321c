#pragma once
// What the fuzz programs share: a reader over the fuzz input, the seed files the corpus program
// writes, and the library's start-up for the life of the process.
#include <cstddef>
#include <string>
#include <vector>

#include "framework/orb/tGUID.h"
#include "framework/pal/tTypes.h"

namespace nTarnEmu {
class tEmulatedDevice;
}

namespace nFuzz {
using tBytes = std::vector<u8>;

// A device of the fuzz programs that no host has.
inline constexpr nQVORB100::tGUID kFuzzDevice{0x7A4E0001, 0x18B0, 0x0E30, {1, 2, 3, 4, 5, 6, 7, 8}};

// Takes the input in order, little-endian. Past its end every value is 0 and every chunk empty, so
// that a short input still drives the whole run.
class tInput {
 public:
  tInput(const u8* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  u8 takeU8();
  u16 takeU16();
  u32 takeU32();
  u64 takeU64();
  // Up to `count` bytes.
  tBytes takeBytes(std::size_t count);
  // A chunk: its length (u16), then as many bytes (fewer at the end of the input).
  tBytes takeChunk();
  tBytes takeRest();

 private:
  const u8* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Writers of the same forms, for the seeds.
void putU8(tBytes& out, u8 value);
void putU16(tBytes& out, u16 value);
void putU32(tBytes& out, u32 value);
void putU64(tBytes& out, u64 value);
void putChunk(tBytes& out, const tBytes& chunk);
void putBytes(tBytes& out, const tBytes& bytes);

// The seeds of one fuzz program: files NAME in DIRECTORY/TARGET. A file that cannot be written is
// reported on stderr and makes allSeedsWritten false.
class tSeedWriter {
 public:
  tSeedWriter(const std::string& directory, const std::string& target);
  void write(const std::string& name, const tBytes& bytes);

 private:
  std::string directory_;
};
bool allSeedsWritten();

// The library's start-up (class registrations and global names), once for the process.
void startLibrary();

// Empties the logs an emulated device keeps for tests (its board's writes, its driver's codes),
// which would otherwise grow with every input of a long run.
void clearDeviceLogs(nTarnEmu::tEmulatedDevice& device);

// Aborts with `what` on stderr when a property of the run does not hold.
void check(bool holds, const char* what);
}  // namespace nFuzz
