/*
 * Ties calibration requests to the board they are meant for. Attaching reads the product ID from
 * the device, looks up the board descriptor and initializes with it; a later request is compared
 * with that descriptor before the external calibration runs. Attach therefore has to come first,
 * since without a board each calibration request is refused. The separate data-collection calls
 * all answer that they are not offered.
 */
#include "qvtnru/calibration/tBaseMFXCalibrationManager.h"

#include <cstring>

#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

namespace {
// Errors of this class carry its source path, without a line.
constexpr const char* kSource = "source/qvmfxr/tBaseMFXCalibrationManager";
// An error already in the status is kept; the refusal is added only to a status that is not fatal.
void notOffered(tStatus2& status) {
  if (status.isNotFatal()) raiseAtLine(status, kStatusNotOffered, kSource, 0);
}
}  // namespace

void tBaseMFXCalibrationManager::attach(nQVMRL120::tDriverProxy& proxy, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 productID = readProductID(proxy, status);
  if (status.isFatal()) return;
  // The lookup reports into a status of its own, so the caller sees kProductNotInCatalogue in
  // place of the lookup's error.
  tStatus2 lookup;
  const tBoardDescriptor* board = findBoard(productID, lookup);
  if (!board) raiseAtLine(status, kProductNotInCatalogue, kSource, 0);
  board_ = board;
  const nQVORB100::tGUID device = proxy.getDeviceGUID(status);
  initialize(device, board, proxy, status);
}

nQVORB100::tObject* tBaseMFXCalibrationManager::getInterface(const nQVORB100::tClassID* requested,
                                                             tStatus2& status) {
  if (status.isFatal() || !requested) return nullptr;
  // By name as well: each module that names the interface may hold its own copy of its class ID.
  const nQVORB100::tClassID& collector = nQVCAL110::iCalibrationDataCollector::___classID;
  // The address is compared first and the name only if it differs; a class ID without a name can
  // match by address alone.
  if (requested != &collector && (!requested->name || std::strcmp(requested->name, collector.name) != 0))
    return nullptr;
  return static_cast<nQVORB100::tObject*>(this);
}

void tBaseMFXCalibrationManager::calibrateWithContext(const nQVCAL100::tCalibrationContext& context,
                                                      tStatus2& status) {
  if (status.isFatal()) return;
  const i32 manager = context.getI32Attribute(nQVCAL100::kAttributeCalibrationManagerCode, status);
  const i32 kind = context.getI32Attribute(nQVCAL100::kAttributeCalibrationKind, status);
  // A manager without a board (product not in the catalogue) names no calibration manager.
  const bool named = board_ && board_->calibration &&
                     manager == static_cast<i32>(board_->calibration->calibrationManagerCode);
  // Both the manager code and the kind have to match. The reference value is read only after that,
  // and anything else falls through to the refusal below.
  if (named && kind == kExternalCalibrationKind) {
    const f64 reference = context.getF64Attribute(status);
    externalCalibrate(reference, status);
    return;
  }
  // A failure to read the attributes keeps its own error and is not replaced by the refusal.
  if (status.isNotFatal()) raiseAtLine(status, kStatusCalibrationNotOffered, kSource, 0);
}

void tBaseMFXCalibrationManager::beginDataCollection(const nQVCAL100::tCalibrationContext&, tStatus2& status) {
  notOffered(status);
}
void tBaseMFXCalibrationManager::collectData(const nQVCAL100::tCalibrationContext&, tStatus2& status) {
  notOffered(status);
}
void tBaseMFXCalibrationManager::getCollectedData(nQVCAL100::tCalibrationContext&, tStatus2& status) {
  notOffered(status);
}
void tBaseMFXCalibrationManager::abortDataCollection(tStatus2& status) { notOffered(status); }
void tBaseMFXCalibrationManager::endDataCollection(const nQVCAL100::tCalibrationContext&, tStatus2& status) {
  notOffered(status);
}
void tBaseMFXCalibrationManager::getRequiredData(nQVCAL100::tCalibrationContext&, tStatus2& status) {
  notOffered(status);
}
}  // namespace nQVTNR100
