#pragma once
// The timing chip's register object: maps the chip's window (bus window 1) of a device and keeps
// soft copies of the AI status register and of the chip's indirect registers, with a dirty flag per
// indirect register. Indirect registers are reached by writing the register number to offset 0 and
// then reading or writing the data at offset 2.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/busAccess.h"

namespace nQVPAL100 {
class tBus;
struct tBusMapping;
class tDeviceNode;
}  // namespace nQVPAL100

namespace nQVZRK200 {
class QV_FRAMEWORK_API tMemMappedZRK {
 public:
  // Window offsets (16-bit registers).
  static constexpr u32 kIndirectNumberOffset = 0;
  static constexpr u32 kIndirectDataOffset = 2;
  static constexpr u32 kAIStatusOffset = 4;  // read: AI status; write 0x0800: acknowledge the ADC error
  static constexpr u32 kAIFIFOCountOffset = 6;  // read: the samples the AI FIFO holds (at most 0xFFFF)
  static constexpr u32 kStrobeOffset = 8;    // write: strobe n is bit n
  static constexpr u32 kWindowIndex = 1;

  // AI status bits.
  static constexpr u16 kAIStatusADCFlag = 1u << 5;
  static constexpr u16 kAIStatusADCResetDone = 1u << 8;
  static constexpr u16 kAIStatusFIFOOverflow = 1u << 10;
  static constexpr u16 kAIStatusADCError = 1u << 11;
  static constexpr u16 kAIStatusFIFOEmpty = 1u << 12;
  static constexpr u16 kAcknowledgeADCError = 0x0800;

  // Indirect registers.
  static constexpr u32 kIndirectRegisterCount = 128;
  static constexpr u32 kAIConfigRegister = 13;       // bits 14 and 15: AI polarity (set: unipolar)
  static constexpr u32 kAIFIFOConfigRegister = 14;   // bits 6 and 7: FIFO mode
  static constexpr u32 kConfigAccessRegister = 72;   // 16 opens and 256 closes an AI configuration change

  // Maps the chip's window of device `deviceNumber`. No device tree, no node or no bus: -50002 (the
  // node lookup's own code where it gives one); a failed mapping: the bus's code. Failure leaves an
  // unmapped object that destroys cleanly.
  tMemMappedZRK(u32 deviceNumber, u32 reserved, nQVMDBG100::tStatus2& status);
  virtual ~tMemMappedZRK();
  tMemMappedZRK(const tMemMappedZRK&) = delete;
  tMemMappedZRK& operator=(const tMemMappedZRK&) = delete;

  bool isMapped() const { return mapping_ != nullptr; }
  nQVPAL100::tBus* getBus() const { return bus_; }
  nQVPAL100::tBusAddress getBase() const { return base_; }

  // Reads the AI status register into its soft copy (0 without reading while status holds an error).
  // Inline: the read routines of on-demand taps poll it.
  u16 readAIStatus(nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return 0;
    aiStatus_ = nQVPAL100::busRead16(base_ + kAIStatusOffset);
    return aiStatus_;
  }
  u16 getAIStatus() const { return aiStatus_; }
  void writeAIStatus(u16 value, nQVMDBG100::tStatus2& status);
  void writeStrobe(u16 value, nQVMDBG100::tStatus2& status);

  // Soft copies of indirect registers; an index beyond the register count raises -50003.
  u16 getSoftCopy(u32 reg) const { return reg < kIndirectRegisterCount ? soft_[reg] : 0; }
  bool isDirty(u32 reg) const { return reg < kIndirectRegisterCount && dirty_[reg]; }
  // Changes the soft copy only; marks it dirty when the value changed.
  void setSoftCopy(u32 reg, u16 value, nQVMDBG100::tStatus2& status);
  void markDirty(u32 reg, nQVMDBG100::tStatus2& status);
  // Writes the register (soft copy updated, dirty flag cleared).
  void writeRegister(u32 reg, u16 value, nQVMDBG100::tStatus2& status);
  // Reads the register into its soft copy.
  u16 refreshRegister(u32 reg, nQVMDBG100::tStatus2& status);
  // Writes every dirty register, in register order.
  void flushDirty(nQVMDBG100::tStatus2& status);

 private:
  bool checkIndex(u32 reg, nQVMDBG100::tStatus2& status);
  nQVPAL100::tDeviceNode* node_ = nullptr;
  nQVPAL100::tBus* bus_ = nullptr;
  nQVPAL100::tBusMapping* mapping_ = nullptr;
  nQVPAL100::tBusAddress base_ = 0;
  u16 aiStatus_ = 0;
  u16 soft_[kIndirectRegisterCount] = {};
  bool dirty_[kIndirectRegisterCount] = {};
};
}  // namespace nQVZRK200
