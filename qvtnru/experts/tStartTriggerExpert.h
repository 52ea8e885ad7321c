#pragma once
// The start trigger: an analog edge trigger with a start delay (6230) in the unit its delay units
// (6344) select: sample-clock periods (10286), seconds (10364) or ticks of the delay timebase
// (10304). The verify pass turns the delay into timebase ticks within the board's limits and
// writes back the delay the granted ticks represent.
#include "qvtnru/experts/tAnalogEdgeTriggerExpert.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusDelayWithConflict = -200436;
inline constexpr i32 kStatusDelayTimebaseUnknown = -200149;
inline constexpr i32 kStatusDelayBelowMinimum = -200333;
inline constexpr i32 kStatusDelayAboveMaximum = -200334;

// Delay units.
inline constexpr i32 kDelayInSamplePeriods = 10286;
inline constexpr i32 kDelayInSeconds = 10364;
inline constexpr i32 kDelayInTicks = 10304;

// A tick count rounded up to a whole tick, except within 1e-8 above one; clamped to
// [0, 4294967295]; NaN gives 0.
u32 roundDelayTicks(f64 ticks);

class tStartTriggerExpert : public tAnalogEdgeTriggerExpert {
 public:
  static constexpr u32 kDelayID = 6230;
  static constexpr u32 kDelayUnitsID = 6344;

  tStartTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                      const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                      u32 analogTriggerAvailable, nQVMDBG100::tStatus2& status);
  ~tStartTriggerExpert() override = default;

  // Delay, delay units, then the analog edge trigger's.
  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status);
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status);
  // The rate whose period is the delay: sampleRate / delay for sample periods, 1 / delay for
  // seconds; unset for ticks, and for sample periods while the sample rate is unset.
  nQVTNR100::f64k& getDelayRate(nQVTNR100::f64k& out, const nQVTNR100::f64k& sampleRate,
                                nQVMDBG100::tStatus2& status);

  // Routes the trigger ("Software" for 10230) to `destination`; `conflictAttribute` (may be null)
  // excludes a delay; `delayTicks` receives the delay in ticks of the delay timebase.
  void configure(tSampleTimingTypeAttribute& sampleTimingType, tAnalogTriggerSubExpert* circuit,
                 const nQVTNR100::f64k& sampleRate, const nQVTNR100::f64k& delayTimebaseRate,
                 nQVMEL200::tAttribute<nQVMEL200::tWideString>* conflictAttribute, u32 minimumDelayTicks,
                 u32 maximumDelayTicks, u32& delayTicks, const void* unused, const tRouteName& destination,
                 const tRouteName& exportSource, nQVMDBG100::tStatus2& status,
                 tAnalogTriggerChannelContext* channelContext);

  nQVMEL200::tAttribute<f64>& getDelayAttribute() { return delay_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDigitalWidthUnits>& getDelayUnitsAttribute() { return delayUnits_; }

 private:
  // -200436 when a delay or its units are set; false when the caller stops.
  bool checkConflict(nQVMEL200::tAttribute<nQVMEL200::tWideString>* conflictAttribute, nQVMDBG100::tStatus2& status);
  void settleDelay(const nQVTNR100::f64k& sampleRate, const nQVTNR100::f64k& delayTimebaseRate, u32 minimumDelayTicks,
                   u32 maximumDelayTicks, u32& delayTicks, nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttribute<f64> delay_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tDigitalWidthUnits> delayUnits_;
};
}  // namespace nQVTNX100
