#pragma once
// A board's route graph as the routing library reads it.
#include "framework/orb/iObjectStream.h"
#include "framework/routing/tTopographyInformation.h"

namespace nQVMRU210 {
class QV_FRAMEWORK_API iTopography : public virtual nQVORB100::iCloneableExternalizable {
 public:
  QV_INTERFACE(nQVMRU210::iTopography)
  // The topography's information; null while it is not available.
  virtual const tTopographyInformation* getTopographyInformation() const = 0;
};
}  // namespace nQVMRU210
