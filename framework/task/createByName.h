#pragma once
// Objects the task creates by class name through the broker.
#include "framework/dbg/tStatus2.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/orb/tClass.h"

namespace nQVMTSK100 {
// An object of the named class as T; null with the broker's code, or -89000 when it is not a T
// (the object is then destroyed through its class).
template <class T>
T* createAs(const char* className, nQVORB100::tObject*& object, nQVMDBG100::tStatus2& status) {
  object = nullptr;
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
  object = c ? c->newInstance(code) : nullptr;
  T* result = object ? nQVORB100::castTo<T>(object) : nullptr;
  if (!result) {
    nQVMRL100::deleteThroughClass(object);
    object = nullptr;
    status.setCode(code < 0 ? code : nQVORB100::kStatusWrongClass);
  }
  return result;
}
}  // namespace nQVMTSK100
