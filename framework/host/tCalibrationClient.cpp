/*
 * Reaches a device's calibration through a chain of interfaces: open creates the device client,
 * gets the broker from it and the manager from the broker, and the member calls after it work on
 * that manager. Those calls do nothing on a status that is already fatal or without a manager, so
 * open has to succeed first. The two free functions need no client: one checks a board's catalogue
 * record against the registered classes, the other reads constants through a library export.
 */
#include "framework/host/tCalibrationClient.h"

#include "framework/cal/iCalibrationDataCollector.h"
#include "framework/cal/tCalibrationContext.h"
#include "framework/host/brokerObjects.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/supervisors/tTarnSeriesEEPROMLayout.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

namespace nQVMHST100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kClientClass = "nQVTNR100::tDriverClient";
constexpr i32 kExternalKind = 14830;
// A board without a temperature sensor stores no temperature.
constexpr i32 kStatusNoTemperatureSensor = -200338;
}  // namespace

const char* unbuiltCalibrator(u32 productID) {
  tStatus2 lookup;
  const nQVTNR100::tBoardDescriptor* record = nQVTNR100::findBoard(productID, lookup);
  if (!record) return nullptr;
  i32 code = 0;
  const char* calibrator = record->calibration->calibratorClass;
  // Only whether a class comes back counts; the code that the lookup writes is dropped.
  return nQVORB100::tClass::forName(calibrator, code) ? nullptr : calibrator;
}

tCalibrationClient::~tCalibrationClient() {
  // The broker came from client_, so it is used before client_ is deleted. The manager is given
  // back through the broker and not deleted here.
  if (broker_) broker_->releaseCalibrationManager();
  nQVMRL100::deleteThroughClass(client_);
}

void tCalibrationClient::open(const nQVORB100::tGUID& device, const std::string& host, tStatus2& status) {
  if (status.isFatal()) return;
  client_ = newObjectAs<nQVMRL120::iDriverClient>(kClientClass, status);
  nQVMRL120::tDriverProxy proxy(device, host.c_str(), status);
  if (!client_) return;
  client_->initialize(proxy, status);
  client_->checkDevice(status);
  broker_ = nQVORB100::castTo<nQVCAL100::iCalibrationManagerBroker>(
      client_->getInterface(&nQVCAL100::iCalibrationManagerBroker::___classID, status));
  // A client without the broker interface may leave no failure in status, so one is set here; an
  // earlier failure keeps its own code.
  if (!broker_ && status.isNotFatal()) status.setCode(nQVORB100::kStatusWrongClass);
  manager_ = broker_ ? broker_->getCalibrationManager(status) : nullptr;
  // manager_ stays null after a failure at any step, which is what makes the later calls return at
  // once. client_ and broker_ are kept for the destructor.
  if (status.isFatal()) manager_ = nullptr;
}

void tCalibrationClient::selfCalibrate(tStatus2& status) {
  if (status.isFatal() || !manager_) return;
  manager_->selfCalibrate(status);
}

void tCalibrationClient::externalCalibrate(const std::u16string& password, f64 volts, u32 productID,
                                           tStatus2& status) {
  if (status.isFatal() || !manager_) return;
  // The lookup has its own status because a board missing from the catalogue does not stop the
  // calibration: its manager code then goes into the context as 0.
  tStatus2 lookup;
  const nQVTNR100::tBoardDescriptor* record = nQVTNR100::findBoard(productID, lookup);
  u32 token = 0;
  manager_->openSession(nQVPAL100::tWString(password.c_str()), token, status);
  nQVCAL100::tCalibrationContext context;
  context.setI32(nQVCAL100::kAttributeCalibrationManagerCode,
                 record ? static_cast<i32>(record->calibration->calibrationManagerCode) : 0, status);
  context.setI32(nQVCAL100::kAttributeCalibrationKind, kExternalKind, status);
  context.setF64(nQVCAL100::kAttributeReferenceVoltage, volts, status);
  // Calibrating with a context takes another interface, reached by a cast of the manager and a
  // query on the result. If either gives nothing, collector is null and the wrong-class code is
  // set below, unless status already holds a failure.
  auto* withInterfaces = nQVORB100::castTo<nQVCAL110::iCalibrationManager>(manager_);
  auto* collector =
      withInterfaces ? nQVORB100::castTo<nQVCAL110::iCalibrationDataCollector>(
                           withInterfaces->getInterface(&nQVCAL110::iCalibrationDataCollector::___classID, status))
                     : nullptr;
  if (collector) {
    collector->calibrateWithContext(context, status);
  } else if (status.isNotFatal()) {
    status.setCode(nQVORB100::kStatusWrongClass);
  }
  // The session is closed after a failed calibration too, so closing gets a fresh status instead
  // of the fatal one. The result is merged afterwards, so a failure to close is still reported.
  tStatus2 closing;
  manager_->closeSession(status.isFatal() ? 1 : 0, token, closing);
  status.merge(closing);
}

tStoredCalibration tCalibrationClient::stored(bool external, tStatus2& status) {
  tStoredCalibration out;
  if (status.isFatal() || !manager_) return out;
  out.seconds = manager_->getCalibrationTime(external ? 1 : 0, status).high;
  if (status.isFatal()) return out;
  // A separate status lets the missing-sensor code be told apart and left out; any other result is
  // merged into the caller's status.
  tStatus2 temperature;
  out.celsius = manager_->getCalibrationTemperature(external ? 1 : 0, temperature);
  out.hasTemperature = temperature.getCode() != kStatusNoTemperatureSensor;
  if (out.hasTemperature) status.merge(temperature);
  return out;
}

std::vector<u16> readEEPROMConstants(const tLibrary& library, const std::string& deviceName, bool external, u32 first,
                                     u32 last) {
  using tLayout = nQVTNR100::tTarnSeriesEEPROMLayout;
  auto readEEPROM = library.symbol<u8 (*)(const char*, u32)>("readEEPROM");
  std::vector<u16> out;
  // Without the export, or with `first` above `last`, the result is empty.
  for (u32 k = first; k <= last && readEEPROM; ++k) {
    const u32 at = external ? tLayout::externalConstant(k) : tLayout::workingConstant(k);
    // The low byte is stored first: 0x34 at `at` and 0x12 at `at + 1` give 0x1234.
    out.push_back(static_cast<u16>(readEEPROM(deviceName.c_str(), at) | readEEPROM(deviceName.c_str(), at + 1) << 8));
  }
  return out;
}
}  // namespace nQVMHST100
