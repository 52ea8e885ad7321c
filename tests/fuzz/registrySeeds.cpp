// The seeds of registryFuzz: the values the store's set-up writes, with and without a database,
// and driver parameters as numbers and as text.
#include "framework/store/prdSetup.h"
#include "tests/fuzz/fuzzSeeds.h"
#include "tests/fuzz/registryFuzz.h"

void nFuzz::writeRegistrySeeds(const std::string& directory) {
  tSeedWriter seeds(directory, "registryFuzz");
  nQVOS::regClear();
  nPRD::registerStore("/opt/travex/prandel/", nullptr);
  seeds.write("store", registryValuesInput());
  nPRD::registerStore("/opt/travex/prandel/", "/var/lib/travex/configuration.db");
  nQVOS::tRegKey key = 0;
  nQVOS::regCreateKeyEx(nQVOS::kHKeyLocalMachine, kRegistryKeys[1].path, nQVOS::kKeyWrite, &key);
  nQVOS::regSetDword(key, kDriverParameterNames[0], 0x1234);
  nQVOS::regSetString(key, kDriverParameterNames[1], u"text");
  nQVOS::regCloseKey(key);
  seeds.write("store-database-parameters", registryValuesInput());
  nQVOS::regClear();
}
