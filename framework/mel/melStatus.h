#pragma once
// Codes and component name under which the attribute layer raises.
#include "framework/dbg/tStatus2.h"

namespace nQVMEL200 {
inline constexpr const char* kComponentName = "qvtvxfu";
// A value outside its attribute's legal range.
inline constexpr i32 kStatusValueOutOfRange = -200077;
// A value set while the attribute's owner holds its values frozen and nothing can commit it.
inline constexpr i32 kStatusValuesFrozen = -200557;
}  // namespace nQVMEL200

#define QV_MEL_RAISE(status, code) \
  (status)._allocateImplementationObject((code), ::nQVMEL200::kComponentName, __FILE__, __LINE__, nullptr)
