#pragma once
// A topography whose information exists only while someone holds a reference: the first acquire
// builds it, the last release frees it. Readers call getTopographyInformation only while they hold one.
#include "framework/routing/iTopography.h"

namespace nQVMRU230 {
class QV_FRAMEWORK_API iReferenceCountingTopography : public virtual nQVMRU210::iTopography {
 public:
  QV_INTERFACE(nQVMRU230::iReferenceCountingTopography)
  virtual void acquire(i32& status) = 0;
  virtual void release(i32& status) = 0;
};
}  // namespace nQVMRU230
