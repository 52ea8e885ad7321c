// travex demo, step bring-up: an emulated board brought up through the library's device
// initializer, created by name as the framework creates it, with the configuration store and the
// board's EEPROM image kept in the state directory.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tEmulatedDevice.h"
#include "framework/host/aoMemoryMappedRoad.h"
#include "framework/host/statusText.h"
#include "framework/host/tHostStore.h"
#include "framework/host/tLibrary.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/iDriverInitializer.h"
#include "framework/os/loader.h"
#include "framework/store/prdSetup.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
using nQVMDBG100::tStatus2;
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;

constexpr const char* kInitializerClass = "nQVTNR100::tDriverInitializer";
constexpr u32 kDeviceNumber = 1;
constexpr u32 kFirstProperty = 0x58C0000C;
constexpr u32 kPropertyCount = 8;
constexpr u32 kPropertyProductID = 0x58C00010;
// The layout the emulated board's EEPROM starts with: the old one, which bring-up upgrades.
constexpr u32 kFactoryLayout = 10;

std::string hex(u32 value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

// The device's properties 0x58C0000C to 0x58C00013 as the store holds them.
std::string properties(nPRD::IprdStorage& store, const nQVORB100::tGUID& device) {
  std::string text;
  nPRD::tPrdRef<nPRD::IprdObject> object;
  store.getObjectByGUID(device, object.out());
  for (u32 i = 0; i < kPropertyCount; ++i) {
    u32 value = 0;
    const bool stored = object && nPRD::succeeded(object->getU32Property(kFirstProperty + i, &value));
    text += (i ? " " : "") + hex(kFirstProperty + i, 8) + "=" + (stored ? hex(value, 8) : std::string("none"));
  }
  return text;
}

// The layout writes (274, 272, 258) the device's EEPROM supervisor serves while it lives.
class tLayoutWrites {
 public:
  explicit tLayoutWrites(const nQVORB100::tGUID& device) : device_(device) {
    nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  }
  ~tLayoutWrites() { nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr); }
  std::string text() const {
    if (codes_.empty()) return "no layout field written";
    std::string t = "layout requests";
    for (std::size_t i = 0; i < codes_.size(); ++i) t += (i ? ", " : " ") + std::to_string(codes_[i]);
    return t;
  }

 private:
  static void observe(const nQVORB100::tGUID& device, u32 code, u32, u32, void* context) {
    auto* self = static_cast<tLayoutWrites*>(context);
    if (device == self->device_ && (code == 258 || code == 272 || code == 274)) self->codes_.push_back(code);
  }
  nQVORB100::tGUID device_;
  std::vector<u32> codes_;
};

// The initializer, created by name through the broker, run on the device's driver proxy.
bool initialize(const nQVORB100::tGUID& device, std::string& failure) {
  tStatus2 status;
  auto* initializer = newObjectAs<nQVMRL100::iDriverInitializer>(kInitializerClass, status);
  nQVMRL100::tDriverProxy proxy(device, "", status);
  if (initializer) initializer->initialize(proxy, status);
  nQVMRL100::deleteThroughClass(initializer);
  if (status.isFatal()) failure = statusText(status);
  return status.isNotFatal();
}
}  // namespace

bool stepBringUp(tDemoContext& ctx, std::string& text) {
  const nTarnEmu::tBoardModel* model = nTarnEmu::findBoardModelByName(ctx.model().c_str());
  if (!model) {
    text = "no emulated board is named " + ctx.model();
    return false;
  }
  if (!ctx.ensureStateDir(text)) return false;
  tLibrary lib;
  if (!lib.load()) {
    text = "cannot load " + lib.path() + ": " + lib.error();
    return false;
  }
  tHostStore store;
  if (!store.open(ctx.stateDir, text)) return false;

  nTarnEmu::tEmulatedDeviceOptions options;
  options.deviceNumber = kDeviceNumber;
  options.stateDirectory = ctx.stateDir;
  options.eeprom = nTarnEmu::tEEPROMContents::forBoard(*model);
  options.eeprom->layoutLevel = kFactoryLayout;  // for a new image; an existing one is loaded as it is
  std::string error;
  auto device = nTarnEmu::tEmulatedDevice::create(model->productID, options, error);
  if (!device) {
    text = "cannot emulate " + ctx.model() + ": " + error;
    return false;
  }
  const nQVORB100::tGUID guid = device->board().deviceGUID();
  if (!store.addDevice(guid, text)) return false;

  const u32 before = device->eeprom().infoField(tLayout::kFieldLayoutLevel);
  tLayoutWrites writes(guid);
  if (!initialize(guid, text)) return false;
  const u32 after = device->eeprom().infoField(tLayout::kFieldLayoutLevel);
  text = ctx.model() + " (" + hex(model->productID, 4) + "): stored " + properties(store.store(), guid) + "; EEPROM layout " +
         std::to_string(before) + " -> " + std::to_string(after) + ", " + writes.text();
  // The store holds the board's product ID, and the EEPROM the current layout.
  nPRD::tPrdRef<nPRD::IprdObject> object;
  u32 product = 0;
  store.store().getObjectByGUID(guid, object.out());
  if (!object || nPRD::failed(object->getU32Property(kPropertyProductID, &product)) || product != model->productID) {
    text += ": the store does not hold the product ID " + hex(model->productID, 4);
    return false;
  }
  if (after != nTarnEmu::tEEPROMContents().layoutLevel) {
    text += ": the EEPROM is not on layout " + std::to_string(nTarnEmu::tEEPROMContents().layoutLevel);
    return false;
  }
  return true;
}
}  // namespace nTravex
