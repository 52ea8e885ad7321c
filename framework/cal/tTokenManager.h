#pragma once
// The framework's session tokens: a process-wide table that hands out a u32 token for a pointer, so
// that a caller can later prove it holds the session the pointer stands for. Tokens are never 0 and
// are not handed out twice while they are held.
#include "framework/dbg/tStatus2.h"

namespace nQVMSAI100 {
class QV_FRAMEWORK_API tTokenManager {
 public:
  static constexpr i32 kStatusUnknownToken = -50004;

  // A new token for `pointer`; 0 under an incoming error, and with -50352 when the table cannot grow.
  static u32 addPointer(const void* pointer, nQVMDBG100::tStatus2& status);
  // Gives the token back; -50004 when it is not held.
  static void deleteToken(u32 token, nQVMDBG100::tStatus2& status);
};
}  // namespace nQVMSAI100
