/*
 * Converts u32 values to decimal text and numeric text to 32-bit integers. The public parsers wrap
 * their text in a view and share templates for narrow and wide characters. An index moves over
 * blanks, prefix and digits, and characters are fetched through at, whose NUL past the end stops
 * the loops.
 */
#include "qvtnru/support/numberText.h"

#include <string_view>

namespace nQVTNR100 {
namespace {
bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The character at `i`, NUL past the end; a wide one past ASCII as '?', which no number holds.
template <class C>
char at(std::basic_string_view<C> s, std::size_t i) {
  if (i >= s.size()) return '\0';
  if constexpr (sizeof(C) == 1) {
    return static_cast<char>(s[i]);
  } else {
    return s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  }
}

template <class C>
std::size_t skipBlanks(std::basic_string_view<C> s, std::size_t i) {
  while (isBlank(at(s, i))) ++i;
  return i;
}

// The digit value of c; a character that is no digit gets a value below no radix.
u32 digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<u32>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<u32>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<u32>(c - 'A') + 10;
  return 0xFFFFFFFFu;
}

// Leaves i on the first character that is no digit in this base, so the caller can look for '#'
// there.
template <class C>
u32 readDigits(std::basic_string_view<C> s, std::size_t& i, u32 base) {
  u32 value = 0;
  for (u32 d; (d = digitValue(at(s, i))) < base; ++i) value = value * base + d;
  return value;
}

template <class C>
u32 parseU32From(std::basic_string_view<C> s, std::size_t i) {
  i = skipBlanks(s, i);
  if (at(s, i) == '0' && at(s, i + 1) == 'x') {
    i += 2;
    return readDigits(s, i, 16);
  }
  const u32 value = readDigits(s, i, 10);
  if (at(s, i) != '#') return value;
  ++i;
  // The number read so far is the radix: "16#ff" gives 15 * 16 + 15 = 255. With no digits before
  // '#', the radix is 0, nothing counts as a digit and the result is 0.
  return readDigits(s, i, value);
}

template <class C>
i32 parseI32From(std::basic_string_view<C> s) {
  const std::size_t i = skipBlanks(s, 0);
  // Negating in unsigned arithmetic avoids signed overflow for "-2147483648". Blanks after the '-'
  // are skipped too.
  if (at(s, i) == '-') return static_cast<i32>(0u - parseU32From(s, i + 1));
  return static_cast<i32>(parseU32From(s, i));
}
}  // namespace

char* formatU32Decimal(char* buffer, u32 value) {
  char digits[10];
  int n = 0;
  // Digits come out lowest first and are reversed below; the body runs once even for 0, which
  // gives "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char* p = buffer;
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return p;
}

u32 parseU32(const char* text) { return parseU32From(std::string_view(text), 0); }
i32 parseI32(const char* text) { return parseI32From(std::string_view(text)); }
i32 parseI32(std::u16string_view text) { return parseI32From(text); }
}  // namespace nQVTNR100
