#pragma once
// What the demo's steps and the end-to-end tests share: objects of the library created by class
// name through the broker, and a device number no board has taken yet.
#include "framework/mrl/deleteThroughClass.h"
#include "framework/orb/tClass.h"
#include "framework/pal/iDeviceTree.h"

namespace nTravex {
// An object of the named class as T; null with the broker's code, or -89000 when it is no T (the
// object is then deleted through its class).
template <class T>
T* newObjectAs(const char* className, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
  nQVORB100::tObject* object = c ? c->newInstance(code) : nullptr;
  T* result = nQVORB100::castTo<T>(object);
  if (!result) {
    nQVMRL100::deleteThroughClass(object);
    status.setCode(code < 0 ? code : nQVORB100::kStatusWrongClass);
  }
  return result;
}

inline u32 freeDeviceNumber() {
  u32 n = 1;
  i32 code = 0;
  while (nQVPAL100::iDeviceTree::instance().getDeviceNode(n, &code)) ++n;
  return n;
}
}  // namespace nTravex
