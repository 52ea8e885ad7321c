/*
 * Stands in for a channel's scanning protocol with preset answers and a record of the notices it
 * receives. Queries read the fields filled by the answer setters, notices write separate fields,
 * and neither side affects the other.
 */
#include "framework/scanning/tSynchronousScanningProtocol.h"

#include "framework/pal/memory.h"

namespace nQVSCI100 {
namespace {
constexpr const char* kComponent = "qvsciu";
}  // namespace

tSynchronousScanningProtocol::tSynchronousScanningProtocol(nQVMDBG100::tStatus2&) {}

void tSynchronousScanningProtocol::setChannelName(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                  nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // A name that is itself in the failed state is reported like a failed copy, and assign is then
  // not tried.
  if (name.failed() || !channelName_.assign(name.view())) QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
}

bool tSynchronousScanningProtocol::isAccessoryScanning(nQVMDBG100::tStatus2& status) {
  // false can mean either not scanning or an incoming error, so the caller tells them apart by the
  // status.
  return status.isNotFatal() && scanning_;
}

const nQVTVXS100::tCaseInsensitiveBasicString& tSynchronousScanningProtocol::getKey(nQVMDBG100::tStatus2& status) {
  // The return type is a reference, so the error answer must be a lasting object: noKey_, which is
  // never assigned here.
  return status.isFatal() ? noKey_ : key_;
}

const nQVTVXS100::tCaseInsensitiveBasicString& tSynchronousScanningProtocol::getPredecessorKey(
    nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? noKey_ : predecessorKey_;
}

f64 tSynchronousScanningProtocol::getMinimumInterval(nQVMDBG100::tStatus2& status) {
  return status.isFatal() ? 0.0 : minimumInterval_;
}

void tSynchronousScanningProtocol::setInterval(f64 seconds, nQVMDBG100::tStatus2& status) {
  // Not compared with minimumInterval_: with a minimum of 1.0, a notice of 0.5 is kept as 0.5.
  if (status.isNotFatal()) interval_ = seconds;
}

void tSynchronousScanningProtocol::setChannelOffset(u32 byteOffset, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) channelOffset_ = byteOffset;
}

void tSynchronousScanningProtocol::setDataFormat(u32 format, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) dataFormat_ = format;
}

bool tSynchronousScanningProtocol::setKeys(std::u16string_view key, std::u16string_view predecessorKey) {
  // true only when both keys were stored.
  return key_.assign(key) && predecessorKey_.assign(predecessorKey);
}
}  // namespace nQVSCI100
