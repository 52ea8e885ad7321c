#include "framework/routing/tDecompressor.h"

#include <atomic>

#include "framework/pal/memory.h"

namespace nQVMRU230 {
namespace {
std::atomic<u32> gCleanups{0};
}
void tDecompressor::cleanupTopographyDecompression(void* information, void* scratch, i32& status) {
  if (status < 0) return;
  nQVPAL100::memFree(information);
  nQVPAL100::memFree(scratch);
  gCleanups.fetch_add(1);
}
u32 tDecompressor::cleanupCount() { return gCleanups.load(); }
}  // namespace nQVMRU230
