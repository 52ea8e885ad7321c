#pragma once
// What an emulated board's DACs receive while an output task runs, taken from the board's DAC
// writes as they happen: a row per update of the update engine (every DAC of the row updated at
// once) and per on-demand write of the task's channels, each row holding every watched DAC's code
// after it and the volts that code gives (the board's calibration included, unipolar or bipolar as
// the DAC is set at the write). A DAC that a row does not write keeps its code from the row before.
// A board that another host serves is watched from the writes its server reports (feed).
#include <atomic>
#include <mutex>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/mrl/iServedOutputs.h"

namespace nQVMHST100 {
class tDACWatch {
 public:
  struct tValue {
    u16 code;  // the DAC's bits of what its register received
    f64 volts;
  };
  struct tRow {
    u64 update;  // the update engine's number; 0 for an on-demand write
    u64 time;    // platform ns
  };

  // Watches DACs `dacs` of `board` (the row's columns in that order) until the end.
  tDACWatch(nTarnEmu::tBoard& board, std::vector<u32> dacs);
  // Watches DACs `dacs` of a served board, from code 0 until the writes fed say otherwise.
  explicit tDACWatch(std::vector<u32> dacs);
  ~tDACWatch();
  tDACWatch(const tDACWatch&) = delete;
  tDACWatch& operator=(const tDACWatch&) = delete;

  // The writes a served board's DACs received, in order.
  void feed(const std::vector<nQVMRL110::tServedDACWrite>& writes);
  // Ends the row being filled: the next write starts a new one.
  void endRow();
  // Moves the rows completed so far to `rows` and their values (a column each, row by row) to
  // `values`, which were emptied; with `all`, the row being filled too.
  void take(std::vector<tRow>& rows, std::vector<tValue>& values, bool all = false);
  // The rows completed so far, taken or not.
  u64 completed() const { return completed_.load(std::memory_order_acquire); }

 private:
  void received(u32 dac, u64 update, u64 time, const tValue& value);
  void closeRow();                          // lock_ held
  tValue valueOf(u32 dac, u16 code) const;  // the board held

  nTarnEmu::tBoard* board_;  // none for a served board
  const std::vector<u32> dacs_;
  std::mutex lock_;
  std::vector<tRow> rows_;
  std::vector<tValue> values_;  // of rows_, a column each
  std::vector<tValue> last_;    // each column's value after the rows so far
  std::vector<bool> written_;  // the columns the open row wrote
  bool open_ = false;
  tRow row_{};
  std::atomic<u64> completed_{0};
};
}  // namespace nQVMHST100
