#pragma once
// acquire's output: tab-separated text, a header line naming the columns (scan, time_s, then each
// channel with its unit), then a line per scan: its number, its time in seconds from the task's
// start (9 decimals) and each channel's value (6 decimals). The numbers are formatted here, not by
// printf; each read's lines reach the file before the next read.
#include <string>
#include <vector>

#include "framework/pal/tTypes.h"

namespace nTravex {
class tScanWriter {
 public:
  // Writes to the open descriptor `fd` (not closed here).
  explicit tScanWriter(int fd) : fd_(fd) {}

  // The header, at once: "scan\ttime_s\tNAME (UNIT)..." (`first` in place of "scan").
  bool writeHeader(const std::vector<std::string>& columns, const char* first = "scan");
  // `size` bytes of lines formatted elsewhere, all written before it returns; false with errno.
  bool writeText(const char* text, std::size_t size);
  // The lines of `scans` scans of `channels` values each (scan by scan), numbered from `first`,
  // scan i at `t0 + i * dt` seconds, all written before it returns; false with errno when the
  // descriptor refuses them (a closed pipe, a full disk).
  bool writeScans(u64 first, f64 t0, f64 dt, const f64* values, u32 scans, u32 channels);

  // `value` in fixed notation with `decimals` (at most 9) places, rounded as printf rounds, appended
  // at `out` (32 bytes are enough); the end of what it wrote. A value whose fixed notation takes
  // more than 31 characters is written as "%.17g" writes it.
  static char* formatFixed(char* out, f64 value, u32 decimals);
  static char* formatUnsigned(char* out, u64 value);

 private:
  // Lines are formatted into a block of this size and written as it fills.
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  int fd_;
  std::vector<char> block_;
};
}  // namespace nTravex
