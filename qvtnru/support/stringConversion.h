#pragma once
// Conversion between narrow (code-page) and wide strings, widening of bytes, and the local-host
// test. The record-based routines do nothing when the record already holds an error; the
// tStatus2 forms run them through the status adaptor.
#include "framework/pal/tBasicString.h"
#include "qvtnru/support/tStatusRecord.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusNarrowToWideFailed = -200811;
inline constexpr i32 kStatusWideToNarrowFailed = -200810;

// The code page of a language number of the string layer (0: the system's default).
u32 codePageOfLanguage(u32 language);

namespace nString {
// out := in converted from the default code page, up to the first NUL; -200811 when it cannot be.
void multiByteToWide(const nQVPAL100::tString& in, nQVPAL100::tWString& out, tStatusRecord& record);
// out := in converted to the default code page, up to the first NUL; -200810 when it cannot be.
void wideToMultiByte(const nQVPAL100::tWString& in, nQVPAL100::tString& out, tStatusRecord& record);
}  // namespace nString

void toWideString(const nQVPAL100::tString& in, nQVPAL100::tWString& out, nQVMDBG100::tStatus2& status);
// out := each byte of in, sign-extended to 16 bits (no code page).
void copyBytesToVector(const nQVPAL100::tString& in, nQVPAL100::tWString& out, tStatusRecord& record);
void toByteVector(const nQVPAL100::tString& in, nQVPAL100::tWString& out, nQVMDBG100::tStatus2& status);
// True for null, the local host name, the empty text and the IPv4 loop-back address (exact bytes).
bool isLocalMachineName(const char* host, tStatusRecord& record);
}  // namespace nQVTNR100
