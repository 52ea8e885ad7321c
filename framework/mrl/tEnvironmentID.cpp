/*
 * Writes an environment as two numbers and a name, and reads them back in the same order, so both
 * methods must change together.
 */
#include "framework/mrl/tEnvironmentID.h"

#include "framework/orb/streamValues.h"

namespace nQVMRL100 {
void tEnvironmentID::writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  writer.writeU32(environment_, status);
  writer.writeU32(value_, status);
  nQVORB100::writeNarrowText(writer, name_, status);
}

void tEnvironmentID::readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const u32 environment = reader.readU32(status);
  const u32 value = reader.readU32(status);
  nQVPAL100::tString name;
  nQVORB100::readNarrowText(reader, name, status);
  if (status.isFatal()) return;
  // Fields are set only after every read has succeeded, so failed input leaves the object
  // unchanged.
  environment_ = environment;
  value_ = value;
  name_ = std::move(name);
}
}  // namespace nQVMRL100
