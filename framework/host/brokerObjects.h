#pragma once
// Objects of the library created by class name through the broker, the framework's collector of
// control operations, and a device number no board has taken yet.
#include <string>
#include <vector>

#include "framework/mel/iItemAdder.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/orb/tClass.h"
#include "framework/pal/iDeviceTree.h"

namespace nQVMHST100 {
// An object of the named class, cast by `cast`(object, class); null with the broker's code, or
// -89000 when the cast gives nothing (the object is then deleted through its class).
template <class T, class Cast>
T* newCastObject(const char* className, nQVMDBG100::tStatus2& status, Cast cast) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
  nQVORB100::tObject* object = c ? c->newInstance(code) : nullptr;
  T* result = object ? cast(object, *c) : nullptr;
  if (!result) {
    nQVMRL100::deleteThroughClass(object);
    status.setCode(code < 0 ? code : nQVORB100::kStatusWrongClass);
  }
  return result;
}

// An object of the named class as T.
template <class T>
T* newObjectAs(const char* className, nQVMDBG100::tStatus2& status) {
  return newCastObject<T>(className, status,
                          [](nQVORB100::tObject* o, const nQVORB100::tClass&) { return nQVORB100::castTo<T>(o); });
}

// An object of the named class as that class itself (a class of the library the host knows only by
// its header), cast through the class's registered ID.
template <class T>
T* newObjectOfClass(const char* className, nQVMDBG100::tStatus2& status) {
  return newCastObject<T>(className, status, [](nQVORB100::tObject* o, const nQVORB100::tClass& c) {
    return static_cast<T*>(o->___CPPKRLDynamicCast(c.getClassID()));
  });
}

// The framework's collector of control operations: keeps them in the order given.
class tOperationCollector final : public nQVMEL200::iItemAdder<nQVMRL100::tControlOperation> {
 public:
  void add(const nQVMRL100::tControlOperation& item, nQVMDBG100::tStatus2& status) override {
    if (status.isNotFatal()) items.push_back(item);
  }
  std::vector<nQVMRL100::tControlOperation> items;
};

// A device number no board has taken yet.
inline u32 freeDeviceNumber() {
  u32 n = 1;
  i32 code = 0;
  while (nQVPAL100::iDeviceTree::instance().getDeviceNode(n, &code)) ++n;
  return n;
}
}  // namespace nQVMHST100
