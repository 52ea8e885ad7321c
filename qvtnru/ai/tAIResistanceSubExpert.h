#pragma once
// The resistance configuration of one AI channel's resistance measurement (attribute 6273),
// checked against the board's class-0 limit record. Embedded in the AI channel expert.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
class tAIResistanceSubExpert {
 public:
  tAIResistanceSubExpert();
  virtual ~tAIResistanceSubExpert() = default;
  tAIResistanceSubExpert(const tAIResistanceSubExpert&) = delete;
  tAIResistanceSubExpert& operator=(const tAIResistanceSubExpert&) = delete;

  // Keeps the board and registers attribute 6273.
  void initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  // *configuration := the desired 6273 when the board's list for the measurement type (10278 or
  // 10301) holds it; -200077 with that list when not, -50150 for another measurement type or a
  // board without a class-0 record.
  void verify(u32* configuration, u32 measurementType, nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tResistanceConfiguration>& configurationAttribute() { return configuration_; }

 private:
  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tResistanceConfiguration> configuration_;
};
}  // namespace nQVTNX100
