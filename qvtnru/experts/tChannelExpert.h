#pragma once
// The base of every expert of a channel's chain: the channel's name, the owner that created the
// expert, and the links to the expert in front (parent) and behind (next). Interface queries walk
// the chain; lookups, export and the expert's own interfaces are the derived experts'.
#include "framework/mel/iAttributeRangeInitializer.h"
#include "framework/mel/iChannelExpert.h"

namespace nQVTNX100 {
class tChannelExpert : public virtual nQVMEL200::iChannelExpert {
 public:
  QV_INTERFACE(nQVTNX100::tChannelExpert)
  tChannelExpert() = default;
  // -50352 when the name cannot be stored; the expert is usable all the same.
  tChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                 nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status);
  ~tChannelExpert() override;
  tChannelExpert(const tChannelExpert&) = delete;
  tChannelExpert& operator=(const tChannelExpert&) = delete;

  void setParentExpert(nQVMEL200::iChannelExpert* parent) override { parent_ = parent; }
  nQVORB100::tObject* queryInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  nQVORB100::tObject* queryParentInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // Replaces name, owner and next, whatever the status holds.
  void initialize(const nQVTVXS100::tCaseInsensitiveBasicString& name, nQVORB100::tObject* owner,
                  nQVMEL200::iChannelExpert* next, nQVMDBG100::tStatus2& status) override;

  // Tags an error with the channel's name (report item 0) unless its description already names a
  // channel or a device; the code never changes.
  void addChannelNameToStatus(nQVMDBG100::tStatus2& status) const {
    if (status.isFatal()) tagWithChannelName(status);
  }

  const nQVTVXS100::tCaseInsensitiveBasicString& getName() const { return name_; }
  nQVORB100::tObject* getOwner() const { return owner_; }
  nQVMEL200::iChannelExpert* getParentExpert() const { return parent_; }
  nQVMEL200::iChannelExpert* getNextExpert() const { return next_; }

 protected:
  void tagWithChannelName(nQVMDBG100::tStatus2& status) const;

  nQVTVXS100::tCaseInsensitiveBasicString name_;
  nQVORB100::tObject* owner_ = nullptr;
  nQVMEL200::iChannelExpert* parent_ = nullptr;
  nQVMEL200::iChannelExpert* next_ = nullptr;
};

// Report-item usages that name the subject of an error.
inline constexpr i32 kReportUsageChannelName = 0;
inline constexpr i32 kReportUsageDevice = 1;

// A new instance of `c` as an attribute range initializer. -89000 when it is none (the instance is
// deleted again through its class); whatever the broker reports stays, such as -88306 for an
// abstract class. Null on every failure.
nQVMEL200::iAttributeRangeInitializer* createAttributeRangeInitializer(const nQVORB100::tClass& c, i32& status);
}  // namespace nQVTNX100
