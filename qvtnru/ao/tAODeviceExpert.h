#pragma once
// The device expert every analog-output channel of the catalogue names: a facade that finds the
// device's board and hands every call to its delegate, tDeprecatedAODeviceExpert. Without a
// delegate (initialize failed or never ran) every forwarded operation raises -50004 and answers
// null where it returns a pointer.
#include "framework/mel/iDeviceExpert.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
class tAODeviceExpert : public virtual nQVMEL200::iDeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tAODeviceExpert)
  tAODeviceExpert() = default;
  ~tAODeviceExpert() override;
  tAODeviceExpert(const tAODeviceExpert&) = delete;
  tAODeviceExpert& operator=(const tAODeviceExpert&) = delete;

  // Finds the board by the stored product ID, creates the delegate and initializes it with its own
  // storage reference. The caller's reference is released on every path. A second call replaces
  // the delegate.
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                  nQVMDBG100::tStatus2& status) override;
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* accessory, nQVMDBG100::tStatus2& status) override;
  void addObserver(nQVMEL200::iDeviceExpert* observer, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iChannelExpert* createChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 nQVMDBG100::tStatus2& status) override;
  void removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  void prepare(nQVMDBG100::tStatus2& status) override;
  void notifyObservers(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  const nQVTNR100::tBoardDescriptor* getBoardDescriptor() const { return boardDescriptor_; }
  nQVMEL200::iDeviceExpert* getDelegate() const { return delegate_; }

 private:
  // The delegate, or null with -50004 (also null under an error).
  nQVMEL200::iDeviceExpert* forwardTo(nQVMDBG100::tStatus2& status) const;

  const nQVTNR100::tBoardDescriptor* boardDescriptor_ = nullptr;
  nQVMEL200::iDeviceExpert* delegate_ = nullptr;
};

// The class the board catalogue names; the facade's behaviour under its own class.
class tTNAODeviceExpert : public tAODeviceExpert {
 public:
  QV_CLASS(nQVTNX100::tTNAODeviceExpert)
};
}  // namespace nQVTNX100
