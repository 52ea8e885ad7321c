#pragma once
// The device expert of an accessory with connection information (or of a board that is its own
// accessory): for every channel a connection channel expert on top of the one its delegate, the
// board's device expert, creates. Everything else goes to the delegate or does nothing.
#include "qvtnru/accessories/tDelegatingDeviceExpert.h"

namespace nQVTNX100 {
class tConnectionExpert : public tDelegatingDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tConnectionExpert)
  tConnectionExpert();

  // Keeps owner and storage whatever the status holds.
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override;
  // The board record comes from the delegate's caps provider: -50004 without a delegate, -89000
  // when it offers none.
  nQVMEL200::iChannelExpert* createChannelExpert(const tWideString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 nQVMDBG100::tStatus2& status) override;
  void removeChannelExpert(const tWideString& name, nQVMDBG100::tStatus2& status) override;
  void prepare(nQVMDBG100::tStatus2&) override {}
  void commit(nQVMDBG100::tStatus2&) override {}

  // Both lookups are the delegate's two-argument one; null under an error or without a delegate.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNX100
