#pragma once
// A device expert of a task: created by class name for a device, initialized once with the task's
// settings-manager object and the device's storage, then asked for channel experts and driven
// through the task's verification and commit.
#include "framework/mel/iChannelExpert.h"
#include "framework/mel/iDeviceExpertAccessor.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/store/IprdStorage.h"
#include "framework/store/tPrdRef.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iDeviceExpert : public virtual nQVORB100::tObject, public virtual iDeviceExpertAccessor {
  QV_INTERFACE(nQVMEL200::iDeviceExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iDeviceExpert() override = default;

  // `storage` is the device's storage object; the expert takes over the reference passed in.
  virtual void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                          nQVMDBG100::tStatus2& status) = 0;
  // The device expert of the accessory in front of the device (not owned; null: none).
  virtual void setAccessoryDeviceExpert(iDeviceExpert* accessory, nQVMDBG100::tStatus2& status) = 0;
  virtual void addObserver(iDeviceExpert* observer, nQVMDBG100::tStatus2& status) = 0;
  // The channel's expert, owned by this expert until removeChannelExpert; null when none is made.
  virtual iChannelExpert* createChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                              const tPhysicalChannelConfigurationItr& configuration,
                                              nQVMDBG100::tStatus2& status) = 0;
  virtual void removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                   nQVMDBG100::tStatus2& status) = 0;
  virtual void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) = 0;
  virtual void prepare(nQVMDBG100::tStatus2& status) = 0;
  virtual void notifyObservers(nQVMDBG100::tStatus2& status) = 0;
  virtual void commit(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
