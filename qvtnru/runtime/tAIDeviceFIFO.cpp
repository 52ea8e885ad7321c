/*
 * Keeps the FIFO's state, and passes data reads to the register map and the clear strobe to the
 * chip helper. The helper and the map are borrowed from the holder, which deletes them, so the
 * holder must outlive this object.
 */
#include "qvtnru/runtime/tAIDeviceFIFO.h"

#include "qvtnru/runtime/tAIHardwareHolder.h"

namespace nQVTNP100 {
using nQVZRK200::tMemMappedZRK;

tAIDeviceFIFO::tAIDeviceFIFO(const nQVTNR100::tBoardAIFIFODescriptor* record, const tAIHardwareHolder& holder,
                             nQVMDBG100::tStatus2& status)
    : tBaseAIDeviceFIFO(record), helper_(holder.getZRKHelper()), map_(holder.getRegisterMap()) {
  state_ = kStateIdle;
  // Without a helper the object still ends up idle, and isValid() reports the missing pointer.
  if (status.isFatal() || !helper_) return;
  tMemMappedZRK* registers = helper_->getRegisters();
  const u32 reg = tMemMappedZRK::kAIFIFOConfigRegister;
  // The mask keeps the other bits of the register: 0x00C5 becomes 0x0005.
  registers->setSoftCopy(reg, static_cast<u16>(registers->getSoftCopy(reg) & 0xFF3F), status);
  registers->markDirty(reg, status);
}

tAIDeviceFIFO::~tAIDeviceFIFO() {
  // Steps down one state at a time, so a running FIFO passes through committed to idle; no
  // register is touched.
  if (state_ == kStateRunning) state_ = kStateCommitted;
  if (state_ == kStateCommitted) state_ = kStateIdle;
}

u32 tAIDeviceFIFO::readSamples(u16* buffer, u32 count, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  map_->readAIFIFOData(buffer, count, status);
  return count;
}

void tAIDeviceFIFO::clear(nQVMDBG100::tStatus2& status) {
  helper_->strobeSync(nQVZRK200::tZRKHelper::kStrobeAIFIFOClear, status);
}
}  // namespace nQVTNP100
