#pragma once
// One bus window of a device, found by its GUID in the platform device tree and mapped while the
// object holds it: 0 the board's registers, 1 the timing chip's, 2 the calibration circuit's.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/busAccess.h"

namespace nQVPAL100 {
class tBus;
class tDeviceNode;
struct tBusMapping;
}  // namespace nQVPAL100

namespace nQVMRL110 {
class QV_FRAMEWORK_API tDeviceWindow {
 public:
  static constexpr u32 kBoardWindow = 0;
  static constexpr u32 kTimingChipWindow = 1;
  static constexpr u32 kCalibrationWindow = 2;

  tDeviceWindow() = default;
  ~tDeviceWindow() { unmap(); }
  tDeviceWindow(const tDeviceWindow&) = delete;
  tDeviceWindow& operator=(const tDeviceWindow&) = delete;

  // Nothing when already mapped. -50002 without a device tree, node or bus; the bus's code when the
  // window cannot be mapped.
  void map(const nQVORB100::tGUID& device, u32 window, nQVMDBG100::tStatus2& status);
  void unmap();
  bool isMapped() const { return mapping_ != nullptr; }
  // The device's bus while mapped, else null.
  nQVPAL100::tBus* getBus() const { return mapping_ ? bus_ : nullptr; }

  // Unmapped: reads answer 0, writes are dropped.
  u16 read(u32 offset) const;
  void write(u32 offset, u16 value) const;
  // `count` reads of the register at `offset` as one bus access (a FIFO's run of samples).
  void readRepeated(u32 offset, u16* out, u32 count) const;
  // `count` writes of the register at `offset` as one bus access (a run of codes into a FIFO).
  void writeRepeated(u32 offset, const u16* values, u32 count) const;
  // A 32-bit value into the register pair at `low`: its low half, then its high half at low + 2.
  void write32(u32 low, u32 value) const {
    write(low, static_cast<u16>(value));
    write(low + 2, static_cast<u16>(value >> 16));
  }

 private:
  nQVPAL100::tDeviceNode* node_ = nullptr;
  nQVPAL100::tBus* bus_ = nullptr;
  nQVPAL100::tBusMapping* mapping_ = nullptr;
};
}  // namespace nQVMRL110
