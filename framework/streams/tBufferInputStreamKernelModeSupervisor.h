#pragma once
// The kernel-mode side of a buffered input stream: a ring of the bytes the transfer primitives (an
// interrupt tap, a DMA transfer coordinator) append, held until the user-mode side takes them. Its
// user-mode side sizes it for each acquisition and says whether the newest data may overwrite the
// oldest (whole sample aggregates at a time); without that, bytes that find the ring full are lost
// and the stream stays marked as overflowed until it is configured again.
#include <condition_variable>
#include <mutex>

#include "framework/pal/tVector.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSRL100 {
inline constexpr i32 kStatusBufferOverflow = -200279;  // more bytes than the buffer holds

class QV_FRAMEWORK_API tBufferInputStreamKernelModeSupervisor final : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferInputStreamKernelModeSupervisor)
  // Settings of another class: -89000.
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  // No controls of its own: -50256.
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;

  // An empty ring of `bytes`; -50352 when it cannot be allocated.
  void configure(u32 bytes, nQVMDBG100::tStatus2& status) { configure(bytes, 1, false, status); }
  void configure(u32 bytes, u32 aggregateBytes, bool overwrite, nQVMDBG100::tStatus2& status);
  // Appends `count` bytes: with overwriting, the oldest aggregates make room; else what fits, and
  // -200279 for the rest.
  void append(const u8* bytes, u32 count, nQVMDBG100::tStatus2& status);
  u32 available() const;
  // Blocks until the ring holds `bytes` or has overflowed, at most `ns` of real time; whether it
  // does. An append ends the wait.
  bool awaitBytes(u32 bytes, u64 ns);
  bool hasOverflowed() const;
  // Bytes appended since the configuration, and the bytes overwritten before anyone took them.
  u64 appended() const;
  u64 overwritten() const;
  // Takes up to `count` of the oldest bytes; returns how many.
  u32 take(u8* out, u32 count);
  u32 getAccessorDeployment() const { return accessorDeployment_; }

 private:
  const char* component() const override { return "qvlmsu"; }
  mutable std::mutex lock_;
  std::condition_variable arrived_;
  nQVPAL100::tVector<u8> buffer_;
  u32 head_ = 0;  // the oldest byte
  u32 count_ = 0;
  u32 aggregate_ = 1;
  bool overwrite_ = false;
  bool overflowed_ = false;
  u64 appended_ = 0;
  u64 overwritten_ = 0;
  u32 accessorDeployment_ = 0;
};
}  // namespace nQVLMSRL100
