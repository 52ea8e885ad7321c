// Driver parameters read through the registry, and the process-wide cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/pal/memory.h"
#include "qvtnru/module/startupTable.h"
#include "qvtnru/support/tDriverParametersCache.h"
#include "qvtnru/support/tRegistryDriverParametersDataProvider.h"

using nQVMRTB100::kRegistryDriverParametersDataProvider;

namespace {
constexpr const char16_t* kServices = u"SYSTEM\\CurrentControlSet\\Services\\";

// Widens the name unit by unit, which is right for ASCII names only. The caller has to close the
// returned key. The check is an EXPECT because a fatal assertion cannot be used in a function that
// returns a value.
nQVOS::tRegKey createKey(const char* service) {
  std::u16string path = kServices;
  for (const char* c = service; *c; ++c) path.push_back(static_cast<char16_t>(*c));
  path += u"\\Parameters";
  nQVOS::tRegKey key = 0;
  EXPECT_EQ(nQVOS::regCreateKeyEx(nQVOS::kHKeyLocalMachine, path.c_str(), nQVOS::kKeyWrite, &key), 0);
  return key;
}

class DriverParameters : public testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the whole process, so keys left by an earlier test are removed
    // first.
    nQVOS::regClear();
    nQVOS::tRegKey k = createKey("qvtnrk");
    nQVOS::regSetDword(k, u"Dword", 0x1234);
    // Eight bytes do not fit the four of a Dword, and neither does the long text; the short text
    // and the three-byte binary fit but have the wrong type. The two groups lead to different
    // errors in the table below.
    const u8 q[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    nQVOS::regSetValueEx(k, u"Qword", nQVOS::kRegQword, q, 8);
    nQVOS::regSetString(k, u"LongText", u"abcdef");
    nQVOS::regSetString(k, u"ShortText", u"a");
    const u8 b[3] = {1, 2, 3};
    nQVOS::regSetValueEx(k, u"ShortBinary", nQVOS::kRegBinary, b, 3);
    nQVOS::regCloseKey(k);
    k = createKey("qvtnrUk");
    nQVOS::regSetDword(k, u"Dword", 7);
    nQVOS::regCloseKey(k);
    k = createKey("k");
    nQVOS::regSetDword(k, u"Dword", 9);
    nQVOS::regCloseKey(k);
    // The key is created before access is denied, so it exists but cannot be opened. That is an
    // error, while a key that does not exist is merely not found.
    nQVOS::regCloseKey(createKey("lockedk"));
    nQVOS::regDenyAccess(nQVOS::kHKeyLocalMachine, u"SYSTEM\\CurrentControlSet\\Services\\lockedk\\Parameters", 0,
                         true);
  }
  void TearDown() override {
    // Also runs when an assertion ends a test early, so an armed memory fault cannot reach the
    // next test.
    nQVPAL100::memClearFault();
    nQVOS::regClear();
  }
};
}  // namespace

