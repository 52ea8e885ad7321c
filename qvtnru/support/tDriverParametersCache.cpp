/*
 * Holds a process-wide cache of driver parameters: a lock, a data provider and a linked list
 * sorted by key. Set-up constructs the cache in a static slot and then creates the lock and the
 * list; teardown releases the list first, then the lock, then the object. The map's methods do not
 * take the lock themselves, so code that shares the map must hold it around them.
 */
#include "qvtnru/support/tDriverParametersCache.h"

#include <cstring>

#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tRegistryDriverParametersDataProvider.h"
#include "qvtnru/support/tStaticSlot.h"

namespace nQVMRTB100 {
namespace {
constinit nQVTNR100::tStaticSlot<tDriverParametersCache> gCache;

// Compares by the numeric value of the 16-bit units, so case matters. A prefix sorts first,
// because its NUL is the smaller unit: "Ab" comes before "Abc".
int compareKeys(const char16_t* a, const char16_t* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
}  // namespace

void tDriverParametersMap::create() {
  count_ = 0;
  head_ = static_cast<tEntry*>(nQVPAL100::memAllocate(sizeof(tEntry), nullptr));
  if (!head_) {
    failed_ = true;
    return;
  }
  *head_ = tEntry{nullptr, nullptr, 0};
}

void tDriverParametersMap::destroy() {
  if (head_ && count_) {
    for (tEntry* e = head_->next; e;) {
      tEntry* next = e->next;
      nQVPAL100::memFree(e->key);
      nQVPAL100::memFree(e);
      e = next;
    }
    head_->next = nullptr;
    count_ = 0;
  }
  nQVPAL100::memFree(head_);
  // With a null head, insert refuses and find reports nothing.
  head_ = nullptr;
}

bool tDriverParametersMap::insert(const char16_t* key, u32 value) {
  if (!head_) return false;
  // Starting at the sentinel, the walk stops at the last entry below the key, so an insert at the
  // front needs no special case. With "a" and "c" stored, "b" stops at "a".
  tEntry* at = head_;
  while (at->next && compareKeys(at->next->key, key) < 0) at = at->next;
  if (at->next && compareKeys(at->next->key, key) == 0) {
    // The entry keeps its key copy and the count does not change.
    at->next->value = value;
    return true;
  }
  std::size_t n = 0;
  while (key[n]) ++n;
  auto* e = static_cast<tEntry*>(nQVPAL100::memAllocate(sizeof(tEntry), nullptr));
  auto* text = static_cast<char16_t*>(nQVPAL100::memAllocate((n + 1) * sizeof(char16_t), nullptr));
  // Both allocations are checked before anything is linked, so a failure leaves the list as it
  // was. The failure mark stays set even if later inserts succeed.
  if (!e || !text) {
    nQVPAL100::memFree(e);
    nQVPAL100::memFree(text);
    failed_ = true;
    return false;
  }
  std::memcpy(text, key, (n + 1) * sizeof(char16_t));
  *e = tEntry{at->next, text, value};
  at->next = e;
  ++count_;
  return true;
}

bool tDriverParametersMap::find(const char16_t* key, u32* value) const {
  for (const tEntry* e = head_ ? head_->next : nullptr; e; e = e->next) {
    const int c = compareKeys(e->key, key);
    if (c == 0) {
      *value = e->value;
      return true;
    }
    // The keys are sorted, so a greater one proves the key is absent. The caller's value is then
    // left untouched.
    if (c > 0) break;
  }
  return false;
}

void tDriverParametersCache::setUp(const iGlobalDriverParametersDataProvider* source) {
  creationStatus.clear();
  lockInitialized = false;
  if (creationStatus.isNotFatal()) {
    if (lock.initialize())
      lockInitialized = true;
    else
      nQVTNR100::raiseAtLine(creationStatus, -52000, "includes/qvapal/quarks/synchronization", 877);
  }
  provider = source;
  entries.create();
}

void tDriverParametersCache::tearDown() {
  entries.destroy();
  // Only a lock that was really initialised is destroyed.
  if (lockInitialized) {
    lock.destroy();
    lockInitialized = false;
  }
}

tDriverParametersCache& driverParametersCache() { return gCache.get(); }

void setUpDriverParametersCache() { gCache.construct().setUp(&kRegistryDriverParametersDataProvider); }

void tearDownDriverParametersCache() {
  // Makes teardown do nothing when no cache was built.
  if (!gCache.live()) return;
  gCache->tearDown();
  gCache.destroy();
}
}  // namespace nQVMRTB100
