#pragma once
// The register map of a board's own register window: soft copies of its nineteen registers, a
// dirty flag per register, three register-group locks, and the mapped window.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/sync.h"
#include "qvtnru/runtime/tMemMappedAddressSpace.h"

namespace nQVTNRLP100 {
class tMemMappedTarnSeries;
struct tRegisterGroupLock;

struct tRegisterSoftCopy {
  u16 value = 0;
  tMemMappedTarnSeries* owner = nullptr;
  tRegisterGroupLock* lock = nullptr;  // registers 0, 1 and 6
};

// Serialises read-modify-write access to one register for the callers that need it.
struct tRegisterGroupLock {
  u32 groupID = 0;
  nQVPAL100::iSync* sync = nullptr;  // null when it could not be opened
  tRegisterSoftCopy* reg = nullptr;
};

class tMemMappedTarnSeries {
 public:
  static constexpr u32 kRegisterCount = 19;
  static constexpr u32 kGroupLockCount = 3;
  static constexpr u32 kRegisterIndexMask = 0x1FFFFFF;
  static constexpr u32 kAIFIFODataRegister = 3;
  static constexpr u32 kAIFIFODataOffset = 0x1C;

  // Maps the register window of device `deviceNumber`. No device tree, no node, no bus: -50002 (the
  // node lookup's own code where it gives one); the map then stays unmapped. Failure leaves the
  // object destructible.
  tMemMappedTarnSeries(u32 deviceNumber, u32 reserved, nQVMDBG100::tStatus2& status);
  virtual ~tMemMappedTarnSeries();
  tMemMappedTarnSeries(const tMemMappedTarnSeries&) = delete;
  tMemMappedTarnSeries& operator=(const tMemMappedTarnSeries&) = delete;

  void initialize(nQVMDBG100::tStatus2& status);
  // Clears every soft copy and marks every writable register dirty; writes nothing.
  void reset(nQVMDBG100::tStatus2& status);
  // The register index is the identifier's low 25 bits; 19 or more raises -50003.
  void markDirty(u32 registerID, nQVMDBG100::tStatus2& status);

  bool isMapped() const { return mapped_ != 0 && space_.isMapped(); }
  nQVPAL100::tBusAddress getBase() const { return space_.getBase(); }

  static u32 getRegisterWidth(u32 index);  // 8 or 16; 0 beyond the last register
  static bool isReadOnly(u32 index);
  u16 getSoftCopy(u32 index) const { return index < kRegisterCount ? registers_[index].value : 0; }
  const tRegisterSoftCopy& getRegister(u32 index) const { return registers_[index < kRegisterCount ? index : 0]; }
  bool isDirty(u32 index) const { return index < kRegisterCount && dirty_[index] != 0; }
  // Stages a value for a writable register (cut to its width), marking it dirty when it changed;
  // -50003 for an index beyond the last register, -50150 for a read-only one.
  void setSoftCopy(u32 index, u16 value, nQVMDBG100::tStatus2& status);
  // Lock 1, 2 or 3 by its position 0 to 2.
  const tRegisterGroupLock& getGroupLock(u32 position) const { return locks_[position < kGroupLockCount ? position : 0]; }

  // Reads the AI FIFO data register (one sample leaves the FIFO) into its soft copy; 0 without
  // reading while status holds an error. Inline: the immediate tap's polling loop reads it.
  u16 readAIFIFOData(nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return 0;
    registers_[kAIFIFODataRegister].value = readRegister16(space_.getBase() + kAIFIFODataOffset);
    return registers_[kAIFIFODataRegister].value;
  }
  // `count` samples of the AI FIFO in one bus access; the soft copy keeps the last.
  void readAIFIFOData(u16* out, u32 count, nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || count == 0) return;
    readRegister16Repeated(space_.getBase() + kAIFIFODataOffset, out, count);
    registers_[kAIFIFODataRegister].value = out[count - 1];
  }

 private:
  tRegisterSoftCopy registers_[kRegisterCount];
  tRegisterGroupLock locks_[kGroupLockCount];
  nQVPAL100::tBus* bus_ = nullptr;
  nQVPAL100::tDeviceNode* node_ = nullptr;
  tMemMappedAddressSpace space_;
  u32 mapped_ = 0;
  u8 dirty_[kRegisterCount] = {};
};
}  // namespace nQVTNRLP100
