/*
 * Connects a device's users to its hardware through an iBusTarget that the bus does not own.
 * Mapping registers a target window for bus access and returns a handle; the live handles must be
 * back at zero before the bus is destroyed. Atomic operations run between the target's lock and
 * unlock, and an interrupt line has one slot that a handler claims and gives back.
 */
#include "framework/pal/tBus.h"

#include <new>

#include "framework/pal/clock.h"
#include "framework/pal/iRegisterWindow.h"
#include "framework/pal/memory.h"

namespace nQVPAL100 {
tBus::tBus(iBusTarget& target, u32 location0, u32 location1, u32 location2)
    : target_(target), location_{location0, location1, location2} {}

tBus::~tBus() {
  if (liveMappings_.load() != 0) palHalt("bus removed while its windows are mapped");
}

tBusMapping* tBus::map(u32 window, u32 offset, u32 length, u32 flags, i32* status) {
  if (status && *status < 0) return nullptr;
  iRegisterWindow* w = target_.getWindow(window);
  const u32 size = w ? w->getSize() : 0;
  // Only whole windows are mapped: for a size of 4096, offset 0 with length 0 or 4096 passes,
  // while length 2048 ends in -50003.
  if (!w || offset != 0 || (length != 0 && length != size)) {
    if (status) storeCode(*status, -50003);
    return nullptr;
  }
  // A status of its own lets the cleanup below see an error even when the caller passed none.
  i32 local = 0;
  void* mem = memAllocate(sizeof(tBusMapping), &local);
  tBusAddress base = mem ? busEnterWindow(w, &local) : 0;
  if (local < 0) {
    memFree(mem);
    if (status) storeCode(*status, local);
    return nullptr;
  }
  liveMappings_.fetch_add(1);
  return new (mem) tBusMapping{base, window, size, flags};
}

void tBus::unmap(tBusMapping** mapping, i32*) {
  if (!mapping || !*mapping) return;
  // The base lives in the handle, so the window is withdrawn before the handle is freed.
  busWithdrawWindow((*mapping)->base);
  memFree(*mapping);
  *mapping = nullptr;
  liveMappings_.fetch_sub(1);
}

u32 tBus::getAttribute(u32 index, i32* status) const {
  if (status && *status < 0) return 0;
  if (index >= kLocationAttributeCount) {
    if (status) storeCode(*status, -50003);
    return 0;
  }
  return location_[index];
}

void tBus::runAtomicOperation(iBusAtomicOperation& op, i32* status) {
  if (status && *status < 0) return;
  target_.lock();
  const i32 code = op.run();
  target_.unlock();
  if (status) storeCode(*status, code);
}

void tBus::attachInterrupt(u32 line, iInterruptHandler& handler, i32* status) {
  if (status && *status < 0) return;
  if (line >= kInterruptLines) {
    if (status) storeCode(*status, -50003);
    return;
  }
  iInterruptHandler* none = nullptr;
  // One atomic step claims the slot, so of two handlers racing for a line one gets -50103; so does
  // a handler attached twice.
  if (!interrupts_[line].compare_exchange_strong(none, &handler)) {
    if (status) storeCode(*status, -50103);
    return;
  }
  if (!target_.setInterruptHandler(line, &handler)) {
    interrupts_[line].store(nullptr);
    if (status) storeCode(*status, -50003);
  }
}

void tBus::detachInterrupt(u32 line, iInterruptHandler& handler) {
  if (line >= kInterruptLines || interrupts_[line].load() != &handler) return;
  // The target lets go before the slot opens; the other way round, a handler attached in between
  // would be disconnected here.
  target_.setInterruptHandler(line, nullptr);
  interrupts_[line].store(nullptr);
}

void iBusTarget::awaitClock(u64 ns) { currentClock().sleepNanoseconds(ns); }

void tBus::awaitClock(u64 ns) { target_.awaitClock(ns); }

void tBus::synchronize(i32* status) {
  if (status && *status < 0) return;
  // Accesses are delivered as they are issued; taking the target once waits out any atomic
  // operation still in progress.
  target_.lock();
  target_.unlock();
}
}  // namespace nQVPAL100
