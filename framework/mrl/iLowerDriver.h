#pragma once
// The seam between the driver broker and a device's lower driver: the hardware provider of a device
// attaches one per device GUID, and the broker routes the lower-driver control codes to it. The
// lower driver also reaches the device's EEPROM, which the framework's EEPROM supervisor uses.
#include "framework/mrl/tFixedSizeControlParameterBlock.h"

namespace nQVMRL120 {
// The lower-driver control codes the broker routes: 1 to 7, 11 and 19.
constexpr bool isLowerDriverCode(u32 code) { return (code >= 1 && code <= 7) || code == 11 || code == 19; }

// A device's EEPROM as bytes. A write is one change that survives a restart of the host; when it
// fails the EEPROM keeps its old contents.
class QV_FRAMEWORK_API iDeviceEEPROM {
 public:
  virtual ~iDeviceEEPROM() = default;
  virtual u32 getSize() const = 0;
  // -50003 when the range is not inside the EEPROM (nothing is copied).
  virtual void read(u32 address, void* bytes, u32 count, nQVMDBG100::tStatus2& status) = 0;
  virtual void write(u32 address, const void* bytes, u32 count, nQVMDBG100::tStatus2& status) = 0;
};

class QV_FRAMEWORK_API iLowerDriver {
 public:
  virtual ~iLowerDriver() = default;
  // One of the codes above with its blocks (either may be null).
  virtual void control(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* input,
                       nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) = 0;
  // Null when the device has no EEPROM.
  virtual iDeviceEEPROM* getEEPROM() = 0;
};
}  // namespace nQVMRL120
