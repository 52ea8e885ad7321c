/*
 * Hands out zeroed, page-aligned blocks and keeps their bases and requested sizes in one ordered
 * map under gLock, so that a query can find the block around an address.
 */
#include "framework/pal/kernelMemory.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "framework/pal/memory.h"

namespace nQVPAL100 {
namespace {
constexpr u64 kPage = 4096;

std::mutex gLock;
std::map<u64, u64>& mappings() {  // base address to size
  static auto* m = new std::map<u64, u64>();
  return *m;
}
}  // namespace

void* kernelMapMemory(u64 size, i32* status) {
  if (status && *status < 0) return nullptr;
  const u64 rounded = (size + kPage - 1) / kPage * kPage;
  void* p = size == 0 ? nullptr : std::aligned_alloc(kPage, rounded);
  if (!p) {
    if (status) storeCode(*status, kStatusMemoryFull);
    return nullptr;
  }
  std::memset(p, 0, rounded);
  std::lock_guard<std::mutex> g(gLock);
  mappings()[reinterpret_cast<u64>(p)] = size;
  return p;
}

void kernelUnmapMemory(void* address) {
  if (!address) return;
  {
    // The entry goes before the memory does; otherwise another thread could map the same address
    // again and lose its new entry here.
    std::lock_guard<std::mutex> g(gLock);
    mappings().erase(reinterpret_cast<u64>(address));
  }
  std::free(address);
}

u64 memQueryMapping(const void* address, i32* status) {
  if (status && *status < 0) return 0;
  const u64 a = reinterpret_cast<u64>(address);
  std::lock_guard<std::mutex> g(gLock);
  // The block before the first base above the address is the only candidate: base 4096, size 5000,
  // asked at 5096, leaves 4000 bytes.
  auto it = mappings().upper_bound(a);
  if (it != mappings().begin()) {
    --it;
    if (a >= it->first && a < it->first + it->second) return it->first + it->second - a;
  }
  if (status) storeCode(*status, kStatusNoMapping);
  return 0;
}
}  // namespace nQVPAL100
