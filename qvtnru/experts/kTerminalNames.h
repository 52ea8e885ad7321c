#pragma once
// The 45 shared terminal and pseudo-channel names, built once at load and released at unload.
#include "framework/mel/tCaseInsensitiveBasicString.h"

namespace nQVTNX100 {
inline constexpr u32 kTerminalNameCount = 45;
// Entry i (0-based) of the table; null when its allocation failed.
extern nQVTVXS100::tCaseInsensitiveBasicString* kTerminalNames[kTerminalNameCount];
extern const char16_t* const kTerminalNameTexts[kTerminalNameCount];

void initializeTerminalNames();
void releaseTerminalNames();
}  // namespace nQVTNX100
