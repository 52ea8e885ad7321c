/*
 * Resets the AI converter through the strobe and status registers of the timing chip's window.
 * applySettings reads the device identifier and joins that device's chain, commit maps the window
 * for the device so named, and only then can control strobe a reset.
 */
#include "framework/supervisors/tBaseAIADCSupervisor.h"

#include "framework/supervisors/aiChainRegisters.h"

namespace nQVTNR100 {
void tBaseAIADCSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  join(identifier, status);
}

void tBaseAIADCSupervisor::commit(nQVMDBG100::tStatus2& status) {
  window_.map(getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
}

void tBaseAIADCSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                   nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (action != kControlReset) {
    raise(status, nQVMRL100::kStatusNotOffered);
    return;
  }
  if (!window_.isMapped()) {
    raise(status, nQVMRL110::kStatusSupervisorState);
    return;
  }
  window_.write(nAIChainRegisters::kStrobe, nAIChainRegisters::kStrobeADCReset);
  // The bound counts reads, not time, so how long this waits depends on how fast a register read
  // is.
  for (u32 i = 0; i < kResetPolls; ++i)
    if (window_.read(nAIChainRegisters::kStatus) & nQVZRK200::tMemMappedZRK::kAIStatusADCResetDone) return;
  raise(status, nQVMRL110::kStatusSupervisorState);
}
}  // namespace nQVTNR100
