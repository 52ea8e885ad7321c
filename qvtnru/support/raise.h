#pragma once
// Raising errors: the one place that decides the component, source file and line a status carries.
// An error whose origin the library's interface names carries exactly that source and line (line
// 0 where only the source is named), given to raiseAtLine; every other raise carries the repository
// file and line of the code that raises it, through QVTNR_RAISE or QVTNR_RAISE_DESC.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
inline constexpr const char* kComponentName = "qvtnru";

inline void raiseAtLine(nQVMDBG100::tStatus2& status, i32 code, const char* source, i32 line,
                        const nQVMDBG100::iStatus2Description* description = nullptr) {
  status._allocateImplementationObject(code, kComponentName, source, line, description);
}
}  // namespace nQVTNR100

#define QVTNR_RAISE(status, code) ::nQVTNR100::raiseAtLine((status), (code), __FILE__, __LINE__)
#define QVTNR_RAISE_DESC(status, code, description) \
  ::nQVTNR100::raiseAtLine((status), (code), __FILE__, __LINE__, (description))
