#pragma once
// Look-ups of the KCM module tables by module type and module channel name. No state; constant data
// only, so any thread may call them.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "qvtnru/accessories/kKCMModuleTable.h"

namespace nQVTNX100 {
class tKCMDataProvider {
 public:
  static constexpr i32 kStatusModuleTypeUnknown = -50256;
  static constexpr i32 kStatusModuleChannelUnknown = -200170;
  static constexpr i32 kReportKeyModuleChannel = 30;

  // The module's row whose channel equals `channel` without regard to case (lengths included), or
  // null: also under an error and for a type the table does not hold. Raises nothing.
  static const tKCMModuleChannelEntry* findModuleChannelEntry(u32 moduleType,
                                                              const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                                              nQVMDBG100::tStatus2& status);
  // 0 or 1, the position of that row; type 1198 also takes "ao0" and "ctr0" as 0. -1 under an error;
  // -1 with -50256 for a type the table does not hold, with -200170 (the channel as report item 30)
  // for a name the module has not.
  static i32 getModuleChannelIndex(u32 moduleType, const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                   nQVMDBG100::tStatus2& status);
  // The first limit for `attributeID` in row `row` (0 or 1) of the module's range entries: true with
  // the interval, or false (nothing written) when there is none.
  static bool findModuleLimits(u32 moduleType, u32 row, u32 attributeID, f64& minimum, f64& maximum);
};
}  // namespace nQVTNX100
