#include "framework/mrl/tEnvironmentID.h"

#include "framework/pal/memory.h"

namespace nQVMRL100 {
void tEnvironmentID::writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  writer.writeU32(environment_, status);
  writer.writeU32(value_, status);
  writer.writeU32(static_cast<u32>(name_.size()), status);
  for (std::size_t i = 0; i < name_.size(); ++i) writer.writeU8(static_cast<u8>(name_[i]), status);
}

void tEnvironmentID::readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const u32 environment = reader.readU32(status);
  const u32 value = reader.readU32(status);
  const u32 n = reader.readU32(status);
  if (status.isFatal()) return;
  if (n > reader.remaining()) {
    status.setCode(-50150);
    return;
  }
  nQVPAL100::tString name;
  if (!name.resize(n)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < n; ++i) name[i] = static_cast<char>(reader.readU8(status));
  if (status.isFatal()) return;
  environment_ = environment;
  value_ = value;
  name_ = name;
}
}  // namespace nQVMRL100
