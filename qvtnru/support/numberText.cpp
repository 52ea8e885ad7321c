#include "qvtnru/support/numberText.h"

namespace nQVTNR100 {
namespace {
bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// The digit value of c; a character that is no digit gets a value below no radix.
u32 digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<u32>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<u32>(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return static_cast<u32>(c - 'A') + 10;
  return 0xFFFFFFFFu;
}

u32 readDigits(const char*& p, u32 base) {
  u32 value = 0;
  for (u32 d; (d = digitValue(*p)) < base; ++p) value = value * base + d;
  return value;
}
}  // namespace

char* formatU32Decimal(char* buffer, u32 value) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char* p = buffer;
  while (n > 0) *p++ = digits[--n];
  *p = '\0';
  return p;
}

u32 parseU32(const char* text) {
  const char* p = skipBlanks(text);
  if (p[0] == '0' && p[1] == 'x') {
    p += 2;
    return readDigits(p, 16);
  }
  const u32 value = readDigits(p, 10);
  if (*p != '#') return value;
  ++p;
  return readDigits(p, value);
}

i32 parseI32(const char* text) {
  const char* p = skipBlanks(text);
  if (*p == '-') return static_cast<i32>(0u - parseU32(p + 1));
  return static_cast<i32>(parseU32(p));
}
}  // namespace nQVTNR100
