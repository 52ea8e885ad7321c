#include "tools/travex/stateDirectory.h"

#include <cstdio>

namespace nTravex {
int holdStateDirectory(nQVMHST100::tStateLock& lock, const char* command, const std::string& directory) {
  using tResult = nQVMHST100::tStateLock::eResult;
  std::string failure;
  const tResult held = lock.acquire(directory, failure);
  if (held == tResult::kHeld) return 0;
  std::fprintf(stderr, "travex %s: %s\n", command, failure.c_str());
  return held == tResult::kUnusable ? 2 : 1;
}
}  // namespace nTravex
