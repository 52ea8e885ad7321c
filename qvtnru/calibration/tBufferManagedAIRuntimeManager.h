#pragma once
// The sample buffer of the AI calibration runtime manager and the reads built on it: the scans one
// after the other, the samples of a scan in channel order (sample k of channel c is element
// c + k x channels), each a 16- or 32-bit code, signed when the range is bipolar.
#include "qvtnru/calibration/iAIRuntimeManager.h"

namespace nQVTNR100 {
class tBufferManagedAIRuntimeManager : public iAIRuntimeManager {
 public:
  ~tBufferManagedAIRuntimeManager() override;
  tBufferManagedAIRuntimeManager(const tBufferManagedAIRuntimeManager&) = delete;
  tBufferManagedAIRuntimeManager& operator=(const tBufferManagedAIRuntimeManager&) = delete;

  void readAverages(f64* out, nQVMDBG100::tStatus2& status) override;
  void setSampleSize(u32 bytes, nQVMDBG100::tStatus2& status) override;
  u32 getSampleSize(nQVMDBG100::tStatus2& status) override;
  void getBuffer(u8** out, nQVMDBG100::tStatus2& status) override;

  u32 getSamplesPerChannel() const { return samplesPerChannel_; }
  u32 getChannelCount() const { return channelCount_; }
  u32 getCapacity() const { return capacity_; }
  bool isBipolar() const { return bipolar_ != 0; }

 protected:
  tBufferManagedAIRuntimeManager() = default;
  // Sizes the buffer for `samples` per channel of `channels` channels, each sample taking the larger
  // of the sample size and `streamWidth` bytes; a buffer large enough stays. -50352 when it cannot
  // be allocated.
  void prepareBuffer(u32 samples, u32 channels, const tExactInterval* range, u32 streamWidth,
                     nQVMDBG100::tStatus2& status);

 private:
  u32 sampleSize_ = 2;
  u32 samplesPerChannel_ = 0;
  u32 channelCount_ = 0;
  u32 capacity_ = 0;
  u32 bipolar_ = 0;
  u8* buffer_ = nullptr;
};
}  // namespace nQVTNR100
