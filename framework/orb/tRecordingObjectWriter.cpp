/*
 * Stores every written value as a 64-bit pattern with its kind, in the order of writing.
 * Alongside, beginNested and endNested note which range of values each outermost nested object
 * produced. collapsed then combines the two lists into a view with one entry per such object.
 */
#include "framework/orb/tRecordingObjectWriter.h"

#include <bit>

namespace nQVORB100 {
void tRecordingObjectWriter::record(eValueKind kind, u64 value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!values_.push_back(tRecordedValue{kind, value, nullptr})) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tRecordingObjectWriter::writeI8(i8 value, nQVMDBG100::tStatus2& status) {
  // Widening through i64 keeps the sign: -1 is recorded with all 64 bits set, not as 255.
  record(eValueKind::kI8, static_cast<u64>(static_cast<i64>(value)), status);
}
void tRecordingObjectWriter::writeU8(u8 value, nQVMDBG100::tStatus2& status) { record(eValueKind::kU8, value, status); }
void tRecordingObjectWriter::writeI16(i16 value, nQVMDBG100::tStatus2& status) {
  record(eValueKind::kI16, static_cast<u64>(static_cast<i64>(value)), status);
}
void tRecordingObjectWriter::writeU16(u16 value, nQVMDBG100::tStatus2& status) {
  record(eValueKind::kU16, value, status);
}
void tRecordingObjectWriter::writeI32(i32 value, nQVMDBG100::tStatus2& status) {
  record(eValueKind::kI32, static_cast<u64>(static_cast<i64>(value)), status);
}
void tRecordingObjectWriter::writeU32(u32 value, nQVMDBG100::tStatus2& status) {
  record(eValueKind::kU32, value, status);
}
void tRecordingObjectWriter::write64(u64 value, nQVMDBG100::tStatus2& status) { record(eValueKind::k64, value, status); }
void tRecordingObjectWriter::writeF64(f64 value, nQVMDBG100::tStatus2& status) {
  record(eValueKind::kF64, std::bit_cast<u64>(value), status);
}

void tRecordingObjectWriter::beginNested(const char* className) {
  // Only the step from depth 0 opens a span; deeper objects fall inside it. The class name is kept
  // as a pointer, so its text must outlive the record.
  if (depth_++ == 0) spans_.push_back(tNestedSpan{className, values_.size(), values_.size()});
}

void tRecordingObjectWriter::endNested() {
  if (depth_ == 0) return;
  if (--depth_ == 0 && !spans_.empty()) spans_.back().end = values_.size();
}

nQVPAL100::tVector<tRecordedValue> tRecordingObjectWriter::collapsed() const {
  nQVPAL100::tVector<tRecordedValue> out;
  std::size_t span = 0;
  // The index runs one past the last value so that an empty span at the very end is still seen.
  // With values a b c d and a span [1, 3), the result is a, the entry, d.
  for (std::size_t i = 0; i <= values_.size(); ++i) {
    // A nested object that wrote nothing still takes its place.
    while (span < spans_.size() && spans_[span].first == i) {
      out.push_back(tRecordedValue{eValueKind::kU32, 0, spans_[span].className});
      i = spans_[span].end;
      ++span;
    }
    if (i < values_.size()) out.push_back(values_[i]);
  }
  if (failed()) out.setFailed();
  return out;
}
}  // namespace nQVORB100
