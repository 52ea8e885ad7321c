/*
 * Deletes objects through their own class. The class layer works on a plain code, so the status is
 * copied out first and written back only if changed.
 */
#include "qvtnru/support/brokerGlue.h"

namespace nQVTNR100 {
void destroyThroughClass(nQVORB100::tObject* object, i32& status) {
  if (!object) return;
  if (const nQVORB100::tClass* own = object->getClass())
    own->deleteInstance(object, status);
  else if (status >= 0)
    delete object;
}

void deleteObjectByClass(nQVORB100::tObject* object, nQVMDBG100::tStatus2& status) {
  if (!object) return;
  i32 code = status.getCode();
  destroyThroughClass(object->___ORBGetTObject(), code);
  if (code != status.getCode()) status.setCode(code);
}
}  // namespace nQVTNR100
