#pragma once
// The kernel companion's DMA ring of one board: shared memory mapped into the process, a header the
// companion fills from its ring settings, and S scan slots of P samples each. The companion fills a
// slot whose first sample is the sentinel 0xAAAA (a free slot) with one scan of the board's scan
// list, writing the last sample last (a slot whose last sample is the sentinel is not complete), and
// signals the registered event after each slot. A real code equal to the sentinel is delivered as
// 0xAAAB in the first and last sample of a slot.
//
// Header (u32 words): 0x00 error flag, 0x04 error code, 0x08 read mode, 0x0C wait by event,
// 0x10 yield while waiting, 0x14 keep-up check, 0x18 keep-up grace, 0x1C keep-up read counter,
// 0x20 keep-up report kind, 0x24 slot count S, 0x28 samples per slot P; slots from 0x2C.
//
// The producer is stepped by a test (step) or runs on a thread of its own at a scan rate (run).
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/pal/tTypes.h"

namespace nTarnEmu {
class tAIFrontEnd;

struct tRingSettings {
  u32 readMode = 0;  // 0 next scan in order, non-zero newest complete scan
  u32 waitByEvent = 0;
  u32 yieldWhileWaiting = 0;
  u32 keepUpCheck = 0;
  u32 keepUpGrace = 0;
  u32 keepUpReportKind = 0;
  u32 slots = 4;           // S
  u32 samplesPerSlot = 0;  // P; 0: the length of the board's scan
  u32 headerSlots = 0;     // the S written into the header; 0: slots (a wrong value is a fault)
  u32 addressOffset = 0;   // added to the ring address the companion answers (non-zero is a fault)
};

class tDMARing {
 public:
  static constexpr u16 kSentinel = 0xAAAA;
  static constexpr u32 kHeaderBytes = 0x2C;
  enum tWord : u32 {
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

  // Maps and formats a ring; null with the platform's code in status when it cannot be mapped.
  static std::unique_ptr<tDMARing> open(tAIFrontEnd& frontEnd, const tRingSettings& settings, u32 token,
                                        i32* status);
  ~tDMARing();  // stops the producer thread, unmaps
  tDMARing(const tDMARing&) = delete;
  tDMARing& operator=(const tDMARing&) = delete;

  u64 address() const { return reinterpret_cast<u64>(base_); }
  u64 size() const { return size_; }
  u32 token() const { return token_; }
  u32 slots() const { return slots_; }
  u32 samplesPerSlot() const { return samples_; }

  // The event the producer signals after each slot (0: none).
  void setEvent(u64 handle) { event_.store(handle); }
  u64 event() const { return event_.load(); }

  // Fills up to `scans` free slots in order; returns how many were filled.
  u32 step(u32 scans = 1);
  // Ring-full fault: completes every slot, consumed or not, as if the reader had fallen a whole
  // ring behind.
  void fill();
  // Error flag and code in the header (flag 0 clears).
  void setError(bool flag, i32 code);
  // Runs the producer on a thread at `scansPerSecond` until halt (or destruction).
  void run(f64 scansPerSecond);
  void halt();

  u16 sample(u32 slot, u32 index) const;
  u32 word(tWord w) const;
  u64 scansProduced() const { return produced_.load(); }
  bool isFree(u32 slot) const { return sample(slot, 0) == kSentinel; }

 private:
  tDMARing(tAIFrontEnd& frontEnd, u8* base, u64 size, u32 slots, u32 samples, u32 token);
  u16* slotAt(u32 slot) const;
  void writeSlot(u32 slot);
  void setWord(tWord w, u32 value);

  tAIFrontEnd& frontEnd_;
  u8* base_;
  u64 size_;
  u32 slots_;
  u32 samples_;
  u32 token_;
  std::atomic<u64> event_{0};
  std::mutex produce_;  // one producer at a time
  u32 next_ = 0;
  std::atomic<u64> produced_{0};
  std::atomic<bool> running_{false};
  std::thread thread_;
};
}  // namespace nTarnEmu
