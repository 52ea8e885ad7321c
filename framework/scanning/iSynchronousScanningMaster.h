#pragma once
// The accessory-scanning master of one device in a task: it coordinates the accessories that scan
// channels themselves with the board's conversions. Its users read the protocols it holds.
#include "framework/pal/tVector.h"
#include "framework/scanning/iSynchronousScanningProtocol.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API iSynchronousScanningMaster : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVSCI100::iSynchronousScanningMaster)
  static const nQVORB100::tClass& staticGetClass();
  ~iSynchronousScanningMaster() override = default;

  // The protocols of the task's channels in scan order, null where a channel has none.
  virtual const nQVPAL100::tVector<iSynchronousScanningProtocol*>& getScanningProtocols() const = 0;
};
}  // namespace nQVSCI100
