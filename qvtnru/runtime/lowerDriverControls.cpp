/*
 * Sends control codes to the lower driver and decodes the answers. Each sender puts a fixed-size
 * block over a zeroed stack buffer, passes it as input or output of the call, and uses a
 * delegating block to write or read typed values in it. The caller's status runs through every
 * step, and an answer is decoded only when the call left no error.
 */
#include "qvtnru/runtime/lowerDriverControls.h"

namespace nQVTNR100 {
namespace {
using nQVMRL100::tDelegatingControlParameterBlock;
using nQVMRL100::tFixedSizeControlParameterBlock;

// Shared by the senders whose whole answer is one 32-bit value; signed answers are cast back by
// their callers, so 0xFFFFFFFF becomes -1.
u32 readValue(nQVMRL100::tDriverProxy& proxy, u32 code, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  u8 buffer[kValueBlockSize] = {};
  tFixedSizeControlParameterBlock out(buffer, sizeof buffer);
  proxy.control(code, nullptr, &out, status);
  if (status.isFatal()) return 0;
  return tDelegatingControlParameterBlock(out).readU32(status);
}
}  // namespace

void sendClientControl(nQVMRL100::tDriverProxy& proxy, u32 code, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  proxy.control(code, nullptr, nullptr, status);
}

tDeviceInformation readDeviceInformation(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) {
  tDeviceInformation info;
  if (status.isFatal()) return info;
  // The size is the sum of the reads below: 4 for valid, 8 * 4 = 32 for the words and 4 + 2 + 2 +
  // 8 = 16 for the GUID, 52 in all.
  u8 buffer[kDeviceInformationBlockSize] = {};
  tFixedSizeControlParameterBlock block(buffer, sizeof buffer);
  proxy.control(kControlDeviceInformation, nullptr, &block, status);
  if (status.isFatal()) return info;
  tDelegatingControlParameterBlock in(block);
  info.valid = in.readI32(status);
  // The words and the GUID keep their zero defaults here, so callers test valid before using them.
  if (info.valid == 0) return info;
  for (u32& word : info.words) word = in.readU32(status);
  info.device.data1 = in.readU32(status);
  info.device.data2 = in.readU16(status);
  info.device.data3 = in.readU16(status);
  in.readBytes(info.device.data4, sizeof info.device.data4, status);
  return info;
}

i32 holdForCalibration(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) {
  return static_cast<i32>(readValue(proxy, kControlCalibrationHold, status));
}

void releaseCalibrationHold(nQVMRL100::tDriverProxy& proxy, i32 hold, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  u8 buffer[kValueBlockSize] = {};
  tFixedSizeControlParameterBlock in(buffer, sizeof buffer);
  tDelegatingControlParameterBlock(in).writeI32(hold, status);
  proxy.control(kControlCalibrationRelease, &in, nullptr, status);
}

// Repeats the steps of readValue because the broker is addressed by device GUID and no proxy is at
// hand.
u32 readDeviceNumber(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  u8 buffer[kValueBlockSize] = {};
  tFixedSizeControlParameterBlock out(buffer, sizeof buffer);
  nQVMRL120::tDriverBroker::controlDriver(device, kControlDeviceNumber, nullptr, &out, status);
  if (status.isFatal()) return 0;
  return tDelegatingControlParameterBlock(out).readU32(status);
}

u32 readProductID(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) {
  return readValue(proxy, kControlProductID, status);
}

i32 readSimulatedFlag(nQVMRL100::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) {
  return static_cast<i32>(readValue(proxy, kControlSimulated, status));
}
}  // namespace nQVTNR100
