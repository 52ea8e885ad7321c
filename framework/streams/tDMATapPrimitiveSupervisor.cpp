/*
 * Checks blocks coming from the device and passes them on to the coordinator whose primitive ID
 * was given to connect. Settings come first, then control 1, which clears the byte count, and
 * control 2, which opens transfer. The coordinator connects itself during its own commit, so that
 * commit has to precede the start.
 */
#include "framework/streams/tDMATapPrimitiveSupervisor.h"

#include "framework/orb/tClass.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSupervisor.h"

namespace nQVLMSDR100 {
namespace {
enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4 };
constexpr u32 kAttributeEnabled = 0;
constexpr u32 kAttributeUnitBytes = 2;
}  // namespace

void tDMATapPrimitiveSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                               nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tDMATapPrimitiveSettings>(settings, status);
  if (!s) return;
  if (!s->hasDeviceGUID || !s->hasConfiguration) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return;
  }
  // Without attribute 2 the unit stays 1 and a block of any size passes. A unit of 0 is refused
  // because transfer divides by it.
  u32 unit = 1;
  if (s->configuration.get32BitAttribute(kAttributeUnitBytes, unit) && unit == 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  device_ = s->deviceGUID;
  configuration_ = s->configuration;
  // Both are asked: the source may have lost attributes earlier, and the copy just made can fail
  // by itself.
  if (s->configuration.failed() || configuration_.failed()) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  unitBytes_ = unit;
}

void tDMATapPrimitiveSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                         nQVMRL100::tFixedSizeControlParameterBlock*, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  u32 enabled = 0;
  switch (action) {
    case kPrepare:
      // A missing attribute 0 counts the same as one that is 0.
      if (!configuration_.get32BitAttribute(kAttributeEnabled, enabled) || enabled == 0) {
        raise(status, nQVMRL110::kStatusSupervisorState);
        return;
      }
      prepared_ = true;
      transferred_ = 0;
      return;
    case kStart:
      startWhen(prepared_ && coordinator_ != nQVMRL100::kNoPrimitiveID, running_, status);
      return;
    case kStop:
      running_ = false;
      return;
    case kRelease:
      // The coordinator link survives a release; it is the coordinator's uncommit that clears it.
      running_ = prepared_ = false;
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tDMATapPrimitiveSupervisor::transfer(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status) {
  if (!inState(running_, status)) return;
  // With a unit of 4, a block of 12 bytes passes and one of 10 is refused whole.
  if (count % unitBytes_) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  auto* coordinator = partner<tDMATransferCoordinatorPrimitiveSupervisor>(coordinator_, status);
  if (coordinator) coordinator->deliver(bytes, count, status);
  // Bytes count only once the coordinator has taken the block without a fatal status.
  if (status.isNotFatal()) transferred_ += count;
}
}  // namespace nQVLMSDR100
