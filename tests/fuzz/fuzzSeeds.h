#pragma once
// The seed writers of the fuzz programs (fuzzCorpus runs them all), each writing DIRECTORY/TARGET
// for its fuzz programs.
#include <string>

#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
void writeSettingsSeeds(const std::string& directory);
void writeRegistrySeeds(const std::string& directory);
void writeKernelSeeds(const std::string& directory);
void writeDMASeeds(const std::string& directory);
void writeEEPROMSeeds(const std::string& directory);
// serverFuzz, replyFuzz and remotingFuzz, from one recording.
void writeRemoteSeeds(const std::string& directory);
void writeTopographySeeds(const std::string& directory);
}  // namespace nFuzz
