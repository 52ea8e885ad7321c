#pragma once
// The stream side of an output-stream supervisor: what the framework's output stream writes through.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"

namespace nQVMSRL100 {
class QV_FRAMEWORK_API iOutputStream : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMSRL100::iOutputStream)
  ~iOutputStream() override = default;

  // Writes `count` values of `data` (interleaved over `channelCount` channels) and answers how many
  // it took. The values' type is the stream's: 16-bit codes for a DAC, 32-bit codes for a caldac
  // bag. `tags` gives each value's address where the stream needs one (the caldac number of each
  // code, i32, for a caldac bag); null elsewhere. Supervisors that write one channel at once
  // ignore `channelCount`.
  virtual u32 write(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSRL100
