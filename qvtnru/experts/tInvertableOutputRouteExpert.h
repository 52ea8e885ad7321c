#pragma once
// An export route whose inversion follows a polarity attribute: active low (10096) passes the
// signal unchanged on a natively inverted route and inverts it on any other; every other polarity
// the other way round.
#include "framework/mel/signalAttributeValues.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/experts/tOutputRouteExpert.h"

namespace nQVTNX100 {
class tInvertableOutputRouteExpert : public tOutputRouteExpert {
 public:
  // The polarity attribute, then initialize; with no error the attribute belongs to the owner and
  // the route's polarity follows it.
  tInvertableOutputRouteExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                               const nQVORB100::tGUID* device, u32 exportAttributeID, u32 polarityAttributeID,
                               const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status,
                               u32 nativeInverted);
  ~tInvertableOutputRouteExpert() override = default;

  nQVMEL200::tAttributeBase* getAttribute(i32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // exportToDestinations with the polarity's modifier and no native terminal.
  virtual void exportWithPolarity(const tRouteName& source, nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tPolarity>& getPolarityAttribute() { return polarity_; }
  u32 isNativelyInverted() const { return nativeInverted_; }

 protected:
  nQVMEL200::tAttributeEnum<nQVTVXA100::tPolarity> polarity_;
  u32 nativeInverted_;
};
}  // namespace nQVTNX100
