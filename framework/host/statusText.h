#pragma once
// A status as the demo prints a failure: the code, the component, source and line, and the
// description's items.
#include <string>

#include "framework/dbg/tStatus2.h"

namespace nQVMHST100 {
std::string statusText(const nQVMDBG100::tStatus2& status);
}  // namespace nQVMHST100
