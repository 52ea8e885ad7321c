/*
 * Loads a trigger configuration into a board's analog-trigger circuit and arms it. Attach
 * validates and stores the settings without touching the board; commit only maps the window, and
 * the arm control writes the stored fields. Disarming and uncommitting share one path, which also
 * gives up the mapping.
 */
#include "framework/supervisors/tBaseAnalogTriggerSupervisor.h"

#include "framework/mrl/runtimeStatus.h"
#include "framework/supervisors/tAnalogTriggerWindow.h"

namespace nQVTNR100 {
using nQVMRL110::tAnalogTriggerWindow;

void tBaseAnalogTriggerSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                 nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  tFields f;
  f.sourceCode = r.readI32(status);
  f.mode = r.readI32(status);
  f.upperCode = r.readU16(status);
  f.lowerCode = r.readU16(status);
  f.acFlag = r.readI32(status);
  f.channelSelector = r.readU32(status);
  // This word is not used, but it must be consumed because the identifier comes right after it.
  r.readU32(status);
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  if (status.isFatal()) return;
  // Mode must be 0 to 4 and source 0 or 1, which also means that their later casts to 16 bits lose
  // nothing. A refused record leaves fields_ and identifier_ unchanged.
  if (f.mode < 0 || f.mode > 4 || f.sourceCode < 0 || f.sourceCode > 1) return raise(status, nQVMRL110::kStatusSupervisorValue);
  fields_ = f;
  identifier_ = identifier;
  if (identifier_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tBaseAnalogTriggerSupervisor::commit(nQVMDBG100::tStatus2& status) {
  circuit_.map(identifier_.getDevice(), tAnalogTriggerWindow::kWindowIndex, status);
}

void tBaseAnalogTriggerSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  // Disarming needs the mapping, so it precedes unmap(). Without a mapping both calls do nothing,
  // so a repeated uncommit is harmless.
  circuit_.write(tAnalogTriggerWindow::kControl, tAnalogTriggerWindow::kDisarm);
  circuit_.unmap();
}

void tBaseAnalogTriggerSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                           nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kArm:
      // After commit() this returns at once; when the arm control comes first, it does the mapping
      // itself. The status check below matters because writes to an unmapped window are dropped
      // silently, and arming would seem to succeed.
      circuit_.map(identifier_.getDevice(), tAnalogTriggerWindow::kWindowIndex, status);
      if (status.isFatal()) return;
      // The circuit is disarmed while its registers change and armed by the last write, so it does
      // not run on a mix of old and new settings.
      circuit_.write(tAnalogTriggerWindow::kControl, tAnalogTriggerWindow::kDisarm);
      circuit_.write(tAnalogTriggerWindow::kMode, static_cast<u16>(fields_.mode));
      circuit_.write(tAnalogTriggerWindow::kUpperCode, fields_.upperCode);
      circuit_.write(tAnalogTriggerWindow::kLowerCode, fields_.lowerCode);
      circuit_.write(tAnalogTriggerWindow::kSource, static_cast<u16>(fields_.sourceCode));
      circuit_.write(tAnalogTriggerWindow::kChannelSelector, static_cast<u16>(fields_.channelSelector));
      circuit_.write(tAnalogTriggerWindow::kACFlag, static_cast<u16>(fields_.acFlag));
      circuit_.write(tAnalogTriggerWindow::kControl, tAnalogTriggerWindow::kArm);
      return;
    case kDisarm:
      uncommit(status);
      return;
    case kStartPhase:
    case kStopPhase:
      return;  // the circuit stays armed from the commit to the uncommit
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}
}  // namespace nQVTNR100
