// Writes the seeds of every fuzz program into DIRECTORY/TARGET, from what the code itself writes.
#include <cstdio>
#include <string>

#include "tests/fuzz/fuzzSeeds.h"

namespace {
struct tTarget {
  const char* name;
  void (*write)(nFuzz::tSeedWriter&);
};
constexpr tTarget kTargets[] = {
    {"settingsFuzz", &nFuzz::writeSettingsSeeds},
    {"registryFuzz", &nFuzz::writeRegistrySeeds},
    {"kernelFuzz", &nFuzz::writeKernelSeeds},
    {"dmaFuzz", &nFuzz::writeDMASeeds},
    {"eepromFuzz", &nFuzz::writeEEPROMSeeds},
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  bool ok = true;
  for (const tTarget& target : kTargets) {
    nFuzz::tSeedWriter seeds(argv[1], target.name);
    target.write(seeds);
    if (!seeds.ok()) std::fprintf(stderr, "cannot write the seeds of %s into %s\n", target.name, argv[1]);
    ok &= seeds.ok();
  }
  return ok ? 0 : 1;
}
