#pragma once
// The control codes between the remoting calibration manager and its supervisor, with the blocks
// they carry (sizes in bytes, values in the order written), and the 128-bit time of code 502 as four
// u32 words, most significant first.
#include <array>

#include "framework/pal/tSSTimeAbsolute.h"

namespace nQVTNR100 {
enum eRemotingCode : u32 {
  kRemotingGetCalibrationTime = 502,          // in 4: u32 external; out 16: the time's four words
  kRemotingGetCalibrationTemperature = 503,   // in 4: u32 external; out 8: f64 degrees Celsius
  kRemotingReadTextRecord = 505,              // out 8 + 2 x n: the text in the block's wide-string form
  kRemotingGetMaximumTextLength = 506,        // out 4: u32 (the n of code 505)
  kRemotingIsSelfCalibrationSupported = 507,  // out 4: u32
  kRemotingSelfCalibrate = 508,               // no blocks
  kRemotingGetCalibrationDescriptorWord = 509,  // out 4: u32
  kRemotingRestoreExternalCalibration = 510,  // no blocks; served, never sent by the proxy
  kRemotingWriteTextRecord = 513,             // in 4 + 2 x length: the text in the wide-string form
};
inline constexpr u32 kRemotingFirstCode = 502;
inline constexpr u32 kRemotingLastCode = 513;
inline constexpr const char* kRemotingSupervisorClass = "nQVTNR100::tRemotingCalibrationManagerSupervisor";

// Bits 127-96, 95-64, 63-32, 31-0.
inline std::array<u32, 4> splitTime(const nQVPAL100::tSSTimeAbsolute& t) {
  return {static_cast<u32>(t.high >> 32), static_cast<u32>(t.high), static_cast<u32>(t.low >> 32),
          static_cast<u32>(t.low)};
}
inline nQVPAL100::tSSTimeAbsolute joinTime(const std::array<u32, 4>& w) {
  nQVPAL100::tSSTimeAbsolute t;
  t.high = static_cast<u64>(w[0]) << 32 | w[1];
  t.low = static_cast<u64>(w[2]) << 32 | w[3];
  return t;
}
}  // namespace nQVTNR100
