#pragma once
// Raise at a given source location: a raise helper takes the location as a defaulted argument, so
// that the error names the check that called it, not the helper.
#include <source_location>

#include "framework/dbg/tStatus2.h"

namespace nQVMDBG100 {
inline void raiseAt(tStatus2& status, i32 code, const char* component,
                    const std::source_location& where = std::source_location::current()) {
  status._allocateImplementationObject(code, component, where.file_name(), static_cast<i32>(where.line()), nullptr);
}
}  // namespace nQVMDBG100
