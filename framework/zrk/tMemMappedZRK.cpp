/*
 * Maps a bus window of a device and reads and writes 16-bit registers at offsets from its base
 * address. Indirect registers also have a soft copy and a dirty flag, so changes can be gathered
 * with setSoftCopy and sent later by flushDirty, or sent at once by writeRegister. Under a fatal
 * status the operations touch neither the bus nor the soft copies.
 */
#include "framework/zrk/tMemMappedZRK.h"

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"

namespace nQVZRK200 {
namespace {
constexpr const char* kComponent = "qvzrk2u";
}

tMemMappedZRK::tMemMappedZRK(u32 deviceNumber, u32, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree();
  if (!tree) {
    QV_RAISE(status, nQVPAL100::kStatusDeviceNotFound, kComponent, nullptr);
    return;
  }
  i32 code = 0;
  node_ = tree->getDeviceNode(deviceNumber, &code);
  if (node_) bus_ = node_->getBus(&code);
  // A missing node leaves bus_ null as well, so this one test covers both lookups.
  if (!bus_) {
    // Only a negative code is passed on: a null node with code 0 raises kStatusDeviceNotFound.
    QV_RAISE(status, code < 0 ? code : nQVPAL100::kStatusDeviceNotFound, kComponent, nullptr);
    return;
  }
  mapping_ = bus_->map(kWindowIndex, 0, 0, 0, &code);
  if (!mapping_) {
    QV_RAISE(status, code, kComponent, nullptr);
    return;
  }
  base_ = mapping_->base;
}

tMemMappedZRK::~tMemMappedZRK() {
  // bus_ is set only through node_, so a bus implies a node. The mapping goes back before the bus
  // it was made on.
  if (bus_) {
    bus_->unmap(&mapping_, nullptr);
    node_->releaseBus(&bus_, 0);
  }
}

void tMemMappedZRK::writeAIStatus(u16 value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::busWrite16(base_ + kAIStatusOffset, value);
}

void tMemMappedZRK::writeStrobe(u16 value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVPAL100::busWrite16(base_ + kStrobeOffset, value);
}

bool tMemMappedZRK::checkIndex(u32 reg, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return false;
  if (reg >= kIndirectRegisterCount) {
    QV_RAISE(status, -50003, kComponent, nullptr);
    return false;
  }
  return true;
}

void tMemMappedZRK::setSoftCopy(u32 reg, u16 value, nQVMDBG100::tStatus2& status) {
  if (!checkIndex(reg, status)) return;
  // An equal value leaves the flag alone, so a pending change stays pending: from a clean 5,
  // setting 7 and then 5 still leaves the register dirty.
  if (soft_[reg] != value) {
    soft_[reg] = value;
    dirty_[reg] = true;
  }
}

void tMemMappedZRK::markDirty(u32 reg, nQVMDBG100::tStatus2& status) {
  if (checkIndex(reg, status)) dirty_[reg] = true;
}

void tMemMappedZRK::writeRegister(u32 reg, u16 value, nQVMDBG100::tStatus2& status) {
  if (!checkIndex(reg, status)) return;
  // The number must be written first, because the data offset acts on the register selected last.
  nQVPAL100::busWrite16(base_ + kIndirectNumberOffset, static_cast<u16>(reg));
  nQVPAL100::busWrite16(base_ + kIndirectDataOffset, value);
  soft_[reg] = value;
  dirty_[reg] = false;
}

u16 tMemMappedZRK::refreshRegister(u32 reg, nQVMDBG100::tStatus2& status) {
  if (!checkIndex(reg, status)) return 0;
  nQVPAL100::busWrite16(base_ + kIndirectNumberOffset, static_cast<u16>(reg));
  soft_[reg] = nQVPAL100::busRead16(base_ + kIndirectDataOffset);
  return soft_[reg];
}

void tMemMappedZRK::flushDirty(nQVMDBG100::tStatus2& status) {
  // A fatal status ends the loop, and registers not yet reached keep their flags for a later
  // flush.
  for (u32 reg = 0; reg < kIndirectRegisterCount && status.isNotFatal(); ++reg) {
    if (dirty_[reg]) writeRegister(reg, soft_[reg], status);
  }
}
}  // namespace nQVZRK200
