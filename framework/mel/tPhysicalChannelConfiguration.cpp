/*
 * Copies the caller's text into strings the configuration owns and turns a failed copy into a
 * status.
 */
#include "framework/mel/tPhysicalChannelConfiguration.h"

#include "framework/mel/melStatus.h"
#include "framework/pal/memory.h"

namespace nQVMEL200 {
void tPhysicalChannelConfiguration::addPhysicalChannelName(std::u16string_view name, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVTVXS100::tCaseInsensitiveBasicString copy(name);
  // A constructor cannot return an error, so the copy's failure mark is tested before the move.
  if (copy.failed() || !names_.push_back(std::move(copy))) QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

void tPhysicalChannelConfiguration::setEndpoint(std::u16string_view identifier, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!endpointDevice_.assign(identifier)) {
    QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Set last, so a failed first call leaves the channel a non-endpoint.
  endpoint_ = true;
}
}  // namespace nQVMEL200
