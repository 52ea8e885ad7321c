#include "tools/travex/tScanWriter.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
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
  // value = m * 2^e exactly; m * 10^decimals fits in 128 bits, and its quotient by 2^-e rounded to
  // the nearest, ties to even, is the value in units of the last place, as printf rounds.
  const u64 bits = std::bit_cast<u64>(value);
  const u32 biased = static_cast<u32>(bits >> 52) & 0x7FF;
  const u64 m = (bits & ((u64{1} << 52) - 1)) | (biased ? u64{1} << 52 : 0);
  const i32 e = (biased ? static_cast<i32>(biased) : 1) - 1075;
  unsigned __int128 units = 0;
  bool fits = biased != 0x7FF && e <= 0;
  if (fits) {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPowers[decimals];
    const u32 shift = static_cast<u32>(-e);
    if (shift < 128) {
      units = scaled >> shift;
      const unsigned __int128 rest = shift ? scaled & ((static_cast<unsigned __int128>(1) << shift) - 1) : 0;
      const unsigned __int128 half = shift ? static_cast<unsigned __int128>(1) << (shift - 1) : 0;
      if (shift && (rest > half || (rest == half && (units & 1)))) ++units;
    }
    fits = units < 10'000'000'000'000'000'000ull;
  }
  // Beyond 19 digits, NaN and the infinities: as printf has them, and in exponent notation where
  // that takes more than 31 characters.
  if (!fits) {
    int n = std::snprintf(out, 32, "%.*f", static_cast<int>(decimals), value);
    if (n < 0 || n >= 32) n = std::snprintf(out, 32, "%.17g", value);
    return out + (n > 0 && n < 32 ? n : 0);
  }
  if (bits >> 63) *out++ = '-';
  const u64 whole = static_cast<u64>(units);
  out = formatUnsigned(out, whole / kPowers[decimals]);
  if (decimals) {
    *out++ = '.';
    fixedDigits(out, whole % kPowers[decimals], decimals);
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
