#pragma once
// Reads the stream that a primitive's supervisor serves: a buffered input stream (whose user-mode
// supervisor knows the stream's rate and when its acquisition started converting) or an input
// stream (which stamps its reads). The task run reads its terminal's primitive so, and the runtime
// server so reads one for a remote task.
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/pal/tSSTimeAbsolute.h"

namespace nQVMSRL100 {
class iBufferInputStream;
class iInputStream;
}  // namespace nQVMSRL100
namespace nQVLMSRL100 {
class tBufferInputStreamUserModeSupervisor;
}

namespace nQVMSRL100 {
// A primitive whose supervisor serves no stream.
inline constexpr i32 kStatusNoStream = -50004;

// What a read tells of its scans' times.
struct tStreamStamps {
  bool buffered = false;
  f64 rate = 0.0;                   // buffered: aggregates per second (0: not known)
  bool started = false;             // buffered: whether the acquisition start is known
  u64 acquisitionStartNs = 0;       // buffered: on the platform clock
  nQVPAL100::tSSTimeAbsolute t0{};  // an input stream's stamps
  nQVPAL100::tSSTimeAbsolute dt{};
};

class QV_FRAMEWORK_API tPrimitiveStreamReader {
 public:
  // The stream of `supervisor` (may be null); found() tells whether it serves one.
  void attach(nQVMRL100::iPrimitiveSupervisor* supervisor, nQVMDBG100::tStatus2& status);
  void detach();
  bool found() const { return buffered_ || stream_; }

  // Up to `scans` scans of `scanBytes` each into `data` (room for them all), waiting at most
  // `timeoutMs`; the scans read. kStatusNoStream when no stream is attached.
  u32 read(u32 scans, u32 scanBytes, u32 timeoutMs, u8* data, tStreamStamps& stamps, nQVMDBG100::tStatus2& status);

 private:
  iBufferInputStream* buffered_ = nullptr;
  iInputStream* stream_ = nullptr;
  const nQVLMSRL100::tBufferInputStreamUserModeSupervisor* user_ = nullptr;  // behind buffered_
};
}  // namespace nQVMSRL100
