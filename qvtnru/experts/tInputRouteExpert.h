#pragma once
// A route whose source is a user attribute (a terminal name); the owner supplies the destination.
// The source is specified when the attribute is not verified or the route is dirty, and is then
// kept until the user stores a new one or the owner marks the route dirty. Where the onboard clock
// is allowed, an empty source or "OnboardClock" stands for the attribute's default.
#include "framework/mel/tAttribute.h"
#include "qvtnru/experts/tRouteExpert.h"

namespace nQVTNX100 {
class tInputRouteExpert : public tRouteExpert {
 public:
  // The source attribute with its ID, then initialize; with no error the attribute belongs to the
  // owner and the route's source follows it.
  tInputRouteExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                    const nQVORB100::tGUID* device, u32 sourceAttributeID,
                    const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status,
                    u32 allowOnboardClock);
  ~tInputRouteExpert() override = default;

  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The source (when it must be specified again), then the destination and modifiers; compiled.
  // After an error the verified flag stays clear and dirty as it was.
  virtual void configure(const tRouteName& destination, u32 modifiers, nQVMDBG100::tStatus2& status);

  // Nonzero under an error, and where the onboard clock is allowed for an empty or "OnboardClock"
  // source.
  u32 isOnboardSource(nQVMDBG100::tStatus2& status);
  // Nonzero when the source stands for the default, or denotes the same terminal as the default
  // (its resolved form once the source is verified).
  u32 usesDefaultSource(nQVMDBG100::tStatus2& status);
  // The source attribute's current value becomes its resolved form.
  void resolveSource(nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttribute<tRouteName>& getSourceAttribute() { return source_; }
  const tRouteName& getResolvedDefaultSource() const { return resolvedDefaultSource_; }
  u32 allowsOnboardClock() const { return allowOnboardClock_; }

 protected:
  nQVMEL200::tAttribute<tRouteName> source_;
  tRouteName resolvedDefaultSource_;
  u32 allowOnboardClock_;
};
}  // namespace nQVTNX100
