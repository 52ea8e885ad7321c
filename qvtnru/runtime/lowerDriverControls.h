#pragma once
// The lower-driver control codes the library sends, their blocks, and one sender per code. Codes go
// through the device's driver proxy, except code 7, which goes through the driver broker. Every
// sender returns at once on an incoming error and reads nothing from its block when the call left
// an error.
#include "framework/mrl/tDriverProxy.h"

namespace nQVTNR100 {
enum eLowerDriverControl : u32 {
  kControlClientCode1 = 1,           // forwarded for the framework; no data
  kControlClientCode2 = 2,           // forwarded; no data
  kControlClientCode3 = 3,           // forwarded; no data
  kControlDeviceInformation = 4,     // out: the 52-byte device-information block
  kControlCalibrationHold = 5,       // out: {i32}, kept for code 6
  kControlCalibrationRelease = 6,    // in: {i32} from code 5
  kControlDeviceNumber = 7,          // broker; out: {u32 device-tree node number}
  kControlProductID = 11,            // out: {u32 product ID}
  kControlSimulated = 19,            // out: {i32}, non-zero for a simulated device
};
inline constexpr u32 kValueBlockSize = 4;
inline constexpr u32 kDeviceInformationBlockSize = 52;
inline constexpr u32 kDeviceInformationWordCount = 8;
inline constexpr u32 kDeviceInformationProductWord = 4;  // word 5
// Code 7's answer for a device without a node; the sender raises -50002 for it.
inline constexpr u32 kNoDeviceNumber = 0xFFFFFFFF;

// The device-information block: valid (i32, 0: the lower driver has no information), words 1 to 8
// (u32), the device GUID (16 bytes).
struct tDeviceInformation {
  i32 valid = 0;
  u32 words[kDeviceInformationWordCount] = {};
  nQVORB100::tGUID device{};
};

// Codes 1, 2 and 3.
void sendClientControl(nQVMRL100::tDriverProxy& proxy, u32 code, nQVMDBG100::tStatus2& status);
// Code 4. The words and the GUID are read only when valid is non-zero.
tDeviceInformation readDeviceInformation(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status);
// Codes 5 and 6.
i32 holdForCalibration(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status);
void releaseCalibrationHold(nQVMRL100::tDriverProxy& proxy, i32 hold, nQVMDBG100::tStatus2& status);
// Code 7 through the broker: the number as answered (kNoDeviceNumber included); 0 after a failure.
u32 readDeviceNumber(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
// Code 11; 0 after a failure.
u32 readProductID(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status);
// Code 19; 0 after a failure.
i32 readSimulatedFlag(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
