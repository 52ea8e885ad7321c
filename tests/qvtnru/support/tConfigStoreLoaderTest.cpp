// The configuration-store loader against stand-in stores: each fixture directory holds a store
// whose prdInitialize answers the directory's number, so a test sees which directory was loaded.
#include "qvtnru/support/tConfigStoreLoader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pal/memory.h"
#include "framework/store/prdSetup.h"
#include "tests/helpers/tFailingAllocation.h"

using nQVTNR100::tConfigStoreLoader;

namespace {
// Passed to the loaders as a function, so the section is created on first use and then shared by
// every loader in these tests.
nQVOS::tCriticalSection& testLock() {
  static nQVOS::tCriticalSection cs;
  return cs;
}

// The trailing slash matters: the loader appends its file name to the registered directory without
// adding a separator.
std::u16string storeDir(int id) { return nPRD::widenPath((QV_FIXTURE_STORES + std::to_string(id) + "/").c_str()); }

struct tEntry {
  u32 view;  // 0 or KEY_WOW64_64KEY
  const char16_t* name;
  std::u16string text;
  bool terminated = true;  // written with its NUL
};

// Returns void because ASSERT_EQ needs that. The view flag is added to the access mask, which
// selects the registry view the entry goes into.
void write(const tEntry& e) {
  nQVOS::tRegKey key = 0;
  ASSERT_EQ(nQVOS::regCreateKeyEx(nQVOS::kHKeyLocalMachine, nPRD::kRegistryKey, nQVOS::kKeyWrite | e.view, &key), 0);
  // Counted in 16-bit units and doubled to bytes for the call. Leaving the terminator out of the
  // count stores a value that does not end in NUL.
  const u32 units = static_cast<u32>(e.text.size()) + (e.terminated ? 1 : 0);
  nQVOS::regSetValueEx(key, e.name, nQVOS::kRegSz, e.text.c_str(), units * 2);
  nQVOS::regCloseKey(key);
}

struct tFallbackCase {
  const char* label;
  std::vector<tEntry> entries;
  i32 loaded;  // the store's number; 0 when nothing loads
};
// GoogleTest finds this overload by argument type and prints the label where it would otherwise
// dump the bytes of the structure.
void PrintTo(const tFallbackCase& c, std::ostream* os) { *os << c.label; }

class ConfigStoreLoader : public testing::TestWithParam<tFallbackCase> {
 protected:
  void SetUp() override { nQVOS::regClear(); }
  void TearDown() override { nQVOS::regClear(); }
};

std::vector<tFallbackCase> fallbackCases() {
  const u32 v64 = nQVOS::kKeyWow64_64Key;
  // Starts with a valid fixture directory and is then padded by 300 characters. The loader must
  // skip the value altogether, not use a shortened form of it.
  const std::u16string tooLong = storeDir(1) + std::u16string(300, u'x');
  const std::u16string full(260, u'a');
  // Together the rows fix the search order: SelfRegisteredPrdPath, CurrentPrdPath,
  // SelfRegisteredPath, CurrentPath. A value missing from the default view is looked up in the
  // 64-bit view before the next name is tried, so store 1 beats store 2 in that row. This needs
  // the key itself in the default view; without it nothing is read.
  return {
      {"SelfRegisteredStorePathWins",
       {{0, u"SelfRegisteredPrdPath", storeDir(1)}, {0, u"CurrentPrdPath", storeDir(2)},
        {0, u"SelfRegisteredPath", storeDir(3)}},
       1},
      {"CurrentStorePathWithoutSelfRegistered",
       {{0, u"CurrentPrdPath", storeDir(2)}, {0, u"SelfRegisteredPath", storeDir(3)}},
       2},
      {"SelfRegisteredUtilityPathWithoutStorePaths",
       {{0, u"SelfRegisteredPath", storeDir(3)}, {0, u"CurrentPath", storeDir(1)}},
       3},
      {"CurrentUtilityPathAlone", {{0, u"CurrentPath", storeDir(1)}}, 1},
      {"EmptyStorePathTakesTheUtilityPath", {{0, u"CurrentPrdPath", u""}, {0, u"CurrentPath", storeDir(2)}}, 2},
      {"ValueMissingHereIsReadThrough64BitView",
       {{0, u"CurrentPrdPath", storeDir(2)}, {v64, u"SelfRegisteredPrdPath", storeDir(1)}},
       1},
      {"KeyOnlyIn64BitViewReadsNothing", {{v64, u"SelfRegisteredPrdPath", storeDir(1)}}, 0},
      {"PathLongerThanItsBufferIsAbsent",
       {{0, u"SelfRegisteredPrdPath", tooLong}, {0, u"CurrentPrdPath", storeDir(2)}},
       2},
      {"FullBufferWithoutNulIsAbsent",
       {{0, u"SelfRegisteredPrdPath", full, false}, {0, u"CurrentPrdPath", storeDir(2)}},
       2},
      {"PathWithoutNulIsReadToItsEnd", {{0, u"SelfRegisteredPrdPath", storeDir(3), false}}, 3},
      {"DirectoryIsJoinedWithoutSeparator",
       {{0, u"SelfRegisteredPrdPath", storeDir(1).substr(0, storeDir(1).size() - 1)}},
       0},
      {"NoKey", {}, 0},
  };
}
}  // namespace

