/*
 * Builds empty status records and stores codes in them by severity: the first error stays, and a
 * warning gives way only to an error. Texts are cut to fit their fields and keep a closing NUL.
 */
#include "qvtnru/support/tStatusRecord.h"

#include <cstring>

namespace nQVTNR100 {
namespace {
// Copies at most `visible` characters of text and pads the field with NUL.
void copyPadded(char* field, std::size_t fieldSize, const char* text, std::size_t visible) {
  std::memset(field, 0, fieldSize);
  if (text) std::memcpy(field, text, strnlen(text, visible));
}
}  // namespace

tStatusRecord makeStatusRecord() {
  tStatusRecord r;
  std::memset(&r, 0, sizeof r);
  r.size = kStatusRecordSize;
  return r;
}

bool setStatusRecord(tStatusRecord& record, i32 code, const char* component, const char* file, u32 line) {
  // A record holding 5 takes -3 but not 7; one holding -3 takes nothing more.
  const bool takes = record.code == 0 ? code != 0 : (record.code > 0 && code < 0);
  if (!takes) return false;
  record.code = code;
  if (record.size < kStatusRecordSize) return true;
  copyPadded(record.component, sizeof record.component, component, sizeof record.component - 1);
  constexpr std::size_t kVisible = sizeof record.file - 1;
  const std::size_t length = file ? std::strlen(file) : 0;
  if (length <= kVisible) {
    copyPadded(record.file, sizeof record.file, file, kVisible);
  } else {
    // (100 - 2) / 2 = 49, so a 150-character name keeps characters 0 to 48 and 101 to 149; with
    // the two dots that fills 100 and leaves the last byte NUL.
    constexpr std::size_t kKept = (kVisible - 2) / 2;
    std::memset(record.file, 0, sizeof record.file);
    std::memcpy(record.file, file, kKept);
    std::memcpy(record.file + kKept, "..", 2);
    std::memcpy(record.file + kKept + 2, file + length - kKept, kKept);
  }
  record.line = line;
  record.extra = 0;
  return true;
}
}  // namespace nQVTNR100
