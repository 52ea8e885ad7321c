// The exports of prdutils.dll: text forms of numbers and GUIDs.
#include <cstdio>
#include <cstdlib>

#include "framework/store/prdExports.h"

#define PRD_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// A copy of `text` from malloc, for prdFree.
char16_t* widen(const char* text) {
  std::size_t n = 0;
  while (text[n]) ++n;
  auto* out = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (!out) return nullptr;
  // The loop runs to n inclusive so the terminator is copied too. The cast keeps a byte above 0x7F
  // from being sign-extended where char is signed.
  for (std::size_t i = 0; i <= n; ++i) out[i] = static_cast<unsigned char>(text[i]);
  return out;
}

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; false when one is missing.
bool readHex(const char16_t* text, std::size_t& pos, int digits, u64& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int v = hexValue(text[pos]);
    // The terminator is no hex digit either, so text that ends early stops here and nothing beyond
    // it is read.
    if (v < 0) return false;
    // The longest group is 12 digits, 48 bits, so the shift loses nothing. "1A" gives 1, then 1 *
    // 16 + 10 = 26.
    value = value << 4 | static_cast<u64>(v);
    ++pos;
  }
  return true;
}
}  // namespace

PRD_EXPORT nPRD::HRESULT prdU32ToString(u32 value, char16_t** text) {
  if (!text) return nPRD::kE_POINTER;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%u", value);
  *text = widen(buf);
  return *text ? nPRD::kS_OK : nPRD::kE_OUTOFMEMORY;
}

PRD_EXPORT nPRD::HRESULT prdGuidToString(const nQVORB100::tGUID* guid, char16_t** text) {
  if (!guid || !text) return nPRD::kE_POINTER;
  char buf[40];
  guid->toText(buf);
  *text = widen(buf);
  return *text ? nPRD::kS_OK : nPRD::kE_OUTOFMEMORY;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", the braces optional, digits of either case.
PRD_EXPORT nPRD::HRESULT prdGuidFromString(const char16_t* text, nQVORB100::tGUID* guid) {
  if (!text || !guid) return nPRD::kE_POINTER;
  std::size_t pos = 0;
  const bool braced = text[0] == u'{';
  if (braced) ++pos;
  static const int kGroups[] = {8, 4, 4, 4, 12};
  u64 v[5];
  for (int g = 0; g < 5; ++g) {
    // Each group but the first needs a dash before it.
    if (g > 0 && text[pos++] != u'-') return nPRD::kE_INVALIDARG;
    if (!readHex(text, pos, kGroups[g], v[g])) return nPRD::kE_INVALIDARG;
  }
  if (braced && text[pos++] != u'}') return nPRD::kE_INVALIDARG;
  // Trailing characters are refused. The GUID is written only past this point, so a failed parse
  // leaves it as it was.
  if (text[pos] != 0) return nPRD::kE_INVALIDARG;
  guid->data1 = static_cast<u32>(v[0]);
  guid->data2 = static_cast<u16>(v[1]);
  guid->data3 = static_cast<u16>(v[2]);
  guid->data4[0] = static_cast<u8>(v[3] >> 8);
  guid->data4[1] = static_cast<u8>(v[3]);
  // The most significant byte goes first, with shifts of 40 down to 0: 0123456789AB is stored as
  // 01 23 45 67 89 AB.
  for (int i = 0; i < 6; ++i) guid->data4[2 + i] = static_cast<u8>(v[4] >> (8 * (5 - i)));
  return nPRD::kS_OK;
}

// Text from the ToString exports comes from malloc and must return here; null does nothing.
PRD_EXPORT void prdFree(void* text) { std::free(text); }
