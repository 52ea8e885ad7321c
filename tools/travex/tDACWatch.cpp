/*
 * Gathers the board's single DAC writes into rows holding a value for each watched DAC. The
 * constructor puts a hook on the board, the hook fills the open row, and a closed row goes to
 * buffers that take() hands over. The hook, endRow() and take() share this state under lock_.
 */
#include "tools/travex/tDACWatch.h"

#include <algorithm>

#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/clock.h"

namespace nTravex {
// The mask keeps the low dacBits bits of a code: 12 bits give 0x0FFF.
tDACWatch::tDACWatch(nTarnEmu::tBoard& board, std::vector<u32> dacs)
    : board_(board), dacs_(std::move(dacs)), mask_(static_cast<u16>((1u << board.model().dacBits) - 1u)),
      written_(dacs_.size(), false) {
  std::lock_guard<nTarnEmu::tBoardLock> guard(board_.mutex());
  // Seeds each column, so a row closed early has a value for a DAC not written yet.
  for (u32 dac : dacs_) last_.push_back(valueOf(dac, board_.dacCode(dac)));
  board_.setDACWriteHook([this](const nTarnEmu::tDACWrite& w) { received(w); });
}

tDACWatch::~tDACWatch() { board_.setDACWriteHook(nullptr); }

void tDACWatch::received(const nTarnEmu::tDACWrite& w) {
  const auto at = std::find(dacs_.begin(), dacs_.end(), w.dac);
  if (at == dacs_.end()) return;
  const std::size_t column = static_cast<std::size_t>(at - dacs_.begin());
  std::lock_guard<std::mutex> guard(lock_);
  // A write of a column the row has, or of another update, starts the next row.
  if (open_ && (written_[column] || w.update != row_.update)) closeRow();
  if (!open_) {
    open_ = true;
    // A write with update 0 is stamped with the current clock instead of its own time.
    row_ = {w.update, w.update ? w.time : nQVPAL100::currentClock().nowNanoseconds()};
  }
  last_[column] = valueOf(w.dac, w.code);
  written_[column] = true;
  if (std::find(written_.begin(), written_.end(), false) == written_.end()) closeRow();
}

void tDACWatch::closeRow() {
  rows_.push_back(row_);
  // last_ is not reset between rows, so an unwritten column repeats its previous value.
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
  return {static_cast<u16>(code & mask_), board_.calibration().aoVolts(dac, code, board_.dacErrors(dac))};
}

void tDACWatch::take(std::vector<tRow>& rows, std::vector<tValue>& values, bool all) {
  std::lock_guard<std::mutex> guard(lock_);
  if (all && open_) closeRow();
  rows.swap(rows_);
  values.swap(values_);
  // The swap brought in the caller's old contents, which must not count as new rows.
  rows_.clear();
  values_.clear();
}
}  // namespace nTravex
