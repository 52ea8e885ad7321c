#pragma once
// Storage for a static object that start-up constructs and teardown destroys. The slot itself is
// trivial (zero-initialised, no constructor or destructor of its own), so no object's life depends
// on the order of static initialisation or on the run-time's exit list.
#include <new>
#include <utility>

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
      get().~T();
      live_ = false;
    }
  }
  bool live() const { return live_; }
  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }
  const T& get() const { return *std::launder(reinterpret_cast<const T*>(storage_)); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

  alignas(T) unsigned char storage_[sizeof(T)] = {};
  bool live_ = false;
};
}  // namespace nQVTNR100
