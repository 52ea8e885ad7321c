#include "framework/mrl/tFixedSizeControlParameterBlock.h"

namespace nQVMRL100 {
bool tDelegatingControlParameterBlock::fits(u32 bytes, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return false;
  if (block_.getSize() - position_ < bytes || position_ > block_.getSize()) {
    status.setCode(kStatusBlockOverrun);
    return false;
  }
  return true;
}

void tDelegatingControlParameterBlock::writeU32(u32 value, nQVMDBG100::tStatus2& status) {
  if (!fits(4, status)) return;
  u8* p = block_.getData() + position_;
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(value >> (8 * i));
  position_ += 4;
}

u32 tDelegatingControlParameterBlock::readU32(nQVMDBG100::tStatus2& status) {
  if (!fits(4, status)) return 0;
  const u8* p = block_.getData() + position_;
  u32 value = 0;
  for (u32 i = 0; i < 4; ++i) value |= static_cast<u32>(p[i]) << (8 * i);
  position_ += 4;
  return value;
}
}  // namespace nQVMRL100
