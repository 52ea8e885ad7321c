// The class object of the terminal-provider interface; it is not registered with the broker.
#include "framework/orb/tInterfaceClass.h"
#include "framework/streams/iTerminalProviderExpert.h"

namespace nQVMSEL200 {
const nQVORB100::tClass& iTerminalProviderExpert::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
}  // namespace nQVMSEL200
