#pragma once
// The device expert of a connection between a board and an accessory with per-channel
// initializers: names the accessory's cold-junction channel on its connector once, and puts an
// accessory channel expert on top of every channel expert its delegate creates.
#include "qvtnru/accessories/tDelegatingDeviceExpert.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
// The index of the first channel of connector `connector` ("Connector N"): the entries of the pin
// table before the first one whose connector name is empty or that name; all of them when none
// is; 0 without a table.
u32 connectorBaseIndex(const nQVTNR100::tBoardPinTable* pinTable, u32 connector, nQVMDBG100::tStatus2& status);

class tAccessoriesDeviceExpert : public tDelegatingDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tAccessoriesDeviceExpert)
  tAccessoriesDeviceExpert();

  // Keeps owner and the connection's store object and names the cold-junction channel.
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override;
  // -50004 without a delegate.
  nQVMEL200::iChannelExpert* createChannelExpert(const tWideString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 nQVMDBG100::tStatus2& status) override;
  void removeChannelExpert(const tWideString& name, nQVMDBG100::tStatus2& status) override;
  // The framework's verify: each channel expert's applyToNextExpert.
  void prepare(nQVMDBG100::tStatus2& status) override;
  // Each channel expert's readBackFromNextExpert.
  void commit(nQVMDBG100::tStatus2& status) override;

  // The delegate's lookups; -50004 without one.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  const tWideString& getCJCChannelName() const { return cjcChannelName_; }
  u32 getAccessoryProductID() const { return accessoryProductID_; }

 private:
  // cjcChannelName := "ai<k>"; unchanged under an error.
  void nameCJCChannel(nQVMDBG100::tStatus2& status);

  u32 accessoryProductID_ = 0;
  tWideString cjcChannelName_;
};
}  // namespace nQVTNX100
