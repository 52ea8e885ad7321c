#pragma once
// Root of every broker object. Classes are identified by the address of their static class ID; a
// cast by class ID answers the sub-object of that class, or null.
#include <new>

#include "framework/pal/memory.h"

namespace nQVORB100 {
class tObject;
class tClass;

struct tClassID {
  const char* name;
  void* (*cast)(tObject*);
};

template <class T>
void* castThunk(tObject* o) {
  return static_cast<void*>(dynamic_cast<T*>(o));
}

class QV_FRAMEWORK_API tObject {
 public:
  static inline const tClassID ___classID{"nQVORB100::tObject", &castThunk<tObject>};
  virtual ~tObject() = default;

  void* ___CPPKRLDynamicCast(const tClassID* id) { return id ? id->cast(this) : nullptr; }
  const void* ___CPPKRLDynamicCast(const tClassID* id) const {
    return id ? id->cast(const_cast<tObject*>(this)) : nullptr;
  }
  // The registered class of the object's dynamic type; null for classes never registered.
  virtual const tClass* getClass() const { return nullptr; }
  tObject* ___ORBGetTObject() { return this; }

  // Objects live on the platform allocator; a failed allocation yields null, never an exception.
  static void* operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
  static void* operator new(std::size_t, void* p) noexcept { return p; }
  static void operator delete(void* p) noexcept { nQVPAL100::memFree(p); }
  static void operator delete(void*, void*) noexcept {}
};

template <class T>
T* castTo(tObject* o) {
  return o ? static_cast<T*>(o->___CPPKRLDynamicCast(&T::___classID)) : nullptr;
}
template <class T>
const T* castTo(const tObject* o) {
  return o ? static_cast<const T*>(o->___CPPKRLDynamicCast(&T::___classID)) : nullptr;
}

// A cast kept for the object it was made for, made again only for another object: for a path that
// casts the same object over and over (a cast between libraries compares class names).
template <class T>
class tCachedCast {
 public:
  T* of(tObject* o) {
    if (o != from_ || !o) {
      from_ = o;
      cast_ = castTo<T>(o);
    }
    return cast_;
  }

 private:
  tObject* from_ = nullptr;
  T* cast_ = nullptr;
};
}  // namespace nQVORB100

// Inside an interface or abstract base: its class ID.
#define QV_INTERFACE(...) \
 public:                  \
  static inline const ::nQVORB100::tClassID ___classID{#__VA_ARGS__, &::nQVORB100::castThunk<__VA_ARGS__>};
// Inside a class that can be registered: its class ID and getClass.
#define QV_CLASS(...)     \
  QV_INTERFACE(__VA_ARGS__) \
  const ::nQVORB100::tClass* getClass() const override { return ::nQVORB100::tClass::forID(&___classID); }
