/*
 * Turns trouble with parameter blocks into errors on the caller's status: requireBlock runs before
 * a block is touched, examine after the reads or writes on a separate block status.
 */
#include "qvtnru/calibration/tParameterBlockValidateHelper.h"

#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
// Errors of this class carry its source path, without a line.
constexpr const char* kSource = "source/qvmfxr/tParameterBlockValidateHelper";
constexpr i32 kStatusMissingBlock = -50004;
constexpr i32 kStatusUnsupported = -50150;
}  // namespace

bool tParameterBlockValidateHelper::requireBlock(const nQVMRL100::tFixedSizeControlParameterBlock* block,
                                                 nQVMDBG100::tStatus2& status) {
  if (block) return true;
  if (status.isNotFatal()) raiseAtLine(status, kStatusMissingBlock, kSource, 0);
  return false;
}

bool tParameterBlockValidateHelper::examine(const nQVMDBG100::tStatus2& blockStatus, nQVMDBG100::tStatus2& status) {
  // The overrun is only a warning, so isFatal does not catch it and its code has to be compared.
  if (blockStatus.isFatal())
    status.merge(blockStatus);
  else if (blockStatus.getCode() == nQVMRL100::kStatusBlockOverrun)
    raiseAtLine(status, kStatusUnsupported, kSource, 0);
  return status.isNotFatal();
}
}  // namespace nQVTNR100