TEST_P(ConfigStoreLoader, FindsTheStoreDirectory) {
  // The entries go in before the loader's first call, because it reads the registry once and keeps
  // the outcome.
  for (const tEntry& e : GetParam().entries) write(e);
  tConfigStoreLoader loader{&testLock};
  EXPECT_EQ(loader.initialize(), GetParam().loaded);
  i32 result = 0;
  // A loader without a store gives a null object and E_FAIL here, although its initialize answered
  // 0, which a real store also answers on success.
  nPRD::IprdStorage* object = loader.getConfiguration(64, 0, &result);
  if (GetParam().loaded) {
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(result, 0);
    u32 id = 0;
    object->getChangeCount(&id);  // the stand-in answers its number
    EXPECT_EQ(static_cast<i32>(id), GetParam().loaded);
    object->release();
  } else {
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(result, nPRD::kE_FAIL);
  }
  // Set after a failed load as well, which is what stops a later call from trying again.
  EXPECT_TRUE(loader.initialized);
}

// The label becomes part of the test name, so labels must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Paths, ConfigStoreLoader, testing::ValuesIn(fallbackCases()),
                         [](const testing::TestParamInfo<tFallbackCase>& i) { return std::string(i.param.label); });

namespace {
class ConfigStoreLoaderState : public testing::Test {
 protected:
  void SetUp() override { nQVOS::regClear(); }
  void TearDown() override { nQVOS::regClear(); }
  static void registerDir(const std::u16string& dir) { write({0, u"SelfRegisteredPrdPath", dir}); }
  // Looks up a function in a fixture store that the loader has already loaded. RTLD_NOLOAD finds
  // the loaded library without loading it, and dlclose gives back only the reference taken here,
  // so the returned pointer is usable while the loader keeps the library open. Gives null if the
  // library is not loaded.
  template <class F>
  static F fixture(int id, const char* name) {
    void* h = dlopen((QV_FIXTURE_STORES + std::to_string(id) + "/prd.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
    F f = h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
    if (h) dlclose(h);
    return f;
  }
};
}  // namespace

TEST_F(ConfigStoreLoaderState, InitializesOnceAndKeepsWhatItLoaded) {
  registerDir(storeDir(2));
  tConfigStoreLoader loader{&testLock};
  EXPECT_EQ(loader.initialize(), 2);
  auto calls = fixture<u32 (*)()>(2, "fakeStoreInitializeCalls");
  ASSERT_NE(calls, nullptr);
  // Later counts are compared with this one, so calls made by other tests in the same process do
  // not matter.
  const u32 callsAfterFirst = calls();
  // Later calls return 0, not the store's answer 2. With the first call already counted, the use
  // count reaches its maximum one round before the loop ends, and the last call must leave it
  // there.
  for (u32 i = 0; i < tConfigStoreLoader::kMaximumUseCount; ++i) ASSERT_EQ(loader.initialize(), 0);
  EXPECT_EQ(loader.useCount, tConfigStoreLoader::kMaximumUseCount);  // 1000001 calls in all
  EXPECT_EQ(calls(), callsAfterFirst);

  // The registry no longer matters; the store is asked with (context, flags) in that order.
  nQVOS::regClear();
  // The loader takes the flags first and the context second, the reverse of the store's own order.
  // A null result pointer is allowed.
  nPRD::IprdStorage* object = loader.getConfiguration(64, 0x1234, nullptr);
  ASSERT_NE(object, nullptr);
  object->release();
  u64 context = 0;
  u32 flags = 0;
  fixture<void (*)(u64*, u32*)>(2, "fakeStoreLastCall")(&context, &flags);
  EXPECT_EQ(context, 0x1234u);
  EXPECT_EQ(flags, 64u);
}

TEST_F(ConfigStoreLoaderState, ReportsWhatTheStoreAnswers) {
  struct tCase {
    int store;
    i32 result;
  };
  // Success without an object is E_FAIL; a failure passes unchanged.
  for (const tCase c : {tCase{4, nPRD::kE_FAIL}, tCase{5, nPRD::kE_DATABASE}}) {
    SCOPED_TRACE(c.store);
    nQVOS::regClear();
    registerDir(storeDir(c.store));
    tConfigStoreLoader loader{&testLock};
    i32 result = 0;
    EXPECT_EQ(loader.getConfiguration(64, 0, &result), nullptr);
    EXPECT_EQ(result, c.result);
    // The same failure without a result pointer: the null object is then the only sign of it.
    EXPECT_EQ(loader.getConfiguration(64, 0, nullptr), nullptr);
  }
}

TEST_F(ConfigStoreLoaderState, AFailedLoadIsNotRetried) {
  tConfigStoreLoader loader{&testLock};
  EXPECT_EQ(loader.initialize(), 0);
  EXPECT_TRUE(loader.initialized);
  EXPECT_EQ(loader.useCount, 1u);
  // A valid path registered after the failed attempt changes nothing for this loader, since it
  // does not read the registry again.
  registerDir(storeDir(1));
  i32 result = 0;
  EXPECT_EQ(loader.getConfiguration(64, 0, &result), nullptr);
  EXPECT_EQ(result, nPRD::kE_FAIL);
  EXPECT_EQ(loader.prdLibrary, nullptr);
}

// A load that could not get memory reports -50352 and is tried again by the next call.
TEST_F(ConfigStoreLoaderState, ALoadThatCouldNotGetMemoryIsRetried) {
  registerDir(storeDir(2));
  bool hit = true;
  // Fails the first allocation, then the second and so on, with a new loader each time, until a
  // round ends without the failure being hit.
  for (u64 n = 1; hit; ++n) {
    SCOPED_TRACE(n);
    tConfigStoreLoader loader{&testLock};
    nTestSupport::tFailingAllocation failing(n);
    const i32 initialized = loader.initialize();
    // Ends the injection before getConfiguration, so the retry has memory and must deliver an
    // object whichever allocation failed.
    hit = failing.end();
    if (initialized < 0) {
      EXPECT_EQ(initialized, nQVPAL100::kStatusMemoryFull);
    }
    i32 result = 0;
    nPRD::IprdStorage* object = loader.getConfiguration(64, 0, &result);
    EXPECT_NE(object, nullptr) << result;
    if (object) object->release();
  }
}

TEST_F(ConfigStoreLoaderState, LoadsTheRealStore) {
  ASSERT_TRUE(nPRD::registerStore(QV_STORE_DIR, nPRD::privateMemoryDatabase().c_str()));
  tConfigStoreLoader loader{&testLock};
  EXPECT_EQ(loader.initialize(), nPRD::kS_OK);
  i32 result = -1;
  // The holder takes over the reference that the other tests release by hand. It is declared after
  // the loader and so lets go of the store before the loader is destroyed.
  nPRD::tPrdRef<nPRD::IprdStorage> store = nPRD::tPrdRef<nPRD::IprdStorage>::adopt(loader.getConfiguration(64, 0, &result));
  ASSERT_TRUE(store);
  EXPECT_EQ(result, nPRD::kS_OK);
  EXPECT_EQ(nPRD::addDevice(*store.get(), nQVORB100::tGUID{7, 7, 7, {7}}, u"Dev7"), nPRD::kS_OK);
  // The real store supplies every function the loader looks for except prdGetConfigurationEx, so
  // that one slot must stay null and still not make the load fail.
  for (u32 f = 0; f < tConfigStoreLoader::kFunctionCount; ++f)
    EXPECT_EQ(loader.functions[f] != nullptr, f != tConfigStoreLoader::kPrdGetConfigurationEx) << f;
}
