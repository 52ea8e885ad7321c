#pragma once
// The memory-mapped writer of one DAC of a board: maps the board's register window and stores codes
// into the DAC's data register (DAC n at window offset 0x18 + 2n).
#include "qvtnru/runtime/tBaseAOMemoryMappedWriter.h"
#include "qvtnru/runtime/tPrimitiveState.h"

namespace nQVTNP100 {
class tAO7xxxMemoryMappedWriter : public tBaseAOMemoryMappedWriter<short> {
 public:
  static constexpr u32 kDACDataRegisterOffset = 0x18;
  static constexpr u32 dataRegisterOffset(u32 dacNumber) { return kDACDataRegisterOffset + 2 * dacNumber; }

  // Maps the register window of device `deviceNumber` for DAC `dacNumber` of a board with
  // `dacCount` DACs. A DAC number of dacCount or more: -50003, before anything is mapped. No device
  // tree, no node, no bus: -50002 (the node lookup's own code where it gives one); a failed
  // mapping: the bus's code. The state word is 1 once mapped and stays 5 otherwise.
  tAO7xxxMemoryMappedWriter(u32 deviceNumber, u32 dacNumber, u32 dacCount, nQVMDBG100::tStatus2& status);
  ~tAO7xxxMemoryMappedWriter() override;
  tAO7xxxMemoryMappedWriter(const tAO7xxxMemoryMappedWriter&) = delete;
  tAO7xxxMemoryMappedWriter& operator=(const tAO7xxxMemoryMappedWriter&) = delete;

  // A writer on the platform allocator; null unless it was mapped (its error is in status).
  static tAO7xxxMemoryMappedWriter* create(u32 deviceNumber, u32 dacNumber, u32 dacCount,
                                           nQVMDBG100::tStatus2& status);
  static void destroy(tAO7xxxMemoryMappedWriter* writer);

  bool isMapped() const { return state_.isState1(); }
  const tPrimitiveState& getState() const { return state_; }

 private:
  nQVPAL100::tBus* bus_ = nullptr;
  nQVPAL100::tBusMapping* mapping_ = nullptr;
  nQVPAL100::tDeviceNode* node_ = nullptr;
  tPrimitiveState state_;
};
}  // namespace nQVTNP100
