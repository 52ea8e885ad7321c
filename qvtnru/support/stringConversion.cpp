/*
 * Converts text between code-page and wide strings, widens raw bytes, and tests whether a host
 * name means this machine. Both conversions run through one template, which measures the result,
 * allocates a buffer, converts into it and assigns it to the output; the public forms differ only
 * in the platform call and the failure code. Errors go into the status record, and a routine that
 * finds one there on entry returns before it touches its output.
 */
#include "qvtnru/support/stringConversion.h"

#include <cstring>

#include "framework/os/codePage.h"
#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
namespace {
// Into the string layer's record, under its named source (which has no line).
constexpr const char* kSource = "includes/qvmorwen/vxa/nString";
void report(tStatusRecord& record, i32 code) { setStatusRecord(record, code, kComponentName, kSource, 0); }

// out := in converted by `convert` (the platform's call; the units needed for a capacity of 0) through
// a buffer of n + 1 units, up to the first NUL. Nothing when the record holds an error; an empty
// text needs no platform call.
template <class From, class To, class Convert>
void convertText(const nQVPAL100::tBasicString<From>& in, nQVPAL100::tBasicString<To>& out, tStatusRecord& record,
                 i32 failure, Convert convert) {
  if (record.code < 0) return;
  if (in.empty()) {
    out.clear();
    return;
  }
  const u32 codePage = codePageOfLanguage(0);
  // A length of -1 makes the call read up to the NUL and count it: "abc" gives 4 on a single-byte
  // code page. Since empty text was handled above, 0 can only mean failure.
  const i32 n = convert(codePage, in.c_str(), static_cast<To*>(nullptr), 0);
  if (n == 0) {
    report(record, failure);
    return;
  }
  const std::size_t capacity = static_cast<std::size_t>(n) + 1;
  To* buffer = static_cast<To*>(nQVPAL100::memAllocate(capacity * sizeof(To), nullptr));
  if (!buffer) {
    report(record, nQVPAL100::kStatusMemoryFull);
    return;
  }
  buffer[0] = To();
  // Index n is the buffer's last unit (4 of 5 for "abc"), so the text always has an end. With the
  // NUL at index 0, a call that writes nothing yields an empty text.
  buffer[n] = To();
  convert(codePage, in.c_str(), buffer, static_cast<i32>(capacity));
  if (!out.assign(buffer)) report(record, nQVPAL100::kStatusMemoryFull);
  // Reached whether or not the assignment succeeded, so the buffer is released on both paths.
  nQVPAL100::memFree(buffer);
}
}  // namespace

u32 codePageOfLanguage(u32 language) {
  switch (language) {
    case 0: return 0;
    case 1:
    case 2:
    case 3: return 1252;
    case 4: return 932;
    case 5: return 949;
    case 6: return 936;
    default: return 65535;
  }
}

namespace nString {
void multiByteToWide(const nQVPAL100::tString& in, nQVPAL100::tWString& out, tStatusRecord& record) {
  convertText(in, out, record, kStatusNarrowToWideFailed,
              [](u32 cp, const char* text, char16_t* buffer, i32 capacity) {
                return nQVOS::multiByteToWideChar(cp, 0, text, -1, buffer, capacity);
              });
}

void wideToMultiByte(const nQVPAL100::tWString& in, nQVPAL100::tString& out, tStatusRecord& record) {
  convertText(in, out, record, kStatusWideToNarrowFailed,
              [](u32 cp, const char16_t* text, char* buffer, i32 capacity) {
                return nQVOS::wideCharToMultiByte(cp, 0, text, -1, buffer, capacity);
              });
}
}  // namespace nString

void toWideString(const nQVPAL100::tString& in, nQVPAL100::tWString& out, nQVMDBG100::tStatus2& status) {
  withStatusRecord(status, [&](tStatusRecord& record) { nString::multiByteToWide(in, out, record); });
}

void copyBytesToVector(const nQVPAL100::tString& in, nQVPAL100::tWString& out, tStatusRecord& record) {
  if (record.code < 0) return;
  if (!out.resize(in.size())) {
    out.clear();
    report(record, nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Casting through signed char fixes the result whatever the signedness of plain char: 0x41
  // becomes 0x0041 and 0x80 becomes 0xFF80. The loop runs by size, so NUL bytes inside the text
  // are widened too.
  for (std::size_t i = 0; i < in.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<i16>(static_cast<signed char>(in[i])));
}

void toByteVector(const nQVPAL100::tString& in, nQVPAL100::tWString& out, nQVMDBG100::tStatus2& status) {
  withStatusRecord(status, [&](tStatusRecord& record) { copyBytesToVector(in, out, record); });
}

bool isLocalMachineName(const char* host, tStatusRecord& record) {
  // An error already in the record gives false even for "localhost", so false alone does not mean
  // a remote host.
  if (record.code < 0) return false;
  if (!host) return true;
  if (std::strcmp(host, "localhost") == 0) return true;
  if (host[0] == '\0') return true;
  return std::strcmp(host, "127.0.0.1") == 0;
}
}  // namespace nQVTNR100
