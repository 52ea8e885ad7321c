/*
 * Converts between UTF-8 and UTF-16 one code point at a time, in the platform's two-call style: a
 * first call with capacity 0 counts the units, a second one writes them. Both directions ignore
 * the code page and flags, and both reject malformed input as a whole instead of substituting
 * characters. One atomic switch makes them all fail.
 */
#include "framework/os/codePage.h"

#include <atomic>
#include <cstring>

namespace nQVOS {
namespace {
std::atomic<bool> gFail{false};

// Counts the terminating NUL, so a conversion with length -1 also writes one.
i32 lengthOf(const char* s) { return static_cast<i32>(std::strlen(s)) + 1; }
i32 lengthOf(const char16_t* s) {
  i32 n = 0;
  while (s[n]) ++n;
  return n + 1;
}

// Decodes one code point; false on malformed input.
bool decodeUtf8(const unsigned char* s, i32 n, i32& i, u32& cp) {
  const unsigned char c = s[i];
  i32 extra;
  if (c < 0x80) {
    cp = c;
    extra = 0;
  } else if ((c & 0xE0) == 0xC0) {
    cp = c & 0x1F;
    extra = 1;
  } else if ((c & 0xF0) == 0xE0) {
    cp = c & 0x0F;
    extra = 2;
  } else if ((c & 0xF8) == 0xF0) {
    cp = c & 0x07;
    extra = 3;
  } else {
    return false;
  }
  // A sequence cut off by the end of the input is refused before its missing bytes are read.
  if (i + extra >= n) return false;
  for (i32 k = 1; k <= extra; ++k) {
    const unsigned char d = s[i + k];
    if ((d & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Smallest code point that needs each number of extra bytes. It rejects overlong forms: C0 80
  // decodes to 0, which is below 0x80.
  static const u32 kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  // The index moves only on success, past the lead byte and its continuation bytes.
  i += extra + 1;
  return true;
}
}  // namespace

i32 multiByteToWideChar(u32, u32, const char* text, i32 length, char16_t* out, i32 capacity) {
  if (gFail.load() || !text || capacity < 0) return 0;
  // A length of 0 stays 0 and gives the result 0, which a caller cannot tell from a failure.
  if (length < 0) length = lengthOf(text);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  i32 i = 0, w = 0;
  while (i < length) {
    u32 cp;
    if (!decodeUtf8(s, length, i, cp)) return 0;
    const i32 units = cp >= 0x10000 ? 2 : 1;
    if (capacity > 0) {
      // When space runs out the result is 0, but units already written stay in the buffer.
      if (w + units > capacity) return 0;
      if (units == 2) {
        // U+1F600 less 0x10000 is 0xF600; its upper bits give D83D and its low ten bits DE00.
        out[w] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[w + 1] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        out[w] = static_cast<char16_t>(cp);
      }
    }
    w += units;
  }
  return w;
}

i32 wideCharToMultiByte(u32, u32, const char16_t* text, i32 length, char* out, i32 capacity) {
  if (gFail.load() || !text || capacity < 0) return 0;
  if (length < 0) length = lengthOf(text);
  i32 w = 0;
  for (i32 i = 0; i < length; ++i) {
    u32 cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate must be followed by a low one within the length; a lone half of either
      // sort fails the call.
      if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return 0;
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      return 0;
    }
    char buf[4];
    i32 n;
    if (cp < 0x80) {
      buf[0] = static_cast<char>(cp);
      n = 1;
    } else if (cp < 0x800) {
      buf[0] = static_cast<char>(0xC0 | (cp >> 6));
      buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 2;
    } else if (cp < 0x10000) {
      // U+20AC becomes E2 82 AC here.
      buf[0] = static_cast<char>(0xE0 | (cp >> 12));
      buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 3;
    } else {
      buf[0] = static_cast<char>(0xF0 | (cp >> 18));
      buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
      n = 4;
    }
    if (capacity > 0) {
      if (w + n > capacity) return 0;
      std::memcpy(out + w, buf, static_cast<std::size_t>(n));
    }
    w += n;
  }
  return w;
}

void failCodePageConversion(bool fail) { gFail.store(fail); }
}  // namespace nQVOS
