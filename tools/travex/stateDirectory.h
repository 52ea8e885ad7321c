#pragma once
// A command's hold on its state directory.
#include <string>

#include "framework/host/tStateLock.h"

namespace nTravex {
// `lock` acquires `directory` for `command`: 0, or after one line on standard error the exit code
// (2: a usage error).
int holdStateDirectory(nQVMHST100::tStateLock& lock, const char* command, const std::string& directory);
}  // namespace nTravex
