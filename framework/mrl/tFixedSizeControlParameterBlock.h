#pragma once
// Control parameter blocks: a fixed number of bytes over a caller's buffer, filled and read in order
// through a delegating block, packed, each value at its own width, little-endian.
#include "framework/dbg/tStatus2.h"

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

  void writeU32(u32 value, nQVMDBG100::tStatus2& status);
  void writeI32(i32 value, nQVMDBG100::tStatus2& status) { writeU32(static_cast<u32>(value), status); }
  u32 readU32(nQVMDBG100::tStatus2& status);
  i32 readI32(nQVMDBG100::tStatus2& status) { return static_cast<i32>(readU32(status)); }

  u32 getPosition() const { return position_; }

 private:
  bool fits(u32 bytes, nQVMDBG100::tStatus2& status);
  tFixedSizeControlParameterBlock& block_;
  u32 position_ = 0;
};
}  // namespace nQVMRL100
