#pragma once
// The channel expert an accessory with per-channel initializers puts on top of the board's: it owns
// the channel's role on the accessory (6432 the cold-junction channel, 6385, 6436 the sensor's
// initializer class, 7506), runs the accessory's channel initializer on them when configured, and
// hands the task the input of the expert behind it.
#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/tAttribute.h"
#include "framework/mel/tPhysicalChannelConfiguration.h"
#include "framework/store/tPrdRef.h"
#include "framework/streams/iInputProviderExpert.h"
#include "qvtnru/experts/tChannelExpert.h"

namespace nQVTNX100 {
class tAccessoriesChannelExpert : public tChannelExpert, public virtual nQVMSEL200::iInputProviderExpert {
 public:
  QV_CLASS(nQVTNX100::tAccessoriesChannelExpert)
  static constexpr u32 kCJCChannelID = 6432;
  static constexpr u32 kChannelRoleID = 6385;
  static constexpr u32 kSensorARIClassID = 6436;
  static constexpr u32 kSensorRoleID = 7506;

  tAccessoriesChannelExpert();
  ~tAccessoriesChannelExpert() override;

  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // The four own attributes; any other ID from the next expert.
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // Answers iInputProviderExpert only.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;

  // Links the chain and runs the initializer of the channel's entry for the accessory; the store
  // reference passed in is released on every path.
  void configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage, nQVMEL200::iChannelExpert* next,
                 const nQVTVXS100::tCaseInsensitiveBasicString& name,
                 const nQVMEL200::tPhysicalChannelConfiguration& physicalChannel, u32 accessoryProductID,
                 nQVMEL200::tWideString cjcChannelName, nQVMDBG100::tStatus2& status);
  void applyToNextExpert(nQVMDBG100::tStatus2&) {}
  // The input of the next expert's input provider; -89000 (with the channel's name) without one.
  void readBackFromNextExpert(nQVMDBG100::tStatus2& status);

  // iInputProviderExpert: the input read back, with the provider's flag.
  nQVMSEL200::iInputExpression* getInputExpression(u32* flag, nQVMDBG100::tStatus2& status) override;

  // The own attributes only, as the channel initializer sees them.
  nQVMEL200::iAttributeProvider& ownAttributes() { return provider_; }
  const nPRD::IprdObjectEZPtr& getStorage() const { return storage_; }

 private:
  using tTextAttribute = nQVMEL200::tAttribute<nQVMEL200::tWideString>;
  using tNumberAttribute = nQVMEL200::tAttribute<i32>;

  class tOwnAttributes : public nQVMEL200::iAttributeProvider {
   public:
    explicit tOwnAttributes(tAccessoriesChannelExpert& expert) : expert_(expert) {}
    nQVMEL200::tAttributeBase* getAttribute(u32, u32, nQVMDBG100::tStatus2&) override { return nullptr; }
    nQVMEL200::tAttributeBase* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

   private:
    tAccessoriesChannelExpert& expert_;
  };

  nQVMEL200::tAttributeBase* getOwnAttribute(u32 id, nQVMDBG100::tStatus2& status);
  void runInitializer(const char16_t* className, nQVMDBG100::tStatus2& status);

  nPRD::IprdObjectEZPtr storage_;
  nQVMSEL200::iInputExpression* input_ = nullptr;
  tTextAttribute cjcChannel_{kCJCChannelID};
  tNumberAttribute channelRole_{kChannelRoleID};
  tTextAttribute sensorARIClass_{kSensorARIClassID};
  tNumberAttribute sensorRole_{kSensorRoleID};
  u32 inputFlag_ = 0;
  tOwnAttributes provider_{*this};
};
}  // namespace nQVTNX100
