#pragma once
// Loader of the configuration store: finds the store's directory in the registry, loads its two
// libraries on first use and resolves their functions by name. All state is guarded by one
// recursive lock; it is only ever set, never undone, and lasts until the process ends, but for a
// load that could not get memory, which the next call tries again.
#include "framework/os/tCriticalSection.h"
#include "framework/store/IprdStorage.h"

namespace nQVTNR100 {
struct tConfigStoreLoader {
  // The registry values read, in their order in the key's reading.
  enum eValue : u32 {
    kCurrentPrdPath,
    kCurrentPrdVersion,
    kSelfRegisteredPrdPath,
    kSelfRegisteredPrdVersion,
    kCurrentPath,
    kCurrentVersion,
    kCommand,
    kSelfRegisteredPath,
    kSelfRegisteredVersion,
    kSelfRegisteredCommand,
    kValueCount
  };
  // The functions resolved, by name.
  enum eFunction : u32 {
    kPrdGetConfiguration,
    kPrdGetConfigurationEx,
    kPrdInitialize,
    kPrdFinalize,
    kPrdU32ToString,
    kPrdGuidFromString,
    kPrdGuidToString,
    kPrdFree,
    kFunctionCount
  };
  static constexpr u32 kMaximumUseCount = 1000000;
  static constexpr u32 kPathCapacity = 260;
  // A value's buffers; only the first `capacity` units (260 or 16) of each are used.
  struct tValue {
    char16_t wide[kPathCapacity];
    char narrow[kPathCapacity];
  };

  using tLockAccessor = nQVOS::tCriticalSection& (*)();
  constexpr explicit tConfigStoreLoader(tLockAccessor lockAccessor) : lock(lockAccessor) {}

  void readRegistry();
  void loadLibraries();
  // The result of prdInitialize(0) on the call that ran it, 0 on every other call; -50352, and
  // not initialized, when the load could not get memory.
  i32 initialize();
  // The store's configuration object (the caller owns its reference) or null; *result, when
  // given, the store's HRESULT, or E_FAIL when there is no function or no object (-50352 when the
  // load could not get memory).
  nPRD::IprdStorage* getConfiguration(u32 flags, u64 context, i32* result);

  tLockAccessor lock;
  bool registryReadDone = false;
  bool loadAttempted = false;
  bool loadOutOfMemory = false;  // the last load could not get memory: -50352, and tried again
  bool initialized = false;
  u32 useCount = 0;
  void* prdLibrary = nullptr;
  void* prdUtilsLibrary = nullptr;
  void* functions[kFunctionCount] = {};
  tValue values[kValueCount] = {};
};

// The lock of the module-wide loader, which start-up creates first.
nQVOS::tCriticalSection& configurationStoreLoaderLock();

// The module-wide loader, on that lock.
void configStoreReadRegistry();
void configStoreLoadLibraries();
i32 configStoreInitialize();
nPRD::IprdStorage* configStoreGetConfiguration(u32 flags, u64 context, i32* result);
}  // namespace nQVTNR100
