#pragma once
// Topography decompression of the routing library.
#include "framework/pal/tTypes.h"

namespace nQVMRU230 {
class QV_FRAMEWORK_API tDecompressor {
 public:
  // Releases a decompressed topography image and its scratch buffer (both from the platform allocator).
  static void cleanupTopographyDecompression(void* information, void* scratch, i32& status);
  static u32 cleanupCount();  // calls so far, for tests
};
}  // namespace nQVMRU230
