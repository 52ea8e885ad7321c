/*
 * Reads scans through one call from either kind of input stream that a primitive's supervisor may
 * serve. attach picks the buffered or the plain stream, and read follows the matching path and
 * fills the stamps that belong to it. The stream pointers are borrowed and never freed here, so
 * detach before the supervisor goes away.
 */
#include "framework/streams/tPrimitiveStreamReader.h"

#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/iInputStream.h"
#include "framework/streams/iInputStreamPrimitiveSupervisor.h"
#include "framework/streams/tBufferInputStreamUserModeSupervisor.h"
#include "framework/vxsl/tArrayWriter2.h"

namespace nQVMSRL100 {
using nQVMDBG100::tStatus2;

namespace {
// Gathers the stamps a stream gives.
class tStampSink final : public iTimestampSink {
 public:
  explicit tStampSink(tStreamStamps& stamps) : stamps_(stamps) {}
  void setStartTime(const nQVPAL100::tSSTimeAbsolute& t0, tStatus2&) override { stamps_.t0 = t0; }
  void setSampleInterval(const nQVPAL100::tSSTimeAbsolute& dt, tStatus2&) override { stamps_.dt = dt; }

 private:
  tStreamStamps& stamps_;
};
}  // namespace

void tPrimitiveStreamReader::attach(nQVMRL100::iPrimitiveSupervisor* supervisor, tStatus2& status) {
  // Runs before the status check, so a failed attach cannot leave an earlier supervisor's stream
  // in use.
  detach();
  if (status.isFatal()) return;
  if (auto* b = nQVORB100::castTo<iBufferInputStreamPrimitiveSupervisor>(supervisor)) {
    buffered_ = b->getStream(status);
    // May be null for a supervisor of another class; read then reports rate 0 and no known start.
    user_ = nQVORB100::castTo<nQVLMSRL100::tBufferInputStreamUserModeSupervisor>(supervisor);
  } else if (auto* s = nQVORB100::castTo<iInputStreamPrimitiveSupervisor>(supervisor)) {
    stream_ = s->getStream(status);
  }
}

void tPrimitiveStreamReader::detach() {
  buffered_ = nullptr;
  stream_ = nullptr;
  user_ = nullptr;
}

u32 tPrimitiveStreamReader::read(u32 scans, u32 scanBytes, u32 timeoutMs, u8* data, tStreamStamps& stamps,
                                 tStatus2& status) {
  // Cleared before the checks, so a failed read leaves no stamps from an earlier one.
  stamps = {};
  if (status.isFatal()) return 0;
  if (!found()) {
    status.setCode(kStatusNoStream);
    return 0;
  }
  const u32 bytes = scans * scanBytes;  // the caller holds room for them, so no overflow
  if (buffered_) {
    nQVVXSL100::tVirtualWriter2<nQVVXSL100::tArrayWriter2<u8>, u8> writer(data, bytes);
    const u32 n = buffered_->read(0, scans, 0, 0, timeoutMs, &writer, nullptr, status);
    stamps.buffered = true;
    stamps.rate = user_ ? user_->getAggregatesPerSecond() : 0.0;
    // Asked after the read, so a start that comes while the read waits can still be reported.
    stamps.started = user_ && user_->getAcquisitionStart(stamps.acquisitionStartNs);
    return n;
  }
  tStampSink sink(stamps);
  return stream_->read(scans, timeoutMs, data, bytes, &sink, status);
}
}  // namespace nQVMSRL100
