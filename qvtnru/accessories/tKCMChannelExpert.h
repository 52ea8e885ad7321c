#pragma once
// The base of the experts of a KCM module channel: the first link of the channel's chain, in front
// of the expert of the channel behind the module (a board channel or a second module). It knows the
// module type and the module channel's row of the module table, answers its own attributes before
// the rest of the chain, and runs the module channel's range initializer on them.
#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/accessories/kKCMModuleTable.h"
#include "qvtnru/experts/tScalingChannelExpert.h"

namespace nQVTNX100 {
class tKCMChannelExpert : public tScalingChannelExpert {
 public:
  QV_INTERFACE(nQVTNX100::tKCMChannelExpert)
  static constexpr u32 kHiddenAttributeID = 6389;  // never answered, not even by the next expert
  using tWideString = nQVTVXS100::tCaseInsensitiveBasicString;

  tKCMChannelExpert() = default;
  ~tKCMChannelExpert() override = default;

  // The next expert's answer; null under an error.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // Null for 6389; the own attribute, else the next expert's.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  // Links the chain and looks the module channel up: the first name of the configuration (an empty
  // name list is -50004), its index and row for the module type. The storage reference passed in
  // is released on every path.
  virtual void configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage, nQVMEL200::iChannelExpert* next,
                         const tWideString& name, const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                         u32 moduleType, nQVMDBG100::tStatus2& status);
  // The device expert's verify: settings down the chain, in the next expert's units.
  virtual void applyToNextExpert(nQVMDBG100::tStatus2& status) = 0;
  // The device expert's commit: the next expert's settled values, in the module's units.
  virtual void readBackFromNextExpert(nQVMDBG100::tStatus2& status) = 0;

  // The own attributes only, as the module channel's initializer sees them.
  nQVMEL200::iAttributeProvider& ownAttributes() { return provider_; }
  u32 getModuleType() const { return moduleType_; }
  const tWideString& getModuleChannelName() const { return moduleChannelName_; }
  u32 getModuleChannelIndex() const { return moduleChannelIndex_; }
  const tKCMModuleChannelEntry* getModuleChannelRow() const { return moduleChannelRow_; }
  const nPRD::IprdObjectEZPtr& getStorage() const { return storage_; }

 protected:
  // The attribute of that ID among the expert's own; null under an error.
  virtual nQVMEL200::tAttributeBase* getOwnAttribute(u32 id, nQVMDBG100::tStatus2& status) = 0;
  // Runs the range initializer the module channel's row names on the own attributes; nothing
  // without a row. The initializer is deleted on a status of its own whose outcome is dropped.
  void runModuleInitializer(nQVMDBG100::tStatus2& status);
  // The owner as every attribute's owner, while the status holds no error.
  void takeOwnership(nQVMEL200::tAttributeBase* const* attributes, u32 count, nQVMDBG100::tStatus2& status) const;

  nQVMDBG100::tStatus2 constructionStatus_;
  nPRD::IprdObjectEZPtr storage_;
  u32 moduleType_ = 0;
  tWideString moduleChannelName_;
  u32 moduleChannelIndex_ = 0xFFFFFFFF;
  const tKCMModuleChannelEntry* moduleChannelRow_ = nullptr;

 private:
  class tOwnAttributes : public nQVMEL200::iAttributeProvider {
   public:
    explicit tOwnAttributes(tKCMChannelExpert& expert) : expert_(expert) {}
    nQVMEL200::tAttributeBase* getAttribute(u32, u32, nQVMDBG100::tStatus2&) override { return nullptr; }
    nQVMEL200::tAttributeBase* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
      return expert_.getOwnAttribute(id, status);
    }

   private:
    tKCMChannelExpert& expert_;
  };
  tOwnAttributes provider_{*this};
};

// The next expert's attribute `id` as a T attribute: null when it has none; null with -89000 when
// it is of another class. Nothing under an error.
template <class T>
nQVMEL200::tAttribute<T>* nextAttributeOf(nQVMEL200::iChannelExpert* next, u32 id, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !next) return nullptr;
  nQVMEL200::iAttribute* found = next->getAttribute(id, status);
  if (!found || status.isFatal()) return nullptr;
  auto* typed = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(found);
  if (!typed) status.setCode(nQVORB100::kStatusWrongClass);
  return typed;
}

// Sets the next expert's attribute through the attribute layer, unless it already holds the value
// as its user-desired value (state 2) and has no committal strategy.
template <class T>
void pushToNextAttribute(nQVMEL200::tAttribute<T>* next, const T& value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !next) return;
  if (next->getState() == nQVMEL200::kStateUserDesired && next->getUserDesiredValue() == value &&
      !next->getCommittalStrategy())
    return;
  next->set(value, status);
}
}  // namespace nQVTNX100
