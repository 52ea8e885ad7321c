#include "framework/streams/tBufferInputStreamUserModeSupervisor.h"

#include "framework/orb/tClass.h"
#include "framework/pal/clock.h"
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"

namespace nQVLMSRL100 {
namespace {
enum eControl : u32 { kPrepare = 1, kStart = 2, kStop = 3, kRelease = 4 };
}

void tBufferInputStreamUserModeSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                         nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tBufferInputStreamUserModeSettings>(settings, status);
  if (!s) return;
  if (s->sampleAggregateSize == 0) {
    raise(status, nQVMRL110::kStatusSupervisorValue);
    return;
  }
  kernelPrimitiveID_ = s->kernelPrimitiveID;
  aggregateSize_ = s->sampleAggregateSize;
  mainBufferSize_ = s->mainBufferSize;
}

void tBufferInputStreamUserModeSupervisor::control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                   nQVMRL100::tFixedSizeControlParameterBlock*,
                                                   nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  switch (action) {
    case kPrepare: {
      auto* kernel = partner<tBufferInputStreamKernelModeSupervisor>(kernelPrimitiveID_, status);
      if (kernel) kernel->configure(mainBufferSize_ * aggregateSize_, status);
      prepared_ = status.isNotFatal();
      return;
    }
    case kStart:
      startWhen(prepared_, running_, status);
      return;
    case kStop:
      running_ = false;
      return;
    case kRelease:
      running_ = prepared_ = false;
      return;
    default:
      raise(status, nQVMRL100::kStatusNotOffered);
  }
}

nQVMSRL100::iBufferInputStream* tBufferInputStreamUserModeSupervisor::getStream(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? nullptr : this;
}

u32 tBufferInputStreamUserModeSupervisor::read(u32, u32 aggregates, u32, u32, u32 timeout,
                                               nQVVXSL100::iWriteable2<u8>* writer, void*,
                                               nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!writer) {
    raise(status, nQVMRL110::kStatusSupervisorMissing);
    return 0;
  }
  if (!inState(prepared_, status)) return 0;
  auto* kernel = partner<tBufferInputStreamKernelModeSupervisor>(kernelPrimitiveID_, status);
  if (!kernel) return 0;
  // The acquisition fills the kernel-mode side while it runs; what is missing now comes, if at all,
  // within the timeout.
  if (kernel->available() / aggregateSize_ < aggregates)
    nQVPAL100::currentClock().sleepNanoseconds(u64(timeout) * 1'000'000);
  const u32 available = kernel->available() / aggregateSize_;
  const u32 n = available < aggregates ? available : aggregates;
  u8 chunk[512];
  for (u32 left = n * aggregateSize_; left && status.isNotFatal();) {
    const u32 step = left < sizeof(chunk) ? left : static_cast<u32>(sizeof(chunk));
    kernel->take(chunk, step);
    writer->write(chunk, step, status);
    left -= step;
  }
  if (n < aggregates) raise(status, nQVMSRL100::kStatusReadTimeout);
  return n;
}
}  // namespace nQVLMSRL100
