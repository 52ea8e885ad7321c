#pragma once
// A signal route of a task on one device: a source, one or more destinations and a modifier word,
// specified and compiled through a route-specifier strategy; when the compiled route needs them,
// its commit and uncommit operations go to the framework's collector as the owner commits and
// uncommits. The owner is the task object that manages primitive settings; device and terminal
// utilities are the owner's and must outlive the route. A route whose initialize failed has no
// strategy: every operation that needs one raises -50004 and adds no control operation.
#include "framework/mel/iItemAdder.h"
#include "framework/mel/tAttributeBase.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/orb/iObjectStream.h"
#include "framework/routing/iTerminalUtilities.h"
#include "qvtnru/experts/iRoutePlanStrategy.h"
#include "qvtnru/experts/iRoutePlanStrategyParamBlock.h"

namespace nQVTNX100 {
using tRouteName = nQVTVXS100::tCaseInsensitiveBasicString;
using tRouteNameList = nQVPAL100::tVector<tRouteName>;
using tControlOperationCollector = nQVMEL200::iItemAdder<nQVMRL100::tControlOperation>;

// Modifier words of a route.
inline constexpr u32 kSignalUnchanged = 0;
inline constexpr u32 kSignalInverted = 2;

class tRouteExpert {
 public:
  tRouteExpert() = default;
  // Destroys the strategy, after the derived parts are gone.
  virtual ~tRouteExpert();
  tRouteExpert(const tRouteExpert&) = delete;
  tRouteExpert& operator=(const tRouteExpert&) = delete;

  // The route's attribute with that ID, or null.
  virtual nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status);
  // The user-desired value of each of the route's attributes.
  virtual void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status);
  // Specify the route anew (dirty = 1) and compile it.
  virtual void routeToDestinations(const tRouteName& source, const tRouteNameList& destinations, u32 modifiers,
                                   nQVMDBG100::tStatus2& status);
  virtual void routeToDestination(const tRouteName& source, const tRouteName& destination, u32 modifiers,
                                  nQVMDBG100::tStatus2& status);
  // The compiled route's commit (uncommit) operation, when it expects one.
  virtual void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status);
  virtual void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status);

  // -50150 without a parameter block, -50004 without a device, the factory's codes; the strategy
  // is then not created. Then the strategy's initialize (-89000 for an owner that manages no
  // primitive settings) and default device; dirty = 1.
  void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                  const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                  nQVMDBG100::tStatus2& status);

  // What the owners reach directly.
  iRouteSpecifierStrategy* getStrategy() const { return strategy_; }
  u32 isDirty() const { return dirty_; }
  void setDirty(u32 dirty) { dirty_ = dirty; }
  const nQVORB100::tGUID* getDevice() const { return device_; }
  nQVMRU220::iTerminalUtilities* getTerminalUtilities() const { return utilities_; }
  // What an owner does to drop the route: the strategy's release, then dirty = 1. -50004 without
  // a strategy.
  void releaseRoute(nQVMDBG100::tStatus2& status);

 protected:
  // False under an error; false with -50004 without a strategy.
  bool hasStrategy(nQVMDBG100::tStatus2& status) const;
  // False under an error; false with -50004 without terminal utilities or device.
  bool hasUtilities(nQVMDBG100::tStatus2& status) const;
  // The strategy's modifiers, the identical-terminals error, then compile (a strategy is there).
  void compileWith(u32 modifiers, nQVMDBG100::tStatus2& status);
  // Raises at the source file of this family with the given line.
  static void raiseAt(nQVMDBG100::tStatus2& status, i32 code, i32 line);
  // The attribute's owner: the task object, when it is one.
  static void setAttributeOwner(nQVMEL200::tAttributeBase& attribute, nQVORB100::tObject* owner);

  const nQVORB100::tGUID* device_ = nullptr;
  nQVMRU220::iTerminalUtilities* utilities_ = nullptr;
  iRouteSpecifierStrategy* strategy_ = nullptr;
  u32 dirty_ = 1;
};
}  // namespace nQVTNX100
