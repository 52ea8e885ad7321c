/*
 * Keeps one process-wide list of the AI chain supervisors that have joined, guarded by a mutex. A
 * chain is not stored as such: lookups pick it out of the list by part, runtime and, in find,
 * device. The list holds bare pointers, so the destructor takes its own entry out.
 */
#include "framework/supervisors/tBaseAIChainSupervisor.h"

#include <mutex>

#include "framework/pal/tVector.h"

namespace nQVTNR100 {
namespace {
struct tChains {
  std::mutex lock;
  nQVPAL100::tVector<tBaseAIChainSupervisor*> parts;
};
tChains& chains() {
  static tChains* c = new tChains;  // kept for the process: runtimes may end at exit
  return *c;
}
}  // namespace

tBaseAIChainSupervisor::~tBaseAIChainSupervisor() {
  if (!joined_) return;
  tChains& c = chains();
  std::lock_guard<std::mutex> g(c.lock);
  for (std::size_t i = 0; i < c.parts.size(); ++i) {
    if (c.parts[i] == this) {
      c.parts.erase(i);
      break;
    }
  }
}

void tBaseAIChainSupervisor::join(const nQVMRL100::tGeneralIdentifier& identifier, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (identifier.failed()) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  identifier_ = identifier;
  // Checked again because the copy can fail on its own.
  if (identifier_.failed()) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Settings applied again replace the identifier but add no second entry; find then matches the
  // part under its new device.
  if (joined_) return;
  tChains& c = chains();
  std::lock_guard<std::mutex> g(c.lock);
  if (!c.parts.push_back(this)) {
    raise(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  // Set only after the push succeeded, so a failed join leaves the destructor nothing to remove.
  joined_ = true;
}

void tBaseAIChainSupervisor::visitParts(eAIChainPart part, const nQVMRL110::iRuntime& runtime,
                                        void (*visit)(tBaseAIChainSupervisor&, void*), void* context) {
  tChains& c = chains();
  std::lock_guard<std::mutex> g(c.lock);
  // Runtimes are compared by address; a part without a context is passed over.
  for (tBaseAIChainSupervisor* p : c.parts)
    if (p->part_ == part && p->getContext() && &p->getContext()->getRuntime() == &runtime) visit(*p, context);
}

tBaseAIChainSupervisor* tBaseAIChainSupervisor::find(eAIChainPart part) const {
  tChains& c = chains();
  std::lock_guard<std::mutex> g(c.lock);
  for (tBaseAIChainSupervisor* p : c.parts) {
    if (p->part_ == part && p->getDevice() == getDevice() && p->getContext() && getContext() &&
        &p->getContext()->getRuntime() == &getContext()->getRuntime())
      return p;
  }
  return nullptr;
}
}  // namespace nQVTNR100
