/*
 * Copies routing settings and carries them to and from a stream. The stream holds the device, a
 * counted run of selector settings, a counted run of output lines and last the base class's part;
 * writeExternal and readExternal must keep the same order and widths. Reading goes into locals
 * first.
 */
#include "framework/routing/tRoutingSettings.h"

#include "framework/orb/streamValues.h"

namespace nQVMRU220 {
nQVORB100::iCloneable* tRoutingSettings::clone(nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  auto* copy = new tRoutingSettings(*this);
  // A copy can exist and still be incomplete, which failed() tells. Deleting null does nothing, so
  // one branch serves both cases.
  if (!copy || copy->failed()) {
    delete copy;
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  return copy;
}

void tRoutingSettings::writeExternal(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) const {
  if (status.isFatal()) return;
  nQVORB100::writeGUID(writer, device, status);
  writer.writeU32(static_cast<u32>(selectors.size()), status);
  for (const tSelectorSetting& s : selectors) {
    writer.writeU32(s.selector, status);
    writer.writeU32(s.input, status);
    writer.writeU32(s.inverted, status);
  }
  writer.writeU32(static_cast<u32>(outputLines.size()), status);
  for (const u32 line : outputLines) writer.writeU32(line, status);
  nQVMRL100::tPrimitiveSettings::writeExternal(writer, status);
}

namespace {
// The count that follows, when the rest of the input can hold that many elements of `bytes` each.
bool readCount(nQVORB100::iObjectReader& reader, u64 bytes, u32& count, nQVMDBG100::tStatus2& status) {
  count = reader.readU32(status);
  if (status.isFatal()) return false;
  // Checked before the caller reserves, so a damaged count cannot ask for a huge allocation. With
  // 30 bytes left and 12 per element, 30 / 12 = 2, so a count of 3 is refused.
  if (count > reader.remaining() / bytes) {
    status.setCode(nQVORB100::kStatusCountBeyondInput);
    return false;
  }
  return true;
}
}  // namespace

void tRoutingSettings::readExternal(nQVORB100::iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const nQVORB100::tGUID g = nQVORB100::readGUID(reader, status);
  u32 n = 0;
  nQVPAL100::tVector<tSelectorSetting> s;
  // 12 bytes are the three u32 fields writeExternal puts out for each selector setting.
  if (!readCount(reader, 12, n, status)) return;
  if (!s.reserve(n)) return status.setCode(nQVPAL100::kStatusMemoryFull);
  for (u32 i = 0; i < n && status.isNotFatal(); ++i) {
    tSelectorSetting setting{};
    setting.selector = reader.readU32(status);
    setting.input = reader.readU32(status);
    setting.inverted = reader.readU32(status);
    s.push_back(setting);  // storage reserved above
  }
  nQVPAL100::tVector<u32> lines;
  if (!readCount(reader, 4, n, status)) return;
  if (!lines.reserve(n)) return status.setCode(nQVPAL100::kStatusMemoryFull);
  for (u32 i = 0; i < n && status.isNotFatal(); ++i) lines.push_back(reader.readU32(status));
  nQVMRL100::tPrimitiveSettings::readExternal(reader, status);
  if (status.isFatal()) return;
  // Reached only when everything, the base part included, was read; a failed read leaves these
  // three members as they were.
  device = g;
  selectors = std::move(s);
  outputLines = std::move(lines);
}
}  // namespace nQVMRU220
