/*
 * Borrows the device's shared AI subsystem from the hardware registry and runs it as a whole.
 * acquire() must succeed before startHardware(), and release() must follow stopHardware(), because
 * release() drops the record through which the subsystem is reached.
 */
#include "qvtnru/runtime/tAIImmediateTapSupervisor.h"

#include "framework/mrl/tDriverBroker.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

namespace {
constexpr const char* kSource = "source/qvmfxr/zrk/tarnseries/ai/tAIImmediateTapSupervisor";
constexpr i32 kLineNoDeviceNumber = 70;

// Gives a step a status without earlier errors, so that cleanup is not held back by a caller's
// fatal status, then merges the result back.
template <class F>
void onOwnStatus(tStatus2& status, F step) {
  tStatus2 own;
  step(own);
  status.merge(own);
}
}  // namespace

void tAIImmediateTapSupervisor::acquire(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 device = readDeviceNumber(identifier_.getDevice(), status);
  if (status.isFatal()) return;
  if (device == nQVMRL120::kNoDeviceNumber) {
    raiseAtLine(status, kStatusNoDeviceNumber, kSource, kLineNoDeviceNumber);
    return;
  }
  // Stored before the registry call because release() passes this number back to the registry.
  deviceNumber_ = device;
  record_ = nQVTNP100::acquireAIHardware(device, identifier_.getDevice(), status);
  if (record_ && record_->subsystem)
    tap_ = nQVTNP100::primitiveCast<nQVTNP100::tBaseAIImmediateTap>(record_->subsystem->getTap());
  if (status.isFatal()) onOwnStatus(status, [&](tStatus2& s) { release(s); });
}

void tAIImmediateTapSupervisor::release(tStatus2& status) {
  // Without a record there is nothing to give back, so a repeated release only resets the members.
  if (record_) nQVTNP100::releaseAIHardware(deviceNumber_, status);
  deviceNumber_ = 0xFFFFFFFF;
  record_ = nullptr;
  tap_ = nullptr;
}

void tAIImmediateTapSupervisor::startHardware(tStatus2& status) {
  if (status.isFatal() || !record_) return;
  nQVTNP100::tAISubsystem* subsystem = record_->subsystem;
  subsystem->commit(status);
  if (status.isFatal()) return;
  subsystem->start(status);
  // A failed commit has already undone its own steps, but a failed start leaves the subsystem
  // committed.
  if (status.isFatal()) onOwnStatus(status, [&](tStatus2& s) { subsystem->uncommit(s); });
}

void tAIImmediateTapSupervisor::stopHardware(tStatus2& status) {
  if (!record_) return;
  nQVTNP100::tAISubsystem* subsystem = record_->subsystem;
  onOwnStatus(status, [&](tStatus2& s) { subsystem->stop(s); });
  onOwnStatus(status, [&](tStatus2& s) { subsystem->uncommit(s); });
}
}  // namespace nQVTNR100
