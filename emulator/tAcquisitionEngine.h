#pragma once
// The timing chip's hardware-timed acquisition engine of an emulated board (registers in
// tAcquisitionEngineRegisters). It runs on the platform clock: whenever the board is accessed it
// catches up with the time that passed, converting every conversion that fell due into the FIFO in
// order (the FIFO's overflow bit set for a sample that finds it full) and raising the bus interrupt
// while the FIFO holds the threshold. So a test steps it in virtual time and a host runs it in real
// time. The sample and convert timebases are what the selector bank routes to
// "ai/SampleClockTimebase" and "ai/ConvertClockTimebase" (the 20 MHz master timebase where nothing
// is routed), and the start trigger is what it routes to "ai/StartTrigger": an armed acquisition
// whose start-trigger selectors pass the analog comparison event waits for the next event, one whose
// selectors pass a PFI line waits for the line's next rising edge (falling where passed inverted).
// The selectors are read at the arm; a chain of selectors is followed input by input. The engine
// counts master-timebase ticks from its start, so the host can tell when it started.
#include <optional>
#include <vector>

#include "emulator/tClockTicks.h"
#include "emulator/tSelectorBank.h"
#include "framework/zrk/tAcquisitionEngineRegisters.h"

namespace nTarnEmu {
// What one input of a selector carries.
struct tEngineSource {
  enum class tKind : u32 { kNone, kTimebase, kComparisonEvent, kPFI, kSelector };
  tKind kind = tKind::kNone;
  u64 hertz = 0;  // a timebase's rate
  u32 index = 0;  // a PFI line, or the selector (of tEngineRouting::upstream) whose output it is
};

// A selector of the topography and its inputs by position.
struct tEngineSelector {
  u32 selector = 0;
  std::vector<tEngineSource> inputs;
};

// Which selectors feed the engine, and the selectors before them; a board's host fills it from the
// board's topography.
struct tEngineRouting {
  std::optional<tEngineSelector> sampleTimebase;
  std::optional<tEngineSelector> convertTimebase;
  std::optional<tEngineSelector> startTrigger;
  std::vector<tEngineSelector> upstream;
};

// The board as the engine sees it (called with the board held).
class iEngineBoard {
 public:
  virtual ~iEngineBoard() = default;
  virtual u32 scanLength() const = 0;
  virtual void restartScan() = 0;
  // Whether convert wants the times of the conversions (an input holds a signal that they sample).
  virtual bool timesConversions() const = 0;
  // The front end's next `count` conversions into the FIFO, at `times` (platform ns, one for each)
  // where the board times them, else null.
  virtual void convert(u32 count, const u64* times) = 0;
  virtual void lose(u64 count) = 0;     // `count` conversions that found the FIFO full
  virtual u32 fifoCount() const = 0;
  virtual std::optional<tSelectorSetting> selector(u32 index) const = 0;
  virtual void raiseInterrupt() = 0;
};

class tAcquisitionEngine {
 public:
  using tRegisters = nQVZRK200::tAcquisitionEngineRegisters;
  static constexpr u64 kMasterTimebaseHertz = tClockTicks::kMasterTimebaseHertz;
  // Conversions handed to the board at once, at most.
  static constexpr u32 kConversionRun = 4096;

  explicit tAcquisitionEngine(iEngineBoard& board) : board_(board) {}

  void setRouting(const tEngineRouting& routing) { routing_ = routing; }
  u16 read(u32 offset);
  void write(u32 offset, u16 value);
  // Converts what fell due up to the platform clock's now. With a lag limit, the scans whose sample
  // clock came more than `lagLimitNs` before now are lost as a FIFO that was not drained in time
  // loses them (the overflow bit set), so that the engine keeps to its clock where converting
  // costs more time than the clock gives.
  static constexpr u64 kNoLagLimit = ~u64(0);
  void catchUp(u64 lagLimitNs = kNoLagLimit);
  // The analog-trigger circuit counted a comparison event now.
  void comparisonEvent();
  // PFI line `line` changed to `high` now.
  void pfiEdge(u32 line, bool high);

  bool isRunning() const { return state_ == tState::kRunning; }
  // Within catchUp: the interrupt handler it runs may access the board.
  bool isCatchingUp() const { return catching_; }
  bool isArmed() const { return state_ == tState::kWaiting || state_ == tState::kRunning; }
  u64 scansClocked() const { return clocked_; }
  u64 conversions() const { return converted_; }
  // The rates latched at the last arm.
  u64 sampleTimebaseHertz() const { return sampleHz_; }
  u64 convertTimebaseHertz() const { return convertHz_; }

 private:
  enum class tState : u32 { kIdle, kWaiting, kRunning, kDone };
  struct tPassed {
    tEngineSource source;
    bool inverted = false;
  };
  // What the selector passes through its chain as the bank is set now; none where a selector on
  // the way passes nothing.
  std::optional<tPassed> passed(const tEngineSelector& selector) const;
  u64 timebaseOf(const std::optional<tEngineSelector>& selector) const;
  void arm();
  void startAt(u64 t);
  // The times of the next conversion's sample clock and of its entry after it, from the registers.
  void placeConversion();

  iEngineBoard& board_;
  tEngineRouting routing_;
  u32 sampleDivisor_ = 0;
  u32 convertDivisor_ = 0;
  u32 delay_ = 0;
  u32 scanCount_ = 0;
  u32 threshold_ = 0;
  u32 startDelay_ = 0;
  u32 repeat_ = 1;
  u16 scansHighLatch_ = 0;
  u64 elapsedLatch_ = 0;  // the elapsed ticks' upper 32 bits
  tState state_ = tState::kIdle;
  tPassed trigger_;  // what a waiting acquisition waits for
  u64 sampleHz_ = kMasterTimebaseHertz;
  u64 convertHz_ = kMasterTimebaseHertz;
  u64 start_ = 0;    // platform ns of the start
  u64 scan_ = 0;     // the scan being converted
  u32 entry_ = 0;    // its next entry
  u32 length_ = 1;   // entries per scan, latched at the start
  u64 clocked_ = 0;  // sample clocks so far
  u64 converted_ = 0;
  bool catching_ = false;
  // The next conversion's times, stepped along with scan_ and entry_; worked out again from the
  // registers after an arm or a write of a divisor or delay.
  tTickSeries scanClock_;   // from the start: the sample clock of scan_
  tTickSeries entryFirst_;  // from a sample clock: its first entry
  tTickSeries entryClock_;  // from a sample clock: entry_
  std::vector<u64> times_;  // of a run's conversions, where the board times them
  bool placed_ = false;
};
}  // namespace nTarnEmu
