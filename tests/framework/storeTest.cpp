// The configuration store, loaded from its library as the framework loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "framework/store/prdSetup.h"
#include "framework/store/prdTransaction.h"

using namespace nPRD;
using nQVORB100::tGUID;

namespace {
constexpr tGUID kDevice{0x11112222, 0x3333, 0x4444, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr tGUID kOtherKind{0xABCD0001, 0, 0, {}};

class Store : public testing::Test {
 protected:
  void SetUp() override {
    nQVOS::regClear();
    prd_ = dlopen(QV_STORE_DIR "prd.dll", RTLD_NOW | RTLD_LOCAL);
    utils_ = dlopen(QV_STORE_DIR "prdutils.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(prd_, nullptr) << dlerror();
    ASSERT_NE(utils_, nullptr) << dlerror();
    initialize_ = reinterpret_cast<tPrdInitialize>(dlsym(prd_, "prdInitialize"));
    finalize_ = reinterpret_cast<tPrdFinalize>(dlsym(prd_, "prdFinalize"));
    getConfiguration_ = reinterpret_cast<tPrdGetConfiguration>(dlsym(prd_, "prdGetConfiguration"));
    ASSERT_TRUE(initialize_ && finalize_ && getConfiguration_);
    dir_ = testing::TempDir() + "store-" + std::to_string(getpid()) + "-";
  }
  void TearDown() override {
    while (finalize_ && finalize_() == kS_OK) {
    }
    for (const char* f : {"a.db", "b.db"})
      for (const char* suffix : {"", "-wal", "-shm"}) unlink((dir_ + f + suffix).c_str());
    if (utils_) dlclose(utils_);
    if (prd_) dlclose(prd_);
    nQVOS::regClear();
  }
  void useDatabase(const char* file) {
    ASSERT_TRUE(registerStore(QV_STORE_DIR, file ? (dir_ + file).c_str() : nullptr));
  }
  void useName(const std::string& name) { ASSERT_TRUE(registerStore(QV_STORE_DIR, name.c_str())); }
  tPrdRef<IprdStorage> configuration() {
    tPrdRef<IprdStorage> store;
    EXPECT_EQ(getConfiguration_(0, 64, store.out()), kS_OK);
    return store;
  }

  void* prd_ = nullptr;
  void* utils_ = nullptr;
  tPrdInitialize initialize_ = nullptr;
  tPrdFinalize finalize_ = nullptr;
  tPrdGetConfiguration getConfiguration_ = nullptr;
  std::string dir_;
};
}  // namespace

TEST_F(Store, DevicePropertiesSurviveReopeningTheDatabase) {
  useDatabase("a.db");
  ASSERT_EQ(initialize_(0), kS_OK);
  {
    tPrdRef<IprdStorage> store = configuration();
    ASSERT_EQ(addDevice(*store.get(), kDevice, u"Dev1"), kS_OK);
    // The road of device bring-up: device, capability by CLSID, storage, properties, closing call.
    tPrdRef<IprdObject> device, capability, storage;
    ASSERT_EQ(store->getObjectByGUID(kDevice, device.out()), kS_OK);
    ASSERT_EQ(store->getCapabilityByCLSID(device.get(), kDeviceStorageCapabilityCLSID, capability.out()), kS_OK);
    ASSERT_EQ(capability->getRelatedObject(kRelationDeviceStorage, storage.out()), kS_OK);
    for (u32 i = 0; i < 8; ++i) ASSERT_EQ(storage->setU32Property(0x58C0000C + i, 100 + i), kS_OK);
    tPrdRef<IprdStorage> saved;
    ASSERT_EQ(store->saveChanges(0, saved.out()), kS_OK);
    EXPECT_EQ(saved.get(), store.get());
  }
  ASSERT_EQ(finalize_(), kS_OK);

  // Another database file shows that the first was closed; going back reads it from the file.
  useDatabase("b.db");
  ASSERT_EQ(initialize_(0), kS_OK);
  {
    tPrdRef<IprdObject> device;
    EXPECT_EQ(configuration()->getObjectByGUID(kDevice, device.out()), kE_NOTFOUND);
  }
  ASSERT_EQ(finalize_(), kS_OK);
  useDatabase("a.db");
  ASSERT_EQ(initialize_(0), kS_OK);
  tPrdRef<IprdStorage> store = configuration();
  tPrdRef<IprdObject> storage;
  ASSERT_EQ(store->getObjectByGUID(kDevice, storage.out()), kS_OK);
  u32 product = 0;
  EXPECT_EQ(storage->getU32Property(0x58C00010, &product), kS_OK);
  EXPECT_EQ(product, 104u);
  tGUID guid;
  EXPECT_EQ(storage->getObjectGUID(&guid), kS_OK);  // the storage is the device itself
  EXPECT_EQ(guid, kDevice);
  u32 changes = 0;
  EXPECT_EQ(store->getChangeCount(&changes), kS_OK);
  EXPECT_EQ(changes, 1u);
  char16_t name[8];
  u32 length = 0;
  EXPECT_EQ(storage->getTextProperty(kTextName, 8, name, &length), kS_OK);
  EXPECT_EQ(std::u16string(name), u"Dev1");
}

TEST_F(Store, TheDatabaseIsAPrivateRegularFile) {
  const std::string database = dir_ + "a.db";
  const auto mode = [&] {
    struct stat st {};
    return ::stat(database.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  // Made private whatever the process's umask, and narrowed again when it was opened up.
  useDatabase("a.db");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(initialize_(0), kS_OK);
    ASSERT_EQ(addDevice(*configuration().get(), kDevice, u"Dev1") == kS_OK, round == 0);
    EXPECT_EQ(mode(), 0600u);
    ASSERT_EQ(finalize_(), kS_OK);
    ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
  }
  // A link or a FIFO where the database belongs is refused at once.
  const std::string other = dir_ + "b.db";
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a FIFO");
    ::unlink(other.c_str());
    ASSERT_EQ(link ? ::symlink(database.c_str(), other.c_str()) : ::mkfifo(other.c_str(), 0600), 0);
    useDatabase("b.db");
    EXPECT_EQ(initialize_(0), kE_DATABASE);
  }
}

TEST_F(Store, AnswersNotFoundAndKeepsRelationsConsistent) {
  useDatabase(nullptr);  // in memory
  tPrdRef<IprdStorage> store = configuration();
  tPrdRef<IprdObject> device, a, b, missing;
  ASSERT_EQ(addDevice(*store.get(), kDevice, u"Dev1", device.out()), kS_OK);
  EXPECT_EQ(store->createObject(kDevice, kOtherKind, missing.out()), kE_INVALIDARG);  // GUID taken
  EXPECT_EQ(store->getObjectByGUID(kOtherKind, missing.out()), kE_NOTFOUND);

  u32 value = 7;
  EXPECT_EQ(device->getU32Property(0x58C00026, &value), kE_NOTFOUND);
  EXPECT_EQ(value, 7u);
  u32 isKind = 9;
  EXPECT_EQ(device->queryKind(kQueryIsKind, kKindDevice, &isKind), kS_OK);
  EXPECT_EQ(isKind, 1u);
  EXPECT_EQ(device->queryKind(kQueryIsKind, kOtherKind, &isKind), kS_OK);
  EXPECT_EQ(isKind, 0u);
  EXPECT_EQ(store->getCapabilityByCLSID(device.get(), kOtherKind, missing.out()), kS_FALSE);
  EXPECT_FALSE(missing);

  char16_t small[4];
  u32 length = 0;
  EXPECT_EQ(device->getTextProperty(kTextName, 4, small, &length), kE_BUFFERTOOSMALL);
  EXPECT_EQ(length, 4u);

  // Related objects in order; a deleted object leaves every list it was in.
  ASSERT_EQ(store->createObject(tGUID{}, kOtherKind, a.out()), kS_OK);
  ASSERT_EQ(store->createObject(tGUID{}, kOtherKind, b.out()), kS_OK);
  ASSERT_EQ(device->addRelatedObject(0xEEC00020, a.get()), kS_OK);
  ASSERT_EQ(device->addRelatedObject(0xEEC00020, b.get()), kS_OK);
  u32 count = 0;
  ASSERT_EQ(device->listRelatedObjects(0xEEC00020, 0, nullptr, &count), kS_OK);
  EXPECT_EQ(count, 2u);
  IprdObject* listed[2] = {};
  ASSERT_EQ(device->listRelatedObjects(0xEEC00020, 2, listed, &count), kS_OK);
  tGUID ga, gb, first, second;
  a->getObjectGUID(&ga);
  b->getObjectGUID(&gb);
  listed[0]->getObjectGUID(&first);
  listed[1]->getObjectGUID(&second);
  EXPECT_EQ(first, ga);
  EXPECT_EQ(second, gb);
  for (IprdObject* o : listed) o->release();
  ASSERT_EQ(store->listObjectsOfKind(kOtherKind, 0, nullptr, &count), kS_OK);
  EXPECT_EQ(count, 2u);

  ASSERT_EQ(store->deleteObject(ga), kS_OK);
  EXPECT_EQ(a->setU32Property(1, 1), kE_NOTFOUND);  // a handle outlives its object
  ASSERT_EQ(device->listRelatedObjects(0xEEC00020, 0, nullptr, &count), kS_OK);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(device->setRelatedObject(0xEEC00020, nullptr), kS_OK);
  EXPECT_EQ(device->getRelatedObject(0xEEC00020, missing.out()), kE_NOTFOUND);
}

TEST_F(Store, UtilitiesFormatAndParseGUIDs) {
  auto toText = reinterpret_cast<tPrdGuidToString>(dlsym(utils_, "prdGuidToString"));
  auto fromText = reinterpret_cast<tPrdGuidFromString>(dlsym(utils_, "prdGuidFromString"));
  auto u32Text = reinterpret_cast<tPrdU32ToString>(dlsym(utils_, "prdU32ToString"));
  auto release = reinterpret_cast<tPrdFree>(dlsym(utils_, "prdFree"));
  ASSERT_TRUE(toText && fromText && u32Text && release);
  char16_t* text = nullptr;
  ASSERT_EQ(toText(&kDeviceStorageCapabilityCLSID, &text), kS_OK);
  EXPECT_EQ(std::u16string(text), u"{63BE28DF-865B-3A3C-C5C2-DB8B872D1DCC}");
  tGUID back;
  EXPECT_EQ(fromText(text, &back), kS_OK);
  EXPECT_EQ(back, kDeviceStorageCapabilityCLSID);
  release(text);
  EXPECT_EQ(fromText(u"63be28df-865b-3a3c-c5c2-db8b872d1dcc", &back), kS_OK);
  EXPECT_EQ(back, kDeviceStorageCapabilityCLSID);
  for (const char16_t* bad : {u"{63BE28DF-865B-3A3C-C5C2-DB8B872D1DC}", u"{63BE28DF-865B-3A3C-C5C2-DB8B872D1DCC",
                              u"63BE28DF865B3A3CC5C2DB8B872D1DCC", u""})
    EXPECT_EQ(fromText(bad, &back), kE_INVALIDARG);
  ASSERT_EQ(u32Text(4294967295u, &text), kS_OK);
  EXPECT_EQ(std::u16string(text), u"4294967295");
  release(text);
}

namespace {
bool holds(IprdStorage& store, const tGUID& guid) {
  tPrdRef<IprdObject> object;
  return store.getObjectByGUID(guid, object.out()) == kS_OK;
}
u32 countOf(IprdStorage& store, const tGUID& kind) {
  u32 count = 0;
  EXPECT_EQ(store.listObjectsOfKind(kind, 0, nullptr, &count), kS_OK);
  return count;
}
}  // namespace

TEST_F(Store, EachStoreIsTheDatabaseItWasOpenedOn) {
  // Stores open at once on two files, and on two databases in memory: each sees its own entries.
  useDatabase("a.db");
  tPrdRef<IprdStorage> a = configuration();
  useDatabase("b.db");
  ASSERT_EQ(initialize_(0), kS_OK);
  tPrdRef<IprdStorage> b = configuration();
  const std::string first = privateMemoryDatabase(), second = privateMemoryDatabase();
  EXPECT_NE(first, second);
  useName(first);
  tPrdRef<IprdStorage> m = configuration();
  useName(second);
  tPrdRef<IprdStorage> n = configuration();
  ASSERT_TRUE(a && b && m && n);
  const tGUID devices[] = {kDevice, {1, 1, 1, {1}}, {2, 2, 2, {2}}, {3, 3, 3, {3}}};
  IprdStorage* stores[] = {a.get(), b.get(), m.get(), n.get()};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(addDevice(*stores[i], devices[i], u"Dev"), kS_OK);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(holds(*stores[i], devices[j]), i == j) << i << " " << j;
  // An object's store is the database of the store it came from, whatever the registry names now.
  tPrdRef<IprdObject> device;
  ASSERT_EQ(a->getObjectByGUID(kDevice, device.out()), kS_OK);
  tPrdRef<IprdStorage> back;
  ASSERT_EQ(device->getStorage(back.out()), kS_OK);
  EXPECT_TRUE(holds(*back.get(), kDevice));
  // The same name again is the same open database (as the library opens the store its host set up).
  EXPECT_TRUE(holds(*configuration().get(), devices[3]));
  useName(first);
  EXPECT_TRUE(holds(*configuration().get(), devices[2]));
  // A database in memory goes with its last reference; its name then opens an empty one.
  m.reset();
  EXPECT_FALSE(holds(*configuration().get(), devices[2]));
}

TEST_F(Store, AnEntryIsWrittenWholeOrNotAtAll) {
  useName(privateMemoryDatabase());
  tPrdRef<IprdStorage> store = configuration();
  const tGUID carrier{0xCA, 1, 1, {1}}, module{0xC0, 1, 1, {1}};
  ASSERT_EQ(addDevice(*store.get(), kDevice, u"Dev1"), kS_OK);
  ASSERT_EQ(addKCMCarrier(*store.get(), carrier, 28926, 0, kDevice, u"SC1", 4), kS_OK);
  EXPECT_EQ(countOf(*store.get(), nQVMHWCF100::kKindKCMEmptySlot), 4u);
  // A module for a slot the carrier does not have fails at its end: nothing of it stays.
  EXPECT_EQ(addKCMModule(*store.get(), carrier, 9, module, 1242, 0, {{u"ai0", {1}}}), kE_INVALIDARG);
  EXPECT_FALSE(holds(*store.get(), module));
  EXPECT_EQ(countOf(*store.get(), nQVMHWCF100::kKindKCMModuleDevice), 0u);
  EXPECT_EQ(countOf(*store.get(), nQVMHWCF100::kKindKCMChannel), 0u);
  // An inner transaction undone takes only its own changes; the outer one keeps the rest.
  const tGUID kept{0xAA, 1, 1, {1}}, undone{0xBB, 1, 1, {1}};
  const HRESULT hr = inTransaction(*store.get(), [&] {
    HRESULT hr = addDevice(*store.get(), kept, u"Dev2");
    EXPECT_EQ(inTransaction(*store.get(),
                            [&] {
                              EXPECT_EQ(addDevice(*store.get(), undone, u"Dev3"), kS_OK);
                              return kE_FAIL;
                            }),
              kE_FAIL);
    return hr;
  });
  EXPECT_EQ(hr, kS_OK);
  EXPECT_TRUE(holds(*store.get(), kept));
  EXPECT_FALSE(holds(*store.get(), undone));
  EXPECT_EQ(store->endTransaction(true), kE_FAIL);  // none is open
}

// A writer killed at any point: the database opens, every entry it reported committed is there
// whole, and an entry it was writing is there whole or not at all.
TEST_F(Store, AKilledWriterLeavesEveryCommittedEntryAndADatabaseThatOpens) {
  useDatabase("a.db");
  const auto deviceOf = [](u32 i) { return tGUID{0xD0000000 + i, 2, 2, {2}}; };
  const auto carrierOf = [](u32 i) { return tGUID{0xCA000000 + i, 2, 2, {2}}; };
  for (u32 round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // A device and its carrier, one transaction an entry; each number reported once committed.
      ::close(report[0]);
      tPrdRef<IprdStorage> store;
      if (getConfiguration_(0, 64, store.out()) != kS_OK) ::_exit(1);
      u32 next = countOf(*store.get(), kKindDevice);
      for (;; ++next) {
        const HRESULT hr = inTransaction(*store.get(), [&] {
          HRESULT hr = addDevice(*store.get(), deviceOf(next), u"Dev");
          if (succeeded(hr)) hr = addKCMCarrier(*store.get(), carrierOf(next), 28926, 0, deviceOf(next), u"SC", 10);
          return hr;
        });
        if (failed(hr) || ::write(report[1], &next, sizeof next) != sizeof next) ::_exit(1);
      }
    }
    ::close(report[1]);
    // Killed after a number of entries that grows each round, at a point in the entry that varies.
    u32 last = 0, reported = 0;
    while (reported < 20 + 40 * round && ::read(report[0], &last, sizeof last) == sizeof last) ++reported;
    ::usleep(137 * round);
    ::kill(writer, SIGKILL);
    while (::read(report[0], &last, sizeof last) == sizeof last) ++reported;
    ::close(report[0]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";
    ASSERT_GT(reported, 0u);

    ASSERT_EQ(initialize_(0), kS_OK);
    {
      tPrdRef<IprdStorage> store = configuration();
      const u32 devices = countOf(*store.get(), kKindDevice);
      EXPECT_GE(devices, last + 1);
      EXPECT_LE(devices, last + 2);
      EXPECT_EQ(countOf(*store.get(), nQVMHWCF100::kKindKCMCarrier), devices);
      for (u32 i = 0; i < devices; ++i) {
        tPrdRef<IprdObject> carrier, capability, device;
        u32 slots = 0;
        ASSERT_EQ(store->getObjectByGUID(carrierOf(i), carrier.out()), kS_OK) << i;
        ASSERT_EQ(carrier->listRelatedObjects(nQVMHWCF100::kRelationSlots, 0, nullptr, &slots), kS_OK);
        EXPECT_EQ(slots, 10u) << i;
        ASSERT_EQ(store->getObjectByGUID(deviceOf(i), device.out()), kS_OK) << i;
        EXPECT_EQ(store->getCapabilityByCLSID(device.get(), kDeviceStorageCapabilityCLSID, capability.out()), kS_OK);
      }
    }
    ASSERT_EQ(finalize_(), kS_OK);
  }
}
