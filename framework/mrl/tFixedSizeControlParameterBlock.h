#pragma once
// Control parameter blocks: a fixed number of bytes over a caller's buffer, filled and read in order
// through a delegating block, packed, each value at its own width, little-endian.
#include "framework/dbg/tStatus2.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRL100 {
// A value that ran past the end of its block (a warning).
constexpr i32 kStatusBlockOverrun = 88800;

class QV_FRAMEWORK_API tFixedSizeControlParameterBlock {
 public:
  tFixedSizeControlParameterBlock(void* buffer, u32 size) : data_(static_cast<u8*>(buffer)), size_(size) {}
  u8* getData() const { return data_; }
  u32 getSize() const { return size_; }

 private:
  u8* data_;
  u32 size_;
};

// Reads and writes a block from its start. A value that does not fit is neither read (0 is
// answered) nor written, and stores the warning 88800; nothing happens while status holds an error.
class QV_FRAMEWORK_API tDelegatingControlParameterBlock {
 public:
  explicit tDelegatingControlParameterBlock(tFixedSizeControlParameterBlock& block) : block_(block) {}

  void writeU8(u8 value, nQVMDBG100::tStatus2& status) { put(value, 1, status); }
  void writeU16(u16 value, nQVMDBG100::tStatus2& status) { put(value, 2, status); }
  void writeU32(u32 value, nQVMDBG100::tStatus2& status) { put(value, 4, status); }
  void writeI32(i32 value, nQVMDBG100::tStatus2& status) { writeU32(static_cast<u32>(value), status); }
  void writeU64(u64 value, nQVMDBG100::tStatus2& status) { put(value, 8, status); }
  void writeI64(i64 value, nQVMDBG100::tStatus2& status) { writeU64(static_cast<u64>(value), status); }
  void writeF64(f64 value, nQVMDBG100::tStatus2& status);
  void writeBytes(const void* data, u32 size, nQVMDBG100::tStatus2& status);
  // The block's wide-string form: the unit count (u32), then the units (u16 each); the string is
  // written whole or not at all.
  void writeWideString(const char16_t* text, u32 length, nQVMDBG100::tStatus2& status);

  u8 readU8(nQVMDBG100::tStatus2& status) { return static_cast<u8>(get(1, status)); }
  u16 readU16(nQVMDBG100::tStatus2& status) { return static_cast<u16>(get(2, status)); }
  u32 readU32(nQVMDBG100::tStatus2& status) { return static_cast<u32>(get(4, status)); }
  i32 readI32(nQVMDBG100::tStatus2& status) { return static_cast<i32>(readU32(status)); }
  u64 readU64(nQVMDBG100::tStatus2& status) { return get(8, status); }
  i64 readI64(nQVMDBG100::tStatus2& status) { return static_cast<i64>(readU64(status)); }
  f64 readF64(nQVMDBG100::tStatus2& status);
  void readBytes(void* data, u32 size, nQVMDBG100::tStatus2& status);
  // Replaces `text` with the string read (read whole or not at all); -50352 when it cannot grow.
  void readWideString(nQVPAL100::tWString& text, nQVMDBG100::tStatus2& status);

  u32 getPosition() const { return position_; }
  u32 getRemaining() const { return position_ < block_.getSize() ? block_.getSize() - position_ : 0; }

 private:
  bool fits(u64 bytes, nQVMDBG100::tStatus2& status);
  void put(u64 value, u32 bytes, nQVMDBG100::tStatus2& status);
  u64 get(u32 bytes, nQVMDBG100::tStatus2& status);
  tFixedSizeControlParameterBlock& block_;
  u32 position_ = 0;
};
}  // namespace nQVMRL100
