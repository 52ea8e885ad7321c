#pragma once
// The code and terminal-set name tables the topography fuzzer decompresses with: the longest of the
// library's (the PXI image's), so that every image's indices fit.
#include "framework/pal/tTypes.h"

namespace topographyFuzz {
inline constexpr u32 kCodeCount = 13;
inline constexpr u32 kCodes[kCodeCount] = {0,          0x756B776E, 0x756B776E, 0x11, 0x74726967, 0x74707869, 0x74726967,
                                           0x74707873, 1,          2,          3,    4,          0x74736364};
inline const char* const kSetNames[kCodeCount] = {"AI", "AO", "ATC", "CTR0", "CTR1", "TRIGBUS", "-", "-",
                                                  "-",  "-",  "-",   "-",    "-"};
}  // namespace topographyFuzz
