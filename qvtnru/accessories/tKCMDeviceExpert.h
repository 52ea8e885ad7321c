#pragma once
// The device experts of KCM module channels. Each stands in front of the device expert of the
// channel behind the module (its accessory device expert): for a module channel it has that expert
// create the channel behind, then puts its own KCM channel expert in front of it. Verify and commit
// go to its own channel experts; the other requests are passed on or answered empty.
#include "qvtnru/accessories/tDelegatingDeviceExpert.h"
#include "qvtnru/accessories/tKCMChannelExpert.h"

namespace nQVTNX100 {
class tKCMDeviceExpert : public tDelegatingDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tKCMDeviceExpert)
  static constexpr i32 kStatusChannelNotSupported = -50150;

  tKCMDeviceExpert();

  // A new, unconfigured channel expert of the class this device expert makes; null (with -50352)
  // when it cannot be allocated.
  virtual tKCMChannelExpert* createChannelExpertObject(nQVMDBG100::tStatus2& status);

  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override;
  // Only the module channels "ai0", "ai1", "ao0", "cjtemp", "di0" and "do0" (-50150 for any other,
  // before anything is created); -50004 without an accessory device expert. A failing configure
  // removes the channel behind again.
  nQVMEL200::iChannelExpert* createChannelExpert(const tWideString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 nQVMDBG100::tStatus2& status) override;
  // The accessory device expert's removal first (-50004 without one), then the first own expert
  // of that name.
  void removeChannelExpert(const tWideString& name, nQVMDBG100::tStatus2& status) override;
  // Each own channel expert's applyToNextExpert, in creation order.
  void prepare(nQVMDBG100::tStatus2& status) override;
  // Each own channel expert's readBackFromNextExpert, in creation order.
  void commit(nQVMDBG100::tStatus2& status) override;

  // The accessory device expert's lookups; -50004 without one.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  tKCMChannelExpert* kcmChannelExpertAt(u32 i) const { return static_cast<tKCMChannelExpert*>(channelExpertAt(i)); }
};

// Makes tKCMAOChannelExpert's.
class tKCMAODeviceExpert : public tKCMDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tKCMAODeviceExpert)
  tKCMChannelExpert* createChannelExpertObject(nQVMDBG100::tStatus2& status) override;
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override {
    tKCMDeviceExpert::initialize(owner, storage, status);
  }
};

// Makes tKCMLP4XfirstStageAIChannelExpert's.
class tKCMLP4XfirstStageAIDeviceExpert : public tKCMDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert)
  tKCMChannelExpert* createChannelExpertObject(nQVMDBG100::tStatus2& status) override;
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override {
    tKCMDeviceExpert::initialize(owner, storage, status);
  }
};
}  // namespace nQVTNX100
