#pragma once
// What the task knows of one physical channel of a measurement: the physical-channel names it
// stands for (at least one when the task builds it), whether the channel ends at a device (an
// endpoint) and that device's identifier, the GUID of the component it belongs to, and the
// configuration on the accessory side in front of it (its parent), if any.
#include <string_view>

#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tVector.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API tPhysicalChannelConfiguration {
 public:
  using tNameList = nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString>;

  // No names, not an endpoint, null GUID, no parent.
  tPhysicalChannelConfiguration() = default;
  tPhysicalChannelConfiguration(const tPhysicalChannelConfiguration&) = delete;
  tPhysicalChannelConfiguration& operator=(const tPhysicalChannelConfiguration&) = delete;

  // Appends a name; -50352 when it cannot be stored. Nothing under an error.
  void addPhysicalChannelName(std::u16string_view name, nQVMDBG100::tStatus2& status);
  // Marks the channel an endpoint of the device `identifier`; -50352 when it cannot be stored.
  void setEndpoint(std::u16string_view identifier, nQVMDBG100::tStatus2& status);
  void setComponentGUID(const nQVORB100::tGUID& guid) { componentGUID_ = guid; }
  // The accessory side's configuration (not owned), or null.
  void setParent(const tPhysicalChannelConfiguration* parent) { parent_ = parent; }

  const tNameList& getPhysicalChannelNameVtrRef() const { return names_; }
  bool isEndpoint() const { return endpoint_; }
  // Empty unless the channel is an endpoint.
  const nQVTVXS100::tCaseInsensitiveBasicString& getEndpointDeviceIdentifierRef() const { return endpointDevice_; }
  const nQVORB100::tGUID& getComponentGUIDRef() const { return componentGUID_; }
  const tPhysicalChannelConfiguration* getParent() const { return parent_; }

 private:
  tNameList names_;
  bool endpoint_ = false;
  nQVTVXS100::tCaseInsensitiveBasicString endpointDevice_;
  nQVORB100::tGUID componentGUID_{};
  const tPhysicalChannelConfiguration* parent_ = nullptr;
};
}  // namespace nQVMEL200
