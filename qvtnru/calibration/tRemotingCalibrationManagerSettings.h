#pragma once
// Settings of the remoting calibration supervisor: the device it serves and the class of the
// calibration manager it is to create there. Serialised as the product ID (U32), the device GUID
// and the manager class (narrow text), then the base part.
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "qvtnru/runtime/settingsRecord.h"

namespace nQVTNR100 {
class tRemotingCalibrationManagerSettings : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_CLASS(nQVTNR100::tRemotingCalibrationManagerSettings)
  // clone, writeExternal and readExternal first raise -50352 when the manager class failed to
  // allocate; nothing is cloned, written or read then.
  QVTNR_SETTINGS_RECORD(eStatusStyle::kDirect, eCloneClass::kRegistration)

  u32 productId = 0;
  nQVORB100::tGUID device{};
  nQVPAL100::tString managerClass;
};
}  // namespace nQVTNR100
