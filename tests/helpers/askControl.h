#pragma once
// Sends a control code through a driver proxy and reads the u32 that its 4-byte output block holds.
#include "framework/mrl/tDriverProxy.h"

namespace nTestSupport {
inline u32 askControl(nQVMRL100::tDriverProxy& proxy, u32 code, nQVMDBG100::tStatus2& status) {
  u8 buffer[4] = {0xCC, 0xCC, 0xCC, 0xCC};
  nQVMRL100::tFixedSizeControlParameterBlock out(buffer, sizeof buffer);
  proxy.control(code, nullptr, &out, status);
  return nQVMRL100::tDelegatingControlParameterBlock(out).readU32(status);
}
}  // namespace nTestSupport
