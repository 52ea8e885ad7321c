/*
 * Streams lists of plain values as a count followed by the values, with the element type selecting
 * the matching writeValue or readValue overload. The two member templates are defined here and
 * instantiated for four types, so a further element type needs its own overloads and
 * instantiation.
 */
#include "framework/dbg/tIntrinsicTypeReportable.h"

#include "framework/orb/streamValues.h"

namespace nQVMDBG100 {
namespace {
void writeValue(nQVORB100::iObjectWriter& w, u32 v, tStatus2& s) { w.writeU32(v, s); }
void writeValue(nQVORB100::iObjectWriter& w, u64 v, tStatus2& s) { w.write64(v, s); }
void writeValue(nQVORB100::iObjectWriter& w, f64 v, tStatus2& s) { w.writeF64(v, s); }
void writeValue(nQVORB100::iObjectWriter& w, const nQVPAL100::tWString& v, tStatus2& s) {
  w.writeU32(static_cast<u32>(v.size()), s);
  for (std::size_t i = 0; i < v.size(); ++i) w.writeU16(static_cast<u16>(v[i]), s);
}

void readValue(nQVORB100::iObjectReader& r, u32& v, tStatus2& s) { v = r.readU32(s); }
void readValue(nQVORB100::iObjectReader& r, u64& v, tStatus2& s) { v = r.read64(s); }
void readValue(nQVORB100::iObjectReader& r, f64& v, tStatus2& s) { v = r.readF64(s); }
void readValue(nQVORB100::iObjectReader& r, nQVPAL100::tWString& v, tStatus2& s) {
  const u32 n = r.readU32(s);
  if (s.isFatal()) return;
  // A unit takes 2 bytes, so with 7 bytes left a length of 3 passes and 4 is refused before
  // anything is allocated.
  if (n > r.remaining() / 2) {
    s.setCode(nQVORB100::kStatusCountBeyondInput);
    return;
  }
  if (!v.resize(n)) {
    s.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (u32 i = 0; i < n; ++i) v[i] = static_cast<char16_t>(r.readU16(s));
}
}  // namespace

template <class T>
void tIntrinsicTypeReportable<T>::writeExternal(nQVORB100::iObjectWriter& writer, tStatus2& status) const {
  if (status.isFatal()) return;
  writer.writeU32(static_cast<u32>(values_.size()), status);
  for (const T& v : values_) writeValue(writer, v, status);
}

template <class T>
void tIntrinsicTypeReportable<T>::readExternal(nQVORB100::iObjectReader& reader, tStatus2& status) {
  if (status.isFatal()) return;
  const u32 n = reader.readU32(status);
  if (status.isFatal()) return;
  // The element types differ in size, so the count is held against one byte per value. A wide
  // string's own length is checked separately in readValue.
  if (n > reader.remaining()) {
    status.setCode(nQVORB100::kStatusCountBeyondInput);
    return;
  }
  nQVPAL100::tVector<T> values;
  if (!values.resize(n)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  for (T& v : values) readValue(reader, v, status);
  // The old list is kept unless every value was read without error.
  if (status.isNotFatal()) values_ = std::move(values);
}

// The header declares these instantiations extern, so users of the template link to the ones made
// here.
template class tIntrinsicTypeReportable<u32>;
template class tIntrinsicTypeReportable<u64>;
template class tIntrinsicTypeReportable<f64>;
template class tIntrinsicTypeReportable<nQVPAL100::tWString>;

// The line break is a wide-string item, so it is defined with the wide-string reportable.
void tStatus2Description::addNewline(tStatus2& status) {
  if (status.isFatal()) return;
  const tIntrinsicTypeReportable<nQVPAL100::tWString> lineBreak(nQVPAL100::tWString(u"\n"), status);
  addReportItem(kNewlineUsageType, lineBreak, status);
}
}  // namespace nQVMDBG100
