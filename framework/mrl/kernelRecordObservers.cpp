/*
 * Keeps a process-wide list of observers and passes each notified record to them in the order they
 * were added. One mutex guards the list for adding, removing and notifying.
 */
#include "framework/mrl/kernelRecordObservers.h"

#include <mutex>

#include "framework/pal/tVector.h"

namespace nQVMRL110 {
namespace {
struct tObservers {
  std::mutex lock;
  nQVPAL100::tVector<iKernelRecordObserver*> list;
};
tObservers& observers() {
  static tObservers* o = new tObservers;  // kept for the process: runtimes may end at exit
  return *o;
}
}  // namespace

bool addKernelRecordObserver(iKernelRecordObserver& observer) {
  tObservers& o = observers();
  std::lock_guard<std::mutex> g(o.lock);
  for (iKernelRecordObserver* p : o.list)
    if (p == &observer) return true;
  return o.list.push_back(&observer);
}

void removeKernelRecordObserver(iKernelRecordObserver& observer) {
  tObservers& o = observers();
  std::lock_guard<std::mutex> g(o.lock);
  for (std::size_t i = 0; i < o.list.size(); ++i)
    if (o.list[i] == &observer) {
      o.list.erase(i);
      return;
    }
}

void notifyKernelRecord(const nQVMRL100::iPrimitiveSettings& settings) {
  tObservers& o = observers();
  std::lock_guard<std::mutex> g(o.lock);
  // The lock is held during the callbacks, so an observer must not add, remove or notify from
  // inside recordDelivered: the mutex is not recursive.
  for (iKernelRecordObserver* p : o.list) p->recordDelivered(settings);
}
}  // namespace nQVMRL110
