/*
 * Locates a configuration store through the registry, loads its two libraries and asks them for
 * the store's configuration object. Both initialize and getConfiguration go through loadLibraries,
 * which in turn calls readRegistry. Each stage sets its done flag before it starts, so it runs
 * once even if it fails, except for a load that ran out of memory. The stages take the same lock
 * while their caller may hold it, so that lock must be recursive. The free functions at the end
 * forward to one module-wide instance.
 */
#include "qvtnru/support/tConfigStoreLoader.h"

#include <cstring>

#include "framework/os/loader.h"
#include "framework/os/registry.h"
#include "framework/pal/memory.h"
#include "framework/pal/tBasicString.h"
#include "framework/store/prdExports.h"

namespace nQVTNR100 {
namespace {
// Each value is read twice, by its wide and by its narrow name. The capacity counts units, not
// bytes, and bounds both reads.
struct tValueName {
  const char16_t* wide;
  const char* narrow;
  u32 capacity;
};
// Indexed by eValue, so the order must match that enumeration. No capacity may exceed
// kPathCapacity, the size of the buffers in tValue.
constexpr tValueName kValueNames[tConfigStoreLoader::kValueCount] = {
    {u"CurrentPrdPath", "CurrentPrdPath", 260},
    {u"CurrentPrdVersion", "CurrentPrdVersion", 16},
    {u"SelfRegisteredPrdPath", "SelfRegisteredPrdPath", 260},
    {u"SelfRegisteredPrdVersion", "SelfRegisteredPrdVersion", 16},
    {u"CurrentPath", "CurrentPath", 260},
    {u"CurrentVersion", "CurrentVersion", 16},
    {u"Command", "Command", 260},
    {u"SelfRegisteredPath", "SelfRegisteredPath", 260},
    {u"SelfRegisteredVersion", "SelfRegisteredVersion", 16},
    {u"SelfRegisteredCommand", "SelfRegisteredCommand", 260},
};
// Indexed by eFunction. The names before kPrdU32ToString are looked up in prd.dll and the rest in
// prdutils.dll, so a new name must go into the right group.
constexpr const char* kFunctionNames[tConfigStoreLoader::kFunctionCount] = {
    "prdGetConfiguration", "prdGetConfigurationEx", "prdInitialize",     "prdFinalize",
    "prdU32ToString",      "prdGuidFromString",     "prdGuidToString",   "prdFree",
};
constexpr i32 kEFail = static_cast<i32>(0x80004005u);

// Holds the lock for a scope, so the early returns in the loader's methods release it too.
class tLockGuard {
 public:
  explicit tLockGuard(tConfigStoreLoader::tLockAccessor lock) : cs_(lock()) { cs_.enter(); }
  ~tLockGuard() { cs_.leave(); }
  tLockGuard(const tLockGuard&) = delete;
  tLockGuard& operator=(const tLockGuard&) = delete;

