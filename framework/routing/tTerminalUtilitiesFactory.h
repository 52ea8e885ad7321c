#pragma once
// Makes and destroys the routing library's terminal utilities for a task.
#include "framework/routing/iTerminalUtilities.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tTerminalUtilitiesFactory {
 public:
  // `kind` is the task manager's kind (0: this process) and `deviceName` its device's identifier;
  // utilities over topographies of their own. Null with -50352 when they cannot be allocated.
  static iTerminalUtilities* createTerminalUtilities(u32 kind, const nQVPAL100::tWString& deviceName,
                                                     nQVMDBG100::tStatus2& status);
  // A null pointer is ignored.
  static void destroyTerminalUtilities(iTerminalUtilities* utilities, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMRU220
