#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"

#include "framework/supervisors/aiChainRegisters.h"

namespace nQVTNR100 {
void tBaseAIDeviceFIFOSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  r.readI32(status);
  r.readI32(status);
  for (u32 i = 0; i < 5; ++i) r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  join(identifier, status);
}

void tBaseAIDeviceFIFOSupervisor::commit(nQVMDBG100::tStatus2& status) {
  board_.map(getDevice(), nQVMRL110::tDeviceWindow::kBoardWindow, status);
  chip_.map(getDevice(), nQVMRL110::tDeviceWindow::kTimingChipWindow, status);
  if (status.isFatal()) uncommit(status);
}

void tBaseAIDeviceFIFOSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  board_.unmap();
  chip_.unmap();
}

void tBaseAIDeviceFIFOSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                          nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBaseAIDeviceFIFOSupervisor::clear() const { chip_.write(nAIChainRegisters::kStrobe, nAIChainRegisters::kStrobeFIFOClear); }

bool tBaseAIDeviceFIFOSupervisor::hasOverflowed() const {
  return chip_.read(nAIChainRegisters::kStatus) & nQVZRK200::tMemMappedZRK::kAIStatusFIFOOverflow;
}

void tBaseAIDeviceFIFOSupervisor::drain(nQVPAL100::tVector<u8>& bytes, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  if (!board_.isMapped()) {
    raise(status, nQVMRL110::kStatusSupervisorState);
    return;
  }
  while (!(chip_.read(nAIChainRegisters::kStatus) & nQVZRK200::tMemMappedZRK::kAIStatusFIFOEmpty)) {
    const u16 sample = board_.read(nAIChainRegisters::kFIFOData);
    if (!bytes.push_back(static_cast<u8>(sample)) || !bytes.push_back(static_cast<u8>(sample >> 8))) {
      raise(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
  }
}
}  // namespace nQVTNR100
