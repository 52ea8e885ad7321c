#include "qvtnru/runtime/tAIImmediateTapSupervisor.h"

#include "framework/mrl/tDriverBroker.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

namespace {
constexpr const char* kSource = "source/qvmfxr/zrk/tarnseries/ai/tAIImmediateTapSupervisor";
constexpr i32 kLineNoDeviceNumber = 70;

template <class F>
void onOwnStatus(tStatus2& status, F step) {
  tStatus2 own;
  step(own);
  status.merge(own);
}
}  // namespace

void tAIImmediateTapSupervisor::acquire(tStatus2& status) {
  if (status.isFatal()) return;
  u8 bytes[4] = {};
  nQVMRL100::tFixedSizeControlParameterBlock out(bytes, sizeof bytes);
  nQVMRL120::tDriverBroker::controlDriver(identifier_.getDevice(), nQVMRL120::kControlDeviceNumber, nullptr, &out,
                                          status);
  nQVMRL100::tDelegatingControlParameterBlock reader(out);
  const u32 device = reader.readU32(status);
  if (status.isFatal()) return;
  if (device == nQVMRL120::kNoDeviceNumber) {
    status._allocateImplementationObject(kStatusNoDeviceNumber, kComponentName, kSource, kLineNoDeviceNumber);
    return;
  }
  deviceNumber_ = device;
  record_ = nQVTNP100::acquireAIHardware(device, identifier_.getDevice(), status);
  if (record_ && record_->subsystem)
    tap_ = nQVTNP100::primitiveCast<nQVTNP100::tBaseAIImmediateTap>(record_->subsystem->getTap());
  if (status.isFatal()) onOwnStatus(status, [&](tStatus2& s) { release(s); });
}

void tAIImmediateTapSupervisor::release(tStatus2& status) {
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
  if (status.isFatal()) onOwnStatus(status, [&](tStatus2& s) { subsystem->uncommit(s); });
}

void tAIImmediateTapSupervisor::stopHardware(tStatus2& status) {
  if (!record_) return;
  nQVTNP100::tAISubsystem* subsystem = record_->subsystem;
  onOwnStatus(status, [&](tStatus2& s) { subsystem->stop(s); });
  onOwnStatus(status, [&](tStatus2& s) { subsystem->uncommit(s); });
}
}  // namespace nQVTNR100
