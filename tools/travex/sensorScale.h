#pragma once
// The scale of an accessory's cold-junction sensor, as the library's sensor initializer gives it.
#include <string>

#include "framework/host/brokerObjects.h"
#include "framework/host/statusText.h"
#include "framework/mel/iAttributeRangeInitializer.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tCapabilityAttributes.h"

namespace nTravex {
// A cold-junction sensor's scale from its sensor initializer, created by the name the accessory
// channel gives: degrees = factor x volts + offset (6383, 6384). False with the reason.
inline bool sensorScale(const std::string& className, f64& factor, f64& offset, std::string& failure) {
  static constexpr u32 kIDs[] = {6383, 6384};
  static constexpr nQVTNR100::eClauseType kTypes[] = {nQVTNR100::eClauseType::f64, nQVTNR100::eClauseType::f64};
  const nQVTNR100::tSlotClauses slot{"sensor", 2, kIDs, kTypes};
  nQVMDBG100::tStatus2 status;
  tCapabilityAttributes attributes(slot, status);
  // The attributes live on the platform allocator: one that could not be made ends the run.
  if (attributes.failed() && status.isNotFatal()) status.setCode(nQVPAL100::kStatusMemoryFull);
  auto* initializer =
      status.isFatal() ? nullptr : newObjectAs<nQVMEL200::iAttributeRangeInitializer>(className.c_str(), status);
  if (initializer) initializer->initialize(&attributes, status);
  nQVMRL100::deleteThroughClass(initializer);
  if (status.isFatal() || !initializer) {
    failure = "cannot run the sensor initializer " + className + ": " + statusText(status);
    return false;
  }
  factor = static_cast<const nQVMEL200::tAttribute<f64>&>(attributes.at(0)).getDefaultValue();
  offset = static_cast<const nQVMEL200::tAttribute<f64>&>(attributes.at(1)).getDefaultValue();
  return true;
}
}  // namespace nTravex
