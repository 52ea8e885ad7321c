/*
 * Sits between the DMA tap and the kernel-mode stream, both found by primitive ID. Commit hands
 * this primitive's own ID to the tap, control 1 sizes the staging buffer, and control 2 needs both
 * done. From then on the tap's transfer calls deliver, which copies each block through the buffer
 * and appends it to the stream. Uncommit takes the ID back from the tap.
 */
#include "framework/streams/tDMATransferCoordinatorPrimitiveSupervisor.h"

#include <cstring>

#include "framework/orb/tClass.h"
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"
#include "framework/streams/tDMATapPrimitiveSupervisor.h"

namespace nQVLMSDR100 {
namespace {
enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4 };
}

void tDMATransferCoordinatorPrimitiveSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                               nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tDMATransferCoordinatorPrimitiveSettingsEx>(settings, status);
  if (!s) return;
  // A size of 0 would make getAggregatesTransferred divide by zero and leave the staging buffer
  // empty.
  if (s->sampleAggregateSize == 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  settings_ = *s;
}

void tDMATransferCoordinatorPrimitiveSupervisor::commit(nQVMDBG100::tStatus2& status) {
  auto* tap = partner<tDMATapPrimitiveSupervisor>(settings_.dmaTapPrimitiveID, status);
  // The pointer is dropped; the lookup is made for its status, so that a fatal one ends the commit
  // before the tap is connected.
  partner<nQVLMSRL100::tBufferInputStreamKernelModeSupervisor>(settings_.kernelStreamPrimitiveID, status);
  if (status.isFatal()) return;
  tap->connect(getContext()->getPrimitiveID());
  connected_ = true;
}

void tDMATransferCoordinatorPrimitiveSupervisor::uncommit(nQVMDBG100::tStatus2&) {
  running_ = false;
  // The flag lets finish follow an uncommit without touching the tap again.
  if (!connected_) return;
  connected_ = false;
  nQVMDBG100::tStatus2 local;  // a tap already gone has nothing to forget
  if (auto* tap = partner<tDMATapPrimitiveSupervisor>(settings_.dmaTapPrimitiveID, local))
    tap->connect(nQVMRL100::kNoPrimitiveID);
}

void tDMATransferCoordinatorPrimitiveSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                         nQVMRL100::tFixedSizeControlParameterBlock*,
                                                         nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kPrepare: {
      // 100 aggregates of 4 bytes give 400 bytes; a buffer size of 0 is taken as one aggregate,
      // here 4 bytes.
      const u32 bytes =
          (settings_.pageLockedBufferSize ? settings_.pageLockedBufferSize : 1) * settings_.sampleAggregateSize;
      if (!pageLocked_.resize(bytes)) raise(status, nQVPAL100::kStatusMemoryFull);
      transferred_ = 0;
      return;
    }
    case kStart:
      // An empty buffer means control 1 has not run since the last release.
      startWhen(connected_ && !pageLocked_.empty(), running_, status);
      return;
    case kStop:
      running_ = false;
      return;
    case kRelease:
      running_ = false;
      pageLocked_.clear();
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

void tDMATransferCoordinatorPrimitiveSupervisor::deliver(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status) {
  if (!inState(running_, status)) return;
  // A total of 1000 aggregates of 4 bytes gives a limit of 4000. With 3900 bytes already taken, a
  // block of 200 is refused before any of it is copied.
  const u64 limit = u64(settings_.totalToTransfer) * settings_.sampleAggregateSize;
  if (!settings_.continuous && !settings_.overTransferAllowed && transferred_ + count > limit) {
    raise(status, kStatusOverTransfer);
    return;
  }
  auto* kernel =
      partner<nQVLMSRL100::tBufferInputStreamKernelModeSupervisor>(settings_.kernelStreamPrimitiveID, status);
  // Through the page-locked buffer, one fill at a time.
  for (u32 done = 0; done < count && status.isNotFatal();) {
    const u32 room = static_cast<u32>(pageLocked_.size());
    // A block of 1000 bytes through a buffer of 400 goes in steps of 400, 400 and 200. The start's
    // demand for a non-empty buffer matters here, as a room of 0 would never advance the loop.
    const u32 step = count - done < room ? count - done : room;
    std::memcpy(pageLocked_.data(), bytes + done, step);
    if (kernel) kernel->append(pageLocked_.data(), step, status);
    done += step;
  }
  // The count moves by whole blocks; when an append fails part way it keeps its former value.
  if (status.isNotFatal()) transferred_ += count;
}
}  // namespace nQVLMSDR100
