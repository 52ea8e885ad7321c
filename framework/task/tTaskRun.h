#pragma once
// Runs a verified task: its records are already in the task's runtime (the manager applies each
// change as it comes). Commit reserves and commits the runtime, then sends the commit control
// operations through the task's manager (which holds a control for a record until its commit);
// start starts the runtime and sends the start operations; stop sends the stop operations and stops
// the runtime; uncommit sends the uncommit operations, uncommits and unreserves. Each step under an
// error does nothing; the steps of stop and uncommit run on a status of their own each, the first
// error merged into the caller's. Destruction takes down what is still up.
//
// The same runner serves an output task, whose tOutputWriter writes between start and stop.
//
// Reads go to the primitive of the task's first terminal: a buffered input stream (scans stamped at
// the stream's rate from when its acquisition started converting, which for a triggered task is
// the trigger, else from the start's absolute time) or an input stream (stamped by the stream).
// Volts come from each channel's input expression over the raw scans: from a copy of it taken at
// the start, and again after each running change of the task's front end for the scans converted
// from the change on, so that every scan is read in the interval it was converted in.
#include "framework/pal/tSSTimeAbsolute.h"
#include "framework/pal/tVector.h"
#include "framework/task/tTask.h"

namespace nQVMSRL100 {
class iBufferInputStream;
class iInputStream;
}  // namespace nQVMSRL100
namespace nQVLMSRL100 {
class tBufferInputStreamUserModeSupervisor;
}
namespace nQVMSEL200 {
class tInputExpressionCopy;
}
namespace nQVTNR100 {
class tBaseAIScanningFrontEndSupervisor;
}

namespace nQVMTSK100 {
// An input task without a terminal, or whose terminal's primitive serves no stream.
inline constexpr i32 kStatusNoStream = -50004;

class QV_FRAMEWORK_API tTaskRun {
 public:
  explicit tTaskRun(tTask& task) : task_(task) {}
  ~tTaskRun();
  tTaskRun(const tTaskRun&) = delete;
  tTaskRun& operator=(const tTaskRun&) = delete;

  void commit(nQVMDBG100::tStatus2& status);
  void start(nQVMDBG100::tStatus2& status);
  void stop(nQVMDBG100::tStatus2& status);
  void uncommit(nQVMDBG100::tStatus2& status);
  bool isCommitted() const { return committed_; }
  bool isRunning() const { return running_; }

  // Until the next sample clock of the running task, at most `timeoutSeconds`; `isLate` (may be
  // null) tells whether a clock had passed since the last wait (+209792 in the status then).
  void waitForNextSampleClock(f64 timeoutSeconds, u32* isLate, nQVMDBG100::tStatus2& status);

  // Up to `scans` raw scans into `raw` (resized to what they take), waiting at most `timeoutMs`.
  u32 readRaw(u32 scans, u32 timeoutMs, nQVPAL100::tVector<u8>& raw, nQVMDBG100::tStatus2& status);
  // The same scans as volts, channel by channel in task order within each scan.
  u32 readVolts(u32 scans, u32 timeoutMs, nQVPAL100::tVector<f64>& volts, nQVMDBG100::tStatus2& status);
  // Bytes of one raw scan (from the terminal), and the stamps of the last read: the time of its
  // first scan and the interval between scans.
  u32 getScanBytes() const { return scanBytes_; }
  const nQVPAL100::tSSTimeAbsolute& getStartTime() const { return t0_; }
  const nQVPAL100::tSSTimeAbsolute& getSampleInterval() const { return dt_; }
  f64 getSampleIntervalSeconds() const;
  // The absolute time of the start (the origin of the task's scan times).
  const nQVPAL100::tSSTimeAbsolute& getStartedAt() const { return start_; }

  // The volts of `channel` in a raw scan, with the channel's scaling as it is now.
  f64 scaleScan(std::size_t channel, const u8* scan, nQVMDBG100::tStatus2& status) const;

 private:
  // A channel's scaling for the scans from `firstScan` on; without a copy, the channel's own.
  struct tScaling {
    std::size_t channel;
    u64 firstScan;
    nQVMSEL200::tInputExpressionCopy* copy;
  };
  void takeScaling(u64 firstScan, nQVMDBG100::tStatus2& status);
  void takeRunningChanges(nQVMDBG100::tStatus2& status);
  void releaseScalings(bool all);
  // The scaling of `channel` for `scan`; `until` the first later scan another scaling takes.
  const nQVMSEL200::iInputExpression* expressionFor(std::size_t channel, u64 scan, u64& until) const;
  void send(tPhase phase, nQVMDBG100::tStatus2& status);
  void findStream(nQVMDBG100::tStatus2& status);

  tTask& task_;
  bool reserved_ = false;
  bool committed_ = false;
  bool running_ = false;
  nQVMSRL100::iBufferInputStream* buffered_ = nullptr;
  nQVMSRL100::iInputStream* stream_ = nullptr;
  const nQVLMSRL100::tBufferInputStreamUserModeSupervisor* user_ = nullptr;  // behind buffered_
  f64 rate_ = 0.0;
  u32 scanBytes_ = 0;
  u64 delivered_ = 0;  // scans of the buffered stream read since the start
  nQVPAL100::tSSTimeAbsolute start_{};
  u64 startNs_ = 0;  // the start on the platform clock's nanoseconds
  nQVPAL100::tSSTimeAbsolute t0_{};
  nQVPAL100::tSSTimeAbsolute dt_{};
  nQVTNR100::tBaseAIScanningFrontEndSupervisor* frontEnd_ = nullptr;
  std::size_t changesTaken_ = 0;  // of the front end's running changes
  nQVPAL100::tVector<tScaling> scalings_;  // in the order taken
  // readVolts' raw scans, and each channel's scaling while it holds.
  struct tCurrentScaling {
    const nQVMSEL200::iInputExpression* expression;
    u64 until;
  };
  nQVPAL100::tVector<u8> raw_;
  nQVPAL100::tVector<tCurrentScaling> current_;
};
}  // namespace nQVMTSK100
