#pragma once
// Objects on the platform allocator: a failed allocation gives null and -50352 (allocation failure
// injection reaches every such path), never an exception.
#include <new>
#include <utility>

#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
// A base whose objects `new` places on the platform allocator: null when it fails (the caller
// raises -50352), never an exception; `delete` gives the memory back to it.
struct tPlatformObject {
  static void* operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
  static void operator delete(void* p) noexcept { nQVPAL100::memFree(p); }
};

// Constructs a T from `args`; null with -50352 raised when there is no memory. The constructor runs
// whatever `status` holds (constructors of the platform's objects look at it themselves).
template <class T, class... A>
T* newPlatformObject(nQVMDBG100::tStatus2& status, A&&... args) {
  void* mem = nQVPAL100::memAllocate(sizeof(T), nullptr);
  if (!mem) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  return ::new (mem) T(std::forward<A>(args)...);
}

// Destroys and frees *p (through its virtual destructor where it has one) and nulls it.
template <class T>
void deletePlatformObject(T*& p) {
  if (!p) return;
  T* object = p;
  p = nullptr;
  object->~T();
  nQVPAL100::memFree(object);
}
}  // namespace nQVTNR100
