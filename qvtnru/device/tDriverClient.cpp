/*
 * Ties one device's proxy to its catalogue board and serves the framework's requests from that
 * pair. initialize has to run first, since it stores the device ID, the proxy, the simulated flag,
 * the product ID and the board that the other methods read. The reflector, the calibration
 * temperature and the calibration manager are prepared on first request and then kept. Objects
 * created by class name are also deleted through their class, while the proxy and the scalar are
 * deleted directly.
 */
#include "qvtnru/device/tDriverClient.h"

#include <cstring>

#include "framework/orb/iNetworkVersion.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/device/iCalibrationTemperatureSetUp.h"
#include "qvtnru/device/iRemoteManagerClass.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"
#include "qvtnru/device/tNetworkVersion.h"
#include "qvtnru/runtime/lowerDriverControls.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/stringConversion.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSimulatedManagerClass = "nQVTNR100::tSimulatedCalibrationManager";
constexpr const char* kLocalManagerClass = "nQVTNR100::tTarnSeriesCalibrationManager";
constexpr const char* kRemotingManagerClass = "nQVTNR100::tRemotingCalibrationManager";
constexpr const char* kCalibrationTemperatureClass = "nQVTNR100::tLM50CalibrationTemperature";

// Deletes an object that was created by class name through its class, on a status of its own.
void destroyCreated(nQVORB100::tObject* object) {
  nQVMDBG100::tStatus2 local;
  deleteObjectByClass(object, local);
}

// Class IDs are compared by name: each module that names an interface may hold its own copy of the
// ID.
bool isClass(const nQVORB100::tClassID* c, const nQVORB100::tClassID& id) {
  // Equal addresses settle the common case without a string compare. A null class ID matches
  // nothing, so getInterface answers it with null.
  return c && (c == &id || std::strcmp(c->name, id.name) == 0);
}

bool isLocalHost(const char* host, nQVMDBG100::tStatus2& status) {
  // Starts as false, so a host that cannot be confirmed as local is treated as remote.
  bool local = false;
  withStatusRecord(status, [&](tStatusRecord& record) { local = isLocalMachineName(host, record); });
  return local;
}
}  // namespace

tDriverClient::~tDriverClient() {
  delete proxy_;
  proxy_ = nullptr;
  releaseCalibrationManager();
  if (temperature_) destroyCreated(temperature_);
  temperature_ = nullptr;
  // The temperature object was handed this pointer in its setUp, so it is destroyed before the
  // scalar.
  delete scalar_;
  scalar_ = nullptr;
}

void tDriverClient::initialize(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  device_ = proxy.getDeviceGUID(status);
  // The client works on its own duplicate; the caller keeps the proxy it passed in. If duplication
  // yields null, a proxy from an earlier call stays in place.
  nQVMRL120::tDriverProxy* own = proxy.duplicate(status);
  if (own) {
    delete proxy_;
    proxy_ = own;
  }
  if (proxy_) {
    simulated_ = readSimulatedFlag(*proxy_, status);
    productID_ = readProductID(*proxy_, status);
  }
  if (status.isNotFatal()) {
    // The lookup has its own status so that the caller sees kProductNotInCatalogue rather than
    // whatever findBoard reported.
    nQVMDBG100::tStatus2 lookup;
    board_ = findBoard(productID_, lookup);
    if (!board_) QVTNR_RAISE(status, kProductNotInCatalogue);
  }
  // Reached after a failure too, so board_ may be null here. Deleting first lets initialize run
  // again without leaking the old scalar.
  delete scalar_;
  scalar_ = new tTNCalibrationTemperatureDataScalar(board_);  // null when the allocation fails
}

void tDriverClient::checkDevice(nQVMDBG100::tStatus2& status) {
  if (simulated_ != 0 || status.isFatal()) return;
  // A board the catalogue does not know cannot be checked; its EEPROM is not touched.
  const tBoardADCDescriptor* adc =
      board_ && board_->ai && board_->ai->converter ? board_->ai->converter->adc : nullptr;
  if (!adc || !proxy_) {
    QVTNR_RAISE(status, kProductNotInCatalogue);
    return;
  }
  // The manager must be opened and started before a field can be read. A board with 16 bits whose
  // EEPROM says 14 raises -200020, and stop is still called after that.
  tEEPROMRuntimeManager eeprom(proxy_->getHostName(status), device_, productID_, status);
  eeprom.open(kEEPROMModeOrdinary, status);
  eeprom.start(status);
  const u32 bits = eeprom.readInfoField(kInfoFieldADCBits, status);
  if (status.isNotFatal() && bits != adc->resolutionBits) QVTNR_RAISE(status, kStatusEEPROMNotOfBoard);
  eeprom.stop(status);
}

