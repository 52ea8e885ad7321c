// The board's analog output: its DACs, their log and the update engine's state.
#include "emulator/tBoard.h"

#include "emulator/injectedFaults.h"
#include "emulator/tCalibrationCircuit.h"

namespace nTarnEmu {
void tBoard::writeDAC(u32 dac, u16 code, u64 update, u64 time) {
  code = static_cast<u16>(code + injectedFaults().aoCode);
  dac_[dac] = code;
  calibration_->sourcesChanged();
  const tDACWrite w{dac, code, update, time};
  if (dacLog_.size() < options_.dacLogLimit) {
    dacLog_.push_back(w);
  } else {
    ++unlogged_;
  }
  if (dacHook_) dacHook_(w);
}

u16 tBoard::dacCode(u32 dac) const {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return dac < kMaxDACCount ? dac_[dac] : 0;
}

f64 tBoard::aoVoltage(u32 dac) const {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  const tBoardModel& m = options_.model;
  if (dac >= m.dacCount) return 0.0;
  return calibration_->aoVolts(dac, dac_[dac], options_.dacErrors[dac]);
}

std::vector<tDACWrite> tBoard::dacLog() const {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return dacLog_;
}

u64 tBoard::unloggedDACWrites() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return unlogged_;
}

void tBoard::clearDACLog() {
  std::lock_guard<tBoardLock> guard(lock_);
  dacLog_.clear();
  unlogged_ = 0;
}

void tBoard::setDACWriteHook(std::function<void(const tDACWrite&)> hook) {
  std::lock_guard<tBoardLock> guard(lock_);
  dacHook_ = std::move(hook);
}

tBoard::tUpdateEngineState tBoard::updateEngineState() {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  tUpdateEngineState s;
  s.running = updateEngine_->isRunning();
  s.underflow = updateEngine_->underflowed();
  s.updates = updateEngine_->updates();
  s.divisor = updateEngine_->divisor();
  s.fifoCount = updateEngine_->fifoCount();
  s.nextUpdate = updateEngine_->nextUpdateTime();
  return s;
}

void tBoard::setRefuseDivisorChanges(bool on) {
  std::lock_guard<tBoardLock> guard(lock_);
  updateEngine_->setRefuseDivisorChanges(on);
}

bool tBoard::hasUpdateInterruptHandler() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return updateInterrupt_ != nullptr;
}
}  // namespace nTarnEmu
