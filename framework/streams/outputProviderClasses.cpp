// The class objects of the output-side expert interfaces; none is registered with the broker.
#include "framework/orb/tInterfaceClass.h"
#include "framework/streams/iOutputProviderExpert.h"
#include "framework/streams/iTerminalProviderExpert.h"

namespace nQVMSEL200 {
const nQVORB100::tClass& iOutputProviderExpert::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
const nQVORB100::tClass& iTerminalProviderExpert::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
}  // namespace nQVMSEL200
