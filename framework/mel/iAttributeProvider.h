#pragma once
// Gives an expert's attribute object by attribute ID, or null when the expert has no such attribute.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMEL200 {
class tAttributeBase;

class QV_FRAMEWORK_API iAttributeProvider : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iAttributeProvider)
  ~iAttributeProvider() override = default;
  // `argument` is passed on or ignored by the providers of the library.
  virtual tAttributeBase* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) = 0;
  virtual tAttributeBase* getAttribute(u32 id, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
