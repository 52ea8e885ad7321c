#include "qvtnru/runtime/tBaseAIImmediateDMATap.h"

#include <atomic>
#include <cstring>

#include "framework/pal/event.h"
#include "framework/pal/kernelMemory.h"
#include "framework/pal/tProcessUtility.h"
#include "framework/pal/tThreadUtility.h"
#include "qvtnru/runtime/raiseForDevice.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "qvtnru/support/raise.h"

namespace nQVTNP100 {
namespace {
constexpr const char* kSource = "source/qvmfxp/zrk/tarnseries/ai/tAIImmediateDMATap";
constexpr i32 kLineNewestOverrun = 215;
constexpr i32 kLineOrderOverrun = 233;
constexpr i32 kLineCompanionError = 253;
constexpr i32 kLineTimeout = 267;
constexpr i32 kLineEventTimeout = 278;

constexpr u32 kOpOpen = 1;
constexpr u32 kOpClose = 2;
constexpr u32 kOpEvent = 3;
constexpr u32 kRequestSize = 24;
constexpr u32 kReplySize = 16;

// The ring is shared with the companion, which writes it from its own context: every access that
// can meet one of its writes is atomic. A complete slot, which the companion leaves alone until it
// is consumed, is copied plainly after the acquire load of its last sample.
u16 load16(const u16* p) { return std::atomic_ref<u16>(*const_cast<u16*>(p)).load(std::memory_order_acquire); }
void store16(u16* p, u16 v) { std::atomic_ref<u16>(*p).store(v, std::memory_order_release); }
u32 header(u64 ring, tBaseAIImmediateDMATap::eWord w) {
  return std::atomic_ref<u32>(*reinterpret_cast<u32*>(ring + w)).load(std::memory_order_acquire);
}

// One scan's samples (an even count of bytes, at least 2), inline: a slot is often smaller than a
// call costs. Up to 32 bytes, two moves that overlap where the count is not a power of two; up to
// kInlineCopyBytes, blocks of 16 bytes, the last one overlapping; larger slots through memcpy.
constexpr u64 kInlineCopyBytes = 512;

template <u32 N>
[[gnu::always_inline]] inline void move(unsigned char* d, const unsigned char* s) {
  struct tBlock {
    unsigned char b[N];
  } block;
  std::memcpy(&block, s, N);
  std::memcpy(d, &block, N);
}

template <u32 N>
[[gnu::always_inline]] inline void moveEnds(unsigned char* d, const unsigned char* s, u64 n) {
  move<N>(d, s);
  move<N>(d + n - N, s + n - N);
}

[[gnu::always_inline]] inline void copyInline(unsigned char* d, const unsigned char* s, u64 n) {
  if (n - 16 <= 16) {  // 16 to 32
    moveEnds<16>(d, s, n);
  } else if (n > 32) {
    for (u64 i = 0; i + 16 < n; i += 16) move<16>(d + i, s + i);
    move<16>(d + n - 16, s + n - 16);
  } else if (n >= 8) {
    moveEnds<8>(d, s, n);
  } else if (n >= 4) {
    moveEnds<4>(d, s, n);
  } else {
    move<2>(d, s);
  }
}

[[gnu::always_inline]] inline void copySlot(void* out, const void* in, u64 n) {
  auto* d = static_cast<unsigned char*>(out);
  auto* s = static_cast<const unsigned char*>(in);
  if (n > kInlineCopyBytes) std::memcpy(d, s, n);
  else copyInline(d, s, n);
}
}  // namespace

tBaseAIImmediateDMATap::~tBaseAIImmediateDMATap() {
  if (state_ == 5) state_ = 4;
  nQVMDBG100::tStatus2 own;
  if (state_ == 4 || ring_ != 0 || event_) closeRing(own);
  if (state_ >= 3 && state_ <= 5) state_ = 2;
  if (state_ >= 2 && state_ <= 5) state_ = 1;
}

u32 tBaseAIImmediateDMATap::word(eWord w) const { return header(ring_, w); }

void tBaseAIImmediateDMATap::setWord(eWord w, u32 value) {
  std::atomic_ref<u32>(*reinterpret_cast<u32*>(ring_ + w)).store(value, std::memory_order_release);
}

u16* tBaseAIImmediateDMATap::slotAfter(u16* slot) const {
  u16* next = slot + samplesPerSlot_;
  return next >= end_ ? readStart_ : next;
}

u16* tBaseAIImmediateDMATap::slotBefore(u16* slot) const {
  return (slot == readStart_ ? end_ : slot) - samplesPerSlot_;
}

void tBaseAIImmediateDMATap::consume(u16* slot) {
  store16(slot, kSentinel);
  store16(slot + samplesPerSlot_ - 1, kSentinel);
}

// The header must be aligned for its words and lie in the mapping, and so must the S x P slots it
// announces. S and P are read here once; what the companion writes to them later is not used.
bool tBaseAIImmediateDMATap::checkRing(nQVMDBG100::tStatus2& status) {
  if (ring_ % alignof(u32) != 0) {
    QVTNR_RAISE(status, kStatusBadRing);
    return false;
  }
  i32 code = 0;
  const u64 mapped = nQVPAL100::memQueryMapping(reinterpret_cast<const void*>(ring_), &code);
  if (code < 0 || mapped < kHeaderBytes) {
    QVTNR_RAISE(status, kStatusBadRing);
    return false;
  }
  const u32 slots = word(kSlotCount);
  const u32 samples = word(kSamplesPerSlot);
  // 2 x S x P bytes after the header, without a product that could overflow.
  if (slots == 0 || samples == 0 || slots > (mapped - kHeaderBytes) / 2 / samples) {
    QVTNR_RAISE(status, kStatusBadRing);
    return false;
  }
  slotCount_ = slots;
  samplesPerSlot_ = samples;
  return true;
}

void tBaseAIImmediateDMATap::openRing(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (ring_ != 0 || event_) closeRing(status);
  char name[kListenerNameSize];
  buildDeviceListenerName(device_, kImmediateDMATapListener, name);
  const u64 pid = nQVPAL100::tProcessUtility::getCurrentProcessId();
  {
    tKernelExchange exchange(name, status);
    exchange.requireListener(status);
    u8 request[kRequestSize] = {};
    putU64(request, pid);
    u8 reply[kReplySize] = {};
    exchange.call(kOpOpen, request, sizeof request, reply, sizeof reply, status);
    if (status.isNotFatal()) {
      ring_ = getU64(reply);
      token_ = getU32(reply + 8);
      if (ring_ == 0) QVTNR_RAISE(status, kStatusNoRing);
    }
    if (status.isNotFatal() && checkRing(status) && word(kWaitByEvent) != 0) {
      i32 code = 0;
      event_ = nQVPAL100::syncOpen(nQVPAL100::tEventParam{}, &code);
      u64 scratch = 0;
      const u64* handle = event_ ? event_->exportHandle(&scratch, 0, &code) : nullptr;
      status.setCode(code);
      u8 eventRequest[kRequestSize] = {};
      putU64(eventRequest, pid);
      putU64(eventRequest + 8, handle ? *handle : 0);
      u8 eventReply[kReplySize] = {};
      exchange.call(kOpEvent, eventRequest, sizeof eventRequest, eventReply, sizeof eventReply, status);
    }
    exchange.close(status);
  }
  state_ = 4;
  if (status.isFatal()) {
    nQVMDBG100::tStatus2 own;
    closeRing(own);
  }
}

void tBaseAIImmediateDMATap::closeRing(nQVMDBG100::tStatus2&) {
  if (event_) {
    nQVPAL100::syncClose(event_, nullptr);
    event_ = nullptr;
  }
  if (ring_ != 0) {
    nQVMDBG100::tStatus2 own;  // failures are not reported
    char name[kListenerNameSize];
    buildDeviceListenerName(device_, kImmediateDMATapListener, name);
    tKernelExchange exchange(name, own);
    u8 request[kRequestSize] = {};
    putU64(request, nQVPAL100::tProcessUtility::getCurrentProcessId());
    putU64(request + 8, ring_);
    putU32(request + 16, token_);
    u8 reply[kReplySize] = {};
    exchange.call(kOpClose, request, sizeof request, reply, sizeof reply, own);
    exchange.close(own);
  }
  ring_ = 0;
  token_ = 0;
  readStart_ = current_ = end_ = nullptr;
  slotCount_ = samplesPerSlot_ = 0;
  inlineSlotBytes_ = 0;
  state_ = 3;
}

u64 tBaseAIImmediateDMATap::resetCursors() {
  if (ring_ == 0 || samplesPerSlot_ == 0) return 0;
  const u64 samples = static_cast<u64>(slotCount_) * samplesPerSlot_;
  readStart_ = current_ = reinterpret_cast<u16*>(ring_ + kHeaderBytes);
  end_ = readStart_ + samples;
  inlineSlotBytes_ = 2ull * samplesPerSlot_ <= kInlineCopyBytes ? 2ull * samplesPerSlot_ : 0;
  return samples;
}

bool tBaseAIImmediateDMATap::waitForScan(const u16* s, nQVMDBG100::tStatus2& status, u32* timeoutStarted,
                                         u32 timeout, u32 unit) {
  const u16* last = s + samplesPerSlot_ - 1;
  while (load16(last) == kSentinel) {
    if (word(kErrorFlag) != 0) {
      const i32 code = static_cast<i32>(word(kErrorCode));
      if (code != 0) nQVTNR100::raiseAtLine(status, code, kSource, kLineCompanionError, nullptr);
      return false;
    }
    if (*timeoutStarted == 0) {
      timeout_.restart(timeout, unit);
      *timeoutStarted = 1;
    }
    if (timeout_.hasExpired()) {
      raiseForDevice(status, kStatusTimeout, kSource, kLineTimeout, &device_);
      return false;
    }
    if (word(kWaitByEvent) != 0 && event_) {
      if (!event_->wait(timeout_.waitMilliseconds(), nullptr)) {
        raiseForDevice(status, kStatusTimeout, kSource, kLineEventTimeout, &device_);
        return false;
      }
    } else if (word(kYieldWhileWaiting) != 0) {
      nQVPAL100::tThreadUtility::yield();
    }
  }
  return true;
}


u32 tBaseAIImmediateDMATap::readFully(u16* out, u32 capacity, nQVMDBG100::tStatus2& status, u32* bytes,
                                      u32* timeoutStarted, u32 timeout, u32 unit, u32 suppressKeepUp) {
  *bytes = 0;
  if (status.isFatal()) return 0;
  u16* const p = current_;
  const u32 samples = samplesPerSlot_;
  if (!p || samples == 0) {
    QVTNR_RAISE(status, kStatusNoRing);
    return 0;
  }
  if (2ull * samples > capacity) {
    QVTNR_RAISE(status, kStatusBufferTooSmall);
    return 0;
  }
  u16* s = p;
  u16* n = slotAfter(p);
  if (word(kReadMode) == 0) {
    if (load16(slotBefore(p)) != kSentinel) {
      nQVTNR100::raiseAtLine(status, kStatusOverrun, kSource, kLineOrderOverrun, nullptr);
      return 0;
    }
  } else {
    while (n != p && load16(n) != kSentinel) {
      s = n;
      n = slotAfter(n);
    }
    if (n == p) {
      nQVTNR100::raiseAtLine(status, kStatusOverrun, kSource, kLineNewestOverrun, nullptr);
      return 0;
    }
  }
  // The acquire load of the last sample (here or in the wait) orders the copy after the companion's
  // writes of the slot.
  if (load16(s + samples - 1) == kSentinel && !waitForScan(s, status, timeoutStarted, timeout, unit)) return 0;
  copySlot(out, s, 2ull * samples);
  u32 consumed = 0;
  u16* q = p;
  do {
    consume(q);
    ++consumed;
    q = slotAfter(q);
  } while (q != n);
  if (word(kKeepUpCheck) != 0 && suppressKeepUp == 0 && status.getCode() == 0 &&
      (consumed > 1 || load16(n) != kSentinel))
    status.setCode(word(kKeepUpReportKind) != 0 ? kStatusFellBehind : -kStatusFellBehind);
  current_ = n;
  const u64 b = 2ull * samples;
  if (b > 0xFFFFFFFFull) QVTNR_RAISE(status, kStatusValueTooLarge);
  *bytes = static_cast<u32>(b);
  return 1;
}

u32 tBaseAIImmediateDMATap::readScan(u16* out, u32 capacity, nQVMDBG100::tStatus2& status, u32* bytes,
                                     u32* timeoutStarted, u32 timeout, u32 unit, u32 suppressKeepUp) {
  return readFully(out, capacity, status, bytes, timeoutStarted, timeout, unit, suppressKeepUp);
}

// Whether a read may take the inline path: the ring reads in order without the keep-up test. The
// words are read once a read, the path's scans all following them.
[[gnu::always_inline]] inline bool tBaseAIImmediateDMATap::readsInline(u64 ring) {
  return (header(ring, kReadMode) | header(ring, kKeepUpCheck)) == 0;
}

// The scan at p into out (room for its slot of `slotBytes`, 2 x P, checked), when the slot before p
// is free and the scan is complete: true, the slot consumed and p advanced. Else false and nothing
// changed. kInline copies without a call, for a slot of at most kInlineCopyBytes.
template <bool kInline>
[[gnu::always_inline]] inline bool tBaseAIImmediateDMATap::takeInOrder(u16*& p, u8* out, u64 slotBytes) const {
  auto* const slot = reinterpret_cast<unsigned char*>(p);
  auto* const after = p == readStart_ ? reinterpret_cast<unsigned char*>(end_) : slot;
  const auto* before = reinterpret_cast<const u16*>(after - slotBytes);
  u16* const last = reinterpret_cast<u16*>(slot + slotBytes - 2);
  // The acquire load of the last sample orders the copy after the companion's writes of the slot,
  // which it leaves alone until the slot is consumed.
  if (load16(before) != kSentinel || load16(last) == kSentinel) return false;
  if (kInline) copyInline(out, slot, slotBytes);
  else copySlot(out, slot, slotBytes);
  store16(p, kSentinel);
  store16(last, kSentinel);
  p = last + 1 >= end_ ? readStart_ : last + 1;
  return true;
}

// The inline path's scans for a read of several, one copy or the other chosen once a read.
template <bool kInline>
[[gnu::always_inline]] inline u32 tBaseAIImmediateDMATap::takeScans(u8* out, u32 room, u32 count, u32& total) {
  const u64 slotBytes = 2ull * samplesPerSlot_;
  u16* p = current_;
  u32 taken = 0;
  while (taken < count && slotBytes <= room - total && takeInOrder<kInline>(p, out + total, slotBytes)) {
    total += static_cast<u32>(slotBytes);
    ++taken;
  }
  current_ = p;
  return taken;
}

[[gnu::noinline]] u32 tBaseAIImmediateDMATap::readInOrder(u8* out, u32 room, u32 count, u32& total) {
  return inlineSlotBytes_ ? takeScans<true>(out, room, count, total) : takeScans<false>(out, room, count, total);
}

u32 tBaseAIImmediateDMATap::readScans(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status,
                                      u32* bytes, u32 timeout) {
  // The common case inline, scan after scan: in order, without the keep-up test, each scan complete
  // and room for it. readScan's steps then reduce to the copy and the slot freed; whatever else
  // comes (an error, the newest mode, an overrun, a wait, the keep-up test) goes the whole way in
  // readRemaining, which takes over from the scans delivered inline. A read of one scan, the usual
  // one, is all here when its slot fits the inline copy (inlineSlotBytes_ is 0 otherwise, and
  // while the cursors are not set).
  if (scanCount != 1) return readMany(buffer, bufferSize, scanCount, status, bytes, timeout);
  const u64 slotBytes = inlineSlotBytes_;
  u16* p = current_;
  if (buffer && slotBytes - 1 < bufferSize && status.isNotFatal() && readsInline(ring_) &&
      takeInOrder<true>(p, static_cast<u8*>(buffer), slotBytes)) {
    current_ = p;
    *bytes = static_cast<u32>(slotBytes);
    return 1;
  }
  return readOne(buffer, bufferSize, status, bytes, timeout);
}

[[gnu::noinline]] u32 tBaseAIImmediateDMATap::readOne(void* buffer, u32 bufferSize, nQVMDBG100::tStatus2& status,
                                                      u32* bytes, u32 timeout) {
  return readMany(buffer, bufferSize, 1, status, bytes, timeout);
}

[[gnu::noinline]] u32 tBaseAIImmediateDMATap::readMany(void* buffer, u32 bufferSize, u32 scanCount,
                                                       nQVMDBG100::tStatus2& status, u32* bytes, u32 timeout) {
  // A single scan comes here when readScans could not take it, or when its slot is too large for it.
  if ((scanCount > 1 || inlineSlotBytes_ == 0) && scanCount != 0 && current_ && buffer && status.isNotFatal() &&
      readsInline(ring_)) {
    u32 total = 0;
    const u32 delivered = readInOrder(static_cast<u8*>(buffer), bufferSize, scanCount, total);
    if (delivered == scanCount) {
      *bytes = total;
      return delivered;
    }
    inlineDelivered_ = delivered;
    inlineBytes_ = total;
  }
  return readRemaining(buffer, bufferSize, scanCount, status, bytes, timeout);
}

[[gnu::noinline]] u32 tBaseAIImmediateDMATap::readRemaining(void* buffer, u32 bufferSize, u32 scanCount,
                                                            nQVMDBG100::tStatus2& status, u32* bytes, u32 timeout) {
  u32 delivered = inlineDelivered_;
  u32 total = inlineBytes_;
  inlineDelivered_ = inlineBytes_ = 0;
  // The keep-up test's grace counts reads that began with the test on; those never took the inline
  // path, which leaves it off.
  u32 suppress = 0;
  if (delivered == 0 && ring_ != 0 && word(kKeepUpCheck) != 0) {
    const u32 counter = word(kKeepUpCounter);
    suppress = counter <= word(kKeepUpGrace) ? 1 : 0;
    if (suppress) setWord(kKeepUpCounter, counter + 1);
  }
  *bytes = 0;
  if (scanCount == 0) return 0;
  u8* out = static_cast<u8*>(buffer);
  u32 started = 0;
  for (u32 i = delivered; i < scanCount; ++i) {
    u32 b = 0;
    const u32 got = readFully(reinterpret_cast<u16*>(out + total), buffer ? bufferSize - total : 0, status, &b,
                              &started, timeout, nQVPAL100::kTimeUnitMillisecond, suppress);
    delivered += got;
    total += b;
    if (got == 0) break;
  }
  *bytes = total;
  return delivered;
}
}  // namespace nQVTNP100
