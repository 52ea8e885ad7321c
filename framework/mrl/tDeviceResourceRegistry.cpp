/*
 * Keeps a process-wide list of claims, each naming a resource, its owner and how often that owner
 * claimed it. Claiming, releasing and looking up all search the list under one mutex. Owners are
 * compared by address only and never dereferenced.
 */
#include "framework/mrl/tDeviceResourceRegistry.h"

#include <mutex>
#include <string>
#include <vector>

#include "framework/mrl/runtimeStatus.h"

namespace nQVMRL100 {
namespace {
struct tClaim {
  nQVORB100::tGUID device;
  std::string kind;
  u32 instance;
  const void* owner;
  u32 count;
};
struct tRegistry {
  std::mutex lock;
  std::vector<tClaim> claims;
};
tRegistry& registry() {
  static tRegistry* r = new tRegistry;  // never destroyed: runtimes may be torn down at exit
  return *r;
}
// The caller must hold the lock, and the pointer is good only until claims changes, since the
// vector may move its elements.
tClaim* find(tRegistry& r, const tGeneralIdentifier& id) {
  for (tClaim& c : r.claims)
    if (c.device == id.getDevice() && c.instance == id.getInstance() && c.kind == id.getKindName().c_str()) return &c;
  return nullptr;
}
}  // namespace

void tDeviceResourceRegistry::claim(const tGeneralIdentifier& resource, const void* owner,
                                    nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  if (tClaim* c = find(r, resource)) {
    if (c->owner != owner) {
      QV_RAISE(status, kStatusResourceReserved, kRuntimeComponent, nullptr);
      return;
    }
    ++c->count;
    return;
  }
  r.claims.push_back(
      tClaim{resource.getDevice(), resource.getKindName().c_str(), resource.getInstance(), owner, 1});
}

void tDeviceResourceRegistry::release(const tGeneralIdentifier& resource, const void* owner) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  tClaim* c = find(r, resource);
  if (!c || c->owner != owner) return;
  // After two claims by one owner the first release leaves a count of 1, and the second removes
  // the entry and frees the resource for others.
  if (--c->count == 0) r.claims.erase(r.claims.begin() + (c - r.claims.data()));
}

const void* tDeviceResourceRegistry::holder(const tGeneralIdentifier& resource) {
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  const tClaim* c = find(r, resource);
  // The answer can be outdated once the lock is gone; only claim tests and takes in one step.
  return c ? c->owner : nullptr;
}
}  // namespace nQVMRL100
