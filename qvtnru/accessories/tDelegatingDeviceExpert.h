#pragma once
// What the accessory and connection device experts share: the delegate (the device expert behind
// them), the observers, the channel experts they created on top of the delegate's, the owner and
// the store object of their device.
#include "framework/mel/iDeviceExpert.h"
#include "framework/pal/tVector.h"
#include "qvtnru/experts/tChannelExpert.h"

namespace nQVTNX100 {
class tDelegatingDeviceExpert : public virtual nQVMEL200::iDeviceExpert {
 public:
  QV_INTERFACE(nQVTNX100::tDelegatingDeviceExpert)
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;

  explicit tDelegatingDeviceExpert(const char* source) : source_(source) {}
  // Destroys the channel experts; the delegate and the observers stay.
  ~tDelegatingDeviceExpert() override;
  tDelegatingDeviceExpert(const tDelegatingDeviceExpert&) = delete;
  tDelegatingDeviceExpert& operator=(const tDelegatingDeviceExpert&) = delete;

  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* expert, nQVMDBG100::tStatus2& status) override;
  void addObserver(nQVMEL200::iDeviceExpert* observer, nQVMDBG100::tStatus2& status) override;
  // The delegate's, when there is one.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  void notifyObservers(nQVMDBG100::tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, nQVMDBG100::tStatus2&) override { return nullptr; }

  nQVMEL200::iDeviceExpert* getDelegate() const { return delegate_; }
  nQVORB100::tObject* getOwner() const { return owner_; }
  const nPRD::IprdObjectEZPtr& getStorage() const { return storage_; }
  u32 channelExpertCount() const { return static_cast<u32>(channelExperts_.size()); }
  tChannelExpert* channelExpertAt(u32 i) const { return channelExperts_.begin()[i]; }

 protected:
  // Takes a reference of its own to the store object, dropping the one held so far.
  void keepStorage(const nPRD::IprdObjectEZPtr& storage) { storage_ = storage; }
  // The delegate, or null with -50004.
  nQVMEL200::iDeviceExpert* requireDelegate(nQVMDBG100::tStatus2& status) const;
  // The delegate's lookups; null under an error, -50004 without a delegate.
  nQVMEL200::iAttribute* delegateAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) const;
  nQVMEL200::iAttribute* delegateAttribute(u32 id, nQVMDBG100::tStatus2& status) const;
  // The delegate's expert for the parent position of `configuration`; null under an error.
  nQVMEL200::iChannelExpert* createDelegateChannelExpert(const tWideString& name,
                                                        const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                        nQVMDBG100::tStatus2& status) const;
  // The delegate's removal on a status of its own, merged into `status`: the first error stays.
  void undoDelegateChannelExpert(const tWideString& name, nQVMDBG100::tStatus2& status) const;
  // Appends a new channel expert and makes it the parent of `next`. When the list cannot grow the
  // expert is destroyed, the delegate's expert removed again, and null returned with -50352.
  nQVMEL200::iChannelExpert* adopt(tChannelExpert* expert, nQVMEL200::iChannelExpert* next, const tWideString& name,
                                   nQVMDBG100::tStatus2& status);
  // Destroys the first own channel expert of that name (case-insensitive); false when there is none.
  bool destroyChannelExpert(const tWideString& name);
  // -50352 at `line` when an append to the channel-expert list ever failed.
  void reportFailedAppend(i32 line, nQVMDBG100::tStatus2& status) const;
  static void destroy(tChannelExpert* expert);

  nQVMEL200::iDeviceExpert* delegate_ = nullptr;
  nQVPAL100::tVector<nQVMEL200::iDeviceExpert*> observers_;
  nQVPAL100::tVector<tChannelExpert*> channelExperts_;
  nQVORB100::tObject* owner_ = nullptr;
  nPRD::IprdObjectEZPtr storage_;
  const char* source_;
};
}  // namespace nQVTNX100
