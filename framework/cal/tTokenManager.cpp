/*
 * Hands out numeric tokens from one process-wide map and takes them back, with a single mutex
 * guarding the map and its counter against concurrent calls.
 */
#include "framework/cal/tTokenManager.h"

#include <map>
#include <mutex>

#include "framework/pal/memory.h"

namespace nQVMSAI100 {
namespace {
constexpr const char* kComponent = "qvtvxfu";

struct tTable {
  std::mutex lock;
  std::map<u32, const void*> held;
  u32 last = 0;
};
tTable& table() {
  static tTable* t = new tTable;  // never destroyed: tokens may be given back at exit
  return *t;
}
}  // namespace

u32 tTokenManager::addPointer(const void* pointer, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  tTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  // The counter wraps from 4294967295 to 0, so 0 is skipped, and so is a number still held from an
  // earlier round.
  do {
    ++t.last;
  } while (t.last == 0 || t.held.count(t.last));
  try {
    t.held.emplace(t.last, pointer);
  } catch (...) {
    // Turns the map's exception on a failed allocation into a status code.
    QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
    return 0;
  }
  return t.last;
}

void tTokenManager::deleteToken(u32 token, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tTable& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!t.held.erase(token)) QV_RAISE(status, kStatusUnknownToken, kComponent, nullptr);
}
}  // namespace nQVMSAI100