 private:
  nQVOS::tCriticalSection& cs_;
};

// A registry string is outside input: it counts only when it ends inside the buffer. Data without
// its NUL is terminated after the last unit read when there is room; a full buffer without one is
// a value longer than the buffer.
template <class C>
bool terminate(C* buffer, u32 bytes, u32 capacity) {
  // An odd trailing byte is dropped: 7 bytes of wide data are 3 units. If none of them is NUL and
  // the capacity is 16, the terminator goes to index 3.
  const u32 units = bytes / sizeof(C);
  for (u32 i = 0; i < units; ++i)
    if (buffer[i] == 0) return true;
  if (units >= capacity) return false;
  buffer[units] = 0;
  return true;
}

// Both reads of one value through one handle; whether the narrow read succeeded.
bool readOnce(nQVOS::tRegKey key, const tValueName& name, tConfigStoreLoader::tValue& value) {
  u32 type = 0;
  // The size goes in as the buffer's bytes (260 wide units are 520) and comes back as the bytes
  // read, so it must be set again before the narrow read.
  u32 size = name.capacity * sizeof(char16_t);
  const bool wide = nQVOS::regQueryValueExW(key, name.wide, &type, reinterpret_cast<u8*>(value.wide), &size) == 0 &&
                    terminate(value.wide, size, name.capacity);
  if (!wide) value.wide[0] = 0;
  size = name.capacity;
  const bool narrow = nQVOS::regQueryValueExA(key, name.narrow, &type, reinterpret_cast<u8*>(value.narrow), &size) == 0 &&
                      terminate(value.narrow, size, name.capacity);
  if (!narrow) value.narrow[0] = 0;
  // Only the narrow read decides. A value whose wide read alone succeeded counts as absent.
  return narrow;
}

// Whether the value is present; an absent value leaves both buffers empty.
bool readValue(nQVOS::tRegKey first, nQVOS::tRegKey second, u32 index, tConfigStoreLoader::tValue& value) {
  const tValueName& name = kValueNames[index];
  // The second key is tried only when the first gave no narrow text, and its read overwrites both
  // buffers.
  if (readOnce(first, name, value) || (second && readOnce(second, name, value))) return true;
  // Needed because the last readOnce may have left wide text behind although its narrow read
  // failed.
  value.wide[0] = 0;
  value.narrow[0] = 0;
  return false;
}

// The wide and narrow forms are filled separately, so one may keep its own text while the other
// takes the fallback.
void fillEmpty(tConfigStoreLoader::tValue& to, const tConfigStoreLoader::tValue& from) {
  if (to.wide[0] == 0) std::memcpy(to.wide, from.wide, sizeof to.wide);
  if (to.narrow[0] == 0) std::memcpy(to.narrow, from.narrow, sizeof to.narrow);
}
}  // namespace

void tConfigStoreLoader::readRegistry() {
  tLockGuard guard(lock);
  if (registryReadDone) return;
  registryReadDone = true;  // a failed read is not retried
  nQVOS::tRegKey first = 0, second = 0;
  // Without this key all values stay empty, and loadLibraries later stops at the empty directory.
  if (nQVOS::regOpenKeyEx(nQVOS::kHKeyLocalMachine, nPRD::kRegistryKey, 0, nQVOS::kKeyQueryValue, &first) != 0) return;
  // The same key in the 64-bit registry view, which a 32-bit process does not see by default. It
  // is optional: a handle of 0 makes readValue skip it.
  if (nQVOS::regOpenKeyEx(nQVOS::kHKeyLocalMachine, nPRD::kRegistryKey, 0,
                          nQVOS::kKeyQueryValue | nQVOS::kKeyWow64_64Key, &second) != 0)
    second = 0;

  tValue* v = values;
  // A version is read only once its path was found, so a version without a path is ignored.
  if (readValue(first, second, kCurrentPrdPath, v[kCurrentPrdPath]))
    readValue(first, second, kCurrentPrdVersion, v[kCurrentPrdVersion]);
  if (readValue(first, second, kSelfRegisteredPrdPath, v[kSelfRegisteredPrdPath])) {
    readValue(first, second, kSelfRegisteredPrdVersion, v[kSelfRegisteredPrdVersion]);
  } else {
    // Without a self-registered entry the current one stands in, path and version together.
    v[kSelfRegisteredPrdPath] = v[kCurrentPrdPath];
    v[kSelfRegisteredPrdVersion] = v[kCurrentPrdVersion];
  }
  if (readValue(first, second, kCurrentPath, v[kCurrentPath])) {
    readValue(first, second, kCurrentVersion, v[kCurrentVersion]);
    readValue(first, second, kCommand, v[kCommand]);
  }
  if (readValue(first, second, kSelfRegisteredPath, v[kSelfRegisteredPath])) {
    readValue(first, second, kSelfRegisteredVersion, v[kSelfRegisteredVersion]);
    readValue(first, second, kSelfRegisteredCommand, v[kSelfRegisteredCommand]);
  } else {
    v[kSelfRegisteredPath] = v[kCurrentPath];
    v[kSelfRegisteredCommand] = v[kCommand];
    v[kSelfRegisteredVersion] = v[kCurrentVersion];
  }
  // This must come after the plain values have had their own fallbacks. If the registry holds only
  // CurrentPath, it is first copied to SelfRegisteredPath and from there to SelfRegisteredPrdPath,
  // the directory loadLibraries uses.
  fillEmpty(v[kCurrentPrdPath], v[kCurrentPath]);
  fillEmpty(v[kCurrentPrdVersion], v[kCurrentVersion]);
  fillEmpty(v[kSelfRegisteredPrdPath], v[kSelfRegisteredPath]);
  fillEmpty(v[kSelfRegisteredPrdVersion], v[kSelfRegisteredVersion]);
  nQVOS::regCloseKey(first);
  if (second) nQVOS::regCloseKey(second);
}

void tConfigStoreLoader::loadLibraries() {
  tLockGuard guard(lock);
  if (initialized || loadAttempted) return;
  loadAttempted = true;  // a failed load is not retried
  readRegistry();
  const char16_t* directory = values[kSelfRegisteredPrdPath].wide;
  // With no directory the function table stays null, and loadAttempted keeps later calls from
  // looking again.
  if (directory[0] == 0) return;
  // The registered directory ends with its separator; the names are appended as they are.
  nQVPAL100::tWString prdPath(directory), utilsPath(directory);
  prdPath.append(u"prd.dll");
  utilsPath.append(u"prdutils.dll");
  if (prdPath.failed() || utilsPath.failed()) {
    // Not for want of a store: the next call tries again.
    loadAttempted = false;
    // Lets initialize and getConfiguration report lack of memory instead of a missing store.
    loadOutOfMemory = true;
    return;
  }
  loadOutOfMemory = false;
  // With this flag Windows looks for the library's own dependencies in the library's directory
  // rather than in that of the program.
  prdLibrary = nQVOS::loadLibraryEx(prdPath.c_str(), nQVOS::kLoadWithAlteredSearchPath);
  prdUtilsLibrary = nQVOS::loadLibraryEx(utilsPath.c_str(), nQVOS::kLoadWithAlteredSearchPath);
  // Both libraries are required: if either is missing, no function is resolved, not even from the
  // one that did load.
  if (!prdLibrary || !prdUtilsLibrary) return;
  for (u32 f = 0; f < kFunctionCount; ++f)
    functions[f] = nQVOS::getLibrarySymbol(f < kPrdU32ToString ? prdLibrary : prdUtilsLibrary, kFunctionNames[f]);
}

i32 tConfigStoreLoader::initialize() {
  tLockGuard guard(lock);
  if (initialized) {
    // The count stops at its maximum, so repeated calls cannot wrap it round to 0.
    if (useCount < kMaximumUseCount) ++useCount;
    return 0;
  }
  loadLibraries();
  if (loadOutOfMemory) return nQVPAL100::kStatusMemoryFull;  // not initialized: the next call tries again
  i32 result = 0;
  // A store that is not there leaves the pointer null and the result 0, so its absence is not an
  // error here.
  if (auto init = reinterpret_cast<nPRD::tPrdInitialize>(functions[kPrdInitialize])) result = init(0);
  initialized = true;  // whether or not the store was there or initialized
  useCount = 1;
  return result;
}

nPRD::IprdStorage* tConfigStoreLoader::getConfiguration(u32 flags, u64 context, i32* result) {
  loadLibraries();
  nPRD::tPrdGetConfiguration get;
  {
    // The lock covers only the copying of the pointer. The store's function then runs without it,
    // so a slow or re-entrant call cannot hold up other users of the loader.
    tLockGuard guard(lock);
    get = reinterpret_cast<nPRD::tPrdGetConfiguration>(functions[kPrdGetConfiguration]);
  }
  if (!get) {
    if (result) *result = loadOutOfMemory ? nQVPAL100::kStatusMemoryFull : kEFail;
    return nullptr;
  }
  nPRD::IprdStorage* object = nullptr;
  const i32 hr = get(context, flags, &object);  // outside the lock
  // Success without an object becomes E_FAIL, so a caller that checks only the result never takes
  // null for an object. With an object, the store's own code passes through, including success
  // codes other than 0.
  if (result) *result = (!object && hr >= 0) ? kEFail : hr;
  return object;
}

namespace {
// Constant-initialised with just the address of the lock accessor. The lock itself is fetched on
// use, so the loader does not depend on the order of static initialisation.
constinit tConfigStoreLoader gLoader{&configurationStoreLoaderLock};
}

void configStoreReadRegistry() { gLoader.readRegistry(); }
void configStoreLoadLibraries() { gLoader.loadLibraries(); }
i32 configStoreInitialize() { return gLoader.initialize(); }
nPRD::IprdStorage* configStoreGetConfiguration(u32 flags, u64 context, i32* result) {
  return gLoader.getConfiguration(flags, context, result);
}
}  // namespace nQVTNR100
