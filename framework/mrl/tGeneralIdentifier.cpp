/*
 * Builds a primitive's identifier and moves it to and from an object stream. Writer and reader
 * must keep the same field order, because the values carry no names of their own that the reader
 * checks. Reading collects everything in locals and replaces the members at the end, so a failed
 * read leaves the old identifier as it was.
 */
#include "framework/mrl/tGeneralIdentifier.h"

#include "framework/pal/memory.h"

namespace nQVMRL100 {
namespace {
constexpr const char* kClassName = "nQVMRL100::tGeneralIdentifier";
}

tGeneralIdentifier::tGeneralIdentifier(const nQVORB100::tGUID& device, const char* kindName, u32 instance,
                                       nQVMDBG100::tStatus2& status)
    : device_(device), kindName_(kindName), instance_(instance) {
  if (kindName_.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tGeneralIdentifier::writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  writer.beginNested(kClassName);
  writer.writeU32(device_.data1, status);
  writer.writeU16(device_.data2, status);
  writer.writeU16(device_.data3, status);
  for (u8 b : device_.data4) writer.writeU8(b, status);
  writer.writeU32(static_cast<u32>(kindName_.size()), status);
  for (std::size_t i = 0; i < kindName_.size(); ++i) writer.writeU8(static_cast<u8>(kindName_[i]), status);
  writer.writeU32(instance_, status);
  writer.endNested();
}

void tGeneralIdentifier::readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVORB100::tGUID g;
  g.data1 = reader.readU32(status);
  g.data2 = reader.readU16(status);
  g.data3 = reader.readU16(status);
  for (u8& b : g.data4) b = reader.readU8(status);
  const u32 n = reader.readU32(status);
  if (status.isFatal()) return;
  // The count comes from the input, so it is checked before memory is requested: 0xFFFFFFFF in a
  // short input must not lead to a 4 GB string.
  if (!reader.canHold(n, nQVORB100::eValueKind::kU8)) {
    status.setCode(nQVORB100::kStatusEndOfInput);
    return;
  }
  nQVPAL100::tString name;
  if (!name.resize(n)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < n; ++i) name[i] = static_cast<char>(reader.readU8(status));
  const u32 instance = reader.readU32(status);
  // One check covers the name's bytes and the instance; the members change only after it.
  if (status.isFatal()) return;
  device_ = g;
  kindName_ = std::move(name);
  instance_ = instance;
}
}  // namespace nQVMRL100
