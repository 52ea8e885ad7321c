#pragma once
// The registry values of registryFuzz: where the input stores them, and the same form read back
// from the registry for the seeds.
#include "framework/os/registry.h"
#include "framework/store/prdExports.h"
#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
inline constexpr const char* kDriverName = "qvtnru";
inline constexpr const char16_t* kDriverParameterNames[] = {u"Parameter0", u"Parameter1", u"Parameter2"};

struct tRegistryKey {
  const char16_t* path;
  const char16_t* const* names;
  u32 nameCount;
};
inline constexpr const char16_t* kStoreValueNames[] = {
    u"CurrentPrdPath", u"CurrentPrdVersion", u"SelfRegisteredPrdPath", u"SelfRegisteredPrdVersion",
    u"CurrentPath",    u"CurrentVersion",    u"Command",               u"SelfRegisteredPath",
    u"SelfRegisteredVersion", u"SelfRegisteredCommand", nPRD::kDatabasePathValue};
inline constexpr tRegistryKey kRegistryKeys[] = {
    {nPRD::kRegistryKey, kStoreValueNames, sizeof kStoreValueNames / sizeof kStoreValueNames[0]},
    {u"SYSTEM\\CurrentControlSet\\Services\\qvtnrk\\Parameters", kDriverParameterNames,
     sizeof kDriverParameterNames / sizeof kDriverParameterNames[0]},
};
inline constexpr u32 kRegistryKeyCount = sizeof kRegistryKeys / sizeof kRegistryKeys[0];

inline u32 viewAccess(u32 view) { return view ? nQVOS::kKeyWow64_64Key : 0; }

// Each value of the input: key (u8), view (u8), name (u8), type (u32), bytes (a chunk).
inline void storeRegistryValues(tInput& in) {
  while (!in.empty()) {
    const tRegistryKey& key = kRegistryKeys[in.takeU8() % kRegistryKeyCount];
    const u32 view = in.takeU8() & 1;
    const char16_t* name = key.names[in.takeU8() % key.nameCount];
    const u32 type = in.takeU32();
    const tBytes bytes = in.takeChunk();
    nQVOS::tRegKey handle = 0;
    if (nQVOS::regCreateKeyEx(nQVOS::kHKeyLocalMachine, key.path, nQVOS::kKeyWrite | viewAccess(view), &handle) != 0)
      continue;
    nQVOS::regSetValueEx(handle, name, type, bytes.data(), static_cast<u32>(bytes.size()));
    nQVOS::regCloseKey(handle);
  }
}

// The values stored now under the keys and names above, in the input's form.
inline tBytes registryValuesInput() {
  tBytes out;
  for (u32 k = 0; k < kRegistryKeyCount; ++k) {
    for (u32 view = 0; view < 2; ++view) {
      nQVOS::tRegKey handle = 0;
      if (nQVOS::regOpenKeyEx(nQVOS::kHKeyLocalMachine, kRegistryKeys[k].path, 0,
                              nQVOS::kKeyRead | viewAccess(view), &handle) != 0)
        continue;
      for (u32 n = 0; n < kRegistryKeys[k].nameCount; ++n) {
        u32 type = 0;
        tBytes bytes(0xFFFF);
        u32 size = static_cast<u32>(bytes.size());
        if (nQVOS::regQueryValueExW(handle, kRegistryKeys[k].names[n], &type, bytes.data(), &size) != 0) continue;
        bytes.resize(size);
        putU8(out, static_cast<u8>(k));
        putU8(out, static_cast<u8>(view));
        putU8(out, static_cast<u8>(n));
        putU32(out, type);
        putChunk(out, bytes);
      }
      nQVOS::regCloseKey(handle);
    }
  }
  return out;
}
}  // namespace nFuzz
