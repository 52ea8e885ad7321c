#pragma once
// The platform's GUID generator: random (version 4) GUIDs.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"

namespace nQVPAL100 {
class QV_FRAMEWORK_API tSSGUID {
 public:
  // A new random GUID; the null GUID under an incoming error.
  static nQVORB100::tGUID generateGUID(nQVMDBG100::tStatus2& status);
};
}  // namespace nQVPAL100
