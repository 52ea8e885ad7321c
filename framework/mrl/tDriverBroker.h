#pragma once
// The driver broker: reaches a device's lower driver by the device GUID with numbered control codes
// and fixed-size parameter blocks. It answers control code 7 (the device's device-tree node number,
// 0xFFFFFFFF when the device has no node) from the platform device tree.
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/orb/tGUID.h"

namespace nQVMRL120 {
constexpr u32 kControlDeviceNumber = 7;
constexpr u32 kNoDeviceNumber = 0xFFFFFFFF;
constexpr i32 kStatusControlNotOffered = -50256;

class QV_FRAMEWORK_API tDriverBroker {
 public:
  // Code 7 writes one u32 into `out` (-50004 when there is no output block). Any other code:
  // -50256.
  static void controlDriver(const nQVORB100::tGUID& device, u32 code, nQVMRL100::tFixedSizeControlParameterBlock* in,
                            nQVMRL100::tFixedSizeControlParameterBlock* out, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMRL120
