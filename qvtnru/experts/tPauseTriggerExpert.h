#pragma once
// The pause trigger: an analog level trigger whose signal is never exported (its export route is a
// null route that exposes no attribute and does nothing) and whose input for type 10230 is "High".
#include "qvtnru/experts/tAnalogLevelTriggerExpert.h"

namespace nQVTNX100 {
class tPauseTriggerExpert : public tAnalogLevelTriggerExpert {
 public:
  // An export route with no attribute that routes, exports and commits nothing; initialize is the
  // output route's (export attribute 5653).
  class tNullOutputRouteExpert : public tOutputRouteExpert {
   public:
    tNullOutputRouteExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                           const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                           nQVMDBG100::tStatus2& status);
    ~tNullOutputRouteExpert() override = default;

    nQVMEL200::tAttributeBase* getAttribute(i32, nQVMDBG100::tStatus2&) override { return nullptr; }
    void exportUserDesiredValues(nQVORB100::iObjectWriter&, nQVMDBG100::tStatus2&) override {}
    void routeToDestinations(const tRouteName&, const tRouteNameList&, u32, nQVMDBG100::tStatus2&) override {}
    void routeToDestination(const tRouteName&, const tRouteName&, u32, nQVMDBG100::tStatus2&) override {}
    void addCommitControlOperations(tControlOperationCollector&, nQVMDBG100::tStatus2&) override {}
    void addUncommitControlOperations(tControlOperationCollector&, nQVMDBG100::tStatus2&) override {}
    void exportToDestinations(const tRouteName&, u32, nQVMDBG100::tStatus2&, const tRouteName*) override {}
  };

  tPauseTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                      const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                      u32 analogTriggerAvailable, nQVMDBG100::tStatus2& status);
  ~tPauseTriggerExpert() override = default;

  tNullOutputRouteExpert* getExportRoute() override { return &nullRoute_; }

  // Routes the trigger ("High" for 10230) to `destination`.
  void configure(tSampleTimingTypeAttribute& sampleTimingType, tAnalogTriggerSubExpert* circuit, const void* unused,
                 const tRouteName& destination, const tRouteName& exportSource, nQVMDBG100::tStatus2& status,
                 tAnalogTriggerChannelContext* channelContext);

 private:
  tNullOutputRouteExpert nullRoute_;
};
}  // namespace nQVTNX100
