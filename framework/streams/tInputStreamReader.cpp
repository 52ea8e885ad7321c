/*
 * Reads a stream into a buffer of 16-bit samples owned by the reader and records the time stamps
 * the stream reports. Each read passes the full buffer capacity.
 */
#include "framework/streams/tInputStreamReader.h"

#include "framework/pal/memory.h"

namespace nQVMSRL100 {
void tTimestampRecord::setStartTime(const nQVPAL100::tSSTimeAbsolute& t0, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  t0_ = t0;
  ++startTimes_;
}

void tTimestampRecord::setSampleInterval(const nQVPAL100::tSSTimeAbsolute& dt, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  dt_ = dt;
  ++intervals_;
}

void tTimestampRecord::clear() { *this = tTimestampRecord(); }

tInputStreamReader::tInputStreamReader(iInputStream& stream, u32 capacityBytes, nQVMDBG100::tStatus2& status)
    : stream_(stream) {
  // An odd size rounds up: 5 bytes give 3 samples, so capacity() is 6. An earlier fatal status is
  // kept.
  if (!buffer_.resize((capacityBytes + 1) / 2, 0) && status.isNotFatal()) status.setCode(nQVPAL100::kStatusMemoryFull);
}

u32 tInputStreamReader::read(u32 scanCount, u32 timeout, bool stamped, nQVMDBG100::tStatus2& status) {
  // Cleared even for an unstamped read, so old stamps never appear to belong to it.
  stamps_.clear();
  return stream_.read(scanCount, timeout, buffer_.data(), capacity(), stamped ? &stamps_ : nullptr, status);
}
}  // namespace nQVMSRL100
