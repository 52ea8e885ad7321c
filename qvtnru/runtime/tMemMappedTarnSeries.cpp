/*
 * Keeps the software side of a register map: staged values, dirty flags and group locks, next to
 * the mapped window. Construction opens the locks, acquires the bus, maps the window and then
 * links and resets the soft copies. Staging a value changes only memory and flags, and nothing
 * here writes to the device.
 */
#include "qvtnru/runtime/tMemMappedTarnSeries.h"

#include "framework/pal/tDeviceNode.h"
#include "qvtnru/support/raise.h"

namespace nQVTNRLP100 {
namespace {
struct tRegisterInfo {
  u8 width;
  bool readOnly;
};

// Indexed by register number, so the order matters. Registers 3, 10, 13 and 18 are read-only,
// which leaves fifteen for reset to mark dirty.
constexpr tRegisterInfo kRegisterInfo[tMemMappedTarnSeries::kRegisterCount] = {
    {8, false},  {8, false},  {8, false},  {16, true},  {16, false}, {16, false}, {16, false},
    {16, false}, {16, false}, {16, false}, {8, true},   {8, false},  {8, false},  {8, true},
    {8, false},  {8, false},  {8, false},  {8, false},  {8, true},
};

// The register each group lock guards, by lock position.
constexpr u32 kLockedRegister[tMemMappedTarnSeries::kGroupLockCount] = {0, 1, 6};
// Marked dirty through the dirty marker on reset.
constexpr u32 kMarkerResetRegister = 17;
// The map's generated source and its inline part, and the lines of their errors.
constexpr const char* kMapSource = "objects/codegen/qvtnr/qvmfxrlp/zrk/tarnseries/tMemMappedTarnSeries";
constexpr const char* kMapInlineSource = "objects/codegen/qvtnr/qvmfxrlp/zrk/tarnseries/tMemMappedTarnSeries.ipp";
constexpr i32 kLineNoBus = 96;
constexpr i32 kLineNotARegister = 207;
}  // namespace

tMemMappedTarnSeries::tMemMappedTarnSeries(u32 deviceNumber, u32, nQVMDBG100::tStatus2& status) {
  nQVPAL100::iSync::tParam param;
  // Opened before the status check, so the locks are attempted even when construction starts under
  // an error.
  for (tRegisterGroupLock& lock : locks_) lock.sync = nQVPAL100::syncOpen(param, nullptr);
  if (status.isFatal()) return;
  if (!acquireDeviceBus(deviceNumber, node_, bus_, status, kMapSource, kLineNoBus)) return;
  // Set before mapping because it records that the bus is held: if map fails, the destructor must
  // still release it.
  mapped_ = 1;
  space_.map(bus_, status);
  initialize(status);
}

tMemMappedTarnSeries::~tMemMappedTarnSeries() {
  if (mapped_) {
    // Unmapping uses the bus, so it has to come before the release.
    space_.unmap();
    node_->releaseBus(&bus_, 0);
  }
  for (u32 i = kGroupLockCount; i-- > 0;) {
    if (locks_[i].sync) nQVPAL100::syncClose(locks_[i].sync, nullptr);
    locks_[i].sync = nullptr;
  }
}

void tMemMappedTarnSeries::initialize(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  for (tRegisterSoftCopy& reg : registers_) reg.owner = this;
  for (u32 i = 0; i < kGroupLockCount; ++i) {
    locks_[i].groupID = i + 1;
    // Lock and register point at each other: positions 0, 1 and 2 become groups 1, 2 and 3,
    // guarding registers 0, 1 and 6.
    locks_[i].reg = &registers_[kLockedRegister[i]];
    registers_[kLockedRegister[i]].lock = &locks_[i];
  }
  for (u8& d : dirty_) d = 0;
  reset(status);
}

void tMemMappedTarnSeries::reset(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 i = 0; i < kRegisterCount; ++i) {
    registers_[i].value = 0;
    // A read-only register has its soft copy cleared but is never marked, as there is nothing to
    // write back.
    if (kRegisterInfo[i].readOnly) continue;
    if (i == kMarkerResetRegister) {
      markDirty(i, status);
    } else {
      dirty_[i] = 1;
    }
  }
}

void tMemMappedTarnSeries::markDirty(u32 registerID, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Bits above the low 25 are ignored: 0x2000003 marks register 3, while 0x13 is 19 and is
  // refused.
  const u32 index = registerID & kRegisterIndexMask;
  if (index >= kRegisterCount) {
    nQVTNR100::raiseAtLine(status, -50003, kMapInlineSource, kLineNotARegister);
    return;
  }
  dirty_[index] = 1;
}

u32 tMemMappedTarnSeries::getRegisterWidth(u32 index) { return index < kRegisterCount ? kRegisterInfo[index].width : 0; }

bool tMemMappedTarnSeries::isReadOnly(u32 index) { return index < kRegisterCount && kRegisterInfo[index].readOnly; }

void tMemMappedTarnSeries::setSoftCopy(u32 index, u16 value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (index >= kRegisterCount) {
    QVTNR_RAISE(status, -50003);
    return;
  }
  if (kRegisterInfo[index].readOnly) {
    QVTNR_RAISE(status, -50150);
    return;
  }
  // Cut before the comparison, so 0x1FF staged for register 0 counts as 0xFF and changes nothing
  // if 0xFF is already there.
  if (kRegisterInfo[index].width == 8) value &= 0xFF;
  // An equal value leaves the dirty flag alone; it does not clear one set earlier, for example by
  // reset.
  if (registers_[index].value != value) {
    registers_[index].value = value;
    dirty_[index] = 1;
  }
}
}  // namespace nQVTNRLP100
