/*
 * Steps to a parent configuration by allocating a new iterator, leaving the current one where it
 * is.
 */
#include "framework/mel/tPhysicalChannelConfigurationItr.h"

#include "framework/mel/melStatus.h"
#include "framework/pal/memory.h"

namespace nQVMEL200 {
// Being noexcept matters: the new expression then tests for null and skips the constructor, which
// makes the caller's null check work.
void* tPhysicalChannelConfigurationItr::operator new(std::size_t size) noexcept {
  return nQVPAL100::memAllocate(size, nullptr);
}
void tPhysicalChannelConfigurationItr::operator delete(void* p) noexcept { nQVPAL100::memFree(p); }

tPhysicalChannelConfigurationItr* tPhysicalChannelConfigurationItr::getParentPhysicalChannelConfigurationItr(
    nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  auto* parent = new tPhysicalChannelConfigurationItr(configuration_ ? configuration_->getParent() : nullptr);
  if (!parent) QV_MEL_RAISE(status, nQVPAL100::kStatusMemoryFull);
  return parent;
}
}  // namespace nQVMEL200
