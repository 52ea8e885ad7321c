// The board's register window and the timing chip's: what each register does on a read and a write.
#include "emulator/tBoard.h"

#include "emulator/tAIFrontEnd.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "framework/zrk/tZRKHelper.h"

namespace nTarnEmu {
using nQVZRK200::tMemMappedZRK;
using nQVZRK200::tZRKHelper;

// The accesses of an interrupt handler that the engine's catch-up runs leave the engine alone.
void tBoard::advance() const {
  if (!engine_->isCatchingUp()) engine_->catchUp();
  updateEngine_->catchUp();
  // With nobody inside awaitUpdates this costs one atomic load, which is why a waiter has to raise
  // the count before it first looks at the engine.
  if (updateWaiters_.load(std::memory_order_acquire) != 0) notifyUpdateWaiters();
}

u16 tBoard::readBoard(u32 offset) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  // Reading this offset takes data out of the FIFO, so a repeated read is not a repeat of the same
  // sample.
  if (offset == kAIFIFODataOffset) return fifo_.pop();
  // DAC registers lie two bytes apart: kDACDataOffset + 2 is DAC 1. An offset below the first
  // register wraps to a huge number here, and the comparison with kDACDataOffset keeps it out.
  const u32 dac = (offset - kDACDataOffset) / 2;
  if (offset >= kDACDataOffset && dac < options_.model.dacCount) return dac_[dac];
  return plain_[offset / 2];
}

void tBoard::readFIFO(u16* out, u32 count) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  fifo_.pop(out, count);
}

void tBoard::writeBoard(u32 offset, u16 value) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  if (offset == kAIFIFODataOffset) return;  // read-only
  const u32 dac = (offset - kDACDataOffset) / 2;
  if (offset >= kDACDataOffset && dac < options_.model.dacCount) {
    // A write through the register carries update 0 and time 0 into the log.
    writeDAC(dac, value, 0, 0);
    return;
  }
  plain_[offset / 2] = value;
}

// Reading the status moves the ADC reset along: each read before completion uses up one count.
// With a reset delay of 3, three reads show the reset pending and the fourth shows it done. A
// count of kNeverDone is left alone, so that reset stays pending.
u16 tBoard::aiStatus() {
  frontEnd_->onStatusRead();
  u16 status = 0;
  if (resetRemaining_ == 0) {
    status |= tMemMappedZRK::kAIStatusADCResetDone;
  } else if (resetRemaining_ != kNeverDone) {
    --resetRemaining_;
  }
  if (fifo_.overflowed()) status |= tMemMappedZRK::kAIStatusFIFOOverflow;
  if (adcError_) status |= tMemMappedZRK::kAIStatusADCError;
  if (fifo_.count() == 0) status |= tMemMappedZRK::kAIStatusFIFOEmpty;
  return status;
}

u16 tBoard::readZRK(u32 offset) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  // The selectors and the two engines get the first claim on an offset; the switch sees only what
  // none of them serves.
  if (tSelectorBank::serves(offset)) return selectors_.read(offset);
  if (tAcquisitionEngine::tRegisters::serves(offset)) return engine_->read(offset);
  if (tUpdateEngine::tRegisters::serves(offset)) return updateEngine_->read(offset);
  switch (offset) {
    case tMemMappedZRK::kIndirectDataOffset:
      return zrkSelected_ < kZRKRegisterCount ? zrk_[zrkSelected_] : 0;
    case tMemMappedZRK::kAIStatusOffset:
      return aiStatus();
    case tMemMappedZRK::kAIFIFOCountOffset:
      // Held at the register's largest value: 70000 samples read as 65535, where a plain cast
      // would give 4464.
      return static_cast<u16>(fifo_.count() > 0xFFFF ? 0xFFFF : fifo_.count());
    default:
      return zrkPlain_[offset / 2];
  }
}

void tBoard::writeZRK(u32 offset, u16 value) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  if (tSelectorBank::serves(offset)) return selectors_.write(offset, value);
  if (tAcquisitionEngine::tRegisters::serves(offset)) return engine_->write(offset, value);
  if (tUpdateEngine::tRegisters::serves(offset)) {
    updateEngine_->write(offset, value);
    updateEngine_->catchUp();  // an update due now (no start delay) comes at once
    // A write can change when the engine is next due, so the listener is called after the
    // catch-up, when the state is up to date.
    if (updateListener_) updateListener_();
    return;
  }
  switch (offset) {
    case tMemMappedZRK::kIndirectNumberOffset:
      // Stored unchecked; the range is tested when the data register is accessed, where a number
      // out of range reads 0 and its writes are dropped unlogged.
      zrkSelected_ = value;
      return;
    case tMemMappedZRK::kIndirectDataOffset:
      if (zrkSelected_ < kZRKRegisterCount) {
        zrk_[zrkSelected_] = value;
        zrkLog_.push_back({zrkSelected_, value});
      }
      return;
    case tMemMappedZRK::kAIStatusOffset:
      if (value & tMemMappedZRK::kAcknowledgeADCError) adcError_ = false;
      return;
    case tMemMappedZRK::kStrobeOffset:
      if (strobeLog_.size() < options_.strobeLogLimit) strobeLog_.push_back(value);
      // The bits are served in this order, so one value with both the clear and a convert bit
      // empties the FIFO and then converts. Both convert bits together make two conversions.
      if (value & (1u << tZRKHelper::kStrobeAIFIFOClear)) fifo_.clear();
      if (value & (1u << tZRKHelper::kStrobeADCReset)) resetRemaining_ = resetDelay_;
      if (value & (1u << tZRKHelper::kStrobeAIConvert)) convert();
      if (value & (1u << tZRKHelper::kStrobeAIConvertAlternate)) convert();
      return;
    default:
      zrkPlain_[offset / 2] = value;
  }
}

void tBoard::writeUpdateFIFO(const u16* codes, u32 count) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  // The catch-up before the push serves the updates already due from the codes the FIFO held; the
  // one after it serves what is due with the new codes in place.
  updateEngine_->push(codes, count);
  updateEngine_->catchUp();
  if (updateListener_) updateListener_();
}

std::optional<tSelectorSetting> tBoard::selectorSetting(u32 selector) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return selectors_.selector(selector);
}

bool tBoard::terminalOutputEnabled(u32 pfi) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return selectors_.outputEnabled(pfi);
}

void tBoard::setPFILevel(u32 pfi, bool high) {
  if (pfi >= nQVMRU220::tSelectorBankRegisters::kOutputEnableLines) return;
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  const u32 bit = 1u << pfi;
  // Setting the level a line already has is no edge, so the engine is not told.
  if (((pfiLevels_ & bit) != 0) == high) return;
  pfiLevels_ ^= bit;
  engine_->pfiEdge(pfi, high);
}

bool tBoard::pfiLevel(u32 pfi) const {
  std::lock_guard<tBoardLock> guard(lock_);
  // The range test comes first and keeps the shift within the word.
  return pfi < nQVMRU220::tSelectorBankRegisters::kOutputEnableLines && (pfiLevels_ >> pfi) & 1u;
}

u16 tBoard::zrkRegister(u32 reg) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return reg < kZRKRegisterCount ? zrk_[reg] : 0;
}

std::vector<tIndirectWrite> tBoard::zrkWriteLog() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return zrkLog_;
}

std::vector<u32> tBoard::strobeLog() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return strobeLog_;
}
}  // namespace nTarnEmu
