#pragma once
// Raising an acquisition error tied to a device: with the device-GUID description (or none when the
// device is not known), at a named source and line.
#include "framework/orb/tGUID.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tDeviceGUIDStatusDescriptionISRSafe.h"

namespace nQVTNP100 {
inline void raiseForDevice(nQVMDBG100::tStatus2& status, i32 code, const char* source, i32 line,
                           const nQVORB100::tGUID* device) {
  if (status.isFatal()) return;
  if (!device) {
    nQVTNR100::raiseAtLine(status, code, source, line);
    return;
  }
  const nQVTNR100::nQVMORWEN_1_0::tDeviceGUIDStatusDescriptionISRSafe description(*device);
  nQVTNR100::raiseAtLine(status, code, source, line, &description);
}

// The source the FIFO tap's errors (and its blocking waiter's) name.
inline constexpr const char* kImmediateTapSource = "source/qvmfxp/ai/tBaseAIImmediateTap";
}  // namespace nQVTNP100
