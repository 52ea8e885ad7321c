/*
 * Builds a test fixture that runs a real AO device expert against an emulated board and
 * stand-alone in-memory support objects. The constructor creates the board, copies its GUID into
 * the store object, registers that GUID with the device configuration, gives it to the manager and
 * then creates the expert. Initialization is a separate call, which hands the expert its owner and
 * the store object, so a test can still change properties or manager settings first. The manager
 * type is a template parameter, which lets tests choose between noting calls and forwarding them,
 * or another way of handling records.
 */
#pragma once
// An AO device expert created by the name of its board's AO channel descriptor, on an emulated
// board as Dev1, with the device's store object and the task's manager.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "qvtnru/ao/tAODeviceExpert.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "tests/helpers/catalogueBoard.h"
#include "tests/qvtnru/experts/taskRuntime.h"

namespace nAODeviceTest {
using nQVMDBG100::tStatus2;
using nQVTNX100::tAODeviceExpert;
using nQVTNX100::tDeprecatedAODeviceExpert;

inline const nQVTNR100::tBoardDescriptor* board(const char* model) { return nTestSupport::catalogueBoard(model); }

// A device's store object: u32 properties, its GUID, and its reference count.
class tDeviceStorage final : public nPRD::IprdObject {
 public:
  // Counts only: reaching zero deletes nothing, because the object is a plain member of the
  // fixture and lives as long as it does.
  u32 addRef() override { return ++refs; }
  u32 release() override { return --refs; }
  nPRD::HRESULT getU32Property(u32 id, u32* value) override {
    auto found = properties.find(id);
    // An unknown ID leaves the caller's value untouched, so the result code must be checked before
    // the value is used.
    if (found == properties.end()) return nPRD::kE_NOTFOUND;
    *value = found->second;
    return nPRD::kS_OK;
  }
  nPRD::HRESULT getObjectGUID(nQVORB100::tGUID* out) override {
    *out = guid;
    return nPRD::kS_OK;
  }
  nPRD::HRESULT getAssociatedObject(nPRD::IprdObject**) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT queryKind(u32, const nQVORB100::tGUID&, u32*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getRelatedObject(u32, nPRD::IprdObject**) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT listRelatedObjects(u32, u32, nPRD::IprdObject**, u32*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setU32Property(u32 id, u32 value) override {
    // Creates the property or overwrites it, so an ID that getU32Property did not find before is
    // found from now on.
    properties[id] = value;
    return nPRD::kS_OK;
  }
  nPRD::HRESULT getTextProperty(u32, u32, char16_t*, u32*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setTextProperty(u32, const char16_t*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT addRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getStorage(nPRD::IprdStorage**) override { return nPRD::kE_FAIL; }

  std::map<u32, u32> properties;
  nQVORB100::tGUID guid{};
  u32 refs = 0;
};

// The task's manager, recording which of its record operations the experts call.
class tRecordingManager final : public nQVMRU220::tPrimitiveSettingsManager {
 public:
  using tPrimitiveSettingsManager::tPrimitiveSettingsManager;
  u32 allocatePrimitiveID(tStatus2& s) override {
    // The labels differ from the method names, and tests must look for the label. Each is inserted
    // before forwarding, so a call counts even when the base class then reports an error.
    calls.insert("newHandle");
    return tPrimitiveSettingsManager::allocatePrimitiveID(s);
  }
  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& r, const nQVPAL100::tString& n,
                            const nQVMRL100::tEnvironmentID& e, tStatus2& s) override {
    calls.insert("addSettings");
    tPrimitiveSettingsManager::addPrimitiveSettings(r, n, e, s);
  }
  void removePrimitiveSettings(const u32& id, const nQVMRL100::tEnvironmentID& e, tStatus2& s) override {
    calls.insert("removeSettings");
    tPrimitiveSettingsManager::removePrimitiveSettings(id, e, s);
  }
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& r, const nQVMRL100::tEnvironmentID& e, u32 c,
                               tStatus2& s) override {
    calls.insert("updateSettings");
    tPrimitiveSettingsManager::changePrimitiveSettings(r, e, c, s);
  }
  void sendControl(const nQVMRL100::tControlOperation& o, nQVMRL100::tFixedSizeControlParameterBlock* i,
                   nQVMRL100::tFixedSizeControlParameterBlock* out, tStatus2& s) override {
    calls.insert("sendControl");
    tPrimitiveSettingsManager::sendControl(o, i, out, s);
  }
  // A set keeps neither order nor repeats: three adds and one remove leave just "addSettings" and
  // "removeSettings".
  std::set<std::string> calls;
};

struct tTerminals final : nQVMSEL200::tTerminalCollector {
  void add(const nQVMSEL200::tTerminal* const& t, tStatus2&) override { items.push_back(t); }
  // Holds the pointers as passed in and does not own the terminals.
  std::vector<const nQVMSEL200::tTerminal*> items;
};

// An emulated board of `model` as Dev1 with its storage, and an AO device expert created by the
// name its AO channel descriptor gives.
template <class tManager>
struct tAODeviceOn {
  explicit tAODeviceOn(const char* model, u32 deviceFlag = 0) : b(board(model)) {
    // Shared by the fixtures of one manager type, as each instantiation of the template has its
    // own counter: the first device gets 91, the next 92.
    static u32 nextDeviceNumber = 91;
    std::string error;
    emulated = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(b->productID, nextDeviceNumber++), error);
    // Leaves expert null and status unchanged, so a failed creation shows in emulated being null.
    if (!emulated) return;
    storage.guid = emulated->deviceGUID();
    storage.properties = {{nQVTNR100::kPropertyProductID, b->productID}, {0x58C00025, deviceFlag}};
    nQVMHWCF100::tDeviceConfiguration::addDevice(storage.guid, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 b->channels->routableRegistrar);
    manager.setDevice(storage.guid);
    expert = nQVTNR100::createByName<nQVMEL200::iDeviceExpert>(b->channels->aoChannels[0]->deviceExpertClass, status);
  }
  ~tAODeviceOn() {
    // The expert goes first, while the manager, the store object and the device's registration
    // still exist.
    destroy();
    nQVMHWCF100::tDeviceConfiguration::removeDevice(storage.guid);
  }
  void destroy() {
    // Deletion errors stay in this local status and don't reach the fixture's own.
    tStatus2 dropped;
    nQVTNR100::deleteObjectByClass(expert, dropped);
    // Keeps the destructor from passing on a dangling pointer when a test has already called
    // destroy().
    expert = nullptr;
  }
  void initialize(tStatus2& s, nQVORB100::tObject* owner = nullptr) {
    // Without an explicit owner the fixture's manager takes that role.
    expert->initialize(owner ? owner : &manager, nPRD::tPrdRef<nPRD::IprdObject>(&storage), s);
  }
  tAODeviceExpert& facade() { return *nQVORB100::castTo<tAODeviceExpert>(expert); }
  tDeprecatedAODeviceExpert& delegate() {
    return *nQVORB100::castTo<tDeprecatedAODeviceExpert>(facade().getDelegate());
  }
  template <class T>
  nQVMEL200::tAttribute<T>& attribute(u32 id) {
    tStatus2 s;
    // T must match the attribute's value type, since the cast result is dereferenced unchecked and
    // the lookup status is dropped.
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert->getAttribute(id, s));
  }

  nTestSupport::tTaskRuntime task;
  // Must stay declared after task, whose runtime it is built from; reverse destruction then also
  // ends the manager first.
  tManager manager{*task.runtime};
  tDeviceStorage storage;
  const nQVTNR100::tBoardDescriptor* b;
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  tStatus2 status;
  nQVMEL200::iDeviceExpert* expert = nullptr;
};

using tAODevice = tAODeviceOn<tRecordingManager>;
}  // namespace nAODeviceTest
