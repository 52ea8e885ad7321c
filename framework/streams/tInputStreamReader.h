#pragma once
// How the framework reads a stream: into a buffer of its own, whose capacity it passes with every
// read, keeping the time stamps of the last read.
#include "framework/pal/tVector.h"
#include "framework/streams/iInputStream.h"

namespace nQVMSRL100 {
// Keeps what a stream stamped.
class QV_FRAMEWORK_API tTimestampRecord : public iTimestampSink {
 public:
  void setStartTime(const nQVPAL100::tSSTimeAbsolute& t0, nQVMDBG100::tStatus2& status) override;
  void setSampleInterval(const nQVPAL100::tSSTimeAbsolute& dt, nQVMDBG100::tStatus2& status) override;
  void clear();

  bool hasStartTime() const { return startTimes_ != 0; }
  bool hasSampleInterval() const { return intervals_ != 0; }
  const nQVPAL100::tSSTimeAbsolute& getStartTime() const { return t0_; }
  const nQVPAL100::tSSTimeAbsolute& getSampleInterval() const { return dt_; }

 private:
  nQVPAL100::tSSTimeAbsolute t0_{};
  nQVPAL100::tSSTimeAbsolute dt_{};
  u32 startTimes_ = 0;
  u32 intervals_ = 0;
};

class QV_FRAMEWORK_API tInputStreamReader {
 public:
  // A reader with room for `capacityBytes` (-50352 into status when it cannot allocate them).
  tInputStreamReader(iInputStream& stream, u32 capacityBytes, nQVMDBG100::tStatus2& status);

  // One read of up to `scanCount` scans. With `stamped` the stream gets the reader's timestamp sink
  // (cleared first); otherwise none. Returns the scans delivered.
  u32 read(u32 scanCount, u32 timeout, bool stamped, nQVMDBG100::tStatus2& status);

  const u16* samples() const { return buffer_.data(); }
  u32 capacity() const { return static_cast<u32>(buffer_.size() * sizeof(u16)); }
  const tTimestampRecord& timestamps() const { return stamps_; }

 private:
  iInputStream& stream_;
  nQVPAL100::tVector<u16> buffer_;
  tTimestampRecord stamps_;
};
}  // namespace nQVMSRL100
