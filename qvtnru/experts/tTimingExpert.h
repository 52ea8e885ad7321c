#pragma once
// The base of every timing expert: the sample-clock rate (4932) and divisor (6379), the sample-clock
// input route (source 6226, edge 4865), the timebase sub-expert named by the board's timing record,
// an optional export route for an onboard timebase and the route parameter block that every route
// of the expert and its derived class is built with. `verify` turns a requested sample-clock rate
// into a divisor of the timebase within the caller's limits; `selectDivisor` narrows the board's
// timebase divisor list for a requested rate.
//
// Without its timebase sub-expert or sample-clock route (a creation that failed, or a device GUID of
// all zeros) `verify` and both control-operation collections are -50004, `selectDivisor` without
// the timebase sub-expert too; the look-ups and exports skip the missing parts.
#include "framework/mel/iTimingExpert.h"
#include "framework/mel/tAttribute.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/experts/tEdgeInvertableInputRouteExpert.h"
#include "qvtnru/experts/tMRURoutePlanStrategyParamBlock.h"
#include "qvtnru/experts/tOutputRouteExpert.h"
#include "qvtnru/experts/tTimebaseSubExpert.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
class tTimingExpert : public virtual nQVMEL200::iTimingExpert, public virtual nQVORB100::tObject {
 public:
  QV_CLASS(nQVTNX100::tTimingExpert)
  using tRound = u32 (*)(f64);
  static constexpr u32 kRateID = 4932;
  static constexpr u32 kDivisorID = 6379;
  static constexpr u32 kSampleClockSourceID = 6226;
  static constexpr u32 kSampleClockEdgeID = 4865;
  static constexpr u32 k20MHzTimebaseExportID = 5719;
  static constexpr u32 kReferenceClockExportID = 8814;

  tTimingExpert();
  ~tTimingExpert() override;
  tTimingExpert(const tTimingExpert&) = delete;
  tTimingExpert& operator=(const tTimingExpert&) = delete;

  // Builds the parts: -50150 without a board record; a part that cannot be allocated stays null.
  // `owner` manages the task's primitive settings and owns the attributes.
  virtual void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                          const nQVORB100::tGUID& deviceGUID, const nQVTNR100::tBoardDescriptor* board,
                          nQVMDBG100::tStatus2& status);
  // Timebase sub-expert, sample-clock route, export route; uncommit in the reverse order.
  virtual void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status);
  virtual void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status);
  // Routes the sample clock to `destination` and settles divisor and rate: the divisor `round` gives
  // for the timebase and requested rate, within [minDivisor, maxDivisor], unless the user set one;
  // the rate the board then produces. `outRate` (may be null) receives the rate; `outSourceAttribute`
  // (may be null) the sample-clock source for an external sample clock, else null.
  virtual void verify(u32 minDivisor, u32 maxDivisor, const tRouteName& destination, nQVMDBG100::tStatus2& status,
                      nQVMEL200::tAttribute<tRouteName>** outSourceAttribute, nQVTNR100::f64k* outRate,
                      tRound round, u32 releaseOnly);

  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // The timebase sub-expert's, the sample-clock route's, the export route's, then 4932 and 6379.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  nQVORB100::tObject* getTimingSource(nQVMDBG100::tStatus2& status) override;
  void resetState(nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;

  // Narrows [*begin, *end) of the timing record's divisor list (a null pointer, or one to null,
  // stands for the whole list) to the divisors d that give `rate` as timebase / (d x k) with k in
  // [minFactor, maxFactor]; the bounds are written back. The result is the first divisor left.
  // Inline: a host that drives the library's timing expert calls it too.
  u32 selectDivisor(const nQVTNR100::f64k& rate, f64 minFactor, f64 maxFactor, nQVMDBG100::tStatus2& status,
                    const u32** begin, const u32** end);

  const nQVTNR100::tBoardDescriptor* getBoardRecord() const { return boardRecord; }
  const nQVTNR100::tBoardTimebaseDescriptor* getTimingRecord() const { return timingRecord; }
  const nQVORB100::tGUID& getDevice() const { return device; }
  const u32* getDivisorsBegin() const { return divisorsBegin; }
  const u32* getDivisorsEnd() const { return divisorsEnd; }
  tTimebaseSubExpert* getTimebaseSubExpert() const { return timebaseSubExpert; }
  nQVMEL200::tAttribute<f64>& getRateAttribute() { return rateAttribute; }
  nQVMEL200::tAttribute<u32>& getDivisorAttribute() { return divisorAttribute; }
  u32 isRateKnown() const { return rateKnown; }
  u32 isExternalSampleClock() const { return externalSampleClock; }
  // Set before each verify: 1 when the sample-clock route does not use its default source.
  void setExternalSampleClock(u32 external) { externalSampleClock = external; }
  tEdgeInvertableInputRouteExpert* getSampleClockRoute() const { return sampleClockRoute; }
  tOutputRouteExpert* getTimebaseExportRoute() const { return timebaseExportRoute; }
  const tRouteName* getTimebaseExportTerminal() const { return timebaseExportTerminal; }
  const iRouteSpecifierStrategyParamBlock* getRouteParamBlock() const { return routeParamBlock; }

 protected:
  const nQVTNR100::tBoardDescriptor* boardRecord = nullptr;
  const nQVTNR100::tBoardTimebaseDescriptor* timingRecord = nullptr;
  nQVMRU220::iTerminalUtilities* terminalUtilities = nullptr;
  nQVORB100::tGUID device;
  const u32* divisorsBegin = nullptr;
  const u32* divisorsEnd = nullptr;
  tTimebaseSubExpert* timebaseSubExpert = nullptr;
  nQVMEL200::tAttribute<f64> rateAttribute;
  u32 rateKnown = 0;
  nQVMEL200::tAttribute<u32> divisorAttribute;
  u32 externalSampleClock = 0;
  // The highest rate a sample rate the user did not set may ask for; a derived class that holds the
  // default to what its scan allows sets it before `verify`. Unset: no bound.
  nQVTNR100::f64k defaultRateCeiling;
  tEdgeInvertableInputRouteExpert* sampleClockRoute = nullptr;
  tOutputRouteExpert* timebaseExportRoute = nullptr;
  const tRouteName* timebaseExportTerminal = nullptr;
  tMRURouteSpecifierStrategyParamBlock* routeParamBlock = nullptr;

 private:
  void createTimebaseSubExpert(nQVMDBG100::tStatus2& status);
  void createTimebaseExportRoute(nQVORB100::tObject* owner, nQVMDBG100::tStatus2& status);
  // Divisor and rate from the timebase; false when nothing more may be stored.
  bool verifyDerivedClock(u32 minDivisor, u32 maxDivisor, tRound round, nQVMDBG100::tStatus2& status);
  void checkNamedTimebase(nQVMDBG100::tStatus2& status);
  void reportRateConflict(nQVMDBG100::tStatus2& status);
};

