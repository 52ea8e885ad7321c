#pragma once
// The base of every trigger expert: the trigger-type attribute, an input route, an export route,
// the attribute look-up and the last step of the verify pass: with trigger type 10230 the default
// source is routed to the destination; another type conflicts with sample-timing type 10390
// (-200262); then the trigger signal is exported to the user's export terminals.
//
// Trigger experts are plain classes; a timing expert creates them with `new` (the platform
// allocator), owns them and deletes them through the virtual destructor.
#include "framework/mel/tAttributeEnum.h"
#include "framework/mel/tAttributeObservable.h"
#include "framework/mel/triggerAttributeValues.h"
#include "qvtnru/experts/iTriggerAttributeDescriptionSetter.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tInputRouteExpert.h"
#include "qvtnru/experts/tOutputRouteExpert.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
using tTriggerTypeAttribute = nQVMEL200::tAttributeObservable<i32>;
using tSampleTimingTypeAttribute = nQVMEL200::tAttributeEnum<nQVTVXA100::tSampleTimingType>;

using nQVTVXA100::kTriggerAnalogEdge;
using nQVTVXA100::kTriggerAnalogLevel;
using nQVTVXA100::kTriggerAnalogWindow;
using nQVTVXA100::kTriggerDigitalEdge;
using nQVTVXA100::kTriggerDigitalLevel;
using nQVTVXA100::kTriggerNone;
// The sample-timing type that admits no trigger but 10230.
inline constexpr i32 kSampleTimingOnDemand = 10390;

inline constexpr i32 kStatusTriggerWithOnDemandTiming = -200262;
inline constexpr i32 kStatusEmptyTriggerSource = -200797;

class tTriggerExpert : public iTriggerAttributeDescriptionSetter, public nQVTNR100::tPlatformObject {
 public:
  // The routes and the type attribute (state 3, value 0); with no error the attribute belongs to
  // the owner; then the export route's and the input route's initialize.
  tTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID* device,
                 const iRouteSpecifierStrategyParamBlock* paramBlock, u32 typeAttributeID, u32 exportAttributeID,
                 nQVMDBG100::tStatus2& status);
  virtual ~tTriggerExpert() = default;

  void setTypeDescription(tTriggerDescription& description) override;

  virtual tRouteExpert* getInputRoute() { return &inputRoute_; }
  virtual tOutputRouteExpert* getExportRoute() { return &exportRoute_; }

  // The type attribute, else the export route's answer, else the input route's; null under an error.
  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status);

  // The default-source routing for 10230, the sample-timing conflict, the export.
  void configure(tSampleTimingTypeAttribute& sampleTimingType, const tRouteName& defaultSource, const void* unused,
                 const tRouteName& destination, const tRouteName& exportSource, nQVMDBG100::tStatus2& status);

  tTriggerTypeAttribute& getTypeAttribute() { return type_; }
  // The type's value after its retrieval strategy.
  i32 getType(nQVMDBG100::tStatus2& status) { return type_.get(status); }

  // The attribute belongs to the owner (the task object, when it is one).
  static void own(nQVMEL200::tAttributeBase& attribute, nQVORB100::tObject* owner);

 protected:
  // -50352 for each of the three strings that failed to allocate; false under any error.
  static bool checkStrings(const tRouteName& defaultSource, const tRouteName& destination,
                           const tRouteName& exportSource, nQVMDBG100::tStatus2& status);
  // False under an error; false with -50150 when the type is none of the five accepted.
  bool acceptsType(const i32 (&accepted)[5], nQVMDBG100::tStatus2& status);
  // A copy of the shared terminal name (failed, with -50352, when it could not be built).
  static tRouteName copyTerminalName(eTerminalName name, nQVMDBG100::tStatus2& status);
  // While the type is `digitalType`: items 43 and 83 of the route's source (resolved first), item
  // 43 alone while it is the empty name.
  void describeDigitalSource(i32 digitalType, tInputRouteExpert& route, tTriggerDescription& description);
  // While the type is `digitalType`: items 43 and 83 of the enumeration attribute.
  void describeDigitalValue(i32 digitalType, nQVMEL200::tAttribute<i32>& attribute, tTriggerDescription& description);
  // False, with -200797 described by setSourceDescription, when the route's source is the empty name.
  bool hasDigitalSource(tInputRouteExpert& route, nQVMDBG100::tStatus2& status);

  tRouteExpert inputRoute_;
  tOutputRouteExpert exportRoute_;
  tTriggerTypeAttribute type_;
};
}  // namespace nQVTNX100
