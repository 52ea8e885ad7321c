/*
 * Brings a board up in a fixed order: the store is opened, the board emulated on its image and
 * entered into the store, and then the library's initializer runs on it. A static observer hooked
 * into the EEPROM supervisor collects layout requests during that run. The layout level is read on
 * both sides of it, and the stored properties are read last.
 */
#include "framework/host/tBoardBringUp.h"

#include "framework/host/brokerObjects.h"
#include "framework/host/statusText.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/iDriverInitializer.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"

namespace nQVMHST100 {
namespace {
using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
}  // namespace

bool tBoardBringUp::run(const tStateBoard& board, const std::string& directory, std::string& failure) {
  if (!store_.open(directory, failure)) return false;
  nTarnEmu::tEEPROMContents factory = nTarnEmu::tEEPROMContents::forBoard(board.model());
  factory.layoutLevel = kFactoryLayout;  // for a new image; an existing one is loaded as it is
  std::string error;
  device_ = emulateStateBoard(board, directory, error, factory);
  if (!device_) {
    failure = std::string("cannot emulate ") + board.model().modelName + ": " + error;
    return false;
  }
  const nQVORB100::tGUID& guid = device_->board().deviceGUID();
  if (!store_.addDevice(guid, failure, board.deviceName().c_str())) return false;

  // Taken before the initializer can change the image; the second reading follows a successful
  // run, so after a failed one layoutAfter_ keeps its earlier value.
  layoutBefore_ = device_->eeprom().infoField(tLayout::kFieldLayoutLevel);
  nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(&observe, this);
  const bool initialized = initialize(failure);
  // Unhooked before the result is tested, so the failure return leaves no pointer to this object
  // behind.
  nQVTNR100::tTarnSeriesEEPROMSupervisor::setRequestObserver(nullptr, nullptr);
  if (!initialized) return false;
  layoutAfter_ = device_->eeprom().infoField(tLayout::kFieldLayoutLevel);
  nPRD::tPrdRef<nPRD::IprdObject> object;
  store_.store().getObjectByGUID(guid, object.out());
  // Index 4, for example, reads 0x58C00010, the product ID. A failed read leaves its entry as it
  // was, empty on a first run.
  for (u32 i = 0; i < kPropertyCount; ++i) {
    u32 value = 0;
    if (object && nPRD::succeeded(object->getU32Property(kFirstProperty + i, &value))) properties_[i] = value;
  }
  return true;
}

void tBoardBringUp::observe(const nQVORB100::tGUID& device, u32 code, u32, u32, void* context) {
  auto* self = static_cast<tBoardBringUp*>(context);
  // Requests for other devices, and other codes, are ignored.
  if (device == self->device_->board().deviceGUID() && (code == 258 || code == 272 || code == 274))
    self->layoutRequests_.push_back(code);
}

bool tBoardBringUp::initialize(std::string& failure) {
  nQVMDBG100::tStatus2 status;
  auto* initializer = newObjectAs<nQVMRL100::iDriverInitializer>(kInitializerClass, status);
  nQVMRL100::tDriverProxy proxy(device_->board().deviceGUID(), "", status);
  if (initializer) initializer->initialize(proxy, status);
  nQVMRL100::deleteThroughClass(initializer);
  if (status.isFatal()) failure = statusText(status);
  return status.isNotFatal();
}
}  // namespace nQVMHST100
