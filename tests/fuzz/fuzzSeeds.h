#pragma once
// The seed writers of the fuzz programs, one for each (fuzzCorpus runs them all).
#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
void writeSettingsSeeds(tSeedWriter& seeds);
void writeRegistrySeeds(tSeedWriter& seeds);
void writeKernelSeeds(tSeedWriter& seeds);
void writeDMASeeds(tSeedWriter& seeds);
void writeEEPROMSeeds(tSeedWriter& seeds);
}  // namespace nFuzz
