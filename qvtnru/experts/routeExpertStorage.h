#pragma once
// Route experts that an expert owns through a pointer, on the platform allocator: null with -50352
// when there is no storage (the status passed first; the constructor's own arguments follow).
#include <utility>

#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
template <class R, class... A>
R* newRouteExpert(nQVMDBG100::tStatus2& status, A&&... constructorArguments) {
  void* mem = nQVPAL100::memAllocate(sizeof(R), nullptr);
  if (!mem) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  return ::new (mem) R(std::forward<A>(constructorArguments)...);
}

template <class R>
void deleteRouteExpert(R* route) {
  if (!route) return;
  route->~R();
  nQVPAL100::memFree(route);
}
}  // namespace nQVTNX100
