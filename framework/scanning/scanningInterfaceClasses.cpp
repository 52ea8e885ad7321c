// The class objects of the accessory-scanning interfaces; none is registered with the broker.
#include "framework/orb/tInterfaceClass.h"
#include "framework/scanning/iAccessoryControlOperationSequence.h"
#include "framework/scanning/iSynchronousScanningMaster.h"
#include "framework/scanning/iSynchronousScanningProtocol.h"
#include "framework/scanning/iTrackHoldProtocol.h"

namespace nQVSCI100 {
// The class object is a function-local static: the first call builds it, once even if several
// threads arrive together, and later calls return the same object, so its address can serve as
// identity.
const nQVORB100::tClass& iSynchronousScanningProtocol::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
const nQVORB100::tClass& iTrackHoldProtocol::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
const nQVORB100::tClass& iSynchronousScanningMaster::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
// The static belongs to this function alone, so bodies that read the same still give each
// interface its own object.
const nQVORB100::tClass& iAccessoryControlOperationSequence::staticGetClass() {
  static const nQVORB100::tInterfaceClass c(___classID.name, &___classID);
  return c;
}
}  // namespace nQVSCI100
