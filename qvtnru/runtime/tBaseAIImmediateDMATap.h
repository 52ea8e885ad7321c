#pragma once
// On-demand AI reads from the kernel companion's DMA ring: the companion acquires continuously into
// a ring of scan slots mapped into this process; the tap hands out one complete scan per call, the
// next in order or the newest, and marks what it consumed with the sentinel so that the companion
// refills it. It detects overruns, waits for a scan by event or by yielding, and enforces a timeout.
//
// States: 1 free, 2 reserved (ring closed), 3 opening or closed, 4 ring open, 5 armed for reads.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "qvtnru/runtime/primitiveIdentity.h"
#include "qvtnru/runtime/tTapTimeout.h"

namespace nQVPAL100 {
class iEvent;
}

namespace nQVTNP100 {
class tBaseAIImmediateDMATap {
 public:
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::tBaseAIImmediateDMATap"};
  static constexpr u16 kSentinel = 0xAAAA;
  static constexpr u32 kHeaderBytes = 0x2C;

  static constexpr i32 kStatusOverrun = -200714;
  static constexpr i32 kStatusTimeout = -200474;
  static constexpr i32 kStatusFellBehind = 209800;
  static constexpr i32 kStatusValueTooLarge = -50175;
  static constexpr i32 kStatusNoRing = -50004;
  static constexpr i32 kStatusBadRing = -50003;
  static constexpr i32 kStatusBufferTooSmall = -50003;

  // Ring header words.
  enum eWord : u32 {
    kErrorFlag = 0x00,
    kErrorCode = 0x04,
    kReadMode = 0x08,
    kWaitByEvent = 0x0C,
    kYieldWhileWaiting = 0x10,
    kKeepUpCheck = 0x14,
    kKeepUpGrace = 0x18,
    kKeepUpCounter = 0x1C,
    kKeepUpReportKind = 0x20,
    kSlotCount = 0x24,
    kSamplesPerSlot = 0x28,
  };

  tBaseAIImmediateDMATap() = default;
  tBaseAIImmediateDMATap(const tBaseAIImmediateDMATap&) = delete;
  tBaseAIImmediateDMATap& operator=(const tBaseAIImmediateDMATap&) = delete;

  virtual void* cast(const tPrimitiveClassID* id) { return id == &kClassID ? this : nullptr; }
  virtual const void* cast(const tPrimitiveClassID* id) const { return id == &kClassID ? this : nullptr; }
  // Closes a ring (and event) still held, whatever the state.
  virtual ~tBaseAIImmediateDMATap();
  virtual bool isValid() const { return state_ >= 1 && state_ <= 5; }
  virtual void idle(nQVMDBG100::tStatus2&) {}
  // Read position and slot area from the ring's slot count and samples per slot as openRing checked
  // them; returns S x P.
  virtual u64 resetCursors();
  // One scan into `out` (room for `capacity` bytes); 1 when one was delivered.
  virtual u32 readScan(u16* out, u32 capacity, nQVMDBG100::tStatus2& status, u32* bytes, u32* timeoutStarted,
                       u32 timeout, u32 unit, u32 suppressKeepUp);

  // Asks the companion for the ring (closing one still open first), checks that its header is
  // aligned and that the slots it announces lie inside the mapping (keeping the slot count and the
  // samples per slot it checked: the companion's later writes to those words are not read), and
  // registers an event when the ring asks for one. State 4; on an error the ring is closed again.
  void openRing(nQVMDBG100::tStatus2& status);
  // Closes the event and gives the ring back to the companion (failures are not reported); state 3.
  void closeRing(nQVMDBG100::tStatus2& status);
  // Up to `scanCount` scans into `buffer` (`bufferSize` bytes), waiting at most `timeout`
  // milliseconds for each; stops after a scan that did not come. The scans delivered.
  u32 readScans(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status, u32* bytes, u32 timeout);

  void setDeviceGUID(const nQVORB100::tGUID& device) { device_ = device; }
  const nQVORB100::tGUID& getDeviceGUID() const { return device_; }
  u32 getState() const { return state_; }
  void setState(u32 state) { state_ = state; }
  bool isTimestampOriginPending() const { return timestampOriginPending_ != 0; }
  void setTimestampOriginPending(bool pending) { timestampOriginPending_ = pending ? 1 : 0; }
  u64 getRingAddress() const { return ring_; }
  u32 getRingToken() const { return token_; }
  bool hasEvent() const { return event_ != nullptr; }

 private:
  u32 word(eWord w) const;
  void setWord(eWord w, u32 value);
  u16* slotAfter(u16* slot) const;
  u16* slotBefore(u16* slot) const;
  void consume(u16* slot);
  bool checkRing(nQVMDBG100::tStatus2& status);
  // readScan's work, which readScans calls directly.
  u32 readFully(u16* out, u32 capacity, nQVMDBG100::tStatus2& status, u32* bytes, u32* timeoutStarted, u32 timeout,
                u32 unit, u32 suppressKeepUp);
  // readScans' inline path: one scan, and a loop of them for a read of several.
  static bool readsInline(u64 ring);
  template <bool kInline>
  bool takeInOrder(u16*& p, u8* out, u64 slotBytes) const;
  template <bool kInline>
  u32 takeScans(u8* out, u32 room, u32 count, u32& total);
  u32 readInOrder(u8* out, u32 room, u32 count, u32& total);
  // readMany of one scan; its fewer arguments leave readScans' single-scan path the registers it needs.
  u32 readOne(void* buffer, u32 bufferSize, nQVMDBG100::tStatus2& status, u32* bytes, u32 timeout);
  u32 readMany(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status, u32* bytes, u32 timeout);
  // readScans from the scans the inline path delivered on (inlineDelivered_, inlineBytes_).
  u32 readRemaining(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status, u32* bytes,
                    u32 timeout);
  // Waits while slot s is incomplete; false when the read must end without a scan.
  bool waitForScan(const u16* s, nQVMDBG100::tStatus2& status, u32* timeoutStarted, u32 timeout, u32 unit);

  nQVORB100::tGUID device_;
  u64 ring_ = 0;
  nQVPAL100::iEvent* event_ = nullptr;
  tTapTimeout timeout_;
  u32 state_ = 1;
  u32 token_ = 0;
  u32 timestampOriginPending_ = 1;
  u16* readStart_ = nullptr;
  u16* current_ = nullptr;
  u16* end_ = nullptr;
  u32 inlineDelivered_ = 0;  // scans and bytes of readScans' inline path, for readRemaining
  u32 inlineBytes_ = 0;
  u32 slotCount_ = 0;       // S and P as openRing checked them
  u32 samplesPerSlot_ = 0;
  u64 inlineSlotBytes_ = 0;  // 2 x P while the cursors are set, if readScans copies such a slot inline
};
}  // namespace nQVTNP100
