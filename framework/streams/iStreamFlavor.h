#pragma once
// The kind of stream a terminal feeds or is fed from; made and destroyed by tStreamFlavorFactory.
#include "framework/orb/tObject.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iStreamFlavor : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iStreamFlavor)
  ~iStreamFlavor() override = default;
  // Non-zero for the flavors of output streams.
  virtual u32 isOutput() const = 0;
  // Non-zero for the flavors of buffered streams.
  virtual u32 isBuffered() const = 0;
};
}  // namespace nQVMSEL200
