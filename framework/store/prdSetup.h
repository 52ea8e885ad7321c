#pragma once
// Setting the store up as the framework does: registering its libraries and database in the
// registry, and adding a device (the device object, its device-storage capability pointing back to
// it, and its name).
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/hwcf/tKCMConfiguration.h"
#include "framework/os/codePage.h"
#include "framework/os/registry.h"
#include "framework/store/prdExports.h"
#include "framework/store/prdTransaction.h"
#include "framework/store/tPrdRef.h"

namespace nPRD {
// Kind of device objects, and the CLSID of the capability that opens a device's storage.
inline constexpr nQVORB100::tGUID kKindDevice{0x5A3C0D21, 0x7E4B, 0x4F1A, {0x9C, 0x62, 0x1D, 0x2E, 0x3F, 0x40, 0x51, 0x61}};
inline constexpr nQVORB100::tGUID kDeviceStorageCapabilityCLSID{
    0x63BE28DF, 0x865B, 0x3A3C, {0xC5, 0xC2, 0xDB, 0x8B, 0x87, 0x2D, 0x1D, 0xCC}};

inline std::u16string widenPath(const char* text) {
  const i32 n = nQVOS::multiByteToWideChar(nQVOS::kCodePageDefault, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::vector<char16_t> buf(static_cast<std::size_t>(n));
  nQVOS::multiByteToWideChar(nQVOS::kCodePageDefault, 0, text, -1, buf.data(), n);
  return std::u16string(buf.data());
}

// Records the store's library directory (which must end with a separator) and database file
// (null: none, the store then keeps its data in memory) as the store's installer does.
inline bool registerStore(const char* libraryDirectory, const char* databasePath) {
  nQVOS::tRegKey key = 0;
  if (nQVOS::regCreateKeyEx(nQVOS::kHKeyLocalMachine, kRegistryKey, nQVOS::kKeyWrite, &key) != 0) return false;
  const std::u16string dir = widenPath(libraryDirectory);
  bool ok = nQVOS::regSetString(key, u"SelfRegisteredPrdPath", dir.c_str()) == 0 &&
            nQVOS::regSetString(key, u"SelfRegisteredPrdVersion", u"1.0") == 0;
  if (databasePath) {
    const std::u16string db = widenPath(databasePath);
    ok = ok && nQVOS::regSetString(key, kDatabasePathValue, db.c_str()) == 0;
  } else {
    nQVOS::regDeleteValue(key, kDatabasePathValue);
  }
  nQVOS::regCloseKey(key);
  return ok;
}

// A database name of its own, in memory, for registerStore: the store opened on it is its opener's
// alone (no other call in the process answers the same name) and goes when its last reference does.
inline std::string privateMemoryDatabase() {
  static std::atomic<u32> next{0};
  char name[48];
  std::snprintf(name, sizeof name, ":memory:%p-%u", static_cast<void*>(&next), next.fetch_add(1) + 1);
  return name;
}

// The device property that bring-up writes beside the device information (0 on the boards here).
inline constexpr u32 kPropertyDeviceFlag = 0x58C00025;

// Adds a device named `name` with its device-storage capability and its device flag; the device
// object (which is also its storage) into *deviceObject when given.
inline HRESULT addDevice(IprdStorage& store, const nQVORB100::tGUID& device, const char16_t* name,
                         IprdObject** deviceObject = nullptr, u32 deviceFlag = 0) {
  tPrdRef<IprdObject> dev, capability;
  HRESULT hr = inTransaction(store, [&] {
    HRESULT hr = store.createObject(device, kKindDevice, dev.out());
    if (succeeded(hr)) hr = store.createObject(nQVORB100::tGUID{}, kDeviceStorageCapabilityCLSID, capability.out());
    if (succeeded(hr)) hr = dev->addRelatedObject(kRelationCapabilities, capability.get());
    if (succeeded(hr)) hr = capability->setRelatedObject(kRelationDeviceStorage, dev.get());
    if (succeeded(hr) && name) hr = dev->setTextProperty(kTextName, name);
    if (succeeded(hr)) hr = dev->setU32Property(kPropertyDeviceFlag, deviceFlag);
    return hr;
  });
  if (succeeded(hr) && deviceObject) {
    dev->addRef();
    *deviceObject = dev.get();
  }
  return hr;
}

// A signal-conditioning carrier: its product object (`product` the carrier model), its connector
// index on the board `digitizer`, its identifier and `slots` empty-slot objects.
inline HRESULT addKCMCarrier(IprdStorage& store, const nQVORB100::tGUID& carrier, u32 product, u32 connectorIndex,
                             const nQVORB100::tGUID& digitizer, const char16_t* identifier, u32 slots) {
  return inTransaction(store, [&] {
    using namespace nQVMHWCF100;
    tPrdRef<IprdObject> object, productObject, board;
    HRESULT hr = store.createObject(carrier, kKindKCMCarrier, object.out());
    if (succeeded(hr)) hr = store.createObject(nQVORB100::tGUID{}, kKindKCMProduct, productObject.out());
    if (succeeded(hr)) hr = productObject->setU32Property(kPropertyProductNumber, product);
    if (succeeded(hr)) hr = object->setRelatedObject(kRelationProduct, productObject.get());
    if (succeeded(hr)) hr = object->setU32Property(kPropertyConnectorIndex, connectorIndex);
    if (succeeded(hr)) hr = store.getObjectByGUID(digitizer, board.out());
    if (succeeded(hr)) hr = object->setRelatedObject(kRelationDigitizer, board.get());
    if (succeeded(hr) && identifier) hr = object->setTextProperty(kTextName, identifier);
    for (u32 i = 0; i < slots && succeeded(hr); ++i) {
      tPrdRef<IprdObject> slot;
      hr = store.createObject(nQVORB100::tGUID{}, kKindKCMEmptySlot, slot.out());
      if (succeeded(hr)) hr = object->addRelatedObject(kRelationSlots, slot.get());
    }
    return hr;
  });
}

// One channel object of a module: its name and usage types.
struct tKCMChannelSetup {
  const char16_t* name;
  std::vector<u32> usageTypes;
};

// A module of `type` in `slot` of the carrier, in place of what the slot held: its device (the
// module object's associated object) gives `capabilities`, and one channel object per entry of
// `channels`.
inline HRESULT addKCMModule(IprdStorage& store, const nQVORB100::tGUID& carrier, u32 slot,
                            const nQVORB100::tGUID& module, u32 type, u32 capabilities,
                            const std::vector<tKCMChannelSetup>& channels) {
  return inTransaction(store, [&] {
    using namespace nQVMHWCF100;
    tPrdRef<IprdObject> object, device, carrierObject;
    HRESULT hr = store.createObject(module, kKindKCMModule, object.out());
    if (succeeded(hr)) hr = object->setU32Property(kPropertyProductNumber, type);
    if (succeeded(hr)) hr = store.createObject(nQVORB100::tGUID{}, kKindKCMModuleDevice, device.out());
    if (succeeded(hr)) hr = device->setU32Property(kPropertyAISupport, capabilities);
    if (succeeded(hr)) hr = object->setRelatedObject(kRelationAssociated, device.get());
    for (const tKCMChannelSetup& c : channels) {
      tPrdRef<IprdObject> channel;
      std::u16string usage;
      for (u32 t : c.usageTypes) {
        if (!usage.empty()) usage += u',';
        for (char d : std::to_string(t)) usage += static_cast<char16_t>(d);
      }
      if (succeeded(hr)) hr = store.createObject(nQVORB100::tGUID{}, kKindKCMChannel, channel.out());
      if (succeeded(hr)) hr = channel->setTextProperty(kTextName, c.name);
      if (succeeded(hr)) hr = channel->setTextProperty(kTextUsageTypes, usage.c_str());
      if (succeeded(hr)) hr = object->addRelatedObject(kRelationModuleObjects, channel.get());
    }
    // The carrier's slots again, with the module in `slot`.
    if (succeeded(hr)) hr = store.getObjectByGUID(carrier, carrierObject.out());
    u32 count = 0;
    if (succeeded(hr)) hr = carrierObject->listRelatedObjects(kRelationSlots, 0, nullptr, &count);
    std::vector<IprdObject*> slots(count, nullptr);
    if (succeeded(hr) && count) hr = carrierObject->listRelatedObjects(kRelationSlots, count, slots.data(), &count);
    if (succeeded(hr) && slot >= slots.size()) hr = kE_INVALIDARG;
    if (succeeded(hr)) hr = carrierObject->setRelatedObject(kRelationSlots, nullptr);
    for (u32 i = 0; i < slots.size(); ++i) {
      if (succeeded(hr)) hr = carrierObject->addRelatedObject(kRelationSlots, i == slot ? object.get() : slots[i]);
      if (slots[i]) slots[i]->release();
    }
    return hr;
  });
}
}  // namespace nPRD
