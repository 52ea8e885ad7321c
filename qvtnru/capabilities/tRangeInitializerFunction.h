#pragma once
// A capability initializer: gives a fixed list of an expert's attributes, reached through the
// provider by attribute ID, their defaults and legal ranges. It keeps no state and reports only
// through the status.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iAttributeProvider.h"

namespace nQVTNR100 {
using tRangeInitializerFunction = void (*)(nQVMEL200::iAttributeProvider* provider, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
