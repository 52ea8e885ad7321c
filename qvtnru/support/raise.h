#pragma once
// Raising errors with the library's component name and the raising source file and line.
#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
inline constexpr const char* kComponentName = "qvtnru";
}

#define QVTNR_RAISE(status, code) \
  (status)._allocateImplementationObject((code), ::nQVTNR100::kComponentName, __FILE__, __LINE__, nullptr)
#define QVTNR_RAISE_DESC(status, code, description)                                                 \
  (status)._allocateImplementationObject((code), ::nQVTNR100::kComponentName, __FILE__, __LINE__, \
                                         (description))
// Raise with a named source in place of the raising file.
#define QVTNR_RAISE_AT(status, code, source) \
  (status)._allocateImplementationObject((code), ::nQVTNR100::kComponentName, (source), __LINE__, nullptr)
