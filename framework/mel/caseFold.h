#pragma once
// Case folding of UTF-16 text for the framework's case-insensitive strings.
#include <string_view>

#include "framework/pal/tTypes.h"

namespace nQVTVXS100 {
// <0, 0, >0 as a sorts before, equal to, or after b, ignoring letter case.
QV_FRAMEWORK_API int compareFolded(std::u16string_view a, std::u16string_view b);
}  // namespace nQVTVXS100
