#pragma once
// The user-mode side of a buffered output stream and the stream itself: it holds the task's buffer
// (main buffer size aggregates of the aggregate size in bytes, one 16-bit code per channel each),
// takes the output writer's writes into it and gives its kernel-mode side the aggregates in order.
// With regeneration from the buffer allowed (and the FIFO not holding the whole buffer on the
// board) the kernel-mode side, once it has taken everything written, takes the written aggregates
// again from the first.
//
// A write that finds no room waits while the task runs, reading the progress of the task through
// control 267 of the timing primitive its record names (which also lets the board catch up), as
// the behaviour says: 3 sleeps the sleep time between looks, 4 yields, 2 blocks until the
// kernel-mode side takes aggregates. On the real clock every wait ends as soon as the kernel-mode
// side's takes make room. Before the start a write takes what fits and -50003 for the
// rest. An update that found the FIFO short ends the stream: writes then take nothing and give
// -200290.
//
// Preparation (buffer and links) happens at the runtime's commit and again at control 1; 2 starts
// the stream, 3 stops it, 4 releases the preparation; any other control: -50256. Writes need a
// prepared stream (-50150) and whole aggregates (-50003).
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "framework/pal/tVector.h"
#include "framework/streams/iOutputStream.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVLMSRL100 {
class tBufferOutputStreamKernelModeSupervisor;

inline constexpr i32 kStatusOutputUnderflow = -200290;  // the device ran out of samples

class QV_FRAMEWORK_API tBufferOutputStreamUserModeSupervisor final
    : public nQVMRL110::tSupervisorBase,
      public virtual nQVMSRL100::iOutputStreamPrimitiveSupervisor,
      public virtual nQVMSRL100::iOutputStream {
 public:
  QV_INTERFACE(nQVLMSRL100::tBufferOutputStreamUserModeSupervisor)
  enum eBehavior : u32 { kBlock = 2, kSleep = 3, kYield = 4 };

  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override { prepare(status); }
  void uncommit(nQVMDBG100::tStatus2& status) override { control(4, nullptr, nullptr, status); }
  void finish(nQVMDBG100::tStatus2& status) override { uncommit(status); }
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  nQVMSRL100::iOutputStream* getStream(nQVMDBG100::tStatus2& status) override;
  u32 write(u32 count, u32 channelCount, const void* data, const void* tags, nQVMDBG100::tStatus2& status) override;

  // The kernel-mode side takes up to `aggregates` aggregates into `codes`; returns how many.
  u32 take(u16* codes, u32 aggregates);
  u32 getAggregateCodes() const { return aggregateSize_ / 2; }
  bool isRunning() const { return running_; }
  u64 getAggregatesWritten() const;
  u64 getAggregatesTaken() const;
  // The timing primitive's aggregates produced (control 267); 0 without one.
  u32 readAggregatesProduced(nQVMDBG100::tStatus2& status) const;
  u32 getBehavior() const { return behavior_; }

 private:
  const char* component() const override { return "qvlmsu"; }
  void prepare(nQVMDBG100::tStatus2& status);
  void release();
  void stopRunning();  // wakes a write that waits for room
  bool regenerates() const { return regeneration_ && !onboardOnly_; }
  void waitForRoom(u64 written);
  bool underflowed() const;

  u32 kernelPrimitiveID_ = nQVMRL100::kNoPrimitiveID;
  u32 aggregateSize_ = 2;
  u32 mainBufferSize_ = 0;
  u32 regeneration_ = 1;
  u32 onboardOnly_ = 0;
  u32 producedPrimitiveID_ = nQVMRL100::kNoPrimitiveID;
  u32 producedControlCode_ = 0;
  u32 behavior_ = kSleep;
  u32 sleepTime_ = 1;
  bool prepared_ = false;
  std::atomic<bool> running_{false};
  tBufferOutputStreamKernelModeSupervisor* kernel_ = nullptr;  // while prepared

  mutable std::mutex lock_;
  std::condition_variable taken_;
  nQVPAL100::tVector<u16> buffer_;
  u64 written_ = 0;  // aggregates written since the preparation
  u64 read_ = 0;     // aggregates the kernel-mode side took
};
}  // namespace nQVLMSRL100
