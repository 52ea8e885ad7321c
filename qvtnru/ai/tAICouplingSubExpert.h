#pragma once
// The coupling of one AI channel (attribute 100). Embedded in the AI channel expert.
#include "framework/mel/attributeEnumerations.h"
#include "framework/mel/tAttributeEnum.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tMFXAttributeMap.h"

namespace nQVTNX100 {
class tAICouplingSubExpert {
 public:
  tAICouplingSubExpert();
  virtual ~tAICouplingSubExpert() = default;
  tAICouplingSubExpert(const tAICouplingSubExpert&) = delete;
  tAICouplingSubExpert& operator=(const tAICouplingSubExpert&) = delete;

  // Keeps the board and registers attribute 100.
  void initialize(tMFXAttributeMap& map, const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status);
  // The scan entry's coupling flag from the current coupling: 10045 -> 1, 10050 -> 0, any other
  // -50150 (and 0).
  u32 getCouplingFlag(nQVMDBG100::tStatus2& status);

  nQVMEL200::tAttributeEnum<nQVTVXA100::tCoupling>& couplingAttribute() { return coupling_; }

 private:
  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  nQVMEL200::tAttributeEnum<nQVTVXA100::tCoupling> coupling_;
};
}  // namespace nQVTNX100
