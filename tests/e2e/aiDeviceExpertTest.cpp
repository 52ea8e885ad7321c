// The AI device expert in the loaded library: created by the name the catalogue gives, initialized
// with a task's manager and a device of the configuration store as far as the library holds the
// classes it names, its timing expert among them.
#include <gtest/gtest.h>

#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/iDeviceExpert.h"
#include "framework/mel/tAttribute.h"
#include "framework/mrl/iRuntime.h"
#include "framework/orb/tClass.h"
#include "framework/os/loader.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "tests/helpers/tMemoryStore.h"

namespace {
using nQVMDBG100::tStatus2;
// The same GUID goes to the store, to the device configuration and to its removal at the end, so
// all three mean one device.
const nQVORB100::tGUID kDevice{0xE2EA1, 0x32, 0x1, {9, 8, 7, 6, 5, 4, 3, 2}};

// Null means that the name was not found or that its class gave no instance; `code` is passed
// through both calls and tells why.
nQVORB100::tObject* create(const char* name, i32& code) {
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(name, code);
  return c ? c->newInstance(code) : nullptr;
}
// Deletion goes through the object's own class, the counterpart of newInstance. Null is accepted,
// so the result of a failed create can be passed on.
void destroy(nQVORB100::tObject* object) {
  i32 code = 0;
  if (object) object->getClass()->deleteInstance(object, code);
}
}  // namespace

TEST(AIDeviceExpertLoaded, InitializesWithTheClassesItCreatesByName) {
  nQVOS::tModule* library = nQVOS::loadLibrary(QV_LIBRARY_PATH);
  ASSERT_NE(library, nullptr);
  {
    // The store, the device reference and the manager live in inner blocks so that they are gone
    // before freeLibrary.
    nTestSupport::tMemoryStore memory;
    nPRD::IprdStorage* store = memory.store.get();
    ASSERT_NE(store, nullptr);
    nPRD::tPrdRef<nPRD::IprdObject> device;
    ASSERT_EQ(nPRD::addDevice(*store, kDevice, u"Dev1", device.out()), nPRD::kS_OK);
    ASSERT_EQ(device->setU32Property(0x58C00010, 0x2890), nPRD::kS_OK);  // PCI-7566T
    tStatus2 status;
    // This registration is made by a static call and does not end with the block, hence the
    // removeDevice further down.
    nQVMHWCF100::tDeviceConfiguration::addDevice(kDevice, nQVPAL100::tWString(u"Dev1"), {}, status);
    nQVMRL110::iRuntime* runtime = nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status);
    ASSERT_EQ(status.getCode(), 0);
    {
      // The manager is built on the runtime, so its block has to close before destroyRuntime.
      nQVMRU220::tPrimitiveSettingsManager manager(*runtime);
      i32 code = 0;
      nQVORB100::tObject* object = create("nQVTNX100::tTNAIDeviceExpert", code);
      ASSERT_NE(object, nullptr);
      EXPECT_STREQ(object->getClass()->getName(), "nQVTNX100::tTNAIDeviceExpert");
      auto* expert = nQVORB100::castTo<nQVMEL200::iDeviceExpert>(object);
      ASSERT_NE(expert, nullptr);
      expert->initialize(&manager, device, status);
      EXPECT_EQ(status.getCode(), 0);
      tStatus2 lookup;
      auto* fifo = nQVORB100::castTo<nQVMEL200::tAttribute<u64>>(expert->getAttribute(8970, lookup));
      ASSERT_NE(fifo, nullptr);
      EXPECT_EQ(fifo->get(lookup), 512u) << "the FIFO depth of the board";
      // Asked for with the additional argument 0, the same attribute is not found.
      EXPECT_EQ(expert->getAttribute(8970, 0, lookup), nullptr);
      // The expert was initialized with the manager's address and goes while the manager still
      // exists.
      destroy(object);
    }
    tStatus2 dropped;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
    nQVMHWCF100::tDeviceConfiguration::removeDevice(kDevice);
  }

  i32 code = 0;
  EXPECT_EQ(create("nQVTNX100::iCapsProvider", code), nullptr);
  EXPECT_EQ(code, -88306);
  // The refused name left -88306 here, so the code is cleared before it is passed on again.
  code = 0;
  // This class can be created although the runtime, the store and the device are already gone;
  // only initialize was given those.
  nQVORB100::tObject* base = create("nQVTNX100::tAIDeviceExpert", code);
  EXPECT_NE(nQVORB100::castTo<nQVMEL200::iDeviceExpert>(base), nullptr);
  destroy(base);
  nQVOS::freeLibrary(library);
}
