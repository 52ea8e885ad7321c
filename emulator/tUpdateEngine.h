#pragma once
// The timing chip's analog-output update engine of an emulated board, with the board's AO FIFO and
// update latch (registers in tUpdateEngineRegisters). Like the acquisition engine it runs on the
// platform clock: whenever the board is accessed it catches up with the time that passed, making
// every update that fell due in order, so a test steps it in virtual time and a host runs it in
// real time.
#include <vector>

#include "emulator/tClockTicks.h"
#include "framework/zrk/tUpdateEngineRegisters.h"

namespace nTarnEmu {
// The board as the update engine sees it (called with the board held).
class iUpdateBoard {
 public:
  virtual ~iUpdateBoard() = default;
  virtual u32 dacCount() const = 0;
  // `update` counts from 1; `time` is the update's platform ns.
  virtual void writeDAC(u32 dac, u16 code, u64 update, u64 time) = 0;
  virtual void raiseInterrupt() = 0;
};

class tUpdateEngine {
 public:
  using tRegisters = nQVZRK200::tUpdateEngineRegisters;

  tUpdateEngine(iUpdateBoard& board, u32 fifoDepth) : board_(board), depth_(fifoDepth) {}

  u16 read(u32 offset);
  void write(u32 offset, u16 value);
  // Makes the updates that fell due up to the platform clock's now.
  void catchUp();
  // `count` writes of the FIFO data register in order.
  void push(const u16* codes, u32 count);

  // A fault switch for tests: divisor loads while running are refused (kDivisorRefused).
  void setRefuseDivisorChanges(bool on) { refuseChanges_ = on; }

  bool isRunning() const { return state_ == tState::kRunning; }
  bool underflowed() const { return underflow_; }
  u64 updates() const { return updates_; }
  u32 divisor() const { return divisor_; }
  u32 fifoCount() const { return static_cast<u32>(fifo_.size() - head_); }
  u32 fifoDepth() const { return depth_; }
  // Platform ns of the next update; 0 when none is due.
  u64 nextUpdateTime() const;
  // Platform ns of the next update that raises the interrupt, ends the run, takes a new divisor or
  // finds the FIFO short (the updates before it change nothing but the DACs); 0 when none is due,
  // kNoEvent when the run goes on without one (regenerating with no update count).
  static constexpr u64 kNoEvent = ~u64(0);
  u64 nextEventTime() const;

 private:
  enum class tState : u32 { kIdle, kRunning, kDone };
  u32 listLength() const;
  bool latchMode() const { return depth_ == 0 || (config_ & tRegisters::kLatch); }
  void arm();
  void loadDivisor();
  void update();  // one update at the next update's time
  bool takeAggregate(u16* codes, u32 n);
  bool wantsData() const;
  u64 updateTime(u64 ahead) const;  // platform ns of the update `ahead` updates on (1: the next)
  void push(u16 code);

  iUpdateBoard& board_;
  u32 depth_;
  u32 divisor_ = 0;
  u32 divisorWritten_ = 0;
  u32 pending_ = 0;  // a divisor to take at the next update; 0 for none
  u32 startDelay_ = 0;
  u32 count_ = 0;
  u16 config_ = 0;
  u16 dacList_ = 0;
  u16 threshold_ = 0;
  bool underflow_ = false;
  bool refused_ = false;
  bool refuseChanges_ = false;
  tState state_ = tState::kIdle;
  u64 segmentStart_ = 0;  // platform ns of update number segmentIndex_ (counting from 0)
  u64 segmentIndex_ = 0;
  u64 updates_ = 0;
  u16 updatesHighLatch_ = 0;
  std::vector<u16> fifo_;  // codes from head_ on are held
  size_t head_ = 0;
  size_t regenerate_ = 0;  // the read position when regenerating
  std::vector<u16> latch_;
  bool latchFull_ = false;
  bool catching_ = false;
};
}  // namespace nTarnEmu
