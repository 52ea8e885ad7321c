#pragma once
// std allocator over the platform allocator. It throws inside the containers of tVector and
// tBasicString only; they catch it and set their failure mark, so nothing throws to callers.
#include <new>

#include "framework/pal/memory.h"

namespace nQVPAL100 {
template <class T>
struct tAllocator {
  using value_type = T;
  tAllocator() noexcept = default;
  template <class U>
  tAllocator(const tAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = memAllocate(n * sizeof(T), nullptr);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { memFree(p); }
  template <class U>
  bool operator==(const tAllocator<U>&) const noexcept { return true; }
};
}  // namespace nQVPAL100
