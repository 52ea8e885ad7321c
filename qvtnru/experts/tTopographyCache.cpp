#include "qvtnru/experts/tTopographyCache.h"

#include "framework/routing/tDecompressor.h"
#include "kTopographyImages.h"

namespace nQVTNX100 {
namespace {
constinit tTopographyCache gCaches[kTopographyCount] = {};

// Step 1 and 2 of both: the open status merged into the caller's; true when the lock can be taken.
bool lockOpened(const tTopographyCache& c, i32& status) {
  nQVPAL100::mergeCode(status, c.status);
  return c.status >= 0;
}
// The lock taken, waiting without limit: false (and not taken) when the status holds an error after.
bool takeLock(tTopographyCache& c, i32& status) {
  if (status < 0) return false;
  c.lock->acquire(&status);
  return status >= 0;
}
// Released on a status of its own, merged into the caller's.
void giveLock(tTopographyCache& c, i32& status) {
  i32 fresh = 0;
  c.lock->release(&fresh);
  nQVPAL100::mergeCode(status, fresh);
}

const nQVMRU210::tTopographyInformation* inflate(u32 topography, void*& scratch, i32& status) {
  const tTopographyImage& image = kTopographyImages[topography];
  const char* setNames[kMaxTopographyCodes];
  const char* name = kTopographySetNames + image.setNameOffset;
  for (u32 i = 0; i < image.codeCount; ++i) {
    setNames[i] = name;
    while (*name) ++name;
    ++name;
  }
  return nQVMRU230::tDecompressor::decompressTopography(
      tSSVersion(nQVMRU230::tDecompressor::kVersion), image.inflatedSize, kTopographyImageBytes + image.imageOffset,
      image.imageSize, kTopographyCodes + image.codeOffset, image.codeCount, setNames, scratch, status);
}

void freeImage(tTopographyCache& c, i32& status) {
  const nQVMRU210::tTopographyInformation* information = c.information.load(std::memory_order_relaxed);
  nQVMRU230::tDecompressor::cleanupTopographyDecompression(information, c.scratch, status);
  c.information.store(information, std::memory_order_release);
}
}  // namespace

tTopographyCache& topographyCache(u32 topography) { return gCaches[topography]; }

void openTopographyLock(u32 topography) {
  tTopographyCache& c = gCaches[topography];
  nQVPAL100::iSync::tParam param;
  param.kind = 1;
  // Each start-up opens afresh: what an earlier one that failed left behind is not this one's.
  c.status = 0;
  c.lock = nQVPAL100::syncOpen(param, &c.status);
}

void closeTopographyLock(u32 topography) {
  tTopographyCache& c = gCaches[topography];
  if (c.status >= 0) {
    nQVPAL100::syncClose(c.lock, nullptr);
    c.lock = nullptr;
    if (c.referenceCount != 0) {
      i32 fresh = 0;
      freeImage(c, fresh);
      c.referenceCount = 0;
    }
  }
}

const nQVMRU210::tTopographyInformation* topographyInformation(u32 topography) {
  return gCaches[topography].information.load(std::memory_order_acquire);
}

void acquireTopography(u32 topography, i32& status) {
  tTopographyCache& c = gCaches[topography];
  if (!lockOpened(c, status) || !takeLock(c, status)) return;
  if (++c.referenceCount == 1)
    c.information.store(inflate(topography, c.scratch, status), std::memory_order_release);
  giveLock(c, status);
}

void releaseTopography(u32 topography, i32& status) {
  tTopographyCache& c = gCaches[topography];
  if (!lockOpened(c, status) || !takeLock(c, status)) return;
  if (c.referenceCount != 0 && --c.referenceCount == 0) freeImage(c, status);
  giveLock(c, status);
}
}  // namespace nQVTNX100
