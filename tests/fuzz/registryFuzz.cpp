// Fuzzes the registry strings the library reads: the configuration store's ten values (both views)
// as the store loader reads them, and the driver parameters. The input is a list of values, each a
// key (u8), a view (u8), a name (u8), a type (u32) and its bytes (a chunk). Beyond the sanitizers,
// every value the loader keeps must end inside its buffer.
#include "tests/fuzz/registryFuzz.h"

#include "qvtnru/support/tConfigStoreLoader.h"
#include "qvtnru/support/tRegistryDriverParametersDataProvider.h"

namespace {
nQVOS::tCriticalSection& loaderLock() {
  static nQVOS::tCriticalSection* lock = [] {
    auto* cs = new nQVOS::tCriticalSection;
    cs->initialize();
    return cs;
  }();
  return *lock;
}

template <class C>
bool endsInside(const C* text, u32 capacity) {
  for (u32 i = 0; i < capacity; ++i)
    if (text[i] == 0) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  nFuzz::tInput in(data, size);
  nFuzz::storeRegistryValues(in);

  nQVTNR100::tConfigStoreLoader loader(&loaderLock);
  loader.readRegistry();
  for (const auto& value : loader.values) {
    nFuzz::check(endsInside(value.wide, nQVTNR100::tConfigStoreLoader::kPathCapacity), "a wide value without its end");
    nFuzz::check(endsInside(value.narrow, nQVTNR100::tConfigStoreLoader::kPathCapacity),
                 "a narrow value without its end");
  }
  for (const char16_t* name : nFuzz::kDriverParameterNames) {
    nQVMDBG100::tStatus2 status;
    u32 value = 0;
    nQVMRTB100::kRegistryDriverParametersDataProvider.getDriverParameter(nFuzz::kDriverName, name, &value, status);
  }
  nFuzz::check(nQVOS::regOpenHandleCount() == 0, "a registry handle left open");
  nQVOS::regClear();
  return 0;
}
