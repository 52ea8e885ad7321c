#pragma once
// The flavors of output streams: direct (single values) and buffered.
#include "framework/streams/iStreamFlavor.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API tOutputStreamFlavor : public virtual iStreamFlavor {
 public:
  QV_INTERFACE(nQVMSEL200::tOutputStreamFlavor)
  u32 getKind() const override { return kOutput; }
};

class QV_FRAMEWORK_API tBufferOutputStreamFlavor : public virtual iStreamFlavor {
 public:
  QV_INTERFACE(nQVMSEL200::tBufferOutputStreamFlavor)
  u32 getKind() const override { return kBufferOutput; }
};
}  // namespace nQVMSEL200
