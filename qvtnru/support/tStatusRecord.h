#pragma once
// The string layer's fixed-size status record, and the adaptor that runs a record-based routine for
// a caller holding a framework status.
#include <cstddef>

#include "framework/dbg/tStatus2.h"

namespace nQVTNR100 {
struct tStatusRecord {
  u32 size;            // as built by the caller; the texts are used only from kStatusRecordSize on
  i32 code;            // negative error, positive warning, 0 success
  char component[10];  // at most 9 characters, NUL-padded
  char file[101];      // at most 100 characters, NUL-padded
  u32 line;
  u64 extra;           // 0 whenever the record is set
  u8 reserved[72];
};
inline constexpr u32 kStatusRecordSize = 208;
static_assert(sizeof(tStatusRecord) == kStatusRecordSize);
static_assert(offsetof(tStatusRecord, line) == 120 && offsetof(tStatusRecord, extra) == 128);

// A full-size record: code 0, empty texts, line 0.
tStatusRecord makeStatusRecord();

// Stores the code when the record holds 0 and the code is not 0, or holds a warning and the code is
// an error; false otherwise, and nothing changes. A record of full size also takes the component
// (9 characters), the file (100 characters; a longer name keeps its first and last 49 around "..")
// and the line.
bool setStatusRecord(tStatusRecord& record, i32 code, const char* component, const char* file, u32 line);

// Runs routine(record) on a record seeded from `status`, then raises what the routine found into
// `status` with its location, unless that holds an error already or a warning and the routine found
// no error.
template <class F>
void withStatusRecord(nQVMDBG100::tStatus2& status, F&& routine) {
  tStatusRecord record = makeStatusRecord();
  setStatusRecord(record, status.getCode(), status.getComponent(), status.getFile(),
                  static_cast<u32>(status.getLine()));
  routine(record);
  if (record.code == 0 || status.isFatal() || (status.isWarning() && record.code >= 0)) return;
  status._allocateImplementationObject(record.code, record.component, record.file, static_cast<i32>(record.line));
}
}  // namespace nQVTNR100
