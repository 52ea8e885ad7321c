#include "tools/travex/tScanWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace nTravex {
namespace {
// "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr u64 kPowers[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                           100000000ull, 1000000000ull};

// Exactly `width` digits of `value` (below 10^width), at `out`.
void fixedDigits(char* out, u64 value, u32 width) {
  char* at = out + width;
  while (width >= 2) {
    const u32 pair = static_cast<u32>(value % 100) * 2;
    value /= 100;
    at -= 2;
    at[0] = kPairs[pair];
    at[1] = kPairs[pair + 1];
    width -= 2;
  }
  if (width) *--at = static_cast<char>('0' + value % 10);
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

char* tScanWriter::formatUnsigned(char* out, u64 value) {
  u32 width = 1;
  for (u64 v = value; v >= 10; v /= 10) ++width;
  fixedDigits(out, value, width);
  return out + width;
}

char* tScanWriter::formatFixed(char* out, f64 value, u32 decimals) {
  if (decimals > 9) decimals = 9;
  const f64 scale = static_cast<f64>(kPowers[decimals]);
  const f64 magnitude = std::fabs(value) * scale + 0.5;
  // Beyond what 63 bits hold at this scale (and NaN, infinities): as printf has it.
  if (!(magnitude < 9.2e18)) {
    const int n = std::snprintf(out, 32, "%.*f", static_cast<int>(decimals), value);
    return out + (n > 0 && n < 32 ? n : 0);
  }
  if (std::signbit(value)) *out++ = '-';
  const u64 units = static_cast<u64>(magnitude);
  out = formatUnsigned(out, units / kPowers[decimals]);
  if (decimals) {
    *out++ = '.';
    fixedDigits(out, units % kPowers[decimals], decimals);
    out += decimals;
  }
  return out;
}

bool tScanWriter::writeHeader(const std::vector<std::string>& columns) {
  std::string header = "scan\ttime_s";
  for (const std::string& c : columns) header += "\t" + c;
  header += "\n";
  return writeAll(fd_, header.data(), header.size());
}

void tScanWriter::addScans(u64 first, f64 t0, f64 dt, const f64* values, u32 scans, u32 channels) {
  // A line holds at most 21 digits of its number, 32 bytes of its time and of each value, and the
  // separators.
  const std::size_t line = 24 + 33 + 33 * std::size_t{channels};
  const std::size_t start = text_.size();
  text_.resize(start + line * scans);
  char* at = text_.data() + start;
  for (u32 s = 0; s < scans; ++s) {
    at = formatUnsigned(at, first + s);
    *at++ = '\t';
    at = formatFixed(at, t0 + dt * s, 9);
    for (u32 c = 0; c < channels; ++c) {
      *at++ = '\t';
      at = formatFixed(at, values[std::size_t{s} * channels + c], 6);
    }
    *at++ = '\n';
  }
  text_.resize(static_cast<std::size_t>(at - text_.data()));
}

bool tScanWriter::flush() {
  const bool ok = writeAll(fd_, text_.data(), text_.size());
  text_.clear();
  return ok;
}
}  // namespace nTravex
