#pragma once
// Small helpers shared by the parts of the attribute reflector.
#include <string_view>

#include "framework/avl/tValue.h"
#include "framework/dcl/iDeviceAttributes.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100::nReflector {
using nQVAVL100::tF64List;
using nQVAVL100::tI32List;

// Hands one value to the sink and marks the ID handled.
template <class T>
void answer(nQVDCL100::iDeviceAttributeSink& sink, T value, bool& handled, nQVMDBG100::tStatus2& status) {
  const nQVAVL100::tValue<T> v(static_cast<T&&>(value));
  sink.putValue(v, status);
  handled = true;
}

// A list that failed to grow raises -50352 once; what it holds is still handed on. The raise
// carries the caller's line.
#define QVTNR_ANSWER_LIST(sink, list, handled, status)                                     \
  do {                                                                                     \
    if ((list).failed()) QVTNR_RAISE((status), ::nQVPAL100::kStatusMemoryFull);            \
    ::nQVTNR100::nReflector::answer((sink), static_cast<decltype(list)&&>(list), (handled), (status)); \
  } while (0)

// The clock sources of the timing attributes: 10178 and 10123, and 12522 where an external one is
// allowed.
inline tI32List clockSources(bool withExternal) {
  tI32List list{10178, 10123};
  if (withExternal && !list.failed()) list.push_back(12522);
  return list;
}

// A fixed list of enumeration values.
inline void answerCodes(nQVDCL100::iDeviceAttributeSink& sink, std::initializer_list<i32> codes, bool& handled,
                        nQVMDBG100::tStatus2& status) {
  tI32List list(codes);
  QVTNR_ANSWER_LIST(sink, list, handled, status);
}

inline std::u16string_view text(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

inline bool sameName(std::u16string_view a, std::u16string_view b) {
  return compareCaseInsensitive(a.data(), a.data() + a.size(), b.data(), b.data() + b.size()) == 0;
}

// A catalogue list of codes, ended by `end`, holds `code`.
inline bool holdsCode(const u32* list, u32 code, u32 end) {
  if (!list) return false;
  for (; *list != end; ++list)
    if (*list == code) return true;
  return false;
}

// The first channel of a null-terminated list whose name equals `name` without regard to case.
inline const tChannelDescriptor* findChannelByName(const tChannelDescriptor* const* list, std::u16string_view name) {
  if (!list) return nullptr;
  for (; *list; ++list)
    if (sameName(text((*list)->name), name)) return *list;
  return nullptr;
}

// Some channel of the list holds the usage code.
inline bool listHasUsage(const tChannelDescriptor* const* list, u32 usage) {
  if (!list) return false;
  for (; *list; ++list)
    if (holdsCode((*list)->usages, usage, kUsageEnd)) return true;
  return false;
}
}  // namespace nQVTNR100::nReflector
