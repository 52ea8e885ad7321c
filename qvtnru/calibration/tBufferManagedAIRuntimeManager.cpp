/*
 * Keeps one sample buffer for a derived class and turns the codes in it into per-channel means.
 * prepareBuffer fixes the counts, the signedness and the memory; readAverages then has readRaw
 * fill the buffer and walks it by those same counts. A sample size other than the default 2 has to
 * be set before prepareBuffer, since the capacity is computed from it and the decoding relies on
 * it later.
 */
#include "qvtnru/calibration/tBufferManagedAIRuntimeManager.h"

#include <cstring>

#include "framework/pal/memory.h"
#include "qvtnru/calibration/kZeroInterval.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
// Element `i` of the buffer as its signed or unsigned integer.
f64 element(const u8* buffer, u32 i, u32 size, bool bipolar) {
  if (size == 4) {
    u32 v;
    std::memcpy(&v, buffer + 4 * i, 4);
    return bipolar ? static_cast<f64>(static_cast<i32>(v)) : static_cast<f64>(v);
  }
  u16 v;
  // Copying the bytes avoids an unaligned or wrongly typed access through the u8 pointer. Bytes FF
  // FF give -1 when bipolar and 65535 otherwise.
  std::memcpy(&v, buffer + 2 * i, 2);
  return bipolar ? static_cast<f64>(static_cast<i16>(v)) : static_cast<f64>(v);
}
}  // namespace

tBufferManagedAIRuntimeManager::~tBufferManagedAIRuntimeManager() { nQVPAL100::memFree(buffer_); }

void tBufferManagedAIRuntimeManager::setSampleSize(u32 bytes, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) sampleSize_ = bytes;
}

u32 tBufferManagedAIRuntimeManager::getSampleSize(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? 0 : sampleSize_;
}

void tBufferManagedAIRuntimeManager::getBuffer(u8** out, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal() && out) *out = buffer_;
}

void tBufferManagedAIRuntimeManager::prepareBuffer(u32 samples, u32 channels, const tExactInterval* range,
                                                   u32 streamWidth, nQVMDBG100::tStatus2& status) {
  samplesPerChannel_ = samples;
  channelCount_ = channels;
  tExactValue low = range ? range->low : kZeroInterval.low;
  // A zero with the low end's own exponent and unit makes the two mantissas comparable.
  tExactValue zero{0, low.exponent, low.unit};
  i32 code = 0;
  tExactValue::alignExponents(low, zero, code);
  bipolar_ = low.mantissa < zero.mantissa ? 1 : 0;
  const u64 width = sampleSize_ > streamWidth ? sampleSize_ : streamWidth;
  // The 64-bit product is checked against the 32-bit limit below: a width of 4, 2 channels and 100
  // samples need 800 bytes.
  const u64 needed = width * channels * samples;
  if (capacity_ >= needed && (buffer_ || needed == 0)) return;
  // The old buffer goes first, so a failure from here on leaves a null buffer with a capacity of
  // 0.
  nQVPAL100::memFree(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  if (status.isFatal()) return;
  i32 allocation = 0;
  buffer_ = needed <= 0xFFFFFFFFu ? static_cast<u8*>(nQVPAL100::memAllocate(static_cast<std::size_t>(needed), &allocation))
                                  : nullptr;
  if (!buffer_) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  capacity_ = static_cast<u32>(needed);
}

void tBufferManagedAIRuntimeManager::readAverages(f64* out, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  readRaw(buffer_, status);
  for (u32 c = 0; c < channelCount_; ++c) {
    f64 sum = 0.0;
    // If readRaw fails, each mean becomes 0.0; a status already fatal on entry leaves out
    // untouched.
    if (status.isNotFatal() && buffer_)
      for (u32 k = 0; k < samplesPerChannel_; ++k) sum += element(buffer_, c + k * channelCount_, sampleSize_, bipolar_);
    out[c] = status.isFatal() || samplesPerChannel_ == 0 ? 0.0 : sum / samplesPerChannel_;
  }
}
}  // namespace nQVTNR100
