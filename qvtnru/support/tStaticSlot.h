#pragma once
// Storage for a static object that start-up constructs and teardown destroys. The slot itself is
// trivial (zero-initialised, no constructor or destructor of its own), so no object's life depends
// on the order of static initialisation or on the run-time's exit list. The object is reached only
// while it lives: a use before start-up or after teardown halts the process.
#include <new>
#include <utility>

#include "framework/pal/memory.h"

namespace nQVTNR100 {
template <class T>
class tStaticSlot {
 public:
  template <class... A>
  T& construct(A&&... args) {
    T* p = ::new (static_cast<void*>(storage_)) T(std::forward<A>(args)...);
    live_ = true;
    return *p;
  }
  void destroy() {
    if (live_) {
      storage().~T();
      live_ = false;
    }
  }
  bool live() const { return live_; }
  T& get() {
    if (!live_) nQVPAL100::palHalt("a start-up object is used while it does not live");
    return *std::launder(reinterpret_cast<T*>(storage_));
  }
  const T& get() const { return const_cast<tStaticSlot*>(this)->get(); }
  // The storage as a T, for binding a reference before start-up builds the object.
  T& storage() { return *reinterpret_cast<T*>(storage_); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

  alignas(T) unsigned char storage_[sizeof(T)] = {};
  bool live_ = false;
};
}  // namespace nQVTNR100
