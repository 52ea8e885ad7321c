/*
 * Keeps a process-wide table of committed supervisors by dispatcher name and routes each write
 * made under a name to the output stream linked to that entry. applySettings stores the name and
 * the linked primitive's ID, commit enters the supervisor in the table, and dispatch finds it by
 * name and goes through forward to the stream. Settings must therefore come before commit, and
 * uncommit or destruction takes the entry out again. One lock guards the table for commits,
 * withdrawals and writes.
 */
#include "framework/streams/tOutputStreamDispatcherPrimitiveSupervisor.h"

#include <mutex>

#include "framework/orb/tClass.h"

namespace nQVLMSRL100 {
namespace {
struct tDispatchers {
  // Recursive because a write that reaches another pipeline on the same thread enters dispatch
  // again with the lock held, where a plain mutex would deadlock.
  std::recursive_mutex lock;  // held across a write, which may reach another pipeline
  // The string pointer is the supervisor's own name_, so the entry must go before that supervisor
  // is destroyed or its name changes.
  nQVPAL100::tVector<std::pair<const nQVPAL100::tString*, tOutputStreamDispatcherPrimitiveSupervisor*>> byName;
};
tDispatchers& dispatchers() {
  static tDispatchers* d = new tDispatchers;  // kept for the process: runtimes may end at exit
  return *d;
}
}  // namespace

tOutputStreamDispatcherPrimitiveSupervisor::~tOutputStreamDispatcherPrimitiveSupervisor() { withdraw(); }

void tOutputStreamDispatcherPrimitiveSupervisor::applySettings(const nQVMRL100::iPrimitiveSettings* settings,
                                                               nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (known_) {
    raise(status, nQVMRL110::kStatusSupervisorState);  // renamed while known: refused
    return;
  }
  const auto* s = settingsAs<tUserKernelProxyPrimitiveSettings>(settings, status);
  if (!s) return;
  name_ = s->dispatcherName;
  linked_ = s->linkedStreamPrimitiveID;
  if (name_.failed()) raise(status, nQVPAL100::kStatusMemoryFull);
}

void tOutputStreamDispatcherPrimitiveSupervisor::commit(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  tDispatchers& d = dispatchers();
  std::lock_guard<std::recursive_mutex> g(d.lock);
  for (const auto& entry : d.byName) {
    if (*entry.first == name_) {
      raise(status, nQVMRL110::kStatusSupervisorValue);
      return;
    }
  }
  if (!d.byName.push_back({&name_, this})) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Set only once the entry is in the table, so after a refused commit withdraw has nothing to
  // remove.
  known_ = true;
}

void tOutputStreamDispatcherPrimitiveSupervisor::uncommit(nQVMDBG100::tStatus2&) { withdraw(); }

void tOutputStreamDispatcherPrimitiveSupervisor::withdraw() {
  if (!known_) return;
  tDispatchers& d = dispatchers();
  std::lock_guard<std::recursive_mutex> g(d.lock);
  for (std::size_t i = 0; i < d.byName.size(); ++i) {
    if (d.byName[i].second == this) {
      d.byName.erase(i);
      break;
    }
  }
  known_ = false;
}

void tOutputStreamDispatcherPrimitiveSupervisor::control(u32, nQVMRL100::tFixedSizeControlParameterBlock*,
                                                         nQVMRL100::tFixedSizeControlParameterBlock*,
                                                         nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) raise(status, nQVMRL100::kStatusNotOffered);
}

u32 tOutputStreamDispatcherPrimitiveSupervisor::forward(u32 count, u32 channelCount, const void* data, const void* tags,
                                                        nQVMDBG100::tStatus2& status) {
  // The linked stream is looked up on each write; when there is none, nothing is written and the
  // count is 0.
  auto* stream = partner<nQVMSRL100::iOutputStream>(linked_, status);
  return stream ? stream->write(count, channelCount, data, tags, status) : 0;
}

u32 tOutputStreamDispatcherPrimitiveSupervisor::dispatch(const nQVPAL100::tString& name, u32 count, u32 channelCount,
                                                         const void* data, const void* tags,
                                                         nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  tDispatchers& d = dispatchers();
  // Held until the stream's write returns, so a withdrawal on another thread waits and the
  // supervisor stays alive meanwhile. Writes under other names from other threads wait as well.
  std::lock_guard<std::recursive_mutex> g(d.lock);
  for (const auto& entry : d.byName)
    if (*entry.first == name) return entry.second->forward(count, channelCount, data, tags, status);
  status._allocateImplementationObject(nQVMRL110::kStatusSupervisorMissing, "qvlmsu", __FILE__, __LINE__, nullptr);
  return 0;
}

}  // namespace nQVLMSRL100
