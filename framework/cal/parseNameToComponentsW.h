#pragma once
// Splitting a full physical-channel name into its device part and its channel part.
#include <string_view>

#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"

namespace nQVMSAI100 {
// "Dev1/ai3" gives ("Dev1", "ai3"); a name without "/" is all channel: "ai3" gives ("", "ai3").
// The split is at the first "/". Nothing under an incoming error; -50352 when a part cannot be
// stored (both parts are then empty).
QV_FRAMEWORK_API void parseNameToComponentsW(std::u16string_view name, nQVTVXS100::tCaseInsensitiveBasicString& device,
                                             nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                             nQVMDBG100::tStatus2& status);
}  // namespace nQVMSAI100
