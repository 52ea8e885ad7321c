/*
 * Turns the timing controller's settings record into divisors, delays and scan counts held in
 * timing_, and writes them to the acquisition engine through the timing-chip window. applySettings
 * fills timing_ and joins the chain, commit maps the window, and program then loads the registers
 * before startEngine arms the engine. The read methods fetch the engine's progress through the
 * same window, which stays mapped until uncommit or finish.
 */
#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"

#include "framework/zrk/tAcquisitionEngineRegisters.h"

namespace nQVTNR100 {
namespace {
using R = nQVZRK200::tAcquisitionEngineRegisters;
}

void tBaseAITimingControllerSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                      nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  r.read64(status);  // position 1: the process
  u32 position[49] = {};
  // The array index equals the record position, so slots 0 and 1 stay unused. Positions that are
  // not needed must still be read, because the identifier follows position 48 on the wire.
  for (u32 p = 2; p <= 48; ++p) position[p] = r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // Reached only after the whole record has been read, so a broken record leaves the earlier
  // timing in place. A repeat of 0 becomes 1.
  timing_ = tTiming{position[3],  position[10], position[11], position[26],
                    position[27], position[29] ? position[29] : 1, position[35], position[40], position[41]};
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

u32 tBaseAITimingControllerSupervisor::getScanCount() const {
  if (timing_.sampleMode != kFinite) return 0;
  // The sum is formed in 64 bits and capped: 100 + 900 gives 1000, while 0xFFFFFFFF + 1 gives
  // 0xFFFFFFFF instead of wrapping to 0, the value that stands for a continuous acquisition.
  const u64 scans = u64(timing_.pretrigger) + timing_.posttrigger;
  return scans > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(scans);
}

void tBaseAITimingControllerSupervisor::program(nQVMDBG100::tStatus2& status) const {
  if (!inState(window_.isMapped(), status)) return;
  // The engine is told to stop before its divisors and counts change; arming it again is left to
  // startEngine.
  window_.write(R::kCommand, R::kStop);
  window_.write32(R::kSampleDivisorLow, timing_.sampleDivisor);
  window_.write32(R::kConvertDivisorLow, timing_.convertDivisor);
  window_.write32(R::kDelayLow, timing_.convertDelay);
  window_.write32(R::kStartDelayLow, timing_.startDelay);
  window_.write32(R::kScanCountLow, getScanCount());
  window_.write(R::kRepeat, static_cast<u16>(timing_.repeat));
}

void tBaseAITimingControllerSupervisor::startEngine() const { window_.write(R::kCommand, R::kArm); }
void tBaseAITimingControllerSupervisor::stopEngine() const { window_.write(R::kCommand, R::kStop); }
u16 tBaseAITimingControllerSupervisor::readEngineState() const { return window_.read(R::kState); }

u32 tBaseAITimingControllerSupervisor::readSampleClocks() const {
  const u16 low = window_.read(R::kScansLow);
  // The high half is widened before the shift, since a u16 would be promoted to a signed int and a
  // set top bit would overflow it. Low 2 and high 1 give 65538.
  return low | (u32(window_.read(R::kScansHigh)) << 16);
}

u64 tBaseAITimingControllerSupervisor::readEngineElapsed() const {
  constexpr u64 kNanosecondsPerTick = 1'000'000'000 / R::kElapsedHertz;
  const u64 low = window_.read(R::kElapsedLow);
  const u64 middle = window_.read(R::kElapsedMiddle);
  const u64 high = window_.read(R::kElapsedHigh);
  // The three 16-bit parts are u64 so that the shift by 32 is valid. Low 5, middle 1 and high 0
  // make 65541 ticks, which are then scaled to nanoseconds.
  return (low | middle << 16 | high << 32) * kNanosecondsPerTick;
}
}  // namespace nQVTNR100
