#pragma once
// How a route expert specifies its route: the routing library's route-specifier operations, one for
// one, behind an interface, so that the experts never call the routing library themselves. Every
// operation takes the status last and returns at once when it already holds an error.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/orb/tGUID.h"
#include "framework/orb/tObject.h"
#include "framework/pal/tVector.h"

namespace nQVTNX100 {
class iRouteSpecifierStrategy : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVTNX100::iRouteSpecifierStrategy)
  using tName = nQVTVXS100::tCaseInsensitiveBasicString;
  using tNameList = nQVPAL100::tVector<tName>;
  ~iRouteSpecifierStrategy() override = default;

  // `owner` is the task's primitive-settings manager: -89000 when it is null or none.
  virtual void initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDefaultDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) = 0;
  virtual void setSource(const tName& terminal, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDestination(const tName& terminal, nQVMDBG100::tStatus2& status) = 0;
  virtual void setDestinations(const tNameList& terminals, nQVMDBG100::tStatus2& status) = 0;
  // 0: the signal passes unchanged; 2: it is inverted.
  virtual void setSignalModifiers(u32 modifiers, nQVMDBG100::tStatus2& status) = 0;
  virtual void attachAttributeToPolarity(i32 attributeID, nQVMDBG100::tStatus2& status) = 0;
  virtual void attachAttributeToSource(i32 attributeID, nQVMDBG100::tStatus2& status) = 0;
  virtual void attachAttributeToDestination(i32 attributeID, nQVMDBG100::tStatus2& status) = 0;
  virtual void setErrorOnIdenticalTerminals(u32 flag, nQVMDBG100::tStatus2& status) = 0;
  // Nonzero when the compiled route has commit and uncommit operations.
  virtual u32 expectsControlOperations(nQVMDBG100::tStatus2& status) = 0;
  virtual void compile(nQVMDBG100::tStatus2& status) = 0;
  virtual nQVMRL100::tControlOperation getCommitControlOperation(nQVMDBG100::tStatus2& status) = 0;
  virtual nQVMRL100::tControlOperation getUncommitControlOperation(nQVMDBG100::tStatus2& status) = 0;
  // Gives the compiled route up.
  virtual void release(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNX100
