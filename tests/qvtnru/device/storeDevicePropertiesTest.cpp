// Writing the device-information words into the configuration store, against a store that fails
// where the test asks: lookup, capability, storage, each property and the closing call.
#include "qvtnru/device/storeDeviceProperties.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace nQVTNR100;
using nQVMDBG100::tStatus2;
using nPRD::HRESULT;

namespace {
// The fake hands out this GUID and also expects it back in the lookup, so information() has to
// carry the same one.
constexpr nQVORB100::tGUID kDevice{0x0DE71CE0, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};

// One object class serves as device, capability and storage; the store counts references.
class tFakeStore final : public nPRD::IprdStorage {
 public:
  class tObject final : public nPRD::IprdObject {
   public:
    explicit tObject(tFakeStore& store) : store_(store) {}
    // Objects and store share one counter and nothing is ever deleted, so a balance of 0 at the
    // end means that each reference handed out was given back.
    u32 addRef() override { return ++store_.references; }
    u32 release() override { return --store_.references; }
    HRESULT getObjectGUID(nQVORB100::tGUID* g) override {
      *g = kDevice;
      return nPRD::kS_OK;
    }
    HRESULT getAssociatedObject(nPRD::IprdObject**) override { return nPRD::kE_FAIL; }
    HRESULT getStorage(nPRD::IprdStorage** s) override {
      store_.addRef();
      *s = &store_;
      return nPRD::kS_OK;
    }
    HRESULT queryKind(u32, const nQVORB100::tGUID&, u32*) override { return nPRD::kE_FAIL; }
    HRESULT getU32Property(u32, u32*) override { return nPRD::kE_FAIL; }
    HRESULT getRelatedObject(u32, nPRD::IprdObject**) override { return nPRD::kE_FAIL; }
    HRESULT listRelatedObjects(u32 id, u32 capacity, nPRD::IprdObject** array, u32* count) override {
      // Only negative results count as failures here, in the HRESULT manner.
      if (store_.storageResult < 0) return store_.storageResult;
      *count = id == kDeviceStorageSelector && store_.hasStorage ? 1 : 0;
      // A call with capacity 0 just asks for the count, so it hands out no pointer and must not
      // add a reference. Otherwise the object returns itself as the storage.
      if (*count && capacity) {
        addRef();
        array[0] = this;
      }
      return nPRD::kS_OK;
    }
    HRESULT setU32Property(u32 id, u32 value) override {
      // The size plus one is the number of the property now being set. With failingProperty 3, two
      // are stored, then 2 + 1 matches and the third is refused without being recorded. With 0
      // there is never a match.
      if (store_.properties.size() + 1 == store_.failingProperty) return store_.propertyResult;
      store_.properties.push_back({id, value});
      return nPRD::kS_OK;
    }
    HRESULT getTextProperty(u32, u32, char16_t*, u32*) override { return nPRD::kE_FAIL; }
    HRESULT setTextProperty(u32, const char16_t*) override { return nPRD::kE_FAIL; }
    HRESULT setRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }
    HRESULT addRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }

   private:
    tFakeStore& store_;
  };

  u32 addRef() override { return ++references; }
  u32 release() override { return --references; }
  HRESULT getObjectByGUID(const nQVORB100::tGUID& g, nPRD::IprdObject** o) override {
    if (lookupResult < 0) return lookupResult;
    EXPECT_EQ(g, kDevice);
    object.addRef();
    *o = &object;
    return nPRD::kS_OK;
  }
  HRESULT getCapabilityByCLSID(nPRD::IprdObject*, const nQVORB100::tGUID& clsid, nPRD::IprdObject** c) override {
    EXPECT_EQ(clsid, kDeviceStorageCapability);
    // Compares with kS_OK instead of testing the sign, because kS_FALSE is not negative yet means
    // that there is no capability. The output pointer is then left untouched.
    if (capabilityResult != nPRD::kS_OK) return capabilityResult;
    object.addRef();
    *c = &object;
    return nPRD::kS_OK;
  }
  HRESULT createObject(const nQVORB100::tGUID&, const nQVORB100::tGUID&, nPRD::IprdObject**) override {
    return nPRD::kE_FAIL;
  }
  HRESULT deleteObject(const nQVORB100::tGUID&) override { return nPRD::kE_FAIL; }
  HRESULT listObjectsOfKind(const nQVORB100::tGUID&, u32, nPRD::IprdObject**, u32*) override { return nPRD::kE_FAIL; }
  HRESULT saveChanges(u32 flags, nPRD::IprdStorage** saved) override {
    EXPECT_EQ(flags, 0u);
    // Counted before the result is decided, so a closing call that fails still counts as one.
    ++closings;
    if (closingResult < 0) return closingResult;
    // The saved storage comes with a reference of its own, which the code under test has to
    // release as well.
    addRef();
    *saved = this;
    return nPRD::kS_OK;
  }
  HRESULT getChangeCount(u32*) override { return nPRD::kE_FAIL; }
  HRESULT beginTransaction() override { return nPRD::kE_FAIL; }
  HRESULT endTransaction(bool) override { return nPRD::kE_FAIL; }

  tObject object{*this};
  // Signed, so that one release too many shows as -1 rather than as a huge number.
  i32 references = 0;
  HRESULT lookupResult = nPRD::kS_OK;
  HRESULT capabilityResult = nPRD::kS_OK;
  HRESULT storageResult = nPRD::kS_OK;
  bool hasStorage = true;
  u32 failingProperty = 0;  // 1-based; 0: none fails
  HRESULT propertyResult = nPRD::kS_OK;
  HRESULT closingResult = nPRD::kS_OK;
  std::vector<std::pair<u32, u32>> properties;
  u32 closings = 0;
};

