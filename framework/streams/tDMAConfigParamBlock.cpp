/*
 * Keeps the attributes in one unsorted list that set and get search from the front, so a kind and
 * id pair added through set occurs once. The external form is the same list in order.
 */
#include "framework/streams/tDMAConfigParamBlock.h"

namespace nQVLMSDR100 {
void tDMAConfigParamBlock::set(eKind kind, u32 id, u32 value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  for (tAttribute& a : attributes_) {
    if (a.kind == kind && a.id == id) {
      a.value = value;
      return;
    }
  }
  if (!attributes_.push_back({kind, id, value})) status.setCode(nQVPAL100::kStatusMemoryFull);
}

// An absent attribute leaves value untouched, so a caller can preset a default.
bool tDMAConfigParamBlock::get(eKind kind, u32 id, u32& value) const {
  for (const tAttribute& a : attributes_) {
    if (a.kind == kind && a.id == id) {
      value = a.value;
      return true;
    }
  }
  return false;
}

void tDMAConfigParamBlock::writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const {
  writer.writeU32(static_cast<u32>(attributes_.size()), status);
  for (const tAttribute& a : attributes_) {
    writer.writeU32(static_cast<u32>(a.kind), status);
    writer.writeU32(a.id, status);
    writer.writeU32(a.value, status);
  }
}

void tDMAConfigParamBlock::readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  const u32 count = reader.readU32(status);
  if (status.isFatal()) return;
  // Each attribute takes three u32 values. The product is formed in 64 bits because a count of
  // 0x60000000 would wrap to 0x20000000 in 32.
  if (!reader.canHold(u64(count) * 3, nQVORB100::eValueKind::kU32)) {
    status.setCode(nQVORB100::kStatusEndOfInput);
    return;
  }
  nQVPAL100::tVector<tAttribute> read;
  if (!read.reserve(count)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    tAttribute a;
    a.kind = static_cast<eKind>(reader.readU32(status));
    a.id = reader.readU32(status);
    a.value = reader.readU32(status);
    read.push_back(a);
  }
  // The list is built aside and moved in last, so a failed read keeps the old attributes.
  if (status.isNotFatal()) attributes_ = std::move(read);
}
}  // namespace nQVLMSDR100
