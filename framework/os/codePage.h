#pragma once
// Code-page conversion as the platform calls it: the result is the number of units written (or
// needed, when the capacity is 0), and 0 on failure. The default code page is UTF-8 here.
#include "framework/pal/tTypes.h"

namespace nQVOS {
constexpr u32 kCodePageDefault = 0;

// `length` of -1 converts up to and including the terminating NUL.
QV_FRAMEWORK_API i32 multiByteToWideChar(u32 codePage, u32 flags, const char* text, i32 length, char16_t* out,
                                         i32 capacity);
QV_FRAMEWORK_API i32 wideCharToMultiByte(u32 codePage, u32 flags, const char16_t* text, i32 length, char* out,
                                         i32 capacity);
// Fault injection: every conversion fails while set.
QV_FRAMEWORK_API void failCodePageConversion(bool fail);
}  // namespace nQVOS