tDeviceInformation information() {
  tDeviceInformation info;
  info.valid = 1;
  // The words run from 0x100 to 0x107, all different, so a swapped or repeated word can't pass
  // unnoticed.
  for (u32 i = 0; i < 8; ++i) info.words[i] = 0x100 + i;
  info.device = kDevice;
  return info;
}
}  // namespace

TEST(StoreDeviceProperties, SetsTheEightPropertiesInOrderThenCloses) {
  tFakeStore store;
  tStatus2 status;
  storeDeviceProperties(store, information(), status);
  EXPECT_EQ(status.getCode(), 0);
  ASSERT_EQ(store.properties.size(), 8u);
  // Property IDs rise in step with the words: word 0 goes to 0x58C0000C, word 3 (0x103) to
  // 0x58C0000F and word 7 to 0x58C00013.
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(store.properties[i], (std::pair<u32, u32>{0x58C0000C + i, 0x100 + i}));
  EXPECT_EQ(store.closings, 1u);
  EXPECT_EQ(store.references, 0);  // every object obtained is released
}

TEST(StoreDeviceProperties, StoreFailuresMapAndStopWhereTheyHappen) {
  // The expected counts tell how far the writing got before it stopped. The fault is a plain
  // function pointer, so its lambdas can't capture and work only on the store passed in.
  struct tCase {
    const char* label;
    void (*fault)(tFakeStore&);
    i32 code;
    u32 propertiesSet;
    u32 closings;
  };
  // kE_NOTFOUND is expected as -50401 whether it comes from the lookup, a property or the closing
  // call, while kE_DATABASE passes through unchanged. A device without the capability or without
  // storage is no error: the status stays 0, nothing is written and the closing call is not made.
  const tCase cases[] = {
      {"third property not found", [](tFakeStore& s) { s.failingProperty = 3, s.propertyResult = nPRD::kE_NOTFOUND; },
       -50401, 2, 0},
      {"database failure on the first", [](tFakeStore& s) { s.failingProperty = 1, s.propertyResult = nPRD::kE_DATABASE; },
       nPRD::kE_DATABASE, 0, 0},
      {"device not found", [](tFakeStore& s) { s.lookupResult = nPRD::kE_NOTFOUND; }, -50401, 0, 0},
      {"storage list fails", [](tFakeStore& s) { s.storageResult = nPRD::kE_DATABASE; }, nPRD::kE_DATABASE, 0, 0},
      {"closing call fails", [](tFakeStore& s) { s.closingResult = nPRD::kE_NOTFOUND; }, -50401, 8, 1},
      {"no capability", [](tFakeStore& s) { s.capabilityResult = nPRD::kS_FALSE; }, 0, 0, 0},
      {"capability without storage", [](tFakeStore& s) { s.hasStorage = false; }, 0, 0, 0},
  };
  for (const tCase& c : cases) {
    // A fresh store for each case, so that neither faults nor counts carry over.
    tFakeStore store;
    c.fault(store);
    tStatus2 status;
    storeDeviceProperties(store, information(), status);
    EXPECT_EQ(status.getCode(), c.code) << c.label;
    // The component is checked only where an error was set; the two cases that end with 0 have
    // none to attribute.
    if (c.code < 0) {
      EXPECT_STREQ(status.getComponent(), "qvtnru") << c.label;
    }
    EXPECT_EQ(store.properties.size(), c.propertiesSet) << c.label;
    EXPECT_EQ(store.closings, c.closings) << c.label;
    // Checked on the failing paths too: wherever the writing stops, the references obtained up to
    // then must have been released.
    EXPECT_EQ(store.references, 0) << c.label;
  }
}
