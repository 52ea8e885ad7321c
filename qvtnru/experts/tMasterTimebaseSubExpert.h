#pragma once
// The board's timebases: the master timebase (source 4931, routed to "MasterTimebase", rate 5269)
// and the sample-clock timebase derived from it by the master divisor 4869 (source 4872, edge 6380,
// rate 4867), checked against the timing record's internal timebases and routed to the task's
// sample-clock timebase terminal.
#include "framework/mel/tAttribute.h"
#include "qvtnru/experts/tTimebaseSubExpert.h"

namespace nQVTNX100 {
class tInputRouteExpert;
class tEdgeInvertableInputRouteExpert;

class tMasterTimebaseSubExpert : public tTimebaseSubExpert {
 public:
  QV_CLASS(nQVTNX100::tMasterTimebaseSubExpert)
  static constexpr u32 kMasterSourceID = 4931;
  static constexpr u32 kMasterRateID = 5269;
  static constexpr u32 kTimebaseSourceID = 4872;
  static constexpr u32 kTimebaseEdgeID = 6380;
  static constexpr u32 kMasterDivisorID = 4869;

  tMasterTimebaseSubExpert();
  ~tMasterTimebaseSubExpert() override;

  // Builds both routes; a route that cannot be allocated stays null (-50352), and every operation
  // that needs it is then -50004.
  void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                  const nQVORB100::tGUID* device, const nQVTNR100::tBoardTimebaseDescriptor* timingRecord,
                  const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status) override;
  // The routes' attributes first, then 4867, 4869 and 5269.
  nQVMEL200::iAttribute* getAttribute(i32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  void verifyMasterTimebase(nQVMDBG100::tStatus2& status) override;
  nQVTNR100::f64k getMasterTimebaseRate(nQVMDBG100::tStatus2& status) override;
  nQVTNR100::f64k calculateTimebaseRate(nQVMDBG100::tStatus2& status) override;
  void verify(u32 defaultDivisor, const nQVTVXS100::tCaseInsensitiveBasicString& destination,
              nQVMDBG100::tStatus2& status, u32 useMasterTimebase, u32 releaseOnly) override;
  nQVTNR100::f64k getTimebaseRate(nQVMDBG100::tStatus2& status) override;
  // Master timebase route, then sample-clock timebase route; uncommit in the reverse order.
  void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) override;

  tInputRouteExpert* getMasterTimebaseRoute() const { return masterTimebaseRoute; }
  tEdgeInvertableInputRouteExpert* getTimebaseRoute() const { return timebaseRoute; }
  u32 isMasterRateKnown() const { return masterRateKnown; }
  u32 isTimebaseRateKnown() const { return timebaseRateKnown; }

 private:
  // Routes the sample-clock timebase from the master-timebase terminal of divisor d; false when the
  // timing record names none for d.
  bool routeFromDivisor(u32 d, const nQVTVXS100::tCaseInsensitiveBasicString& destination,
                        nQVMDBG100::tStatus2& status);
  // The divisor for a default source: the user's, the one the user's rate implies, or the default.
  // False after a report.
  bool chooseDivisor(u32 defaultDivisor, u32& k, nQVMDBG100::tStatus2& status);
  void verifyDefaultSource(u32 defaultDivisor, const nQVTVXS100::tCaseInsensitiveBasicString& destination,
                           nQVMDBG100::tStatus2& status);
  void verifyInternalSource(u32 d, const nQVTVXS100::tCaseInsensitiveBasicString& destination,
                            nQVMDBG100::tStatus2& status);
  void reportMasterRateConflict(nQVMDBG100::tStatus2& status);
  void checkMasterTimebaseDivisor(u32 k, nQVMDBG100::tStatus2& status);
  bool isListedDivisor(u32 k) const;
  f64 baseRate() const;

  nQVMEL200::tAttribute<f64> masterRateAttribute;
  u32 masterRateKnown = 0;
  tInputRouteExpert* masterTimebaseRoute = nullptr;
  nQVMEL200::tAttribute<f64> timebaseRateAttribute;
  u32 timebaseRateKnown = 0;
  nQVMEL200::tAttribute<u32> masterDivisorAttribute;
  tEdgeInvertableInputRouteExpert* timebaseRoute = nullptr;
};
}  // namespace nQVTNX100
