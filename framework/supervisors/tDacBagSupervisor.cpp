/*
 * Writes calibration codes to one contiguous range of a board's caldacs. The identifier's kind
 * name selects the range at attach, commit claims the resource and maps the calibration window,
 * and start opens the bag for use. Codes then arrive from three sources: the output stream, the
 * device's EEPROM on a reload, or the preset to mid-scale. All three end in latch(), which does
 * the register writes and checks the board's answer.
 */
#include "framework/supervisors/tDacBagSupervisor.h"

#include <cstring>

#include "framework/mrl/tDriverBroker.h"
#include "framework/supervisors/eepromAccessModes.h"
#include "framework/supervisors/tCalibrationWindow.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"

namespace nQVTNR100 {
namespace {
using nQVMRL110::tCalibrationWindow;

struct tBag {
  const char* name;
  u32 first;
  u32 last;
};
// Both ends are inclusive and the ranges do not overlap, so a caldac number belongs to at most one
// bag.
constexpr tBag kBags[] = {{"AICalDacs", 20, 33}, {"AOChan0CalDacs", 34, 45}, {"AOChan1CalDacs", 46, 55}};

constexpr i32 kModeExternalCalibration = 14694;

// Caldacs 34 and 35 have no calibration constant of their own.
constexpr bool hasConstant(u32 caldac) { return caldac != 34 && caldac != 35; }
}  // namespace

void tDacBagSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  r.readI32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  const tBag* bag = nullptr;
  for (const tBag& b : kBags)
    if (identifier.getKindName() == b.name) bag = &b;
  // While the window is mapped, only settings with the same identifier are accepted; a different
  // one would no longer match the claimed resource and the mapped device.
  if (!bag || (calibration_.isMapped() && !(identifier == identifier_))) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
  first_ = bag->first;
  last_ = bag->last;
}

void tDacBagSupervisor::commit(nQVMDBG100::tStatus2& status) {
  getContext()->claimDeviceResource(identifier_, status);
  calibration_.map(identifier_.getDevice(), nQVMRL110::tDeviceWindow::kCalibrationWindow, status);
}

void tDacBagSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  running_ = false;
  calibration_.unmap();
}

void tDacBagSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kStart:
      startWhen(calibration_.isMapped(), running_, status);
      return;
    case kStop:
      running_ = false;
      return;
    case kReload:
      if (inState(running_, status)) reload(status);
      return;
    case kPreset:
      if (!inState(running_, status)) return;
      // The 0 is only a filler, since the preset register sets mid-scale itself. The loop ends at
      // the first caldac the board refuses, and those already preset stay so.
      for (u32 caldac = first_; caldac <= last_ && status.isNotFatal(); ++caldac) latch(caldac, 0, true, status);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tDacBagSupervisor::latch(u32 caldac, u16 code, bool preset, nQVMDBG100::tStatus2& status) const {
  // The number must be written first, because the data and preset registers act on the caldac
  // selected last. The status bit read afterwards therefore refers to this very latch.
  calibration_.write(tCalibrationWindow::kCaldacNumber, static_cast<u16>(caldac));
  calibration_.write(preset ? tCalibrationWindow::kCaldacPreset : tCalibrationWindow::kCaldacData, code);
  if (calibration_.read(tCalibrationWindow::kCaldacStatus) & 1u) raise(status, nQVMRL110::kStatusSupervisorValue);
}

void tDacBagSupervisor::reload(nQVMDBG100::tStatus2& status) const {
  // The set the device's EEPROM primitive reads and writes now: the external-calibration set while
  // it is started for an external calibration, the working set otherwise.
  const u32 base = startedEEPROMMode(identifier_.getDevice()) == kModeExternalCalibration
                       ? tTarnSeriesEEPROMLayout::kExternalConstantBase
                       : tTarnSeriesEEPROMLayout::kWorkingConstantBase;
  u16 constants[tTarnSeriesEEPROMLayout::kConstantCount] = {};
  nQVMRL120::tDriverBroker::accessEEPROM(
      identifier_.getDevice(),
      [&](nQVMRL120::iDeviceEEPROM& eeprom, nQVMDBG100::tStatus2& s) {
        u8 bytes[2 * tTarnSeriesEEPROMLayout::kConstantCount];
        eeprom.read(base, bytes, sizeof(bytes), s);
        // Constants are stored low byte first: bytes 0x34, 0x12 become 0x1234. Constant i starts
        // at byte 2 * i, so the one for caldac 20 is at byte 40 from the base.
        for (u32 i = 0; i < tTarnSeriesEEPROMLayout::kConstantCount; ++i)
          constants[i] = static_cast<u16>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      },
      status);
  // The array is indexed by caldac number, not by position in the bag. A fatal status from the
  // EEPROM access stops the loop before its first pass, so the initial zeros are not latched.
  for (u32 caldac = first_; caldac <= last_ && status.isNotFatal(); ++caldac)
    if (hasConstant(caldac)) latch(caldac, constants[caldac], false, status);
}

u32 tDacBagSupervisor::write(u32 count, u32, const void* data, const void* tags, nQVMDBG100::tStatus2& status) {
  // The state is checked before the count, so even an empty write raises an error on a bag that is
  // not started.
  if (!inState(running_, status) || count == 0) return 0;
  if (!data || !tags) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  const u32* codes = static_cast<const u32*>(data);
  const i32* caldacs = static_cast<const i32*>(tags);
  for (u32 i = 0; i < count; ++i) {
    if (caldacs[i] < static_cast<i32>(first_) || caldacs[i] > static_cast<i32>(last_)) {
      raise(status, nQVMRL110::kStatusSupervisorValue);
      // The result is the number of values latched before the failure. In the bag 34 to 45, tags
      // 34, 45, 46 latch two values and return 2 with the status raised.
      return i;
    }
    // Only the low 16 bits of each 32-bit code reach the caldac register.
    latch(static_cast<u32>(caldacs[i]), static_cast<u16>(codes[i]), false, status);
    if (status.isFatal()) return i;
  }
  return count;
}
}  // namespace nQVTNR100
