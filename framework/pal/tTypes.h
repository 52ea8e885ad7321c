#pragma once
// Fixed-width aliases: the framework's long and unsigned long are 32-bit.
#include <cstddef>
#include <cstdint>

using i8 = std::int8_t;
using u8 = std::uint8_t;
using i16 = std::int16_t;
using u16 = std::uint16_t;
using i32 = std::int32_t;
using u32 = std::uint32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;
using f32 = float;
using f64 = double;
using tBoolean = i32;

#if defined(QV_BUILDING_TRAVEX)
#define QV_FRAMEWORK_API __attribute__((visibility("default")))
#else
#define QV_FRAMEWORK_API __attribute__((visibility("default")))
#endif
#define QV_EXPORT __attribute__((visibility("default")))

namespace nQVPAL100 {
// Platform status rules on plain 32-bit codes.
inline bool isFatal(i32 s) { return s < 0; }
inline bool isNotFatal(i32 s) { return s >= 0; }
// Store `code` by the plain-store rule: an error only when no error is held, a warning only over 0.
inline void storeCode(i32& status, i32 code) {
  if (code < 0) {
    if (status >= 0) status = code;
  } else if (code > 0) {
    if (status == 0) status = code;
  }
}
// Merge `source` into `target`: 0 takes anything, a warning takes only an error, an error stays.
inline void mergeCode(i32& target, i32 source) {
  if (target == 0 || (target > 0 && source < 0)) target = source;
}
}  // namespace nQVPAL100
