#include "tools/travex/tScanWriter.h"

#include <unistd.h>

#include <algorithm>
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

constexpr u64 kPowers10[] = {1ull,
                             10ull,
                             100ull,
                             1000ull,
                             10000ull,
                             100000ull,
                             1000000ull,
                             10000000ull,
                             100000000ull,
                             1000000000ull,
                             10000000000ull,
                             100000000000ull,
                             1000000000000ull,
                             10000000000000ull,
                             100000000000000ull,
                             1000000000000000ull,
                             10000000000000000ull,
                             100000000000000000ull,
                             1000000000000000000ull,
                             10000000000000000000ull};

// Exactly `width` digits of `value` (below 10^width), at `out`.
template <class tUnsigned>
inline void fixedDigits(char* out, tUnsigned value, u32 width) {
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

// Exactly W digits of `value` (below 10^W), at `out`: halves that do not wait on each other.
template <u32 W>
inline void digitsOf(char* out, u32 value) {
  if constexpr (W == 1) {
    *out = static_cast<char>('0' + value);
  } else if constexpr (W == 2) {
    std::memcpy(out, kPairs + 2 * value, 2);
  } else if constexpr (W <= 4) {
    digitsOf<W - 2>(out, value / 100);
    digitsOf<2>(out + W - 2, value % 100);
  } else if constexpr (W > 4) {
    digitsOf<W - 4>(out, value / 10000);
    digitsOf<4>(out + W - 4, value % 10000);
  }
}

inline u32 digitCount(u64 value) {
  u32 n = 1;
  while (n < 20 && value >= kPowers10[n]) ++n;
  return n;
}

// The value in units of the last place, rounded to the nearest, ties to even, as printf rounds:
// from the product in doubles where it is at least its rounding error away from a tie, else exactly
// (value = m * 2^e; m * 10^D fits in 128 bits, its quotient by 2^-e rounded). False where it does
// not fit in 19 digits (and for NaN and the infinities).
template <u32 D>
bool unitsOf(f64 value, u64 bits, u64& units) {
  constexpr u64 kScale = kPowers10[D];
  const f64 product = (value < 0 ? -value : value) * static_cast<f64>(kScale);
  if (product < 0x1p53) {
    const u64 whole = static_cast<u64>(product);
    const f64 fraction = product - static_cast<f64>(whole);  // exact
    const f64 error = product * 0x1p-52;
    if (fraction < 0.5 - error) {
      units = whole;
      return true;
    }
    if (fraction > 0.5 + error) {
      units = whole + 1;
      return true;
    }
  }
  const u32 biased = static_cast<u32>(bits >> 52) & 0x7FF;
  const u64 m = (bits & ((u64{1} << 52) - 1)) | (biased ? u64{1} << 52 : 0);
  const i32 e = (biased ? static_cast<i32>(biased) : 1) - 1075;
  if (biased == 0x7FF || e > 0) return false;
  const u32 shift = static_cast<u32>(-e);
  units = 0;
  if (shift >= 128) return true;
  using u128 = unsigned __int128;
  const u128 scaled = static_cast<u128>(m) * kScale;
  const u128 whole = scaled >> shift;
  if (whole >= 10'000'000'000'000'000'000ull) return false;
  units = static_cast<u64>(whole);
  if (shift) {
    const u128 rest = scaled & ((static_cast<u128>(1) << shift) - 1), half = static_cast<u128>(1) << (shift - 1);
    if (rest > half || (rest == half && (units & 1))) ++units;
  }
  return true;
}

// Null where unitsOf does not fit.
template <u32 D>
char* formatFixedIn(char* out, f64 value) {
  constexpr u64 kScale = kPowers10[D];
  const u64 bits = std::bit_cast<u64>(value);
  u64 units = 0;
  if (!unitsOf<D>(value, bits, units)) return nullptr;
  if (bits >> 63) *out++ = '-';
  const u64 integral = units / kScale;
  if (integral < 10) {
    *out++ = static_cast<char>('0' + integral);
  } else {
    const u32 width = digitCount(integral);
    if (integral <= 0xFFFFFFFFu)
      fixedDigits(out, static_cast<u32>(integral), width);
    else
      fixedDigits(out, integral, width);
    out += width;
  }
  if constexpr (D > 0) {
    // Below 10^9: 32 bits.
    *out++ = '.';
    digitsOf<D>(out, static_cast<u32>(units % kScale));
    out += D;
  }
  return out;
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
  const u32 width = digitCount(value);
  fixedDigits(out, value, width);
  return out + width;
}

char* tScanWriter::formatFixed(char* out, f64 value, u32 decimals) {
  char* end = nullptr;
  switch (decimals) {
    case 0: end = formatFixedIn<0>(out, value); break;
    case 1: end = formatFixedIn<1>(out, value); break;
    case 2: end = formatFixedIn<2>(out, value); break;
    case 3: end = formatFixedIn<3>(out, value); break;
    case 4: end = formatFixedIn<4>(out, value); break;
    case 5: end = formatFixedIn<5>(out, value); break;
    case 6: end = formatFixedIn<6>(out, value); break;
    case 7: end = formatFixedIn<7>(out, value); break;
    case 8: end = formatFixedIn<8>(out, value); break;
    default: decimals = 9, end = formatFixedIn<9>(out, value); break;
  }
  if (end) return end;
  // Beyond 19 digits, NaN and the infinities: as printf has them, and in exponent notation where
  // that takes more than 31 characters.
  int n = std::snprintf(out, 32, "%.*f", static_cast<int>(decimals), value);
  if (n < 0 || n >= 32) n = std::snprintf(out, 32, "%.17g", value);
  return out + (n > 0 && n < 32 ? n : 0);
}

bool tScanWriter::writeText(const char* text, std::size_t size) { return writeAll(fd_, text, size); }

bool tScanWriter::writeHeader(const std::vector<std::string>& columns, const char* first) {
  std::string header = std::string(first) + "\ttime_s";
  for (const std::string& c : columns) header += "\t" + c;
  header += "\n";
  return writeAll(fd_, header.data(), header.size());
}

bool tScanWriter::writeScans(u64 first, f64 t0, f64 dt, const f64* values, u32 scans, u32 channels) {
  // A line holds at most 20 digits of its number, 32 bytes of its time and of each value, and the
  // separators.
  const std::size_t line = 21 + 33 + 33 * std::size_t{channels};
  if (block_.size() < std::max(kBlockBytes, line)) block_.resize(std::max(kBlockBytes, line));
  char* const begin = block_.data();
  char* const last = begin + block_.size() - line;  // room for one more line up to here
  char* at = begin;
  // The scan numbers count up in text: a number of the same width as the last is the last with its
  // low digits carried.
  char number[24];
  u32 width = static_cast<u32>(formatUnsigned(number, first) - number);
  for (u32 s = 0; s < scans; ++s) {
    if (s) {
      u32 i = width;
      while (i > 0 && number[i - 1] == '9') number[--i] = '0';
      if (i == 0)
        width = static_cast<u32>(formatUnsigned(number, first + s) - number);
      else
        ++number[i - 1];
    }
    if (at > last) {
      // Nothing after a block the descriptor refused: the file keeps no gap.
      if (!writeAll(fd_, begin, static_cast<std::size_t>(at - begin))) return false;
      at = begin;
    }
    std::memcpy(at, number, width);
    at += width;
    *at++ = '\t';
    at = formatFixed(at, t0 + dt * s, 9);
    for (u32 c = 0; c < channels; ++c) {
      *at++ = '\t';
      at = formatFixed(at, values[std::size_t{s} * channels + c], 6);
    }
    *at++ = '\n';
  }
  return writeAll(fd_, begin, static_cast<std::size_t>(at - begin));
}
}  // namespace nTravex
