#pragma once
// The framework's enumerations of AI timing attributes (attribute namespace nQVTVXA100).
#include "framework/mel/attributeEnumerations.h"

namespace nQVTVXA100 {
enum class tExportAction : i32 {};
enum class tMFXAIConvertTimebaseSource : i32 {};
enum class tSignal : i32 {};
}  // namespace nQVTVXA100
