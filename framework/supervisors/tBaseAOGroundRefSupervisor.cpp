/*
 * Drives a single on/off bit in a board's calibration window. The settings supply the identifier
 * of the device resource, commit claims it and maps the window, and control then writes the bit
 * through that mapping. On and off are refused until start has set running_, while stop works in
 * either state and clears both the bit and the flag.
 */
#include "framework/supervisors/tBaseAOGroundRefSupervisor.h"

#include "framework/supervisors/tCalibrationWindow.h"

namespace nQVTNR100 {
using nQVMRL110::tCalibrationWindow;

void tBaseAOGroundRefSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                               nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  r.readI32(status);
  // Nothing is stored until the whole record has been read, so a fatal status leaves the earlier
  // identifier_ in place.
  if (status.isFatal()) return;
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tBaseAOGroundRefSupervisor::commit(nQVMDBG100::tStatus2& status) {
  getContext()->claimDeviceResource(identifier_, status);
  // map() does nothing on a fatal status, so a refused claim leaves the window unmapped and a
  // later start is refused too.
  calibration_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kCalibrationWindow, status);
}

void tBaseAOGroundRefSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  // The switch must go off before unmap(): an unmapped window drops writes, and the reference
  // would stay on.
  calibration_.write(tCalibrationWindow::kAOGroundReference, 0);
  running_ = false;
  calibration_.unmap();
}

void tBaseAOGroundRefSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                         nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kStart:
      startWhen(calibration_.isMapped(), running_, status);
      return;
    case kStop:
      calibration_.write(tCalibrationWindow::kAOGroundReference, 0);
      running_ = false;
      return;
    case kOn:
    case kOff:
      if (!inState(running_, status)) return;
      calibration_.write(tCalibrationWindow::kAOGroundReference, action == kOn ? 1 : 0);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}
}  // namespace nQVTNR100
