#pragma once
// Creating an object by class with a verified cast, and deleting an object through its own class.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"

namespace nQVTNR100 {
// Deletes `object` through its registered class (an object of no registered class is deleted
// directly). The destroy function keeps the status rule: nothing under an error.
void destroyThroughClass(nQVORB100::tObject* object, i32& status);

// A new object of `c` as a T, or null. -89000 (an error already there stays) when the broker gives
// no object or one that is not a T; such an object is deleted through its class on a scratch
// status that is merged into `status`.
template <class T>
T* newInstanceAs(const nQVORB100::tClass& c, i32& status) {
  if (status < 0) return nullptr;
  nQVORB100::tObject* object = c.newInstance(status);
  if (object && status >= 0) {
    if (T* result = nQVORB100::castTo<T>(object)) return result;
  }
  nQVPAL100::storeCode(status, nQVORB100::kStatusWrongClass);
  if (object) {
    i32 scratch = 0;
    destroyThroughClass(object, scratch);
    nQVPAL100::mergeCode(status, scratch);
  }
  return nullptr;
}
template <class T>
T* newInstanceAs(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  i32 code = 0;
  T* result = newInstanceAs<T>(c, code);
  status.setCode(code);
  return result;
}

// Nothing for null; otherwise the object's class deletes it (tClass::deleteInstance).
void deleteObjectByClass(nQVORB100::tObject* object, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
