#pragma once
// Makes the terminal utilities an expert resolves terminal names with, for the kind of the task's
// manager (0 runtimes in this process, 1 a device on a remote host) and the task's device.
#include "framework/routing/iTerminalUtilities.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tTerminalUtilitiesFactory {
 public:
  // Null under an error; null with -50352 when the utilities cannot be allocated.
  static iTerminalUtilities* createTerminalUtilities(u32 kind, const nQVPAL100::tWString& deviceName,
                                                     nQVMDBG100::tStatus2& status);
  // Null is allowed; runs whatever the status holds.
  static void destroyTerminalUtilities(iTerminalUtilities* utilities, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMRU220
