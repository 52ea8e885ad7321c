// The seeds of topographyFuzz: each of the library's four images, once inflated (the even form) and
// once compressed with its size (the odd form).
#include <zlib.h>

#include <string>

#include "kTopographyImages.h"
#include "tests/fuzz/fuzzSeeds.h"

void nFuzz::writeTopographySeeds(const std::string& directory) {
  tSeedWriter seeds(directory, "topographyFuzz");
  for (u32 k = 0; k < nQVTNX100::kTopographyImageCount; ++k) {
    const nQVTNX100::tTopographyImage& image = nQVTNX100::kTopographyImages[k];
    const u8* bytes = nQVTNX100::kTopographyImageBytes + image.imageOffset;
    tBytes inflated(1 + image.inflatedSize, 0);
    uLongf size = image.inflatedSize;
    if (uncompress(inflated.data() + 1, &size, bytes, image.imageSize) != Z_OK) continue;
    tBytes compressed = {1};
    for (int i = 0; i < 4; ++i) compressed.push_back(static_cast<u8>(image.inflatedSize >> (8 * i)));
    compressed.insert(compressed.end(), bytes, bytes + image.imageSize);
    const std::string stem = "topography" + std::to_string(k);
    seeds.write(stem + "-inflated", inflated);
    seeds.write(stem + "-compressed", compressed);
  }
}
