#include "qvtnru/runtime/tBaseAIImmediateDMATap.h"

#include <atomic>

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

// The ring is shared with the companion, which writes it from its own context: every access to it
// is atomic.
u16 load16(const u16* p) { return std::atomic_ref<u16>(*const_cast<u16*>(p)).load(std::memory_order_acquire); }
void store16(u16* p, u16 v) { std::atomic_ref<u16>(*p).store(v, std::memory_order_release); }

}  // namespace

tBaseAIImmediateDMATap::~tBaseAIImmediateDMATap() {
  if (state_ == 5) state_ = 4;
  nQVMDBG100::tStatus2 own;
  if (state_ == 4 || ring_ != 0 || event_) closeRing(own);
  if (state_ >= 3 && state_ <= 5) state_ = 2;
  if (state_ >= 2 && state_ <= 5) state_ = 1;
}

u32 tBaseAIImmediateDMATap::word(eWord w) const {
  return std::atomic_ref<u32>(*reinterpret_cast<u32*>(ring_ + w)).load(std::memory_order_acquire);
}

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

u16 tBaseAIImmediateDMATap::first(const u16* slot) const { return load16(slot); }
u16 tBaseAIImmediateDMATap::last(const u16* slot) const { return load16(slot + samplesPerSlot_ - 1); }

void tBaseAIImmediateDMATap::consume(u16* slot) {
  store16(slot, kSentinel);
  store16(slot + samplesPerSlot_ - 1, kSentinel);
}

// The header must lie in the mapping, and so must the S x P slots it announces.
bool tBaseAIImmediateDMATap::checkRing(nQVMDBG100::tStatus2& status) {
  i32 code = 0;
  const u64 mapped = nQVPAL100::memQueryMapping(reinterpret_cast<const void*>(ring_), &code);
  if (code < 0 || mapped < kHeaderBytes) {
    QVTNR_RAISE(status, kStatusBadRing);
    return false;
  }
  const u64 slots = word(kSlotCount);
  const u64 samples = word(kSamplesPerSlot);
  if (slots == 0 || samples == 0 || kHeaderBytes + 2 * slots * samples > mapped) {
    QVTNR_RAISE(status, kStatusBadRing);
    return false;
  }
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
  samplesPerSlot_ = 0;
  state_ = 3;
}

u64 tBaseAIImmediateDMATap::resetCursors() {
  if (ring_ == 0) return 0;
  const u64 slots = word(kSlotCount);
  samplesPerSlot_ = word(kSamplesPerSlot);
  readStart_ = current_ = reinterpret_cast<u16*>(ring_ + kHeaderBytes);
  end_ = readStart_ + slots * samplesPerSlot_;
  return slots * samplesPerSlot_;
}

u32 tBaseAIImmediateDMATap::readScan(u16* out, u32 capacity, nQVMDBG100::tStatus2& status, u32* bytes,
                                     u32* timeoutStarted, u32 timeout, u32 unit, u32 suppressKeepUp) {
  *bytes = 0;
  if (status.isFatal()) return 0;
  if (!current_ || samplesPerSlot_ == 0) {
    QVTNR_RAISE(status, kStatusNoRing);
    return 0;
  }
  if (2ull * samplesPerSlot_ > capacity) {
    QVTNR_RAISE(status, kStatusBufferTooSmall);
    return 0;
  }
  u16* const p = current_;
  u16* s = p;
  u16* n = slotAfter(p);
  if (word(kReadMode) == 0) {
    if (first(slotBefore(p)) != kSentinel) {
      nQVTNR100::raiseAtLine(status, kStatusOverrun, kSource, kLineOrderOverrun, nullptr);
      return 0;
    }
  } else {
    while (n != p && first(n) != kSentinel) {
      s = n;
      n = slotAfter(n);
    }
    if (n == p) {
      nQVTNR100::raiseAtLine(status, kStatusOverrun, kSource, kLineNewestOverrun, nullptr);
      return 0;
    }
  }

  while (last(s) == kSentinel) {
    if (word(kErrorFlag) != 0) {
      const i32 code = static_cast<i32>(word(kErrorCode));
      if (code != 0) nQVTNR100::raiseAtLine(status, code, kSource, kLineCompanionError, nullptr);
      return 0;
    }
    if (*timeoutStarted == 0) {
      timeout_.set(timeout, unit);
      timeout_.begin();
      *timeoutStarted = 1;
    }
    if (timeout_.hasExpired()) {
      raiseForDevice(status, kStatusTimeout, kSource, kLineTimeout, &device_);
      break;
    }
    if (word(kWaitByEvent) != 0 && event_) {
      if (!event_->wait(timeout_.waitMilliseconds(), nullptr)) {
        raiseForDevice(status, kStatusTimeout, kSource, kLineEventTimeout, &device_);
        break;
      }
    } else if (word(kYieldWhileWaiting) != 0) {
      nQVPAL100::tThreadUtility::yield();
    }
  }
  if (status.isFatal()) return 0;

  for (u32 i = 0; i < samplesPerSlot_; ++i) out[i] = load16(s + i);
  u32 consumed = 0;
  for (u16* q = p; q != n; q = slotAfter(q)) {
    consume(q);
    ++consumed;
  }
  if (word(kKeepUpCheck) != 0 && suppressKeepUp == 0 && status.getCode() == 0 &&
      (consumed > 1 || first(n) != kSentinel))
    status.setCode(word(kKeepUpReportKind) != 0 ? kStatusFellBehind : -kStatusFellBehind);
  current_ = n;
  const u64 b = 2ull * samplesPerSlot_;
  if (b > 0xFFFFFFFFull) QVTNR_RAISE(status, kStatusValueTooLarge);
  *bytes = static_cast<u32>(b);
  return 1;
}

u32 tBaseAIImmediateDMATap::readScans(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status,
                                      u32* bytes, u32 timeout) {
  u32 suppress = 0;
  if (ring_ != 0 && word(kKeepUpCheck) != 0) {
    const u32 counter = word(kKeepUpCounter);
    suppress = counter <= word(kKeepUpGrace) ? 1 : 0;
    if (suppress) setWord(kKeepUpCounter, counter + 1);
  }
  *bytes = 0;
  u32 started = 0;
  if (scanCount == 0) return 0;
  u8* out = static_cast<u8*>(buffer);
  u32 delivered = 0;
  for (u32 i = 0; i < scanCount; ++i) {
    u32 b = 0;
    const u32 got = readScan(reinterpret_cast<u16*>(out + *bytes), buffer ? bufferSize - *bytes : 0, status, &b,
                             &started, timeout, nQVPAL100::kTimeUnitMillisecond, suppress);
    delivered += got;
    *bytes += b;
    if (got == 0) break;
  }
  return delivered;
}
}  // namespace nQVTNP100
