#pragma once
// How a terminal's data is read: one flavor object per stream kind, made by the flavor factory.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"

namespace nQVMSEL200 {
class QV_FRAMEWORK_API iStreamFlavor : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iStreamFlavor)
  ~iStreamFlavor() override = default;
  enum eKind : u32 { kInput = 1, kBufferInput = 2, kOutput = 3, kBufferOutput = 4 };
  virtual u32 getKind() const = 0;
};

// A buffered input stream's flavor; it carries the kind of read the buffer serves.
class QV_FRAMEWORK_API iBufferInputStreamFlavor : public virtual iStreamFlavor {
  QV_INTERFACE(nQVMSEL200::iBufferInputStreamFlavor)
  ~iBufferInputStreamFlavor() override = default;
  virtual void setBufferReadKind(u32 kind, nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getBufferReadKind() const = 0;
};
}  // namespace nQVMSEL200
