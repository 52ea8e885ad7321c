#pragma once
// The checks the remoting calibration supervisor makes on the parameter blocks that arrive from the
// peer: a block that must be used is there, and every value read from it or written to it fits.
// Reads and writes run on a local block status, examined after the reads and after the writes.
#include "framework/mrl/tFixedSizeControlParameterBlock.h"

namespace nQVTNR100 {
class tParameterBlockValidateHelper {
 public:
  // False, with -50004 raised when the status holds no error, for a null block.
  static bool requireBlock(const nQVMRL100::tFixedSizeControlParameterBlock* block, nQVMDBG100::tStatus2& status);
  // An error of the block status goes to the caller's status; the warning 88800 (a value that ran
  // past the end of the block) becomes -50150; any other warning is dropped. False when the
  // caller's status now holds an error.
  static bool examine(const nQVMDBG100::tStatus2& blockStatus, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVTNR100
