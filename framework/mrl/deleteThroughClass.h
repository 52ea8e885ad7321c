#pragma once
// Deleting a broker object through its own class (its registered destroy function), or directly
// when its class is not registered.
#include "framework/orb/tClass.h"

namespace nQVMRL100 {
inline void deleteThroughClass(nQVORB100::tObject* object) {
  if (!object) return;
  if (const nQVORB100::tClass* c = object->getClass()) {
    i32 code = 0;
    c->deleteInstance(object, code);
  } else {
    delete object;
  }
}
}  // namespace nQVMRL100
