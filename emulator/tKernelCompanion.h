#pragma once
// The kernel-mode companion of the emulated boards: one kernel-side service ("qvtnrk" on the local
// host) with three listeners per board, named as the library's primitives look them up:
//   "0xA::0xB::0xC::tBaseAITimingControllerPrimitive::tLibSocketListener"  (bus location A, B, C)
//   "0xA::0xB::0xC::tBaseAIImmediateTap::tLibSocketListener"
//   "{GUID}::tBaseAIImmediateDMATap::tLibSocketListener"
// The timing controller's listener answers op 1 with the convert mode, finite-mode selector and scan
// limit; the immediate tap's answers op 1 with the count N, op 2 with its configuration block and
// takes the tap's event handle with op 3 (the companion then signals it for every sample that lands
// in the FIFO); the DMA tap's opens a ring with op 1, registers its event with op 3 and closes it
// with op 2. What each listener answers is set per board by a test or the host, and so are the
// faults: a missing listener, an error code for one operation, the ring's error flag and a full
// ring (see tDMARing).
//
// A task tells the companion what a kernel driver learns from it: the kernel-environment records of
// the task's runtime reach it. The immediate tap's record of a board gives the tap's answers (its
// eight behaviour words, and one count: the scan's bytes over the sample width); the immediate DMA
// tap's record makes the board's rings hand out the newest scan, and the timing controller's record
// gives the scan rate (the 20 MHz timebase over its sample divisor) at which a ring the task opens
// is filled. What a test or the host sets for a board takes precedence: tap settings over the tap's
// answers, ring settings over the read mode and the producer, a ring-opened hook over the producer.
// A companion that could not enter its watch on the records, or could not read one, has lost what
// the task told it: its listeners answer that failure's code from then on (lostCode).
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/tDMARing.h"
#include "framework/mrl/kernelRecordObservers.h"
#include "framework/pal/kernelTransport.h"

namespace nTarnEmu {
class tBoard;

enum class tListener : u32 { kTimingController = 0, kImmediateTap = 1, kDMATap = 2 };
inline constexpr u32 kListenerCount = 3;

struct tTimingReply {
  u32 convertMode = 1;  // 1 strobe convert, 2 and 3 written converts
  u32 finiteModeSelector = 1;
  u32 scanLimit = 0;
};

// The immediate tap's configuration block.
struct tTapSettings {
  u32 convertBeforeRead = 1;
  u32 keepUpCheck = 0;
  u32 keepUpGrace = 100;
  u32 keepUpReportKind = 0;
  u32 drainToNewest = 0;
  u32 waiterKind = 1;
  u32 timeout = 0xFFFFFFFF;
  u32 timeUnit = 3;
  std::vector<u32> counts{1};
};

struct tCompanionCall {
  tListener listener;
  u32 op;
  std::vector<u8> request;
};

class tCompanionDevice {
 public:
  void setTimingReply(const tTimingReply& reply);
  void setTapSettings(const tTapSettings& settings);
  void setRingSettings(const tRingSettings& settings);
  tRingSettings ringSettings() const;

  void setListenerMissing(tListener listener, bool missing);
  // The operation answers `code` (and nothing else) while it is non-zero.
  void setOperationError(tListener listener, u32 op, i32 code);

  // Runs (with the device held) for every ring the companion opens, e.g. to start its producer.
  void setRingOpenedHook(std::function<void(tDMARing&)> hook);
  // The newest ring still open, or null.
  tDMARing* ring();
  u32 openRingCount() const;
  u64 tapEventHandle() const;

  std::vector<tCompanionCall> calls() const;
  void clearCalls();
  // What the task's records told (tap answers; scans per second of its rings, 0: none).
  bool hasTaskTap() const;
  tTapSettings taskTap() const;
  f64 taskScanRate() const;
  std::string listenerName(tListener listener) const;
  tBoard& board() const { return board_; }

 private:
  friend class tKernelCompanion;
  class tListenerImpl;
  tCompanionDevice(tBoard& board, const std::atomic<i32>& lost);
  i32 answer(tListener listener, u32 op, const u8* request, u32 requestSize, u8* reply, u32 replySize,
             u64* returned);
  i32 answerTiming(u32 op, u32 requestSize, u8* reply, u32 replySize, u64* returned);
  i32 answerTap(u32 op, const u8* request, u32 requestSize, u8* reply, u32 replySize, u64* returned);
  i32 answerRing(u32 op, const u8* request, u32 requestSize, u8* reply, u32 replySize, u64* returned);

  tBoard& board_;
  const std::atomic<i32>& lost_;  // the companion's
  mutable std::mutex lock_;
  std::string names_[kListenerCount];
  bool missing_[kListenerCount] = {};
  std::vector<std::pair<u32, i32>> errors_[kListenerCount];
  void taskRecord(const std::string& kind, const std::vector<u32>& words);
  tTimingReply timing_;
  tTapSettings tap_;
  tRingSettings ring_;
  bool hostTap_ = false;   // a test or the host set the tap's answers
  bool hostRing_ = false;  // ... or the ring's settings (a ring-opened hook replaces only the producer)
  bool hasTaskTap_ = false;
  tTapSettings taskTap_;
  bool taskDMATap_ = false;
  f64 taskRate_ = 0.0;
  u64 tapEvent_ = 0;
  struct tOpenRing {
    std::unique_ptr<tDMARing> ring;
    u64 answered;  // the address the companion answered for it
  };
  std::vector<tOpenRing> rings_;
  std::function<void(tDMARing&)> ringOpened_;
  u32 nextToken_ = 0x5100;
  std::vector<tCompanionCall> calls_;
  std::unique_ptr<tListenerImpl> listeners_[kListenerCount];
};

class tKernelCompanion final : public nQVPAL100::iKernelService {
 public:
  static nQVPAL100::tKernelAddress address();

  // Enters the service; a second companion in the process halts it.
  tKernelCompanion();
  // The companion of the process, or null.
  static tKernelCompanion* current();
  ~tKernelCompanion() override;
  tKernelCompanion(const tKernelCompanion&) = delete;
  tKernelCompanion& operator=(const tKernelCompanion&) = delete;

  // The board's listeners (the board must outlive them or be removed first).
  tCompanionDevice& addBoard(tBoard& board);
  void removeBoard(tBoard& board);
  tCompanionDevice* device(tBoard& board);

  nQVPAL100::iKernelListener* findListener(const char* name) override;
  // The code of the first thing the companion could not take (its watch on the task's records, or a
  // record it could not read), 0 while none; every listener answers it from then on but a ring's
  // close.
  i32 lostCode() const { return lost_.load(); }

 private:
  class tRecords;
  void recordDelivered(const nQVMRL100::iPrimitiveSettings& settings);
  std::unique_ptr<tRecords> records_;
  std::atomic<i32> lost_{0};
  std::mutex lock_;
  std::vector<std::unique_ptr<tCompanionDevice>> devices_;
};
}  // namespace nTarnEmu
