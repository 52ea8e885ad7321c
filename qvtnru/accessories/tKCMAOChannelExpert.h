#pragma once
// The expert of an analog-output module channel: the module drives gain × (board output) + offset.
// It holds the module's output range, gain (280) and offset (6197), checks the range against the
// module's limits, passes it down in board units, reads the settled range back and heads the
// channel's output expressions: the module range check, then the line into board units, then the
// board channel's own expressions. At gain 1 and offset 0 the board channel's expressions serve.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/tAttributeEnum.h"
#include "framework/streams/iOutputProviderExpert.h"
#include "framework/streams/tOutputScaleExpressions.h"
#include "qvtnru/accessories/tKCMChannelExpert.h"

namespace nQVTNX100 {
class tKCMAOChannelExpert : public tKCMChannelExpert, public virtual nQVMSEL200::iOutputProviderExpert {
 public:
  QV_CLASS(nQVTNX100::tKCMAOChannelExpert)
  static constexpr u32 kAttributeCount = 6;
  static constexpr u32 kRangeMinimumID = 4487;
  static constexpr u32 kRangeMaximumID = 4486;
  static constexpr u32 kOutputKindID = 4360;
  static constexpr u32 kCoefficientsID = 6449;
  static constexpr u32 kGainID = 280;
  static constexpr u32 kOffsetID = 6197;

  tKCMAOChannelExpert();
  ~tKCMAOChannelExpert() override;

  // 4487, 4486, 4360 and 6449, then the next expert's.
  void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) override;
  // The analog-output channel's lookup.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, nQVMDBG100::tStatus2& status) override;
  // The base's, the module's initializer, then the links to the next expert's 4487, 4486 and 6449
  // (-89000 when one is missing or of another class).
  void configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage, nQVMEL200::iChannelExpert* next,
                 const tWideString& name, const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                 u32 moduleType, nQVMDBG100::tStatus2& status) override;
  // Unless both ends were read back unchanged: checks them against the module limits and passes
  // gain × end + offset down, in order.
  void applyToNextExpert(nQVMDBG100::tStatus2& status) override;
  // The settled range in module units, the expression chain, 6449 := the module line behind the
  // next expert's first-degree polynomial; marks the attributes processed.
  void readBackFromNextExpert(nQVMDBG100::tStatus2& status) override;

  // (value - offset) / gain toward the user, value × gain + offset toward the board.
  f64 scaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;
  f64 unscaleValue(f64 value, u32 valueRole, u32 coerce, u32* out, nQVMDBG100::tStatus2& status) override;

  // Scaling active: the range check at the head, changed := 1 after a read-back. Otherwise the
  // next expert's provider's expression (-89000 and null without one).
  nQVMSEL200::iOutputExpression* getOutputExpression(u32& changed, nQVMDBG100::tStatus2& status);
  // The same, its error dropped.
  nQVMSEL200::iOutputExpression* getOutputExpression(u32& changed) override;

  u32 isScalingActive() const { return scalingActive_; }
  const nQVMSEL200::tOutputLinearScaleExpression& linearScale() const { return linearScale_; }
  const nQVMSEL200::tOutputLimitVerifyingExpression& limitVerifier() const { return limitVerifier_; }
  template <class T>
  nQVMEL200::tAttribute<T>* attribute(u32 id) {
    nQVMDBG100::tStatus2 status;
    return nQVORB100::castTo<nQVMEL200::tAttribute<T>>(getOwnAttribute(id, status));
  }

 protected:
  nQVMEL200::tAttributeBase* getOwnAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

 private:
  using tF64 = nQVMEL200::tAttribute<f64>;
  using tList = nQVMEL200::tAttribute<nQVMEL200::tF64List>;

  f64 gain(nQVMDBG100::tStatus2& status) { return attr280_.get(status); }
  f64 offset(nQVMDBG100::tStatus2& status) { return attr6197_.get(status); }
  void connectExpressions(f64 gain, f64 offset, nQVMDBG100::tStatus2& status);
  nQVMSEL200::iOutputProviderExpert* nextProvider(nQVMDBG100::tStatus2& status);

  tF64 attr4487_{4487};
  tF64 attr4486_{4486};
  nQVMEL200::tAttributeEnum<nQVTVXA100::tUsageTypeAO> attr4360_{4360};
  tList attr6449_{6449};
  tF64 attr280_{280};
  tF64 attr6197_{6197};

  tF64* nextMinimum_ = nullptr;
  tF64* nextMaximum_ = nullptr;
  tList* nextCoefficients_ = nullptr;
  nQVMSEL200::tOutputLinearScaleExpression linearScale_;
  nQVMSEL200::tOutputLimitVerifyingExpression limitVerifier_;
  u32 expressionChanged_ = 0;
  u32 scalingActive_ = 1;
};
}  // namespace nQVTNX100
