#pragma once
// Static state of the four routing topographies: the lock opened at start-up and the decompressed
// image, shared by reference count.
#include "framework/pal/sync.h"

namespace nQVTNX100 {
struct tTopographyCache {
  i32 status;                // result of opening the lock; every use reports a negative one
  nQVPAL100::iSync* lock;
  void* information;         // decompressed image
  void* scratch;
  u64 referenceCount;
};

enum eTopography : u32 { kNoSYNK = 0, kNoSYNKWithOBR = 1, kPCI = 2, kPXI = 3, kTopographyCount = 4 };

tTopographyCache& topographyCache(u32 topography);
void openTopographyLock(u32 topography);
// Closes the lock (when it was opened) and releases an image still referenced.
void closeTopographyLock(u32 topography);
}  // namespace nQVTNX100
