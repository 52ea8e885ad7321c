/*
 * Adds a sample count to an analog edge trigger. The count attribute is a member of this class, so
 * attribute lookup and export handle it here and leave the rest to the base class. configure
 * routes the trigger first, then hands the count to the caller and checks that the acquisition
 * type allows a reference trigger.
 */
#include "qvtnru/experts/tReferenceTriggerExpert.h"

#include "qvtnru/experts/kTerminalNames.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tReferenceTriggerExpert::tReferenceTriggerExpert(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                                                 const nQVORB100::tGUID* device,
                                                 const iRouteSpecifierStrategyParamBlock* paramBlock,
                                                 u32 analogTriggerAvailable, tStatus2& status)
    : tAnalogEdgeTriggerExpert(owner, utilities, device, paramBlock, analogTriggerAvailable, 5145, 1424, 5172, 5168,
                               5156, 5155, 5154, 5153, 8757, 5158, 5159, 5161, 5160, 6231, status),
      count_(kCountID) {
  // The count is attached to the owner only when the base class was built without a fatal error.
  if (status.isNotFatal()) own(count_, owner);
}

nQVMEL200::tAttributeBase* tReferenceTriggerExpert::getAttribute(i32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (static_cast<u32>(id) == kCountID) return &count_;
  return tAnalogEdgeTriggerExpert::getAttribute(id, status);
}

void tReferenceTriggerExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  // The base's values are written before the count, which fixes their order in the writer.
  tAnalogEdgeTriggerExpert::exportUserDesiredValues(writer, status);
  count_.exportUserDesiredValue(writer, status);
}

void tReferenceTriggerExpert::configure(tSampleTimingTypeAttribute& sampleTimingType,
                                        nQVMEL200::tAttributeEnum<nQVTVXA100::tAcquisitionType>& acquisitionType,
                                        tAnalogTriggerSubExpert* circuit, u64& count, const void*, const void*,
                                        const void*, tStatus2& status, tAnalogTriggerChannelContext* channelContext) {
  if (!acceptsType(kEdgeTriggerTypes, status)) return;
  // One terminal serves twice: as the destination of the trigger and as the source of its export.
  const tRouteName reference = copyTerminalName(eTerminalName::kAIReferenceTrigger, status);
  const tRouteName referenceExport = copyTerminalName(eTerminalName::kAIReferenceTrigger, status);
  const tRouteName software = copyTerminalName(eTerminalName::kSoftware, status);
  if (status.isNotFatal())
    tAnalogEdgeTriggerExpert::configure(sampleTimingType, circuit, channelContext, software, reference,
                                        referenceExport, status);
  // Without a trigger the count is forced to 0 and the acquisition type is not checked, so any
  // type is accepted.
  if (getType(status) == kTriggerNone) {
    count = 0;
    return;
  }
  count = count_.get(status);
  // By now the trigger is routed and `count` is written, so a caller must look at the status and
  // not at `count` to learn of this error.
  if (acquisitionType.get(status) != kAcquisitionFinite) {
    // The report names both settings in conflict, each with its current value.
    tTriggerDescription description;
    description.addPropertyEnumValue(type_.getID(), type_.getCurrentValue());
    description.addPropertyEnumValue(acquisitionType.getID(), acquisitionType.getCurrentValue());
    QVTNR_RAISE_DESC(status, kStatusReferenceTriggerNeedsFiniteAcquisition, &description);
  }
}
}  // namespace nQVTNX100
