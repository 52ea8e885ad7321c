#pragma once
// The stream side of an output-stream supervisor: what the framework's output stream writes through.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMSRL100 {
class QV_FRAMEWORK_API iOutputStream : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMSRL100::iOutputStream)
  ~iOutputStream() override = default;

  // Writes `count` codes of `codes` (interleaved over `channelCount` channels) and answers how many
  // it took; `timeout` is in seconds. Supervisors that write one channel at once ignore both.
  virtual u32 write(u32 count, u32 channelCount, const i16* codes, f64 timeout, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSRL100
