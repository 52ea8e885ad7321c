#pragma once
// The expert of an analog-input module channel: holds the module side of the channel (range in
// the module's input units, the module gain 6168 and the attributes the module's initializer
// narrows), checks the range against the module's limits and passes it down multiplied by the
// gain; on commit it reads the next expert's values back divided by the gain and puts the
// expression v / gain behind the next expert's input expression.
#include "framework/streams/iInputProviderExpert.h"
#include "framework/streams/tInputScaleExpressions.h"
#include "qvtnru/accessories/tKCMChannelExpert.h"

namespace nQVTNX100 {
class tKCMAIChannelExpert : public tKCMChannelExpert, public virtual nQVMSEL200::iInputProviderExpert {
 public:
  QV_CLASS(nQVTNX100::tKCMAIChannelExpert)
  static constexpr u32 kAttributeCount = 21;
  static constexpr u32 kGainID = 6168;
  static constexpr u32 kRangeMaximumID = 6109;
  static constexpr u32 kRangeMinimumID = 6110;
  static constexpr u32 kInputTypeID = 4247;
  static constexpr u32 kScaledListID = 6440;
  static constexpr u32 kCoefficientsID = 6448;
  static constexpr u32 kSensorARIClassID = 6436;

  tKCMAIChannelExpert();
  ~tKCMAIChannelExpert() override;

  // The 20 attributes other than 6448, then the next expert's.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The object itself for the input-provider and scaler interfaces; null for any other.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // The base's, then the module's initializer, the link to the next expert's 6448 (-89000 when it
  // has none of that class) and 6436 := the row's sensor initializer.
  void configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage, nQVMEL200::iChannelExpert* next,
                 const tWideString& name, const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                 u32 moduleType, nQVMDBG100::tStatus2& status) override;
  // Pushes 6440, the range (after the module-limit check) and 4247 when the user changed them, then
  // sets the input scale 1 / gain. Errors carry the channel's name.
  void applyToNextExpert(nQVMDBG100::tStatus2& status) override;
  // 4247, the range, 6440 and 6448 from the next expert, and the input expression behind its
  // provider's; -200077 when 6132 is 10200 and 6133 left its default.
  void readBackFromNextExpert(nQVMDBG100::tStatus2& status) override;

  // value / gain toward the user, value × gain toward the board.
  f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;
  f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;

  // The expression in use (null before the first read-back); *changed := the provider's last flag.
  nQVMSEL200::iInputExpression* getInputExpression(u32* changed, nQVMDBG100::tStatus2& status) override;

  const nQVMSEL200::tInputLinearScaleExpression& inputScale() const { return inputScale_; }
  template <class T>
  nQVMEL200::tAttribute<T>* attribute(u32 id) {
    nQVMDBG100::tStatus2 status;
    return nQVORB100::castTo<nQVMEL200::tAttribute<T>>(findAttribute(id, status));
  }

 protected:
  nQVMEL200::tAttributeBase* getOwnAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
  // Any of the 21 attributes.
  nQVMEL200::tAttributeBase* findAttribute(u32 id, nQVMDBG100::tStatus2& status);

 private:
  using tF64 = nQVMEL200::tAttribute<f64>;
  using tI32 = nQVMEL200::tAttribute<i32>;
  using tText = nQVMEL200::tAttribute<tWideString>;
  using tList = nQVMEL200::tAttribute<nQVMEL200::tF64List>;

  f64 gain(nQVMDBG100::tStatus2& status);
  void applyScaledList(f64 gain, nQVMDBG100::tStatus2& status);
  void applyRange(f64 gain, nQVMDBG100::tStatus2& status);
  void readBackInputExpression(f64 gain, nQVMDBG100::tStatus2& status);
  void readBackCoefficients(nQVMDBG100::tStatus2& status);
  void collectAttributes(nQVMEL200::tAttributeBase** out);

  tI32 attr4247_{4247};
  tF64 attr6109_{6109};
  tF64 attr6110_{6110};
  tI32 attr6132_{6132};
  tI32 attr6134_{6134};
  tF64 attr6133_{6133};
  tI32 attr6130_{6130};
  tF64 attr6131_{6131};
  tF64 attr6124_{6124};
  tText attr6432_{6432};
  tI32 attr6385_{6385};
  tF64 attr6168_{6168};
  tText attr6436_{6436};
  tList attr6440_{6440};
  tI32 attr1685_{1685};
  tF64 attr2069_{2069};
  tF64 attr2068_{2068};
  tI32 attr7506_{7506};
  tI32 attr135_{135};
  tList attr6448_{6448};
  tI32 attr100_{100};

  nQVMSEL200::tInputLinearScaleExpression inputScale_;
  nQVMSEL200::iInputExpression* inputInUse_ = nullptr;
  u32 expressionChanged_ = 1;
  tList* nextCoefficients_ = nullptr;
};

// An LP4X filter module as the first stage in front of another module: the AI expert whose own
// lookups answer only the gain, 4247, the range and the two lists, so that everything else comes
// from the module behind it.
class tKCMLP4XfirstStageAIChannelExpert : public tKCMAIChannelExpert {
 public:
  QV_CLASS(nQVTNX100::tKCMLP4XfirstStageAIChannelExpert)

 protected:
  nQVMEL200::tAttributeBase* getOwnAttribute(u32 id, nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNX100
