// Writes the seeds of every fuzz program into DIRECTORY/TARGET, from what the code itself writes.
#include <cstdio>

#include "tests/fuzz/fuzzSeeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  for (auto write : {&nFuzz::writeSettingsSeeds, &nFuzz::writeRegistrySeeds, &nFuzz::writeKernelSeeds,
                     &nFuzz::writeDMASeeds, &nFuzz::writeEEPROMSeeds, &nFuzz::writeRemoteSeeds,
                     &nFuzz::writeTopographySeeds})
    write(argv[1]);
  return nFuzz::allSeedsWritten() ? 0 : 1;
}
