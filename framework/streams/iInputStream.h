#pragma once
// The framework's input streams: a stream delivers scans of raw samples into the caller's buffer and
// stamps them through a timestamp sink with the time of the first scan and the interval between
// scans (both 64.64 times).
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"
#include "framework/pal/tSSTimeAbsolute.h"

namespace nQVMSRL100 {
class QV_FRAMEWORK_API iTimestampSink {
 public:
  virtual ~iTimestampSink() = default;
  virtual void setStartTime(const nQVPAL100::tSSTimeAbsolute& t0, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSampleInterval(const nQVPAL100::tSSTimeAbsolute& dt, nQVMDBG100::tStatus2& status) = 0;
};

class QV_FRAMEWORK_API iInputStream : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMSRL100::iInputStream)
  ~iInputStream() override = default;
  // Reads up to `scanCount` scans into `buffer`, which holds `bufferSize` bytes, waiting at most
  // `timeout` (milliseconds; 0xFFFFFFFF: no limit). Returns the scans delivered; `sink` (or null)
  // receives their time stamps.
  virtual u32 read(u32 scanCount, u32 timeout, void* buffer, u32 bufferSize, iTimestampSink* sink,
                   nQVMDBG100::tStatus2& status) = 0;
  // The same scans as volts; streams of raw samples do not offer it.
  virtual u32 readScaled(u32 scanCount, u32 timeout, f64* buffer, u32 bufferSize, iTimestampSink* sink,
                         nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSRL100
