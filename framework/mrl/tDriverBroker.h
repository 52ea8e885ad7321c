#pragma once
// The driver broker: reaches a device's lower driver by the device GUID with numbered control codes
// and fixed-size parameter blocks. Codes 1 to 7, 11 and 19 go to the lower driver attached for the
// device. Without one, code 7 (the device's device-tree node number, 0xFFFFFFFF when the device has
// no node) is answered from the platform device tree and every other code is not offered.
#include <type_traits>

#include "framework/mrl/iLowerDriver.h"
#include "framework/orb/tGUID.h"

namespace nQVMRL120 {
constexpr u32 kControlDeviceNumber = 7;
constexpr u32 kNoDeviceNumber = 0xFFFFFFFF;
constexpr i32 kStatusControlNotOffered = -50256;
constexpr i32 kStatusNoDevice = -50002;

class QV_FRAMEWORK_API tDriverBroker {
 public:
  // Code 7 from the device tree writes one u32 into `out` (-50004 when there is no output block).
  // A code no one offers: -50256.
  static void controlDriver(const nQVORB100::tGUID& device, u32 code, nQVMRL100::tFixedSizeControlParameterBlock* in,
                            nQVMRL100::tFixedSizeControlParameterBlock* out, nQVMDBG100::tStatus2& status);

  // The device's device-tree node number, or 0xFFFFFFFF.
  static u32 deviceTreeNumber(const nQVORB100::tGUID& device);

  // Attaches the lower driver of `device`; -50003 when the device already has one. Detaching waits
  // for the calls in flight; a driver that is not the attached one is ignored.
  static void attachLowerDriver(const nQVORB100::tGUID& device, iLowerDriver& driver, nQVMDBG100::tStatus2& status);
  static void detachLowerDriver(const nQVORB100::tGUID& device, iLowerDriver& driver);

  // Runs `use` on the device's EEPROM while its lower driver stays attached; -50002 when the device
  // has no lower driver or no EEPROM.
  template <class F>
  static void accessEEPROM(const nQVORB100::tGUID& device, F&& use, nQVMDBG100::tStatus2& status) {
    accessEEPROM(
        device, [](iDeviceEEPROM& e, void* f, nQVMDBG100::tStatus2& s) { (*static_cast<std::remove_reference_t<F>*>(f))(e, s); }, &use,
        status);
  }
  static void accessEEPROM(const nQVORB100::tGUID& device,
                           void (*use)(iDeviceEEPROM& eeprom, void* context, nQVMDBG100::tStatus2& status),
                           void* context, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMRL120
