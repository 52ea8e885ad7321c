/*
 * Puts a concrete route specifier behind the abstract strategy interface, so that a caller can set
 * up, compile and release a route without knowing the routing library's class. The specifier is a
 * direct member, which ties its lifetime to the strategy and needs no separate allocation. Callers
 * initialize with an owner, describe the route, compile it and then ask for its control
 * operations.
 */
#pragma once
// The library's route-specifier strategy: one route specifier of the routing library, to which
// every operation is forwarded unchanged; initialize first casts its owner to the task's
// primitive-settings manager.
#include "framework/orb/tClass.h"
#include "framework/routing/routeCompiler.h"
#include "qvtnru/experts/iRoutePlanStrategy.h"

namespace nQVTNX100 {
class tMRURouteSpecifierStrategy : public virtual iRouteSpecifierStrategy {
 public:
  QV_CLASS(nQVTNX100::tMRURouteSpecifierStrategy)
  tMRURouteSpecifierStrategy() = default;
  ~tMRURouteSpecifierStrategy() override = default;
  // Neither copy operation exists, so a specifier bound to an owner's manager cannot be duplicated
  // through its strategy; pass the strategy by pointer or reference.
  tMRURouteSpecifierStrategy(const tMRURouteSpecifierStrategy&) = delete;
  tMRURouteSpecifierStrategy& operator=(const tMRURouteSpecifierStrategy&) = delete;

  void initialize(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status) override;
  void setDefaultDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) override;
  void setSource(const tName& terminal, nQVMDBG100::tStatus2& status) override;
  void setDestination(const tName& terminal, nQVMDBG100::tStatus2& status) override;
  void setDestinations(const tNameList& terminals, nQVMDBG100::tStatus2& status) override;
  void setSignalModifiers(u32 modifiers, nQVMDBG100::tStatus2& status) override;
  void attachAttributeToPolarity(i32 attributeID, nQVMDBG100::tStatus2& status) override;
  void attachAttributeToSource(i32 attributeID, nQVMDBG100::tStatus2& status) override;
  void attachAttributeToDestination(i32 attributeID, nQVMDBG100::tStatus2& status) override;
  void setErrorOnIdenticalTerminals(u32 flag, nQVMDBG100::tStatus2& status) override;
  u32 expectsControlOperations(nQVMDBG100::tStatus2& status) override;
  void compile(nQVMDBG100::tStatus2& status) override;
  nQVMRL100::tControlOperation getCommitControlOperation(nQVMDBG100::tStatus2& status) override;
  nQVMRL100::tControlOperation getUncommitControlOperation(nQVMDBG100::tStatus2& status) override;
  void release(nQVMDBG100::tStatus2& status) override;

  // Read-only access; the reference is valid only while this strategy exists.
  const nQVMRU220::tRouteSpecifier& getRouteSpecifier() const { return specifier_; }

 private:
  nQVMRU220::tRouteSpecifier specifier_;
};
}  // namespace nQVTNX100
