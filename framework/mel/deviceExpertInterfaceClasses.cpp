// The class objects of the device-expert interfaces; none is registered with the broker.
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/orb/tInterfaceClass.h"

namespace nQVMEL200 {
namespace {
template <class I>
const nQVORB100::tClass& interfaceClass() {
  static const nQVORB100::tInterfaceClass c(I::___classID.name, &I::___classID);
  return c;
}
}  // namespace

const nQVORB100::tClass& iDeviceExpertAccessor::staticGetClass() { return interfaceClass<iDeviceExpertAccessor>(); }
const nQVORB100::tClass& iDeviceExpert::staticGetClass() { return interfaceClass<iDeviceExpert>(); }
const nQVORB100::tClass& iControlProviderExpert::staticGetClass() { return interfaceClass<iControlProviderExpert>(); }
}  // namespace nQVMEL200
