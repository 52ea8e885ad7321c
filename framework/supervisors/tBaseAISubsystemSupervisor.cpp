#include "framework/supervisors/tBaseAISubsystemSupervisor.h"

#include "framework/pal/clock.h"
#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"
#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"

namespace nQVTNR100 {
void tBaseAISubsystemSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                               nQVMDBG100::tStatus2& status) {
  const nQVMRL110::tSettingsWire wire(settings, status);
  auto r = wire.reader();
  nQVMRL100::tGeneralIdentifier identifier;
  identifier.readExternal(r, status);
  join(identifier, status);
}

void tBaseAISubsystemSupervisor::commit(nQVMDBG100::tStatus2& status) {
  getContext()->claimDeviceResource(getIdentifier(), status);
}

void tBaseAISubsystemSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  if (prepared_) {
    if (auto* frontEnd = findPart<tBaseAIScanningFrontEndSupervisor>(eAIChainPart::kScanningFrontEnd))
      frontEnd->clear();
  }
  prepared_ = armed_ = false;
}

void tBaseAISubsystemSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                         nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  auto* frontEnd = findPart<tBaseAIScanningFrontEndSupervisor>(eAIChainPart::kScanningFrontEnd);
  auto* fifo = findPart<tBaseAIDeviceFIFOSupervisor>(eAIChainPart::kDeviceFIFO);
  switch (action) {
    case kPrepare:
      if (!frontEnd || !fifo) {
        raise(status, nQVMRL110::kStatusSupervisorMissing);
        return;
      }
      frontEnd->program(status);
      fifo->clear();
      prepared_ = status.isNotFatal();
      return;
    case kArm:
      if (!prepared_) {
        raise(status, nQVMRL110::kStatusSupervisorState);
        return;
      }
      armed_ = true;
      return;
    case kStart:
      acquire(status);
      return;
    case kStop:
      return;
    case kDisarm:
      armed_ = false;
      return;
    case kRelease:
      uncommit(status);
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tBaseAISubsystemSupervisor::acquire(nQVMDBG100::tStatus2& status) {
  if (!prepared_ || !armed_) {
    raise(status, nQVMRL110::kStatusSupervisorState);
    return;
  }
  auto* frontEnd = findPart<tBaseAIScanningFrontEndSupervisor>(eAIChainPart::kScanningFrontEnd);
  auto* timing = findPart<tBaseAITimingControllerSupervisor>(eAIChainPart::kTimingController);
  auto* fifo = findPart<tBaseAIDeviceFIFOSupervisor>(eAIChainPart::kDeviceFIFO);
  tBaseAIChainSupervisor* transfer = findPart<tBaseAIChainSupervisor>(eAIChainPart::kInterruptTap);
  if (!transfer) transfer = findPart<tBaseAIChainSupervisor>(eAIChainPart::kDMATap);
  if (!frontEnd || !timing || !fifo || !transfer) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return;
  }
  const u64 total = u64(frontEnd->getEntryCount()) * timing->getSamplesPerChannel();
  for (u64 i = 1; i <= total && status.isNotFatal(); ++i) {
    timing->convert();
    ++conversions_;
    if (i % kTransferEvery == 0) transfer->transferFIFO(kTransferEvery, status);
  }
  if (status.isFatal()) return;
  if (fifo->hasOverflowed()) {
    raise(status, kStatusFIFOOverflow);
    return;
  }
  transfer->transferFIFO(static_cast<u32>(total % kTransferEvery), status);
  nQVPAL100::currentClock().sleepNanoseconds(total * timing->getDivisor() *
                                             tBaseAITimingControllerSupervisor::kTickNanoseconds);
}
}  // namespace nQVTNR100
