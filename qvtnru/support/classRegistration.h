#pragma once
// Registration of the library's classes with the object broker: the generic create and destroy
// functions, the abstract ones, and creation by name with a verified cast.
#include <new>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"
#include "kRegisteredClassNames.h"
#include "qvtnru/support/brokerGlue.h"

namespace nQVTNR100 {
// Generic create: nothing under an error; storage from the platform allocator; default construction.
template <class T>
nQVORB100::tObject* createInstance(i32& status) {
  if (status < 0) return nullptr;
  void* mem = _memNewUsingCRT(sizeof(T), 0, &status);
  if (!mem) return nullptr;
  T* object = ::new (mem) T();
  return static_cast<nQVORB100::tObject*>(object);
}
// The shared destroy function of the registrations: the object's deleting destructor, unless the
// status holds an error or the object is null. destroyInstance is its older name.
void destroyRegisteredObject(nQVORB100::tObject* object, i32& status);
inline constexpr auto& destroyInstance = destroyRegisteredObject;
// Abstract classes and interfaces refuse creation and destruction with -88306.
nQVORB100::tObject* createAbstract(i32& status);
void destroyAbstract(nQVORB100::tObject* object, i32& status);

// A concrete (or abstract, with null functions) implementation known to the library by name.
struct tClassImplementationEntry {
  const char* name;
  nQVORB100::tCreateFunction create;
  nQVORB100::tDestroyFunction destroy;
  const nQVORB100::tClassID* id;
};
#define QVTNR_CONCRETE_CLASS(name, ...) \
  ::nQVTNR100::tClassImplementationEntry{name, &::nQVTNR100::createInstance<__VA_ARGS__>, &::nQVTNR100::destroyRegisteredObject, &__VA_ARGS__::___classID}
#define QVTNR_ABSTRACT_CLASS(name, ...) \
  ::nQVTNR100::tClassImplementationEntry{name, nullptr, nullptr, &__VA_ARGS__::___classID}

// The implementations built so far; a registered name without one is still to come.
extern const tClassImplementationEntry kClassImplementations[];
extern const u32 kClassImplementationCount;
const tClassImplementationEntry* findClassImplementation(const char* name);
// The implementation of the class at `registeredIndex` in kRegisteredClassNames, or null.
const tClassImplementationEntry* classImplementationAt(u32 registeredIndex);

// Registers (or withdraws, in reverse order) every built class of a start-up group.
void registerClassGroup(eRegistrationGroup group);
void withdrawClassGroup(eRegistrationGroup group);
// Registers or withdraws one class by its index in kRegisteredClassNames.
void registerClassAt(u32 index);
void withdrawClassAt(u32 index);
bool isClassRegisteredAt(u32 index);

// Create by name and cast: the interface, or null with -89000 when the object is not one (the
// object is then destroyed through its class, on a fresh status merged into `status`).
template <class T>
T* createByName(const char* name, i32& status) {
  if (status < 0) return nullptr;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(name, status);
  if (!c) {
    nQVPAL100::storeCode(status, nQVORB100::kStatusWrongClass);
    return nullptr;
  }
  return newInstanceAs<T>(*c, status);
}
template <class T>
T* createByName(const char* name, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  T* result = createByName<T>(name, code);
  status.setCode(code);
  return result;
}
}  // namespace nQVTNR100
