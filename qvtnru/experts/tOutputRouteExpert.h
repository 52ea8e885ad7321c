#pragma once
// An export route: the owner supplies the source (an internal signal), the destinations come from a
// user attribute (a list of terminal names). A destination that is the signal's native terminal gets
// a terminal operation (its output driver switched on) instead of a route. Registered by name.
#include "framework/mel/tAttribute.h"
#include "framework/orb/tClass.h"
#include "framework/routing/terminalOperation.h"
#include "qvtnru/experts/tRouteExpert.h"

namespace nQVTNX100 {
class tOutputRouteExpert : public tRouteExpert, public virtual nQVORB100::tObject {
 public:
  QV_CLASS(nQVTNX100::tOutputRouteExpert)
  // Export attribute ID 0 until initialize.
  tOutputRouteExpert() = default;
  ~tOutputRouteExpert() override = default;

  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The terminal operation's, then the route's.
  void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;

  // The export attribute gets its ID, the route its strategy (tRouteExpert::initialize); the
  // attribute then belongs to the owner and the route's destinations follow it; the terminal
  // operation is set up on the owner (-89000 when it manages no primitive settings).
  virtual void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                          const nQVORB100::tGUID* device, u32 exportAttributeID,
                          const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status);
  // Routes the source to the export attribute's destinations, empty ones dropped; the attribute's
  // current value becomes the resolved names. A destination that is `nativeTerminal` (may be null)
  // is served by the terminal operation.
  virtual void exportToDestinations(const tRouteName& source, u32 modifiers, nQVMDBG100::tStatus2& status,
                                    const tRouteName* nativeTerminal = nullptr);
  // The name the analog-input experts use.
  void exportSignal(const tRouteName& source, u32 modifiers, nQVMDBG100::tStatus2& status,
                    const tRouteName* nativeTerminal = nullptr) {
    exportToDestinations(source, modifiers, status, nativeTerminal);
  }

  nQVMEL200::tAttribute<tRouteNameList>& getExportAttribute() { return export_; }
  const nQVMRU230::tTerminalOperationSpecifier& getTerminalOperation() const { return terminalOperation_; }

 protected:
  nQVMEL200::tAttribute<tRouteNameList> export_;
  nQVMRU230::tTerminalOperationSpecifier terminalOperation_;
};
}  // namespace nQVTNX100