TEST_F(DriverParameters, ReadsTheKernelServiceKey) {
  struct tCase {
    const char* driver;
    const char16_t* value;
    bool found;
    u32 data;
    i32 code;
    i32 line;
  };
  // The key name ends in k: a final lower-case u or k gives way to it, otherwise it is appended.
  // So qvtnru, qvtnrk and qvtnr share one key, and qvtnrU becomes qvtnrUk. A missing key or value
  // is no error and sets the data to 0.
  const tCase cases[] = {
      {"qvtnru", u"Dword", true, 0x1234, 0, 0},
      {"qvtnrk", u"Dword", true, 0x1234, 0, 0},
      {"qvtnr", u"Dword", true, 0x1234, 0, 0},
      {"qvtnrU", u"Dword", true, 7, 0, 0},  // an upper-case U stays
      {"u", u"Dword", true, 9, 0, 0},       // nothing left between prefix and suffix
      {"qvtnru", u"Missing", false, 0, 0, 0},
      {"absent", u"Dword", false, 0, 0, 0},
      {"qvtnru", u"Qword", false, 0, -50202, 213},
      {"qvtnru", u"LongText", false, 0, -50202, 213},
      {"qvtnru", u"ShortText", false, 0, -50150, 217},
      {"qvtnru", u"ShortBinary", false, 0, -50150, 217},
      {"locked", u"Dword", false, 0, -50202, 194},
      {"", u"Dword", false, 0xDEAD, -50003, 63},  // the registry is not read
  };
  for (const tCase& c : cases) {
    // Prints the first five units of the value name, so a new row needs a name of at least five.
    SCOPED_TRACE(testing::Message() << '"' << c.driver << "\" " << std::string(c.value, c.value + 5));
    nQVMDBG100::tStatus2 status;
    // A preset that no key holds, so the row with the empty driver name can show that the output
    // was not written.
    u32 data = 0xDEAD;
    EXPECT_EQ(kRegistryDriverParametersDataProvider.getDriverParameter(c.driver, c.value, &data, status), c.found);
    // For the other errors the test makes no demand on the output, so callers should go by the
    // returned flag.
    if (c.code == 0 || c.code == -50003) {
      EXPECT_EQ(data, c.data);
    }
    EXPECT_EQ(status.getCode(), c.code);
    if (c.code != 0) {
      EXPECT_STREQ(status.getComponent(), "qvtnru");
      EXPECT_STREQ(status.getFile(), "includes/qvmrtb/impl/tRegistryDriverParametersDataProvider");
      EXPECT_EQ(status.getLine(), c.line);
    }
    // Checked for each row, so a path that returns early with an error must close its key too.
    EXPECT_EQ(nQVOS::regOpenHandleCount(), 0u);
  }

  nQVPAL100::tWString path;
  nQVMDBG100::tStatus2 status;
  kRegistryDriverParametersDataProvider.buildParametersKeyPath("u", path, status);
  EXPECT_TRUE(path == u"SYSTEM\\CurrentControlSet\\Services\\k\\Parameters");
}

TEST_F(DriverParameters, IncomingErrorAndAllocationFailure) {
  nQVMDBG100::tStatus2 status;
  status.setCode(-1);
  u32 data = 0xDEAD;
  EXPECT_FALSE(kRegistryDriverParametersDataProvider.getDriverParameter("qvtnru", u"Dword", &data, status));
  EXPECT_EQ(data, 0xDEADu);
  EXPECT_EQ(status.getCode(), -1);

  nQVMDBG100::tStatus2 fresh;
  nQVPAL100::memFailAfter(1, true);
  EXPECT_FALSE(kRegistryDriverParametersDataProvider.getDriverParameter("qvtnru", u"Dword", &data, fresh));
  nQVPAL100::memClearFault();
  EXPECT_EQ(fresh.getCode(), -50352);
  EXPECT_FALSE(fresh.hasImplementationObject());  // the code alone
}

namespace {
// Global because the observer is a plain function; it records each creation as + and each deletion
// as - in the order they happen.
std::vector<std::string> gLockEvents;
void onLock(const nQVOS::tCriticalSection*, bool created, void*) { gLockEvents.push_back(created ? "+" : "-"); }

class DriverParametersCache : public testing::Test {
 protected:
  void SetUp() override {
    // Emptied before the observer is installed, so events of an earlier test are not counted.
    gLockEvents.clear();
    nQVOS::setCriticalSectionObserver(&onLock, nullptr);
  }
  void TearDown() override {
    nQVOS::setCriticalSectionObserver(nullptr, nullptr);
    nQVOS::failCriticalSectionAfter(0);
    nQVPAL100::memClearFault();
  }
};
}  // namespace

