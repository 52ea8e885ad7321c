/*
 * Inflates topography images, either those stored in the library or bytes a test supplies, and
 * releases the result when the holder goes out of scope. A topography number selects the image
 * record, and from its offsets come the compressed bytes, the code table and the set names that
 * the decompressor needs together. For damaged input a test takes inflatedBytes, changes them,
 * packs them with compressed and gives them to tDecompressed with the tables of the same
 * topography. The outcome is read from `status` and `info`.
 */
#pragma once
// A topography image of the library inflated through the decompressor, freed with the object; and the
// inflated bytes themselves, for tests that change them.
#include <zlib.h>

#include <string>
#include <vector>

#include "framework/routing/tDecompressor.h"
#include "kTopographyImages.h"

namespace nTopographyTest {
inline std::vector<const char*> setNames(u32 topography) {
  const nQVTNX100::tTopographyImage& image = nQVTNX100::kTopographyImages[topography];
  std::vector<const char*> names;
  const char* name = nQVTNX100::kTopographySetNames + image.setNameOffset;
  // The names lie one after another, each ended by a zero byte, so the next one starts at length +
  // 1; after "abc" that is 4 bytes on. The pointers refer to the library's table and stay valid
  // after the vector is gone.
  for (u32 i = 0; i < image.codeCount; ++i, name += std::string(name).size() + 1) names.push_back(name);
  return names;
}
inline const u32* codes(u32 topography) {
  return nQVTNX100::kTopographyCodes + nQVTNX100::kTopographyImages[topography].codeOffset;
}

// The decompressor over `compressed` claiming `inflatedSize`, with the tables of `topography`.
struct tDecompressed {
  // Size, inflated size, version and incoming status are free parameters, so a test can claim
  // values that do not match the bytes or start with an error.
  tDecompressed(u32 topography, const u8* compressed, u32 size, u32 inflatedSize,
                u32 version = nQVMRU230::tDecompressor::kVersion, i32 incoming = 0)
      : status(incoming) {
    // The array of pointers lives as long as this constructor; the strings it points to are
    // static.
    const std::vector<const char*> names = setNames(topography);
    const nQVTNX100::tTopographyImage& image = nQVTNX100::kTopographyImages[topography];
    info = nQVMRU230::tDecompressor::decompressTopography(tSSVersion(version), inflatedSize, compressed, size,
                                                         codes(topography), image.codeCount, names.data(), scratch,
                                                         status);
  }
  // The library's own image.
  explicit tDecompressed(u32 topography)
      : tDecompressed(topography, nQVTNX100::kTopographyImageBytes + nQVTNX100::kTopographyImages[topography].imageOffset,
                      nQVTNX100::kTopographyImages[topography].imageSize,
                      nQVTNX100::kTopographyImages[topography].inflatedSize) {}
  ~tDecompressed() {
    // Cleanup gets a status of its own, so an error kept in `status` cannot keep it from running.
    // Without `info` nothing is handed back.
    i32 fresh = 0;
    if (info) nQVMRU230::tDecompressor::cleanupTopographyDecompression(info, scratch, fresh);
  }
  // A copy would hold the same `info` and `scratch` and release them a second time.
  tDecompressed(const tDecompressed&) = delete;
  tDecompressed& operator=(const tDecompressed&) = delete;

  const nQVMRU210::tTopographyInformation* info = nullptr;
  void* scratch = nullptr;
  i32 status;
};

// The inflated bytes of the library's image.
inline std::vector<u8> inflatedBytes(u32 topography) {
  const nQVTNX100::tTopographyImage& image = nQVTNX100::kTopographyImages[topography];
  std::vector<u8> out(image.inflatedSize);
  // zlib reads the capacity of the buffer from `size` and writes the number of bytes produced back
  // into it, which the resize then uses.
  uLongf size = out.size();
  uncompress(out.data(), &size, nQVTNX100::kTopographyImageBytes + image.imageOffset, image.imageSize);
  out.resize(size);
  return out;
}
inline std::vector<u8> compressed(const std::vector<u8>& bytes) {
  // compressBound gives the largest size the packed data can take, so the buffer is big enough;
  // afterwards it is cut to the real length.
  uLongf size = compressBound(bytes.size());
  std::vector<u8> out(size);
  compress(out.data(), &size, bytes.data(), bytes.size());
  out.resize(size);
  return out;
}
}  // namespace nTopographyTest
