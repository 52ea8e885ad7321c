/*
 * Drives one DAC channel by writing codes straight to its data register in the board window, and
 * sets its coding through a polarity bit in the calibration window. applySettings stores the
 * channel and coding, commit claims the channel and maps both windows, and the start control then
 * opens the way for write. Uncommit stops writing, restores bipolar coding and unmaps the windows.
 */
#include "framework/supervisors/tBaseAODACSupervisor.h"

#include "framework/supervisors/tCalibrationWindow.h"

namespace nQVTNR100 {
namespace {
using nQVMRL110::tCalibrationWindow;
enum eControl : u32 { kStart = 1, kStop = 4 };
}  // namespace

void tBaseAODACSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  r.readU32(status);  // position 1: the channel travels in the identifier
  r.readI32(status);
  const i32 coding = r.readI32(status);
  for (u32 i = 0; i < 3; ++i) r.readI32(status);
  r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // Channels 0 and 1 are accepted. While the board window is mapped the identifier may not change,
  // because the claim and the polarity bit belong to the channel that was committed.
  if (identifier.getInstance() > 1 || (board_.isMapped() && !(identifier == identifier_))) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
  unipolar_ = coding == 0;
  // Takes effect at once on a committed DAC; before commit there is no calibration window and the
  // call does nothing, so commit repeats it.
  setCoding();
}

void tBaseAODACSupervisor::commit(nQVMDBG100::tStatus2& status) {
  getContext()->claimDeviceResource(identifier_, status);
  board_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kBoardWindow, status);
  calibration_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kCalibrationWindow, status);
  // One check covers the claim and both mappings. Unmapping both windows on failure keeps a
  // half-committed DAC from being started, since start requires the board window.
  if (status.isFatal()) {
    board_.unmap();
    calibration_.unmap();
    return;
  }
  setCoding();
}

void tBaseAODACSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  running_ = false;
  if (calibration_.isMapped()) {
    const u32 bit = 1u << identifier_.getInstance();
    // The polarity bit has to be cleared while the calibration window is still mapped, hence
    // before the unmapping below.
    calibration_.write(tCalibrationWindow::kAOPolarity, calibration_.read(tCalibrationWindow::kAOPolarity) & ~bit);
  }
  board_.unmap();
  calibration_.unmap();
}

void tBaseAODACSupervisor::setCoding() const {
  if (!calibration_.isMapped()) return;
  const u32 bit = 1u << identifier_.getInstance();
  const u16 polarity = calibration_.read(tCalibrationWindow::kAOPolarity);
  // Read-modify-write of a register shared by the channels, touching this channel's bit alone. For
  // channel 1 the bit is 2: a register value of 1 becomes 3 for unipolar and stays 1 for bipolar.
  calibration_.write(tCalibrationWindow::kAOPolarity, unipolar_ ? (polarity | bit) : (polarity & ~bit));
}

void tBaseAODACSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                   nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kStart:
      startWhen(board_.isMapped(), running_, status);
      return;
    case kStop:
      running_ = false;
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

u32 tBaseAODACSupervisor::write(u32 count, u32, const void* data, const void*, nQVMDBG100::tStatus2& status) {
  // An empty write returns before the state check, so it raises nothing even on a stopped DAC.
  if (status.isFatal() || count == 0) return 0;
  if (!inState(running_, status)) return 0;
  if (!data) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  const u16* codes = static_cast<const u16*>(data);
  // Data registers lie two bytes apart: channel 0 is at 0x18, channel 1 at 0x1A. With several
  // codes, each one overwrites the register, so the last remains.
  for (u32 i = 0; i < count; ++i) board_.write(kDACDataOffset + 2 * identifier_.getInstance(), codes[i]);
  return count;
}
}  // namespace nQVTNR100