inline u32 tTimingExpert::selectDivisor(const nQVTNR100::f64k& rate, f64 minFactor, f64 maxFactor,
                                        nQVMDBG100::tStatus2& status, const u32** begin, const u32** end) {
  if (status.isFatal() || isMissing(timebaseSubExpert, status)) return 0;
  const nQVTNR100::f64k timebase = timebaseSubExpert->getMasterTimebaseRate(status);
  const u32* lo = begin && *begin ? *begin : divisorsBegin;
  const u32* hi = end && *end ? *end : divisorsEnd;
  // An empty range has no divisor to give.
  if (!lo || !hi || hi <= lo) {
    isMissing(nullptr, status);
    return 0;
  }
  const auto close = [](f64 a, f64 b) { return nQVTNR100::tTolerantDouble::equalWithin(a, b, 1e-7); };
  if (rate.known) {
    const f64 v = status.isFatal() ? 0.0 : rate.value;
    if (!timebase.known) {
      hi = lo + 1;
    } else {
      const f64 tb = timebase.value;
      const f64 slowestOfLast = tb / (static_cast<f64>(*(hi - 1)) * maxFactor);
      const f64 fastestOfFirst = tb / (static_cast<f64>(*lo) * minFactor);
      if (slowestOfLast > v && !close(slowestOfLast, v)) {
        lo = hi - 1;
      } else if (v > fastestOfFirst && !close(v, fastestOfFirst)) {
        hi = lo + 1;
      } else {
        const auto usable = [&](u32 d) {
          const f64 slowest = tb / (static_cast<f64>(d) * maxFactor);
          const f64 fastest = tb / (static_cast<f64>(d) * minFactor);
          return (slowest < v || close(slowest, v)) && (fastest > v || close(fastest, v));
        };
        const u32* first = lo;
        while (first < hi && !usable(*first)) ++first;
        if (first < hi) lo = first;
        for (const u32* last = hi; last > lo; --last) {
          if (usable(*(last - 1))) {
            hi = last;
            break;
          }
        }
      }
    }
  }
  if (begin) *begin = lo;
  if (end) *end = hi;
  return *lo;
}
}  // namespace nQVTNX100
