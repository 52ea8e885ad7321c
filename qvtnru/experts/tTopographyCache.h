#pragma once
// Static state of the four routing topographies: the lock opened at start-up and the decompressed
// image, shared by reference count.
#include <atomic>

#include "framework/pal/sync.h"
#include "framework/routing/tTopographyInformation.h"

namespace nQVTNX100 {
struct tTopographyCache {
  i32 status;                // result of opening the lock; every use reports a negative one
  nQVPAL100::iSync* lock;
  // Written under the lock, read without it: stored with release, loaded with acquire.
  std::atomic<const nQVMRU210::tTopographyInformation*> information;
  void* scratch;
  u64 referenceCount;
};

enum eTopography : u32 { kNoSYNK = 0, kNoSYNKWithOBR = 1, kPCI = 2, kPXI = 3, kTopographyCount = 4 };

tTopographyCache& topographyCache(u32 topography);
void openTopographyLock(u32 topography);
// Closes the lock (when it was opened) and releases an image still referenced.
void closeTopographyLock(u32 topography);

// The cached information (null while not inflated); takes no lock.
const nQVMRU210::tTopographyInformation* topographyInformation(u32 topography);
// The first acquire inflates the image, the last release frees it; both under the lock, and both
// report a lock that did not open.
void acquireTopography(u32 topography, i32& status);
void releaseTopography(u32 topography, i32& status);
}  // namespace nQVTNX100
