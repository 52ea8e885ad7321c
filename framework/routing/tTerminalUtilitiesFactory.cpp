/*
 * Builds the terminal utilities in memory from the framework's allocator and returns that memory
 * to it, so what createTerminalUtilities returns must go to destroyTerminalUtilities and not to
 * delete.
 */
#include "framework/routing/tTerminalUtilitiesFactory.h"

#include <new>

#include "framework/pal/memory.h"
#include "framework/routing/tTerminalUtilities.h"

namespace nQVMRU220 {
// The kind and the device name are ignored.
iTerminalUtilities* tTerminalUtilitiesFactory::createTerminalUtilities(u32, const nQVPAL100::tWString&,
                                                                       nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  void* memory = nQVPAL100::memAllocate(sizeof(tTerminalUtilities), nullptr);
  if (!memory) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  return new (memory) tTerminalUtilities();
}

void tTerminalUtilitiesFactory::destroyTerminalUtilities(iTerminalUtilities* utilities, nQVMDBG100::tStatus2&) {
  if (!utilities) return;
  // Placement new built the object, so its destructor must be called by hand before the storage is
  // freed.
  utilities->~iTerminalUtilities();
  nQVPAL100::memFree(utilities);
}
}  // namespace nQVMRU220
