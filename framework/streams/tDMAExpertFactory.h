#pragma once
// Makes the buffer library's DMA data-transfer experts. A creation under an error gives null and
// does nothing; one that cannot allocate gives null and leaves the status alone (the caller
// reports it).
#include "framework/streams/iOutputDMADataTransferExpert.h"

namespace nQVLMSDX100 {
class QV_FRAMEWORK_API tDMAExpertFactory {
 public:
  // `allocationFlags` is passed on to the allocator (0: ordinary memory).
  static iOutputDMADataTransferExpert* createOutputExpert(nQVMDBG100::tStatus2& status, u32 allocationFlags);
};
}  // namespace nQVLMSDX100
