#include "framework/supervisors/eepromAccessModes.h"

#include <mutex>

#include "framework/pal/tVector.h"

namespace nQVTNR100 {
namespace {
struct tAccess {
  const void* owner;
  nQVORB100::tGUID device;
  i32 mode;
};
struct tAccesses {
  std::mutex lock;
  nQVPAL100::tVector<tAccess> started;
};
tAccesses& accesses() {
  static tAccesses* a = new tAccesses;  // kept for the process: runtimes may end at exit
  return *a;
}
}  // namespace

void noteEEPROMAccess(const void* owner, const nQVORB100::tGUID& device, i32 mode, bool started) {
  tAccesses& a = accesses();
  std::lock_guard<std::mutex> hold(a.lock);
  for (std::size_t i = 0; i < a.started.size(); ++i) {
    if (a.started[i].owner == owner) {
      a.started.erase(i);
      break;
    }
  }
  // A start that cannot be noted leaves the device reading its working set.
  if (started) a.started.push_back({owner, device, mode});
}

i32 startedEEPROMMode(const nQVORB100::tGUID& device) {
  tAccesses& a = accesses();
  std::lock_guard<std::mutex> hold(a.lock);
  for (std::size_t i = a.started.size(); i-- > 0;)
    if (a.started[i].device == device) return a.started[i].mode;
  return 0;
}
}  // namespace nQVTNR100
