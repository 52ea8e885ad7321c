/*
 * Keeps two process-wide status words; a start-up failure goes into both, so resetting the module
 * word leaves it readable until clearStartupFailure.
 */
#include "qvtnru/support/moduleState.h"

namespace nQVTNR100 {
namespace {
i32 gModuleStatusWord = 0;
i32 gStartupFailure = 0;
}  // namespace

i32& moduleStatusWord() { return gModuleStatusWord; }

void recordStartupFailure(i32 code) {
  nQVPAL100::storeCode(gStartupFailure, code);
  nQVPAL100::storeCode(gModuleStatusWord, code);
}
i32 startupFailure() { return gStartupFailure; }
void clearStartupFailure() { gStartupFailure = 0; }
}  // namespace nQVTNR100