void tDriverClient::sendBareCode(u32 code, nQVMDBG100::tStatus2& status) {
  // Without a proxy the code is dropped and the status stays as it was.
  if (proxy_) sendClientControl(*proxy_, code, status);
}
void tDriverClient::sendControlCode1(nQVMDBG100::tStatus2& status) { sendBareCode(kControlClientCode1, status); }
void tDriverClient::sendControlCode2(nQVMDBG100::tStatus2& status) { sendBareCode(kControlClientCode2, status); }
void tDriverClient::sendControlCode3(nQVMDBG100::tStatus2& status) { sendBareCode(kControlClientCode3, status); }

// The client itself, the temperature object and the reflector remain the client's property, so the
// caller must not delete them. An unsupported class gives null without raising an error.
nQVORB100::tObject* tDriverClient::getInterface(const nQVORB100::tClassID* interfaceClass,
                                                nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (isClass(interfaceClass, nQVMRL100::iDriverClientCompatibilityAdapter::___classID)) return this;
  if (isClass(interfaceClass, nQVCAL100::iCalibrationManagerBroker::___classID)) return this;
  if (isClass(interfaceClass, nQVCAL100::iCalibrationTemperature::___classID)) {
    nQVCAL100::iCalibrationTemperature* temperature = buildCalibrationTemperature(status);
    return temperature ? static_cast<nQVORB100::tObject*>(temperature) : nullptr;
  }
  if (isClass(interfaceClass, nQVVXRPCServer100::iNetworkVersion::___classID)) return &networkVersion();
  if (isClass(interfaceClass, nQVDCL100::iDeviceAttributes::___classID)) {
    // Set up once, from the board and device that initialize stored, so the interface must not be
    // requested before initialize.
    if (!reflectorReady_) {
      reflector_.setUp(proxy_ ? proxy_->getHostName(status) : "", device_, board_, status);
      reflectorReady_ = 1;
    }
    return &reflector_;
  }
  return nullptr;
}

nQVCAL100::iCalibrationTemperature* tDriverClient::buildCalibrationTemperature(nQVMDBG100::tStatus2& status) {
  // Returns the kept object if there is one. Without a proxy this is null, with no error raised.
  if (temperature_ || !proxy_) return temperature_;
  nQVCAL100::iCalibrationTemperature* temperature =
      createByName<nQVCAL100::iCalibrationTemperature>(kCalibrationTemperatureClass, status);
  if (!temperature) return nullptr;
  iCalibrationTemperatureSetUp* setUp = nQVORB100::castTo<iCalibrationTemperatureSetUp>(temperature);
  if (!setUp) {
    QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
  } else {
    setUp->setUp(*proxy_, board_, scalar_, static_cast<u32>(simulated_), status);
  }
  // The object is kept only after a setup without a fatal status; a failed one is destroyed, and
  // the next request builds a new one.
  if (status.isFatal()) {
    destroyCreated(temperature);
    return nullptr;
  }
  temperature_ = temperature;
  return temperature_;
}

nQVCAL100::iCalibrationManager* tDriverClient::getCalibrationManager(nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !proxy_) return nullptr;
  const char* host = proxy_->getHostName(status);
  if (manager_) return manager_;
  // The simulated flag is tested first, so the host name is not examined for a simulated device.
  const char* className = simulated_ != 0             ? kSimulatedManagerClass
                          : isLocalHost(host, status) ? kLocalManagerClass
                                                      : kRemotingManagerClass;
  manager_ = createByName<nQVCAL100::iCalibrationManager>(className, status);
  if (!manager_) return nullptr;
  manager_->attach(*proxy_, status);
  // Comparing pointers is enough because className was assigned from these same constants. The
  // remoting manager is also told which class to use on the far side, and that is the local
  // manager's class.
  if (className == kRemotingManagerClass && status.isNotFatal()) {
    if (iRemoteManagerClass* remote = nQVORB100::castTo<iRemoteManagerClass>(manager_))
      remote->setRemoteManagerClass(kLocalManagerClass, status);
    else
      QVTNR_RAISE(status, nQVORB100::kStatusWrongClass);
  }
  return manager_;
}

void tDriverClient::releaseCalibrationManager() {
  if (manager_) destroyCreated(manager_);
  // Clearing the pointer makes the next getCalibrationManager build a fresh manager and keeps the
  // destructor from deleting this one twice.
  manager_ = nullptr;
}
}  // namespace nQVTNR100
