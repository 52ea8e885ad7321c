#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"

#include "framework/supervisors/aiChainRegisters.h"

namespace nQVTNR100 {
void tBaseAITimingControllerSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                      nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  r.read64(status);  // position 1: the process
  u32 position[49] = {};
  for (u32 p = 2; p <= 48; ++p) position[p] = r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  divisor_ = position[27];
  samples_ = position[41];
  join(identifier, status);
}

void tBaseAITimingControllerSupervisor::commit(nQVMDBG100::tStatus2& status) {
  window_.map(getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
}

void tBaseAITimingControllerSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                nQVMRL100::tFixedSizeControlParameterBlock*,
                                                nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBaseAITimingControllerSupervisor::convert() const {
  window_.write(nAIChainRegisters::kStrobe, nAIChainRegisters::kStrobeConvert);
}
}  // namespace nQVTNR100
