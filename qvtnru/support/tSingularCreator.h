#pragma once
// A reserver that owns one object while reserved: reserve creates it on the platform allocator
// (-50352 when it cannot), unreserve destroys it.
#include <new>

#include "framework/pal/memory.h"
#include "qvtnru/support/iReserver.h"
#include "qvtnru/support/raise.h"

namespace nQVMRTB100 {
template <class T>
class tSingularCreator : public iReserver {
 public:
  tSingularCreator() = default;
  ~tSingularCreator() override { destroy(); }
  tSingularCreator(const tSingularCreator&) = delete;
  tSingularCreator& operator=(const tSingularCreator&) = delete;

  void reserve(nQVMDBG100::tStatus2& status) override {
    if (status.isFatal()) return;
    destroy();
    i32 code = 0;
    void* mem = _memNewUsingCRT(sizeof(T), memoryFlags_, &code);
    if (!mem) {
      QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
      return;
    }
    created_ = ::new (mem) T();
  }
  void unreserve(nQVMDBG100::tStatus2&) override { destroy(); }

  T* get() const { return created_; }

 private:
  void destroy() {
    if (!created_) return;
    T* object = created_;
    created_ = nullptr;
    object->~T();
    _memDeleteUsingCRT(object);
  }
  u32 memoryFlags_ = 0;
  T* created_ = nullptr;
};
}  // namespace nQVMRTB100
