#pragma once
// The bridge settings of one AI channel's bridge measurement (attributes 2434, 135, 148, 8661,
// 6124), in use on boards with a class-1 limit record. Embedded in the AI channel expert.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
class tAIBridgeSubExpert {
 public:
  tAIBridgeSubExpert();
  virtual ~tAIBridgeSubExpert() = default;
  tAIBridgeSubExpert(const tAIBridgeSubExpert&) = delete;
  tAIBridgeSubExpert& operator=(const tAIBridgeSubExpert&) = delete;

  // Keeps the board's class-1 limit record (null without one) and registers 2434, 135, 148, 8661
  // and 6124.
  void initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  // The bridge-configuration index (0 to 4, from 135), the bridge value (148) and the input flag of
  // the scan entry. The desired coupling (attribute 100) and input source (attribute 8600) must
  // agree: DC coupling measures against the input, AC ("10066") against ground; where they
  // contradict, the one the user did not set follows the other, and -201125 when the user set
  // both. A coupling other than 10050 and 10066 is -50003. Without a class-1 record: 4, 0, 0.
  void resolveBridgeInput(u32* configurationIndex, u32* bridgeValue, u32* inputFlag,
                          nQVMEL200::tAttribute<nQVTVXS100::tCaseInsensitiveBasicString>& inputSource,
                          nQVMEL200::tAttribute<i32>& coupling, nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tStrainGageBridgeType>& bridgeTypeAttribute() { return bridgeType_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tBridgeConfiguration>& configurationAttribute() { return configuration_; }
  nQVMEL200::tAttribute<u32>& bridgeValueAttribute() { return bridgeValue_; }
  nQVMEL200::tAttributeEnum<nQVTVXA100::tShuntCalSelect>& shuntSelectAttribute() { return shuntSelect_; }
  nQVMEL200::tAttribute<f64>& nominalResistanceAttribute() { return nominalResistance_; }

 private:
  const nQVTNR100::tAIClass1Limits* class1Limits_ = nullptr;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tStrainGageBridgeType> bridgeType_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tBridgeConfiguration> configuration_;
  nQVMEL200::tAttribute<u32> bridgeValue_;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tShuntCalSelect> shuntSelect_;
  nQVMEL200::tAttribute<f64> nominalResistance_;
};

// The scan entry's bridge-configuration index of a bridge configuration (attribute 135):
// 10182 -> 0, 10187 -> 1, 10270 -> 2, 10228 -> 3, any other -> 4.
u32 bridgeConfigurationIndexOf(i32 configuration);
}  // namespace nQVTNX100
