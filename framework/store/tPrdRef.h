#pragma once
// A counted reference to a store object: copying takes a reference, destruction releases it.
#include <utility>

#include "framework/store/IprdStorage.h"

namespace nPRD {
template <class T>
class tPrdRef {
 public:
  tPrdRef() = default;
  // Takes a new reference to `object`.
  explicit tPrdRef(T* object) : p_(object) {
    if (p_) p_->addRef();
  }
  tPrdRef(const tPrdRef& o) : tPrdRef(o.p_) {}
  tPrdRef(tPrdRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  tPrdRef& operator=(tPrdRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~tPrdRef() { reset(); }

  // Adopts a reference the caller already holds (as an out parameter hands it over).
  static tPrdRef adopt(T* object) {
    tPrdRef r;
    r.p_ = object;
    return r;
  }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->release();
  }
  // Releases what is held and answers the slot an operation fills with a new reference.
  T** out() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};
}  // namespace nPRD

namespace nPRD {
using IprdObjectEZPtr = tPrdRef<IprdObject>;
}  // namespace nPRD
