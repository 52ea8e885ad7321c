#pragma once
// A device's mapped register window, and the 16-bit register accesses that all register traffic of
// the runtime goes through.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/busAccess.h"

namespace nQVPAL100 {
class tBus;
struct tBusMapping;
class tDeviceNode;
}  // namespace nQVPAL100

namespace nQVTNRLP100 {
// One 16-bit read or write at a window address, nothing else.
inline u16 readRegister16(nQVPAL100::tBusAddress address) { return nQVPAL100::busRead16(address); }
inline void writeRegister16(nQVPAL100::tBusAddress address, u16 value) { nQVPAL100::busWrite16(address, value); }
// `count` reads of one register as a single bus access (a FIFO's run of samples).
inline void readRegister16Repeated(nQVPAL100::tBusAddress address, u16* out, u32 count) {
  nQVPAL100::busReadRepeated16(address, out, count);
}

// Device node `deviceNumber` of the platform device tree. Raises -50002 when there is no device
// tree, and the lookup's code (-50002 when it gives none) when there is no such node.
nQVPAL100::tDeviceNode* findDeviceNode(u32 deviceNumber, nQVMDBG100::tStatus2& status);

// Finds device node `deviceNumber` in the platform device tree and takes its bus. Raises -50002
// when there is no device tree or the node has no bus (at the caller's source and line), and the
// lookup's code (-50002 when it gives none) when there is no such node; node and bus are left null
// unless both were found.
bool acquireDeviceBus(u32 deviceNumber, nQVPAL100::tDeviceNode*& node, nQVPAL100::tBus*& bus,
                      nQVMDBG100::tStatus2& status, const char* noBusSource, i32 noBusLine);

class tMemMappedAddressSpace {
 public:
  tMemMappedAddressSpace() = default;
  tMemMappedAddressSpace(const tMemMappedAddressSpace&) = delete;
  tMemMappedAddressSpace& operator=(const tMemMappedAddressSpace&) = delete;

  // Maps the board's register window of `bus`; -50352 when the bus cannot map it.
  void map(nQVPAL100::tBus* bus, nQVMDBG100::tStatus2& status);
  // Unmaps (when mapped) and clears the space.
  void unmap();

  bool isMapped() const { return mapping_ != nullptr; }
  nQVPAL100::tBusAddress getBase() const { return base_; }

 private:
  nQVPAL100::tBus* bus_ = nullptr;
  nQVPAL100::tBusMapping* mapping_ = nullptr;
  nQVPAL100::tBusAddress base_ = 0;
};
}  // namespace nQVTNRLP100
