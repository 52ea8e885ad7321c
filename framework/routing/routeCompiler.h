#pragma once
// The routing library's route specifier: a source, one or more destinations, a modifier word and the
// identical-terminals flag, compiled by the route search on the default device's topography into one
// primitive of the task, which the device's routable registrar serves. A route without destinations
// (the empty name, an empty list) drives nothing and has no control operations. A compile with
// nothing changed since the last one that succeeded (names as spelled, modifiers, flag, default
// device, hardware configuration) reuses that route plan and only hands the settings over again.
// Each operation returns at once under an error; the specifier counts every call it receives, for
// tests.
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/routing/tRouteSearch.h"
#include "framework/routing/tRoutingPrimitive.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tRouteSpecifier {
 public:
  enum eCall : u32 {
    kInitialize,
    kSetDefaultDevice,
    kSetSource,
    kSetDestination,
    kSetDestinations,
    kSetSignalModifiers,
    kAttachAttributeToPolarity,
    kAttachAttributeToSource,
    kAttachAttributeToDestination,
    kSetErrorOnIdenticalTerminals,
    kExpectsControlOperations,
    kCompile,
    kGetCommitControlOperation,
    kGetUncommitControlOperation,
    kRelease,
    kCallKinds
  };
  using tName = nQVTVXS100::tCaseInsensitiveBasicString;
  using tNameList = nQVPAL100::tVector<tName>;

  tRouteSpecifier() : search_(topographies_) {}
  // Gives the compiled route up.
  ~tRouteSpecifier() = default;
  tRouteSpecifier(const tRouteSpecifier&) = delete;
  tRouteSpecifier& operator=(const tRouteSpecifier&) = delete;

  // The task's manager, which receives the compiled route; it must outlive the specifier.
  void initialize(iPrimitiveSettingsManager& manager, nQVMDBG100::tStatus2& status);
  // Names without a device part are on this device.
  void setDefaultDevice(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  // Each string or list that cannot be copied is -50352.
  void setSource(const tName& terminal, nQVMDBG100::tStatus2& status);
  // One destination; the empty name is none.
  void setDestination(const tName& terminal, nQVMDBG100::tStatus2& status);
  void setDestinations(const tNameList& terminals, nQVMDBG100::tStatus2& status);
  // 2 inverts the signal; every other word passes it unchanged.
  void setSignalModifiers(u32 modifiers, nQVMDBG100::tStatus2& status);
  // The attributes the route's parts follow; kept, not read.
  void attachAttributeToPolarity(i32 attributeID, nQVMDBG100::tStatus2& status);
  void attachAttributeToSource(i32 attributeID, nQVMDBG100::tStatus2& status);
  void attachAttributeToDestination(i32 attributeID, nQVMDBG100::tStatus2& status);
  void setErrorOnIdenticalTerminals(u32 flag, nQVMDBG100::tStatus2& status);
  // Nonzero while a compiled route drives something.
  u32 expectsControlOperations(nQVMDBG100::tStatus2& status);
  // Searches the route and hands it to the manager (or passes the change). -50004 before
  // initialize; the search's codes (-89101, -89102, -89103, -89105), the hardware configuration's
  // and the manager's pass through, and the route compiled before is then given up.
  void compile(nQVMDBG100::tStatus2& status);
  // {primitive ID, 1} and {primitive ID, 4}; the ID is 0xFFFFFFFF while nothing is compiled.
  nQVMRL100::tControlOperation getCommitControlOperation(nQVMDBG100::tStatus2& status);
  nQVMRL100::tControlOperation getUncommitControlOperation(nQVMDBG100::tStatus2& status);
  // Takes the compiled route back from the manager.
  void release(nQVMDBG100::tStatus2& status);

  u32 callCount(eCall call) const { return call < kCallKinds ? calls_[call] : 0; }
  const nQVORB100::tGUID& getDefaultDevice() const { return device_; }
  const tName& getSource() const { return source_; }
  const tNameList& getDestinations() const { return destinations_; }
  u32 getSignalModifiers() const { return modifiers_; }
  u32 getErrorOnIdenticalTerminals() const { return errorOnIdenticalTerminals_; }
  i32 getAttachedAttribute(eCall attach) const;
  // The route compiled last: its chains and selector settings (empty when it drives nothing).
  const tRoute& getRoute() const { return route_; }
  const tRoutingPrimitive& getPrimitive() const { return primitive_; }

 private:
  bool enter(eCall call, nQVMDBG100::tStatus2& status) {
    ++calls_[call];
    return status.isNotFatal();
  }
  void dropRoute(nQVMDBG100::tStatus2& status);
  // Whether the plan of the last compile still fits the route's settings and the device table.
  bool planHolds() const;

  u32 calls_[kCallKinds] = {};
  tDeviceTopographies topographies_;
  tRouteSearch search_;
  tRoutingPrimitive primitive_;
  tRoutingSettings settings_;
  tRoute route_;
  nQVORB100::tGUID device_;
  tName source_;
  tNameList destinations_;
  u32 modifiers_ = kModifierNone;
  u32 errorOnIdenticalTerminals_ = 0;
  i32 attached_[3] = {};
  bool expects_ = false;
  // The route plan in route_ and settings_ was searched from the source, destinations and modifiers as
  // they stand, at this generation of the hardware configuration; the setters clear it when they
  // change a value.
  bool planned_ = false;
  u64 plannedConfiguration_ = 0;
};
}  // namespace nQVMRU220
