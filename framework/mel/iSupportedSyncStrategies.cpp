// The class object of the synchronisation-strategies interface; not registered with the broker.
#include "framework/mel/iSupportedSyncStrategies.h"

#include "framework/orb/tInterfaceClass.h"

namespace nQVMEL200 {
const nQVORB100::tClass& iSupportedSyncStrategies::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
}  // namespace nQVMEL200
