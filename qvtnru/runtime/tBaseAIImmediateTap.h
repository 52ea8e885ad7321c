#pragma once
// On-demand AI reads straight from the board's FIFO. At configure the tap asks the kernel companion
// how to read (convert before each read, report a reader that falls behind, drain to the newest
// data, how to wait, the timeout, and the sample count of each read in turn); each read then serves
// scans one by one: optionally a software convert, polling the FIFO, waiting through its waiter,
// checking the ADC and FIFO error flags, and enforcing the timeout.
//
// States: 1 free, 2 reserved, 3 configured, 4 committed, 5 running.
#include <atomic>

#include "framework/orb/tGUID.h"
#include "framework/pal/tVector.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/runtime/iAIImmediateTap.h"
#include "qvtnru/runtime/iWaiter.h"
#include "qvtnru/runtime/tTapTimeout.h"

namespace nQVPAL100 {
class tBus;
}

namespace nQVTNP100 {
class tAIADC;
class tAIDeviceFIFO;
class tBaseAIADC;
class tBaseAIDeviceFIFO;
class tAITimingControllerPrimitive;

class tBaseAIImmediateTap : public iAIImmediateTap {
 public:
  static constexpr tPrimitiveClassID kClassID{"nQVTNP100::tBaseAIImmediateTap"};

  static constexpr u32 kStateFree = 1;
  static constexpr u32 kStateReserved = 2;
  static constexpr u32 kStateConfigured = 3;
  static constexpr u32 kStateCommitted = 4;
  static constexpr u32 kStateRunning = 5;

  static constexpr i32 kStatusADCError = -200019;
  static constexpr i32 kStatusFIFOOverflow = -200010;
  static constexpr i32 kStatusTimeout = -200474;
  static constexpr i32 kStatusFiniteEnd = -200278;
  static constexpr i32 kStatusDrainOverrun = -200714;
  static constexpr i32 kStatusFellBehind = 209800;
  static constexpr i32 kStatusValueTooLarge = -50175;
  static constexpr i32 kStatusNotConfigured = -50004;
  static constexpr i32 kStatusBadWaiterKind = -50150;
  static constexpr i32 kStatusNoCounts = -50003;
  static constexpr i32 kStatusBufferTooSmall = -50003;

  // The read routines, by the configuration's convert, keep-up and drain flags.
  enum class eRoutine : u32 { kA, kB, kC, kD, kE, kF, kG, kH };

  tBaseAIImmediateTap(nQVPAL100::tBus* bus, const nQVORB100::tGUID* device, tBaseAIADC* adc,
                      tAITimingControllerPrimitive* timing, tBaseAIDeviceFIFO* fifo,
                      const nQVTNR100::tBoardAIDescriptor* ai, nQVMDBG100::tStatus2& status);
  ~tBaseAIImmediateTap() override;

  void* cast(const tPrimitiveClassID* id) override;
  const void* cast(const tPrimitiveClassID* id) const override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  // The kernel exchanges, then the read routine, waiter, timeout and sample counts they give.
  void configure(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void idle8(nQVMDBG100::tStatus2&) override {}
  void idle9(nQVMDBG100::tStatus2&) override {}
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unconfigure(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  void cancel() override;
  u32 getState() const override { return state_; }

  // Up to `scanCount` scans into `buffer` (`bufferSize` bytes), each scan complete before the next
  // is begun, waiting at most `timeout` milliseconds (0 none, 0xFFFFFFFF infinite). Returns the
  // complete scans; *lastBytes receives the bytes of the last scan's routine.
  u32 read(void* buffer, u32 bufferSize, u32 scanCount, nQVMDBG100::tStatus2& status, u32* lastBytes, u32 timeout);

  // The supervisor's time-stamp origin: set by start, taken by the first read that delivers.
  bool isTimestampOriginPending() const { return timestampOriginPending_ != 0; }
  void clearTimestampOriginPending() { timestampOriginPending_ = 0; }

  eRoutine getRoutine() const { return routine_; }
  u32 getWaiterKind() const { return waiterKind_; }
  const iWaiter* getWaiter() const { return waiter_; }
  const nQVPAL100::tVector<u32>& getCounts() const { return counts_; }
  const tTapTimeout& getTimeout() const { return timeout_; }
  u32 getScansRead() const { return scansRead_; }
  bool hasEnded() const { return endFlag_ != 0; }

 private:
  struct tScanResult {
    bool complete;
    u32 bytes;
  };
  void applyConfiguration(const u8* block, u32 count, nQVMDBG100::tStatus2& status);
  void createWaiter(nQVMDBG100::tStatus2& status);
  void deleteWaiter();
  tScanResult runRoutine(u8* buffer, u32 capacity, nQVMDBG100::tStatus2& status);
  tScanResult readScan(u8* buffer, u32 capacity, nQVMDBG100::tStatus2& status);
  void takeSample(u8*& p, nQVMDBG100::tStatus2& status);
  void waitForScan(u8*& p, u8* end, nQVMDBG100::tStatus2& status);
  tScanResult drain(u8* buffer, u32 capacity, bool guarded, u32& passes, nQVMDBG100::tStatus2& status);
  bool checkErrors(nQVMDBG100::tStatus2& status);
  // The primitives' flags and data: called directly where the primitive is the board's own.
  bool fifoIsNotEmpty(nQVMDBG100::tStatus2& status);
  void takeFIFOSample(u16* sample, nQVMDBG100::tStatus2& status);
  u32 takeKeepUpRead();
  void reportFellBehind(u32 before, nQVMDBG100::tStatus2& status);

  nQVPAL100::tBus* bus_;
  const nQVORB100::tGUID* device_;
  tBaseAIADC* adc_;
  tAITimingControllerPrimitive* timing_;
  tBaseAIDeviceFIFO* fifo_;
  tAIADC* boardADC_;    // adc_ when it is the board's own, else null
  tAIDeviceFIFO* boardFIFO_;  // fifo_ likewise
  u32 state_ = 0;
  u32 waiterKind_ = iWaiter::kKindNop;
  iWaiter* waiter_ = nullptr;
  eRoutine routine_ = eRoutine::kG;
  nQVPAL100::tVector<u32> counts_;
  u32 countIndex_ = 0xFFFFFFFF;
  u32 configuredIndex_ = 0;
  u32 remaining_ = 0;
  tTapTimeout timeout_;
  std::atomic<u32> cancel_{0};
  u32 timestampOriginPending_ = 0;
  u32 scansRead_ = 0;
  u32 endFlag_ = 0;
  u32 endStopEnabled_ = 0;
  u32 stride_;
  u32 scanLimitOffset_;
  u32 fifoBytes_;
  u32 keepUpGrace_ = 100;
  u32 keepUpReportKind_ = 0;
  u32 keepUpReads_ = 0;
};
}  // namespace nQVTNP100
