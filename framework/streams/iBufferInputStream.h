#pragma once
// A buffered input stream: a finite acquisition's sample aggregates (one scan each), read into a
// writer of bytes. The supervisor of the stream's user-mode primitive hands it out.
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/vxsl/tArrayWriter2.h"

namespace nQVMSRL100 {
inline constexpr i32 kStatusReadTimeout = -200010;

class QV_FRAMEWORK_API iBufferInputStream : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMSRL100::iBufferInputStream)
  ~iBufferInputStream() override = default;
  // Reads up to `aggregates` sample aggregates, in order from the oldest not yet read, into
  // `writer`, waiting at most `timeout` milliseconds for them; fewer than asked for when the time
  // runs out (-200010). `position`, `offset`, `flags` and `reserved` are 0 for this kind of read.
  // Returns the aggregates read.
  virtual u32 read(u32 position, u32 aggregates, u32 offset, u32 flags, u32 timeout,
                   nQVVXSL100::iWriteable2<u8>* writer, void* reserved, nQVMDBG100::tStatus2& status) = 0;
};

class QV_FRAMEWORK_API iBufferInputStreamPrimitiveSupervisor : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_INTERFACE(nQVMSRL100::iBufferInputStreamPrimitiveSupervisor)
  ~iBufferInputStreamPrimitiveSupervisor() override = default;
  // The supervisor's stream; null under an incoming error.
  virtual iBufferInputStream* getStream(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSRL100
