/*
 * Gathers single DAC writes into rows that hold a value for each watched DAC. Writes arrive from
 * the board's hook or through feed, and both paths end in received, which decides where a row
 * starts and ends. endRow and take close or collect rows from the caller's side, sharing the row
 * state with received under lock_.
 */
#include "framework/host/tDACWatch.h"

#include <algorithm>

#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/clock.h"

namespace nQVMHST100 {
tDACWatch::tDACWatch(nTarnEmu::tBoard& board, std::vector<u32> dacs)
    : board_(&board), dacs_(std::move(dacs)), written_(dacs_.size(), false) {
  // The board is held across both steps so that no write falls between reading the starting codes
  // and setting the hook.
  std::lock_guard<nTarnEmu::tBoardLock> guard(board_->mutex());
  for (u32 dac : dacs_) last_.push_back(valueOf(dac, board_->dacCode(dac)));
  board_->setDACWriteHook(
      [this](const nTarnEmu::tDACWrite& w) { received(w.dac, w.update, w.time, valueOf(w.dac, w.code)); });
}

tDACWatch::tDACWatch(std::vector<u32> dacs)
    : board_(nullptr), dacs_(std::move(dacs)), last_(dacs_.size(), tValue{0, 0.0}), written_(dacs_.size(), false) {}

tDACWatch::~tDACWatch() {
  // The hook captures `this`, so it has to be gone before the members are.
  if (board_) board_->setDACWriteHook(nullptr);
}

void tDACWatch::feed(const std::vector<nQVMRL110::tServedDACWrite>& writes) {
  for (const nQVMRL110::tServedDACWrite& w : writes)
    received(w.dac, w.update, w.time, {static_cast<u16>(w.code), w.volts});
}

// With DACs 0 and 1 watched, writes to 0, 0 and 1 in one update make two rows: the repeated 0
// closes the first, and 1 completes the second. Writes to other DACs are ignored.
void tDACWatch::received(u32 dac, u64 update, u64 time, const tValue& value) {
  const auto at = std::find(dacs_.begin(), dacs_.end(), dac);
  if (at == dacs_.end()) return;
  const std::size_t column = static_cast<std::size_t>(at - dacs_.begin());
  std::lock_guard<std::mutex> guard(lock_);
  // A write of a column the row has, or of another update, starts the next row.
  if (open_ && (written_[column] || update != row_.update)) closeRow();
  if (!open_) {
    open_ = true;
    // An on-demand write (update 0) is stamped with the platform clock, not with the time passed
    // in.
    row_ = {update, update ? time : nQVPAL100::currentClock().nowNanoseconds()};
  }
  last_[column] = value;
  written_[column] = true;
  if (std::find(written_.begin(), written_.end(), false) == written_.end()) closeRow();
}

void tDACWatch::closeRow() {
  rows_.push_back(row_);
  values_.insert(values_.end(), last_.begin(), last_.end());
  std::fill(written_.begin(), written_.end(), false);
  open_ = false;
  completed_.fetch_add(1, std::memory_order_release);
}

void tDACWatch::endRow() {
  std::lock_guard<std::mutex> guard(lock_);
  if (open_) closeRow();
}

tDACWatch::tValue tDACWatch::valueOf(u32 dac, u16 code) const {
  // 12 DAC bits give the mask 0xFFF. The volts are computed from the unmasked code.
  const u16 mask = static_cast<u16>((1u << board_->model().dacBits) - 1u);
  return {static_cast<u16>(code & mask), board_->calibration().aoVolts(dac, code, board_->dacErrors(dac))};
}

void tDACWatch::take(std::vector<tRow>& rows, std::vector<tValue>& values, bool all) {
  std::lock_guard<std::mutex> guard(lock_);
  if (all && open_) closeRow();
  // Swapping hands the rows over without copying; what the caller's vectors held before is then
  // cleared.
  rows.swap(rows_);
  values.swap(values_);
  rows_.clear();
  values_.clear();
}
}  // namespace nQVMHST100
