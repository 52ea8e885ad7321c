/*
 * Allocates and deletes input experts; creation is skipped on a status already fatal, while
 * destruction goes ahead whatever the status holds.
 */
#include "framework/streams/tDMAExpertFactory.h"

#include "framework/streams/tInputDMADataTransferExpert.h"

namespace nQVLMSDX100 {
iInputDMADataTransferExpert* tDMAExpertFactory::createInputExpert(nQVMDBG100::tStatus2& status, u32) {
  if (status.isFatal()) return nullptr;
  auto* expert = new tInputDMADataTransferExpert();
  if (!expert) status.setCode(nQVPAL100::kStatusMemoryFull);
  return expert;
}

void tDMAExpertFactory::destroyInputExpert(iInputDMADataTransferExpert* expert, nQVMDBG100::tStatus2&) {
  delete expert;
}
}  // namespace nQVLMSDX100
