#pragma once
// The per-device client: identifies the board, checks a real device's EEPROM against it, forwards
// the framework's plain control codes, hands out the device's other interfaces and builds, keeps and
// releases its calibration manager.
#include "framework/cal/iCalibrationManager.h"
#include "framework/cal/iCalibrationTemperature.h"
#include "framework/mrl/iDriverClient.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/device/tAttributeReflector.h"
#include "qvtnru/device/tTNCalibrationTemperatureDataScalar.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusEEPROMNotOfBoard = -200020;

class tDriverClient : public virtual nQVMRL120::iDriverClient,
                      public virtual nQVMRL100::iDriverClientCompatibilityAdapter,
                      public virtual nQVCAL100::iCalibrationManagerBroker {
 public:
  QV_CLASS(nQVTNR100::tDriverClient)
  tDriverClient() = default;
  tDriverClient(const tDriverClient&) = delete;
  tDriverClient& operator=(const tDriverClient&) = delete;
  // Deletes the proxy, the calibration manager, the calibration temperature and the data scalar, in
  // this order, then the reflector.
  ~tDriverClient() override;

  void initialize(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) override;
  // A real device only: -200020 when EEPROM information field 13 is not the board's ADC resolution.
  void checkDevice(nQVMDBG100::tStatus2& status) override;
  void sendControlCode1(nQVMDBG100::tStatus2& status) override;
  // The compatibility adapter, the calibration-manager broker, the calibration temperature, the
  // network version or the attribute reflector; null for any other class.
  nQVORB100::tObject* getInterface(const nQVORB100::tClassID* interfaceClass, nQVMDBG100::tStatus2& status) override;
  void sendControlCode2(nQVMDBG100::tStatus2& status) override;
  void sendControlCode3(nQVMDBG100::tStatus2& status) override;
  // A simulated device's manager, the local manager for a device on this host, or the remoting
  // proxy; built by class name and attached on the first request.
  nQVCAL100::iCalibrationManager* getCalibrationManager(nQVMDBG100::tStatus2& status) override;
  void releaseCalibrationManager() override;

  const tBoardDescriptor* getBoard() const { return board_; }
  u32 getProductID() const { return productID_; }
  i32 getSimulated() const { return simulated_; }

 private:
  void sendBareCode(u32 code, nQVMDBG100::tStatus2& status);
  nQVCAL100::iCalibrationTemperature* buildCalibrationTemperature(nQVMDBG100::tStatus2& status);

  const tBoardDescriptor* board_ = nullptr;
  nQVORB100::tGUID device_{};
  u32 productID_ = 0;
  nQVMRL120::tDriverProxy* proxy_ = nullptr;
  nQVCAL100::iCalibrationManager* manager_ = nullptr;
  nQVCAL100::iCalibrationTemperature* temperature_ = nullptr;
  tTNCalibrationTemperatureDataScalar* scalar_ = nullptr;
  i32 simulated_ = 0;
  tAttributeReflector reflector_;
  u32 reflectorReady_ = 0;
};
}  // namespace nQVTNR100
