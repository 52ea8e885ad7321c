#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"

#include <cstring>

#include "framework/orb/tClass.h"

namespace nQVLMSRL100 {
void tBufferInputStreamKernelModeSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                           nQVMDBG100::tStatus2& status) {
  const auto* s = settingsAs<tBufferInputStreamKernelModeSettings>(settings, status);
  if (!s) return;
  accessorDeployment_ = s->accessorDeployment;
}

void tBufferInputStreamKernelModeSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                     nQVMRL100::tFixedSizeControlParameterBlock*,
                                                     nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

void tBufferInputStreamKernelModeSupervisor::configure(u32 bytes, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> g(lock_);
  written_ = read_ = 0;
  if (!buffer_.resize(bytes)) {
    buffer_.clear();
    raise(status, nQVPAL100::kStatusMemoryFull);
  }
}

void tBufferInputStreamKernelModeSupervisor::append(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  std::lock_guard<std::mutex> g(lock_);
  const u32 room = static_cast<u32>(buffer_.size()) - written_;
  const u32 taken = count < room ? count : room;
  if (taken) std::memcpy(buffer_.data() + written_, bytes, taken);
  written_ += taken;
  if (taken < count) raise(status, kStatusBufferOverflow);
}

u32 tBufferInputStreamKernelModeSupervisor::available() const {
  std::lock_guard<std::mutex> g(lock_);
  return written_ - read_;
}

u32 tBufferInputStreamKernelModeSupervisor::take(u8* out, u32 count) {
  std::lock_guard<std::mutex> g(lock_);
  const u32 n = count < written_ - read_ ? count : written_ - read_;
  if (n) std::memcpy(out, buffer_.data() + read_, n);
  read_ += n;
  return n;
}
}  // namespace nQVLMSRL100
