#pragma once
// Makes and destroys the streaming library's DMA experts.
#include "framework/streams/iInputDMADataTransferExpert.h"

namespace nQVLMSDX100 {
class QV_FRAMEWORK_API tDMAExpertFactory {
 public:
  // Null with -50352 when it cannot be allocated; `allocationFlags` is reserved (0).
  static iInputDMADataTransferExpert* createInputExpert(nQVMDBG100::tStatus2& status, u32 allocationFlags);
  // A null expert is ignored. Records handed over stay with the manager (as a settings manager's do);
  // the primitive IDs are given back.
  static void destroyInputExpert(iInputDMADataTransferExpert* expert, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVLMSDX100
