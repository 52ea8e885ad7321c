// Reading device properties through a store object.
#include "qvtnru/support/getDeviceU32Property.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "framework/store/prdSetup.h"
#include "tests/helpers/tFakeStoreObject.h"

using nPRD::tPrdRef;

using tFakeObject = nTestSupport::tFakeStoreObject;

// Runs each case against a new fake store object that answers the case's result code. The function
// under test reads its last argument as well as writing it: a negative code on entry means that
// nothing is read, while zero or a positive warning lets the read go ahead.
TEST(GetDeviceU32Property, MapsTheStoreAnswer) {
  struct tCase {
    const char* label;
    bool object;
    nPRD::HRESULT hr;
    i32 codeBefore;
    u32 value;
    i32 codeAfter;
  };
  const tCase cases[] = {
      {"read", true, nPRD::kS_OK, 0, 0x18B0, 0},
      {"read keeps a warning", true, nPRD::kS_OK, 5, 0x18B0, 5},
      {"no interface", false, 0, 0, 0, -50004},
      {"no interface keeps an error", false, 0, -7, 0, -7},
      {"incoming error reads nothing", true, nPRD::kS_OK, -7, 0, -7},
      {"not found", true, nPRD::kE_NOTFOUND, 0, 0, -50401},
      {"not found over a warning", true, nPRD::kE_NOTFOUND, 5, 0, -50401},
      {"other failure unchanged", true, nPRD::kE_FAIL, 0, 0, nPRD::kE_FAIL},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The fake holds 0x18B0 in every case, so an expected value of 0 shows that the function
    // itself returned 0 and did not pass on what the object held.
    tFakeObject fake(c.hr, 0x18B0);
    const tPrdRef<nPRD::IprdObject> holder = c.object ? tPrdRef<nPRD::IprdObject>(&fake) : tPrdRef<nPRD::IprdObject>();
    i32 code = c.codeBefore;
    EXPECT_EQ(nQVTNR100::getDeviceU32Property(holder, nQVTNR100::kPropertyProductID, code), c.value);
    EXPECT_EQ(code, c.codeAfter);
    // lastID stays 0 when the object was never asked, which is expected without an object or with
    // a code such as -7 on entry. With the warning 5 the object is still asked.
    EXPECT_EQ(fake.lastID, c.object && c.codeBefore >= 0 ? nQVTNR100::kPropertyProductID : 0u);
  }

  tFakeObject notFound(nPRD::kE_NOTFOUND, 0);
  nQVMDBG100::tStatus2 status;
  // The same call with a status object instead of a plain code: the warning 200013 gives way to
  // the error -50401.
  status.setCode(200013);
  EXPECT_EQ(nQVTNR100::getDeviceU32Property(tPrdRef<nPRD::IprdObject>(&notFound), 0x58C00025, status), 0u);
  EXPECT_EQ(status.getCode(), -50401);
  // The holder was a temporary, so its reference must be gone by the end of that statement.
  EXPECT_EQ(notFound.refs, 0u);
}

TEST(GetDeviceU32Property, ReadsWhatTheStoreHolds) {
  nQVOS::regClear();
  ASSERT_TRUE(nPRD::registerStore(QV_STORE_DIR, nPRD::privateMemoryDatabase().c_str()));
  void* prd = dlopen(QV_STORE_DIR "prd.dll", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(prd, nullptr);
  auto get = reinterpret_cast<nPRD::tPrdGetConfiguration>(dlsym(prd, "prdGetConfiguration"));
  {
    // These references live in an inner block so that they are released before dlclose, because
    // releasing them runs code inside the library.
    tPrdRef<nPRD::IprdStorage> store;
    ASSERT_EQ(get(0, 64, store.out()), nPRD::kS_OK);
    tPrdRef<nPRD::IprdObject> device;
    const nQVORB100::tGUID guid{0x600D, 1, 2, {3}};
    ASSERT_EQ(nPRD::addDevice(*store.get(), guid, u"Dev2", device.out()), nPRD::kS_OK);
    ASSERT_EQ(device->setU32Property(nQVTNR100::kPropertyProductID, 0x18C0), nPRD::kS_OK);
    i32 code = 0;
    EXPECT_EQ(nQVTNR100::getDeviceU32Property(device, nQVTNR100::kPropertyProductID, code), 0x18C0u);
    EXPECT_EQ(code, 0);
    // Zero is a valid stored value here: the code stays 0. The unwritten ID below also returns 0,
    // and only the code tells the two apart.
    EXPECT_EQ(nQVTNR100::getDeviceU32Property(device, nPRD::kPropertyDeviceFlag, code), 0u);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(nQVTNR100::getDeviceU32Property(device, 0x58C00026, code), 0u);  // never written
    EXPECT_EQ(code, -50401);
    store->deleteObject(guid);
  }
  dlclose(prd);
  nQVOS::regClear();
}
