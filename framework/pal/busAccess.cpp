/*
 * Routes 16-bit register accesses to the window whose base the address carries, through a fixed
 * table of 256 slots. busEnterWindow fills a slot and returns the base, busWithdrawWindow empties
 * it, and the access functions look the slot up with route. Lookups take no lock and rely on the
 * atomics in the slot, while entering and withdrawing are serialized by gEntryLock.
 */
#include "framework/pal/busAccess.h"

#include <atomic>
#include <mutex>

#include "framework/pal/iRegisterWindow.h"
#include "framework/pal/memory.h"

namespace nQVPAL100 {
namespace {
// A base carries its window's entry number in the upper 32 bits; the entry number also picks the
// slot, so a lookup is one index and one compare, and an unmapped base never matches a later window.
constexpr u32 kSlotCount = 256;

struct tSlot {
  std::atomic<u32> id{0};
  std::atomic<u32> size{0};
  std::atomic<iRegisterWindow*> window{nullptr};
};

tSlot gSlots[kSlotCount];
std::mutex gEntryLock;
u32 gNextId = 1;
std::atomic<u64> gStray{0};

// Address 0x101'00000010 is entry 257, slot 1, offset 0x10. A base left over from entry 1 also
// lands in slot 1 but fails the id compare.
iRegisterWindow* route(tBusAddress address, u32& offset) {
  const u32 id = static_cast<u32>(address >> 32);
  offset = static_cast<u32>(address);
  const tSlot& slot = gSlots[id % kSlotCount];
  if (id == 0 || slot.id.load(std::memory_order_acquire) != id) return nullptr;
  // A register is two bytes wide, so a window of size 0x100 ends with offset 0xFE. busEnterWindow
  // refuses sizes under 2, which would make the subtraction wrap.
  if ((offset & 1u) != 0 || offset > slot.size.load(std::memory_order_relaxed) - 2u) return nullptr;
  return slot.window.load(std::memory_order_relaxed);
}
}  // namespace

u16 busRead16(tBusAddress address) {
  u32 offset;
  iRegisterWindow* window = route(address, offset);
  if (!window) {
    gStray.fetch_add(1, std::memory_order_relaxed);
    return 0xFFFF;
  }
  return window->read16(offset);
}

void busReadRepeated16(tBusAddress address, u16* out, u32 count) {
  u32 offset;
  iRegisterWindow* window = route(address, offset);
  if (!window) {
    gStray.fetch_add(count, std::memory_order_relaxed);
    for (u32 i = 0; i < count; ++i) out[i] = 0xFFFF;
    return;
  }
  window->readRepeated16(offset, out, count);
}

void busWrite16(tBusAddress address, u16 value) {
  u32 offset;
  iRegisterWindow* window = route(address, offset);
  if (!window) {
    gStray.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  window->write16(offset, value);
}

void busWriteRepeated16(tBusAddress address, const u16* values, u32 count) {
  u32 offset;
  iRegisterWindow* window = route(address, offset);
  if (!window) {
    gStray.fetch_add(count, std::memory_order_relaxed);
    return;
  }
  window->writeRepeated16(offset, values, count);
}

u64 busStrayAccessCount() { return gStray.load(); }

tBusAddress busEnterWindow(iRegisterWindow* window, i32* status) {
  if (!window || window->getSize() < 2) {
    if (status) storeCode(*status, -50004);
    return 0;
  }
  std::lock_guard<std::mutex> guard(gEntryLock);
  // The number moves on even when its slot is taken; away from the wrap, 256 consecutive numbers
  // try each slot once. The wrap goes to 1 because 0 marks an empty slot.
  for (u32 tries = 0; tries < kSlotCount; ++tries) {
    const u32 id = gNextId;
    gNextId = gNextId == 0xFFFFFFFFu ? 1 : gNextId + 1;
    tSlot& slot = gSlots[id % kSlotCount];
    if (slot.id.load(std::memory_order_relaxed) != 0) continue;
    slot.window.store(window, std::memory_order_relaxed);
    slot.size.store(window->getSize(), std::memory_order_relaxed);
    // The id goes last, with release: a lookup that acquires it also sees the window and size
    // stored above.
    slot.id.store(id, std::memory_order_release);
    return static_cast<tBusAddress>(id) << 32;
  }
  if (status) storeCode(*status, kStatusMemoryFull);
  return 0;
}

void busWithdrawWindow(tBusAddress base) {
  const u32 id = static_cast<u32>(base >> 32);
  if (id == 0) return;
  std::lock_guard<std::mutex> guard(gEntryLock);
  tSlot& slot = gSlots[id % kSlotCount];
  // A base withdrawn before, whose slot now holds a later entry, leaves that entry in place.
  if (slot.id.load(std::memory_order_relaxed) != id) return;
  slot.id.store(0, std::memory_order_release);
  slot.window.store(nullptr, std::memory_order_relaxed);
  slot.size.store(0, std::memory_order_relaxed);
}
}  // namespace nQVPAL100
