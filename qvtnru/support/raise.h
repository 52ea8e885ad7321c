#pragma once
// Raising errors with the library's component name and the raising source file and line.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
inline constexpr const char* kComponentName = "qvtnru";

// Raise with a named source and line in place of the raising file's.
inline void raiseAtLine(nQVMDBG100::tStatus2& status, i32 code, const char* source, i32 line,
                        const nQVMDBG100::iStatus2Description* description = nullptr) {
  status._allocateImplementationObject(code, kComponentName, source, line, description);
}
}  // namespace nQVTNR100

#define QVTNR_RAISE(status, code) \
  (status)._allocateImplementationObject((code), ::nQVTNR100::kComponentName, __FILE__, __LINE__, nullptr)
#define QVTNR_RAISE_DESC(status, code, description)                                                 \
  (status)._allocateImplementationObject((code), ::nQVTNR100::kComponentName, __FILE__, __LINE__, \
                                         (description))
// Raise with a named source in place of the raising file.
#define QVTNR_RAISE_AT(status, code, source) \
  (status)._allocateImplementationObject((code), ::nQVTNR100::kComponentName, (source), __LINE__, nullptr)
