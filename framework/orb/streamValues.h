#pragma once
// Composite values on the broker's object streams: a GUID (U32, U16, U16, 8 x U8) and a narrow text
// (its length as U32, then its bytes as U8).
#include "framework/orb/iObjectStream.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"

namespace nQVORB100 {
// A count read from the wire that the rest of the input cannot hold.
inline constexpr i32 kStatusCountBeyondInput = -50003;

inline void writeGUID(iObjectWriter& writer, const tGUID& g, nQVMDBG100::tStatus2& status) {
  writer.writeU32(g.data1, status);
  writer.writeU16(g.data2, status);
  writer.writeU16(g.data3, status);
  for (u8 b : g.data4) writer.writeU8(b, status);
}

inline tGUID readGUID(iObjectReader& reader, nQVMDBG100::tStatus2& status) {
  tGUID g;
  g.data1 = reader.readU32(status);
  g.data2 = reader.readU16(status);
  g.data3 = reader.readU16(status);
  for (u8& b : g.data4) b = reader.readU8(status);
  return g;
}

inline void writeNarrowText(iObjectWriter& writer, const nQVPAL100::tString& text, nQVMDBG100::tStatus2& status) {
  writer.writeU32(static_cast<u32>(text.size()), status);
  for (std::size_t i = 0; i < text.size(); ++i) writer.writeU8(static_cast<u8>(text[i]), status);
}

// Reads into `text` only what was read whole; -50003 for a length beyond the input, -50352 when
// the text cannot be allocated.
inline void readNarrowText(iObjectReader& reader, nQVPAL100::tString& text, nQVMDBG100::tStatus2& status) {
  const u32 n = reader.readU32(status);
  if (status.isFatal()) return;
  if (n > reader.remaining()) {
    status.setCode(kStatusCountBeyondInput);
    return;
  }
  nQVPAL100::tString read;
  if (!read.resize(n)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < n; ++i) read[i] = static_cast<char>(reader.readU8(status));
  if (status.isNotFatal()) text = std::move(read);
}
}  // namespace nQVORB100
