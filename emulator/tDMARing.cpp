/*
 * Produces scans into a ring of sample slots shared with a reader. open maps the memory, writes
 * the header and marks the slots free. step, which the thread started by run also calls, then
 * fills free slots in ring order through writeSlot, while fill overwrites them all. A mutex keeps
 * producers apart, but the reader takes no lock: it relies on the order of the atomic stores.
 */
#include "emulator/tDMARing.h"

#include <chrono>
#include <vector>

#include "emulator/tAIFrontEnd.h"
#include "framework/pal/event.h"
#include "framework/pal/kernelMemory.h"

namespace nTarnEmu {
namespace {
// The ring is shared with a reader on another thread: every access is atomic.
u16 load16(const u16* p) { return std::atomic_ref<u16>(*const_cast<u16*>(p)).load(std::memory_order_acquire); }
void store16(u16* p, u16 v, std::memory_order order = std::memory_order_release) {
  std::atomic_ref<u16>(*p).store(v, order);
}
}  // namespace

std::unique_ptr<tDMARing> tDMARing::open(tAIFrontEnd& frontEnd, const tRingSettings& settings, u32 token,
                                         i32* status) {
  if (status && *status < 0) return nullptr;
  const u32 samples = settings.samplesPerSlot ? settings.samplesPerSlot : frontEnd.boardScanLength();
  // 4 slots of 8 samples take 44 + 2 * 4 * 8 = 108 bytes.
  const u64 size = kHeaderBytes + 2ull * settings.slots * samples;
  u8* base = static_cast<u8*>(nQVPAL100::kernelMapMemory(size, status));
  if (!base) return nullptr;
  std::unique_ptr<tDMARing> ring(new tDMARing(frontEnd, base, size, settings.slots, samples, token));
  ring->setWord(kReadMode, settings.readMode);
  ring->setWord(kWaitByEvent, settings.waitByEvent);
  ring->setWord(kYieldWhileWaiting, settings.yieldWhileWaiting);
  ring->setWord(kKeepUpCheck, settings.keepUpCheck);
  ring->setWord(kKeepUpGrace, settings.keepUpGrace);
  ring->setWord(kKeepUpReportKind, settings.keepUpReportKind);
  ring->setWord(kSlotCount, settings.headerSlots ? settings.headerSlots : settings.slots);
  ring->setWord(kSamplesPerSlot, samples);
  for (u32 s = 0; s < settings.slots; ++s) {
    u16* slot = ring->slotAt(s);
    for (u32 i = 0; i < samples; ++i) store16(slot + i, kSentinel);
  }
  return ring;
}

tDMARing::tDMARing(tAIFrontEnd& frontEnd, u8* base, u64 size, u32 slots, u32 samples, u32 token)
    : frontEnd_(frontEnd), base_(base), size_(size), slots_(slots), samples_(samples), token_(token) {}

// The producer thread must have ended before the memory goes, or it would store into an unmapped
// page.
tDMARing::~tDMARing() {
  halt();
  nQVPAL100::kernelUnmapMemory(base_);
}

u16* tDMARing::slotAt(u32 slot) const {
  return reinterpret_cast<u16*>(base_ + kHeaderBytes) + static_cast<u64>(slot) * samples_;
}

void tDMARing::setWord(tWord w, u32 value) {
  std::atomic_ref<u32>(*reinterpret_cast<u32*>(base_ + w)).store(value, std::memory_order_release);
}

u32 tDMARing::word(tWord w) const {
  return std::atomic_ref<u32>(*reinterpret_cast<u32*>(base_ + w)).load(std::memory_order_acquire);
}

u16 tDMARing::sample(u32 slot, u32 index) const {
  return slot < slots_ && index < samples_ ? load16(slotAt(slot) + index) : 0;
}

void tDMARing::writeSlot(u32 slot) {
  const u32 length = frontEnd_.boardScanLength();
  // Sized for the longer of the board's scan and the slot, so neither the conversion nor the copy
  // below runs past it.
  std::vector<u16> scan(length > samples_ ? length : samples_, 0);
  frontEnd_.convertScan(scan.data());
  u16* p = slotAt(slot);
  auto edge = [](u16 code) { return code == kSentinel ? static_cast<u16>(kSentinel + 1) : code; };
  // Relaxed is enough here: the release store of the last sample publishes these too. Middle
  // samples keep a real 0xAAAA, since only the edges mark a slot's state.
  for (u32 i = 1; i + 1 < samples_; ++i) store16(p + i, scan[i], std::memory_order_relaxed);
  store16(p, edge(scan[0]));  // the slot is taken
  if (samples_ > 1) store16(p + samples_ - 1, edge(scan[samples_ - 1]));  // and complete
  produced_.fetch_add(1);
  // Signalled after the last sample is stored, so a woken reader finds the slot complete.
  if (const u64 handle = event_.load()) nQVPAL100::kernelSignalEvent(handle);
}

// Stops at the first slot the reader has not freed, without converting a scan for it, and resumes
// there on the next call.
u32 tDMARing::step(u32 scans) {
  std::lock_guard<std::mutex> g(produce_);
  u32 done = 0;
  while (done < scans && slots_ != 0 && isFree(next_)) {
    writeSlot(next_);
    next_ = (next_ + 1) % slots_;
    ++done;
  }
  return done;
}

// Leaves next_ alone, so step waits afterwards until the reader frees that same slot.
void tDMARing::fill() {
  std::lock_guard<std::mutex> g(produce_);
  for (u32 s = 0; s < slots_; ++s) writeSlot(s);
}

// The code goes first: a reader that sees the new flag also sees its code.
void tDMARing::setError(bool flag, i32 code) {
  setWord(kErrorCode, static_cast<u32>(code));
  setWord(kErrorFlag, flag ? 1 : 0);
}

void tDMARing::run(f64 scansPerSecond) {
  halt();
  if (scansPerSecond <= 0.0) return;
  running_.store(true);
  const auto period = std::chrono::duration<f64>(1.0 / scansPerSecond);
  thread_ = std::thread([this, period] {
    auto next = std::chrono::steady_clock::now();
    while (running_.load()) {
      step(1);
      // Advances from the planned time, not from now, so delays do not add up; a late thread
      // catches up with steps back to back.
      next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
      std::this_thread::sleep_until(next);
    }
  });
}

void tDMARing::halt() {
  running_.store(false);
  if (thread_.joinable()) thread_.join();
}
}  // namespace nTarnEmu
