// The class objects of the expert interfaces; none is registered with the broker.
#include "framework/mel/iChannelExpert.h"
#include "framework/mel/iChannelExpertScaler.h"
#include "framework/mel/iChannelTaskFacade.h"
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/iTimingExpert.h"
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/orb/tInterfaceClass.h"

namespace nQVMEL200 {
namespace {
template <class I>
const nQVORB100::tClass& interfaceClass() {
  static const nQVORB100::tInterfaceClass c(I::___classID.name, &I::___classID);
  return c;
}
}  // namespace

const nQVORB100::tClass& iChannelExpert::staticGetClass() { return interfaceClass<iChannelExpert>(); }
const nQVORB100::tClass& iChannelTaskFacade::staticGetClass() { return interfaceClass<iChannelTaskFacade>(); }
const nQVORB100::tClass& iChannelExpertScaler::staticGetClass() { return interfaceClass<iChannelExpertScaler>(); }
const nQVORB100::tClass& iTimingExpert::staticGetClass() { return interfaceClass<iTimingExpert>(); }
const nQVORB100::tClass& iDeviceExpertAccessor::staticGetClass() { return interfaceClass<iDeviceExpertAccessor>(); }
const nQVORB100::tClass& iDeviceExpert::staticGetClass() { return interfaceClass<iDeviceExpert>(); }
const nQVORB100::tClass& iControlProviderExpert::staticGetClass() { return interfaceClass<iControlProviderExpert>(); }
const nQVORB100::tClass& iWaitForNextSampleClockExpert::staticGetClass() {
  return interfaceClass<iWaitForNextSampleClockExpert>();
}
}  // namespace nQVMEL200
