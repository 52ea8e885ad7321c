#pragma once
// The settings of one compiled route or terminal operation, served by the device's routable
// registrar: the device, the selectors the route sets and the PFI lines whose output drivers it
// switches on. Serialised as the GUID, the selector count and (selector, input, inverted) each, the
// line count and the lines, then the base part.
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tVector.h"
#include "framework/routing/tRouteSearch.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tRoutingSettings final : public nQVMRL100::tPrimitiveSettings,
                                                 public virtual nQVORB100::iCloneableExternalizable {
 public:
  QV_INTERFACE(nQVMRU220::tRoutingSettings)
  tRoutingSettings() = default;
  tRoutingSettings(const tRoutingSettings& other)
      : nQVORB100::tObject(),
        nQVMRL100::tPrimitiveSettings(other),
        device(other.device),
        selectors(other.selectors),
        outputLines(other.outputLines) {}
  tRoutingSettings& operator=(const tRoutingSettings&) = default;

  // -50352 when the copy cannot get memory.
  nQVORB100::iCloneable* clone(nQVMDBG100::tStatus2& status) const override;
  void writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const override;
  // -50003 for a count beyond the input, -50352 when a list cannot grow.
  void readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) override;
  bool failed() const { return selectors.failed() || outputLines.failed(); }

  nQVORB100::tGUID device;
  nQVPAL100::tVector<tSelectorSetting> selectors;
  nQVPAL100::tVector<u32> outputLines;
};
}  // namespace nQVMRU220
