/*
 * Converts a GUID to and from its braced hexadecimal text.
 */
#include "framework/orb/tGUID.h"

#include <cstdio>

namespace nQVORB100 {
void tGUID::toText(char* buf) const {
  std::snprintf(buf, 39, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, data4[0],
                data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
}

bool tGUID::fromText(const char* text, tGUID& out) {
  unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
  int end = 0;
  // The %n is not counted among the 11 conversions. It leaves 38 only when the closing brace
  // matched after 32 digits, 4 hyphens and 2 braces' worth of text; %8X alone would accept fewer
  // digits.
  if (!text || std::sscanf(text, "{%8X-%4X-%4X-%2X%2X-%2X%2X%2X%2X%2X%2X}%n", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                           &b[4], &b[5], &b[6], &b[7], &end) != 11 || end != 38)
    return false;
  out.data1 = d1;
  out.data2 = static_cast<u16>(d2);
  out.data3 = static_cast<u16>(d3);
  for (int i = 0; i < 8; ++i) out.data4[i] = static_cast<u8>(b[i]);
  return true;
}
}  // namespace nQVORB100
