#pragma once
// Decimal text of numbers and parsing of numeric text. Malformed text ends a number early; nothing
// is reported.
#include <string_view>

#include "framework/pal/tTypes.h"

namespace nQVTNR100 {
// Writes the decimal digits of value and a NUL (at most 11 bytes); returns the NUL's address.
char* formatU32Decimal(char* buffer, u32 value);
// Blanks, then "0x" and hexadecimal digits, or decimal digits optionally followed by '#' and digits
// in that radix ("16#ff"). Wraps in 32 bits.
u32 parseU32(const char* text);
// Blanks, then an optional '-' before the text of parseU32.
i32 parseI32(const char* text);
// The same of wide text, read up to its end; a character past ASCII ends the number.
i32 parseI32(std::u16string_view text);
}  // namespace nQVTNR100
