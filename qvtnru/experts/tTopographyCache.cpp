#include "qvtnru/experts/tTopographyCache.h"

#include "framework/routing/tDecompressor.h"

namespace nQVTNX100 {
namespace {
tTopographyCache gCaches[kTopographyCount] = {};
}

tTopographyCache& topographyCache(u32 topography) { return gCaches[topography]; }

void openTopographyLock(u32 topography) {
  tTopographyCache& c = gCaches[topography];
  nQVPAL100::iSync::tParam param;
  param.kind = 1;
  c.lock = nQVPAL100::syncOpen(param, &c.status);
}

void closeTopographyLock(u32 topography) {
  tTopographyCache& c = gCaches[topography];
  if (c.status >= 0) {
    nQVPAL100::syncClose(c.lock, nullptr);
    c.lock = nullptr;
    if (c.referenceCount != 0) {
      i32 fresh = 0;
      nQVMRU230::tDecompressor::cleanupTopographyDecompression(c.information, c.scratch, fresh);
      c.information = nullptr;
      c.scratch = nullptr;
      c.referenceCount = 0;
    }
  }
}
}  // namespace nQVTNX100
