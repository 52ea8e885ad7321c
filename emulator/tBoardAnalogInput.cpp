// The board's analog input: its inputs, the FIFO, conversions and the acquisition engine.
#include "emulator/tBoard.h"

#include "emulator/calibrationFamilies.h"
#include "emulator/sixteenBitFamily.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/clock.h"
#include "framework/zrk/tMemMappedZRK.h"

namespace nTarnEmu {
using nQVZRK200::tMemMappedZRK;

void tBoard::setInputVoltage(u32 channel, f64 volts) { setInput(channel, volts, {}); }

// The 0.0 is a placeholder while a signal is held. An empty function would leave the input at a
// constant 0 V.
void tBoard::setInputSignal(u32 channel, std::function<f64(f64 seconds)> volts) {
  setInput(channel, 0.0, std::move(volts));
}

// A channel out of range changes no input, though the circuits are still told to look again.
void tBoard::setInput(u32 channel, f64 constant, std::function<f64(f64)> volts) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();  // what fell due measured the input before
  if (channel < inputs_.size()) {
    tInputSignal& signal = signals_[channel];
    // Keeps the count of inputs with a signal: a signal over a constant adds 1, a signal over a
    // signal 0, and a constant over a signal -1, which unsigned wraparound turns into a plain
    // decrement.
    signalInputs_ += static_cast<bool>(volts) - static_cast<bool>(signal.volts);
    inputs_[channel] = constant;
    signal.volts = std::move(volts);
    // Tests signal.volts because the parameter has just been moved from.
    signal.origin = signal.volts ? nQVPAL100::currentClock().nowNanoseconds() : 0;
  }
  calibration_->sourcesChanged();
  if (analogTrigger_) analogTrigger_->inputsChanged();
}

// The reference is always wired as a difference against a terminal held at 0 V. Where it uses
// ordinary inputs, it replaces any voltage or signal set on them.
void tBoard::connectExternalReference(f64 volts) {
  const u32 productID = model().productID;
  if (hasExternalCalibrationTerminals(productID)) {
    calibration().setExternalCalibrationVolts(volts, 0.0);
  } else if (isTwelveBitFamily(productID)) {
    setInputVoltage(0, 0.0);
    setInputVoltage(8, volts);
    calibration().setSenseVolts(kInputSense, 0.0);
  } else {
    setInputVoltage(0, volts);
    setInputVoltage(8, 0.0);
  }
}

// Reads the clock only for an input that holds a signal. The calls below take the lock again, so
// it has to be re-entrant.
f64 tBoard::inputVoltage(u32 channel) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return inputVoltageAt(channel, holdsSignal(channel) ? nQVPAL100::currentClock().nowNanoseconds() : 0);
}

f64 tBoard::inputVoltageAt(u32 channel, u64 ns) const {
  std::lock_guard<tBoardLock> guard(lock_);
  if (channel >= inputs_.size()) return 0.0;
  const tInputSignal& signal = signals_[channel];
  if (!signal.volts) return inputs_[channel];
  // The signed cast lets a time before the origin come out negative: 500 ns early gives -5e-7 s,
  // not a huge positive number. Half a second after the origin gives 0.5.
  return signal.volts(static_cast<f64>(static_cast<i64>(ns - signal.origin)) * 1e-9);
}

bool tBoard::holdsSignal(u32 channel) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return channel < signals_.size() && signals_[channel].volts;
}

u64 tBoard::conversionTime() const { return signalInputs_ ? nQVPAL100::currentClock().nowNanoseconds() : 0; }

void tBoard::selectInputChannel(u32 channel) {
  std::lock_guard<tBoardLock> guard(lock_);
  if (channel < inputs_.size()) selected_ = channel;
  if (analogTrigger_) analogTrigger_->inputsChanged();
}

u32 tBoard::selectedInputChannel() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return selected_;
}

bool tBoard::isUnipolar() const {
  std::lock_guard<tBoardLock> guard(lock_);
  // Both bits must be set; 0x4000 or 0x8000 alone still reads as bipolar.
  return (zrk_[tMemMappedZRK::kAIConfigRegister] & 0xC000u) == 0xC000u;
}

bool tBoard::pushFIFOSample(u16 sample) {
  std::lock_guard<tBoardLock> guard(lock_);
  return pushSample(sample);
}

// The front end hears only of samples that were stored, not of those a full FIFO refused.
bool tBoard::pushSample(u16 sample) {
  if (!fifo_.push(sample)) return false;
  frontEnd_->onFIFOSample();
  return true;
}

// Without a sample hook, what fits is copied at once and the rest overflows.
void tBoard::pushConversions(const u16* samples, u32 count) {
  // A hook has to run after each sample and see the conversion count of that moment, so the block
  // copy cannot be used.
  if (frontEnd_->hasSampleHook()) {
    for (u32 i = 0; i < count; ++i) {
      ++conversions_;
      pushSample(samples[i]);
    }
    return;
  }
  // Counts the whole run, overflow included: 256 conversions with room for 10 add 256 here but
  // store 10.
  conversions_ += count;
  fifo_.push(samples, count);
}

u32 tBoard::fifoCount() const {
  std::lock_guard<tBoardLock> guard(lock_);
  engine_->catchUp();
  return fifo_.count();
}

void tBoard::setEngineRouting(const tEngineRouting& routing) {
  std::lock_guard<tBoardLock> guard(lock_);
  engine_->setRouting(routing);
}

bool tBoard::isEngineRunning() {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return engine_->isRunning();
}

bool tBoard::runEngine(u64 lagLimitNs) {
  std::lock_guard<tBoardLock> guard(lock_);
  // An interrupt handler runs on the engine's thread with the board held, so it can arrive here in
  // the middle of a catch-up; the test keeps that from starting a nested one.
  if (!engine_->isCatchingUp()) engine_->catchUp(lagLimitNs);
  return engine_->isRunning();
}

u64 tBoard::engineScans() {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return engine_->scansClocked();
}

u64 tBoard::engineConversions() {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  return engine_->conversions();
}

bool tBoard::hasInterruptHandler() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return interrupt_ != nullptr;
}

u64 tBoard::conversionCount() const {
  std::lock_guard<tBoardLock> guard(lock_);
  // The count covers what is due by now, along with strobe conversions and those lost.
  engine_->catchUp();
  return conversions_;
}

void tBoard::injectADCError() {
  std::lock_guard<tBoardLock> guard(lock_);
  adcError_ = true;
}

void tBoard::setADCResetDelay(u32 statusReads) {
  std::lock_guard<tBoardLock> guard(lock_);
  resetDelay_ = statusReads;
}

// A convert strobe converts one scan: of the calibration multiplexer's scan memory where it holds
// entries, else of the front end's scan list (the lock held).
void tBoard::convert() {
  // The length is read once, so a hook that changes the scan list midway does not alter how many
  // conversions this scan makes.
  for (u32 i = 0, n = scanLength(); i < n; ++i) {
    ++conversions_;
    // The time is taken anew for each conversion, so a signal is sampled at a slightly later point
    // for each channel of the scan.
    pushSample(frontEnd_->convert(conversionTime()));
  }
}
u32 tBoard::scanLength() const {
  const u32 n = calibration_->scanMemoryLength();
  return n ? n : frontEnd_->scanLength();
}
}  // namespace nTarnEmu
