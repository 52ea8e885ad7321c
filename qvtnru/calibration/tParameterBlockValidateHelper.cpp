#include "qvtnru/calibration/tParameterBlockValidateHelper.h"

#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
constexpr i32 kStatusMissingBlock = -50004;
constexpr i32 kStatusUnsupported = -50150;
}  // namespace

bool tParameterBlockValidateHelper::requireBlock(const nQVMRL100::tFixedSizeControlParameterBlock* block,
                                                 nQVMDBG100::tStatus2& status) {
  if (block) return true;
  if (status.isNotFatal()) QVTNR_RAISE(status, kStatusMissingBlock);
  return false;
}

bool tParameterBlockValidateHelper::examine(const nQVMDBG100::tStatus2& blockStatus, nQVMDBG100::tStatus2& status) {
  if (blockStatus.isFatal())
    status.merge(blockStatus);
  else if (blockStatus.getCode() == nQVMRL100::kStatusBlockOverrun)
    QVTNR_RAISE(status, kStatusUnsupported);
  return status.isNotFatal();
}
}  // namespace nQVTNR100
