// Writes the seed corpus of topographyFuzz into a directory: each of the library's four images, once
// inflated (the even form) and once compressed with its size (the odd form).
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kTopographyImages.h"

namespace {
bool save(const std::string& path, const std::vector<u8>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: topographyFuzzCorpus DIRECTORY\n");
    return 2;
  }
  for (u32 k = 0; k < nQVTNX100::kTopographyImageCount; ++k) {
    const nQVTNX100::tTopographyImage& image = nQVTNX100::kTopographyImages[k];
    const u8* bytes = nQVTNX100::kTopographyImageBytes + image.imageOffset;
    std::vector<u8> inflated(1 + image.inflatedSize, 0);
    uLongf size = image.inflatedSize;
    if (uncompress(inflated.data() + 1, &size, bytes, image.imageSize) != Z_OK) return 1;
    std::vector<u8> compressed = {1};
    for (int i = 0; i < 4; ++i) compressed.push_back(static_cast<u8>(image.inflatedSize >> (8 * i)));
    compressed.insert(compressed.end(), bytes, bytes + image.imageSize);
    const std::string stem = std::string(argv[1]) + "/topography" + std::to_string(k);
    if (!save(stem + "-inflated", inflated) || !save(stem + "-compressed", compressed)) return 1;
  }
  return 0;
}