TEST_F(DriverParametersCache, BuildsItsLockAndFreesItsEntries) {
  // The test pairs setUp and tearDown by hand; the entries and the lock are released by tearDown.
  nQVMRTB100::tDriverParametersCache cache;
  cache.setUp(&kRegistryDriverParametersDataProvider);
  EXPECT_EQ(cache.creationStatus.getCode(), 0);
  EXPECT_TRUE(cache.lockInitialized);
  EXPECT_EQ(cache.provider, &kRegistryDriverParametersDataProvider);
  // The list needs its head before it can take entries, hence the assertion. The head itself is
  // not counted, so a new list has count 0.
  ASSERT_TRUE(cache.entries.hasHead());
  EXPECT_EQ(cache.entries.count(), 0u);
  ASSERT_TRUE(cache.entries.insert(u"qvtnrk/Dword", 3));
  ASSERT_TRUE(cache.entries.insert(u"qvtnrk/Alpha", 1));
  // Three inserts with two different keys leave two entries, and the lookup then gives 4, not 3.
  ASSERT_TRUE(cache.entries.insert(u"qvtnrk/Dword", 4));  // replaces
  u32 v = 0;
  EXPECT_TRUE(cache.entries.find(u"qvtnrk/Dword", &v));
  EXPECT_EQ(v, 4u);
  EXPECT_FALSE(cache.entries.find(u"qvtnrk/Beta", &v));
  EXPECT_EQ(cache.entries.count(), 2u);
  cache.tearDown();  // the sanitizer build sees every entry freed
  EXPECT_FALSE(cache.entries.hasHead());
  EXPECT_EQ(cache.entries.count(), 0u);
  EXPECT_FALSE(cache.lockInitialized);
  EXPECT_EQ(gLockEvents, (std::vector<std::string>{"+", "-"}));
}

TEST_F(DriverParametersCache, ALockThatCannotBeCreatedIsNeverDeleted) {
  // Without a lock the list is still built and the error stays in creationStatus. lockInitialized
  // keeps tearDown from deleting a critical section that was never created.
  nQVOS::failCriticalSectionAfter(1);
  nQVMRTB100::tDriverParametersCache cache;
  cache.setUp(&kRegistryDriverParametersDataProvider);
  EXPECT_EQ(cache.creationStatus.getCode(), -52000);
  EXPECT_STREQ(cache.creationStatus.getComponent(), "qvtnru");
  EXPECT_STREQ(cache.creationStatus.getFile(), "includes/qvapal/quarks/synchronization");
  EXPECT_EQ(cache.creationStatus.getLine(), 877);
  EXPECT_FALSE(cache.lockInitialized);
  EXPECT_TRUE(cache.entries.hasHead());
  cache.tearDown();
  EXPECT_TRUE(gLockEvents.empty());

  // The lock fault was used up by the first cache, so here only the allocation of the head fails.
  // This shows through failed() and the refused insert, while creationStatus stays 0.
  nQVPAL100::memFailAfter(1);
  nQVMRTB100::tDriverParametersCache noHead;
  noHead.setUp(&kRegistryDriverParametersDataProvider);
  EXPECT_TRUE(noHead.entries.failed());
  EXPECT_EQ(noHead.creationStatus.getCode(), 0);  // nothing is raised
  EXPECT_FALSE(noHead.entries.insert(u"x", 1));
  noHead.tearDown();
}

TEST(DriverParametersStartup, CacheIsBuiltAfterTheLastRegistrationsAndBeforeTheDigits) {
  std::vector<std::string> names;
  for (u32 i = 0; i < nQVTNR100::kStartupStepCount; ++i) names.push_back(nQVTNR100::kStartupTable[i].name);
  // A name that is not in the table gives the table's size as its position.
  const auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  // The three checks chain four neighbouring steps, so a new step placed between them breaks the
  // test. The provider comes before the cache, whose setUp takes the provider's address.
  EXPECT_EQ(at("driver-parameters provider"), at("registrations F") + 1);
  EXPECT_EQ(at("driver-parameters cache"), at("driver-parameters provider") + 1);
  EXPECT_EQ(at("digits string"), at("driver-parameters cache") + 1);
}
