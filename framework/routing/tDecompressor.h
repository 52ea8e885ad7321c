#pragma once
// Topography decompression of the routing library: a zlib image inflated and checked field by field,
// then turned into a tTopographyInformation.
#include "framework/pal/tSSVersion.h"
#include "framework/routing/tTopographyInformation.h"

namespace nQVMRU230 {
class QV_FRAMEWORK_API tDecompressor {
 public:
  // The version callers ask for.
  static constexpr u32 kVersion = 0x01004012;
  // The largest inflated size accepted.
  static constexpr u32 kMaxInflatedSize = 1u << 24;

  // Inflates `image` (a zlib stream of `imageSize` bytes) into exactly `inflatedSize` bytes, checks
  // every count and index of the inflated layout against the bytes, and builds the information; the
  // code and set-name tables (`count` entries each) are copied. The inflated bytes are the scratch,
  // which the information refers to. Null under an incoming error and on failure: -89111 for another
  // version, -89110 for an image that does not inflate to its size or does not hold together, -50352
  // when memory runs out. Nothing is read outside the given buffers.
  static const nQVMRU210::tTopographyInformation* decompressTopography(const tSSVersion& version, u32 inflatedSize,
                                                                      const u8* image, u32 imageSize,
                                                                      const u32* codes, u32 count,
                                                                      const char* const* setNames, void*& scratch,
                                                                      i32& status);
  // Frees what decompressTopography built and clears both pointers (null ones are ignored).
  static void cleanupTopographyDecompression(const nQVMRU210::tTopographyInformation*& information, void*& scratch,
                                             i32& status);

  // Calls so far that ran (not returned at once under an error), for tests.
  static u32 decompressionCount();
  static u32 cleanupCount();
};
}  // namespace nQVMRU230
