#include "emulator/tBoard.h"

#include <algorithm>

#include "emulator/calibrationFamilies.h"
#include "emulator/injectedFaults.h"
#include "emulator/sixteenBitFamily.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tBoardModel.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/iDeviceTree.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "framework/zrk/tZRKHelper.h"

namespace nTarnEmu {
using nQVZRK200::tMemMappedZRK;
using nQVZRK200::tZRKHelper;

// A window of the board: the register window (`chip` false) or the timing chip's, each access a
// direct call.
class tBoard::tWindow final : public nQVPAL100::iRegisterWindow {
 public:
  tWindow(tBoard& board, u32 size, bool chip) : board_(board), size_(size), chip_(chip) {}
  u32 getSize() const override { return size_; }
  u16 read16(u32 offset) override { return chip_ ? board_.readZRK(offset) : board_.readBoard(offset); }
  void write16(u32 offset, u16 value) override {
    if (chip_)
      board_.writeZRK(offset, value);
    else
      board_.writeBoard(offset, value);
  }

 private:
  tBoard& board_;
  u32 size_;
  bool chip_;
};

// A circuit's window (calibration, analog trigger): each access lets the engine catch up first, so
// that what changes applies from now on.
class tBoard::tCircuitWindow final : public nQVPAL100::iRegisterWindow {
 public:
  tCircuitWindow(tBoard& board, nQVPAL100::iRegisterWindow& inner) : board_(board), inner_(inner) {}
  u32 getSize() const override { return inner_.getSize(); }
  u16 read16(u32 offset) override {
    std::lock_guard<tBoardLock> guard(board_.lock_);
    board_.advance();
    return inner_.read16(offset);
  }
  void write16(u32 offset, u16 value) override {
    std::lock_guard<tBoardLock> guard(board_.lock_);
    board_.advance();
    inner_.write16(offset, value);
  }

 private:
  tBoard& board_;
  nQVPAL100::iRegisterWindow& inner_;
};

class tBoard::tTarget final : public nQVPAL100::iBusTarget {
 public:
  explicit tTarget(tBoard& board) : board_(board) {}
  nQVPAL100::iRegisterWindow* getWindow(u32 index) override {
    if (index == 0) return board_.registerWindow_.get();
    if (index == tMemMappedZRK::kWindowIndex) return board_.zrkWindow_.get();
    if (index == tCalibrationCircuit::tWindowMap::kWindowIndex) return board_.calibrationWindow_.get();
    if (index == tAnalogTriggerCircuit::tWindowMap::kWindowIndex) return board_.triggerWindow_.get();
    return nullptr;
  }
  void lock() override { board_.lock_.lock(); }
  void unlock() override { board_.lock_.unlock(); }
  bool setInterruptHandler(u32 line, nQVPAL100::iInterruptHandler* handler) override {
    std::lock_guard<tBoardLock> guard(board_.lock_);
    if (line == 0) {
      board_.interrupt_ = handler;
    } else if (line == kUpdateInterruptLine && board_.options_.model.dacCount) {
      board_.updateInterrupt_ = handler;
    } else {
      return false;
    }
    return true;
  }

 private:
  tBoard& board_;
};

// The board as its calibration circuit sees it.
class tBoard::tCircuitSide final : public iCircuitBoard {
 public:
  explicit tCircuitSide(tBoard& board) : board_(board) {}
  f64 userInputVolts(u32 channel) const override { return board_.inputVoltage(channel); }
  f64 referenceVolts() const override { return board_.frontEnd_->channelVolts(kChannelReference); }
  f64 temperatureVolts() const override { return board_.frontEnd_->channelVolts(kChannelTemperature); }
  u16 dacCode(u32 dac) const override { return dac < kMaxDACCount ? board_.dac_[dac] : 0; }  // the board held
  void setReferenceVolts(f64 volts) override { board_.frontEnd_->setReferenceVolts(volts); }

 private:
  tBoard& board_;
};

// The board as its acquisition engine sees it (the board held).
class tBoard::tEngineSide final : public iEngineBoard {
 public:
  explicit tEngineSide(tBoard& board) : board_(board) {}
  // The calibration multiplexer's scan memory where it holds entries, else the front end's list.
  u32 scanLength() const override {
    const u32 n = board_.calibration_->scanMemoryLength();
    return n ? n : board_.frontEnd_->scanLength();
  }
  void restartScan() override {
    board_.calibration_->restartScanMemory();
    board_.frontEnd_->restartScan();
  }
  // The calibration multiplexer's scan memory converts a run at once.
  void convert(u32 count) override {
    u16 codes[kRun];
    while (count > 0) {
      const u32 n = count < kRun ? count : kRun;
      if (!board_.calibration_->convertNext(codes, n)) break;
      board_.pushConversions(codes, n);
      count -= n;
    }
    for (; count > 0; --count) {
      ++board_.conversions_;
      board_.pushSample(board_.frontEnd_->convert());
    }
  }
  u32 fifoCount() const override { return board_.fifoCount_; }
  std::optional<tSelectorSetting> selector(u32 index) const override { return board_.selectors_.selector(index); }
  void raiseInterrupt() override {
    if (board_.interrupt_) board_.interrupt_->onInterrupt();
  }

 private:
  static constexpr u32 kRun = 256;
  tBoard& board_;
};

// The board as its update engine sees it (the board held).
class tBoard::tUpdateSide final : public iUpdateBoard {
 public:
  explicit tUpdateSide(tBoard& board) : board_(board) {}
  u32 dacCount() const override { return board_.options_.model.dacCount; }
  void writeDAC(u32 dac, u16 code, u64 update, u64 time) override { board_.writeDAC(dac, code, update, time); }
  void raiseInterrupt() override {
    if (board_.updateInterrupt_) board_.updateInterrupt_->onInterrupt();
  }

 private:
  tBoard& board_;
};

namespace {
std::array<u32, 3> locationOf(const tBoardOptions& options) {
  return options.busLocation ? *options.busLocation : std::array<u32, 3>{0, options.deviceNumber, 0};
}

nQVORB100::tGUID guidOf(const tBoardOptions& options) {
  if (!options.device.isNull()) return options.device;
  nQVORB100::tGUID g;
  g.data1 = 0x7A4E0000u | (options.deviceNumber & 0xFFFFu);
  g.data2 = static_cast<u16>(options.model.productID);
  g.data3 = 0x0E30;
  const u8 tail[8] = {'t', 'a', 'r', 'n', 'e', 'm', 'u', static_cast<u8>(options.deviceNumber >> 16)};
  for (u32 i = 0; i < 8; ++i) g.data4[i] = tail[i];
  return g;
}

bool bitsValid(u32 bits) { return bits >= 2 && bits <= 16; }
}  // namespace

tBoardOptions tBoardOptions::forProduct(u32 productID, u32 deviceNumber) {
  tBoardOptions o;
  if (const tBoardModel* m = findBoardModel(productID)) o.model = *m;
  o.model.productID = productID;
  o.deviceNumber = deviceNumber;
  return o;
}

std::unique_ptr<tBoard> tBoard::create(const tBoardOptions& options, std::string& error) {
  const tBoardModel& m = options.model;
  if (!m.modelName) {
    error = "no emulated model has this product ID";
  } else if (m.dacCount > kMaxDACCount) {
    error = "the register window holds two DACs at most";
  } else if ((m.dacCount != 0 && !bitsValid(m.dacBits)) || !bitsValid(m.adcBits)) {
    error = "converter bits out of range";
  } else if (m.aiChannelCount == 0 || m.aiFIFODepth == 0) {
    error = "a board has AI channels and a FIFO";
  }
  if (!error.empty()) return nullptr;
  std::unique_ptr<tBoard> board(new tBoard(options));
  board->aiFrontEnd().setReferenceVolts(onboardReferenceVolts(m.productID, tAIFrontEnd::kDefaultReferenceVolts));
  i32 code = 0;
  nQVPAL100::iDeviceTree::instance().addDeviceNode(board->node_, &code);
  if (code < 0) {
    error = "device number or GUID already in the device tree";
    return nullptr;
  }
  board->inTree_ = true;
  return board;
}

tBoard::tBoard(const tBoardOptions& options)
    : options_(options),
      registerWindow_(std::make_unique<tWindow>(*this, kRegisterWindowSize, false)),
      zrkWindow_(std::make_unique<tWindow>(*this, kZRKWindowSize, true)),
      target_(std::make_unique<tTarget>(*this)),
      bus_(*target_, locationOf(options)[0], locationOf(options)[1], locationOf(options)[2]),
      node_(options.deviceNumber, options.model.productID, guidOf(options), &bus_),
      frontEnd_(std::make_unique<tAIFrontEnd>(*this)),
      circuitSide_(std::make_unique<tCircuitSide>(*this)),
      calibration_(std::make_unique<tCalibrationCircuit>(options_.model, options_.adcErrors, options_.dacErrors, lock_,
                                                         *circuitSide_)),
      inputs_(options.model.aiChannelCount, 0.0),
      fifo_(options.model.aiFIFODepth, 0),
      engineSide_(std::make_unique<tEngineSide>(*this)),
      engine_(std::make_unique<tAcquisitionEngine>(*engineSide_)),
      updateSide_(std::make_unique<tUpdateSide>(*this)),
      updateEngine_(std::make_unique<tUpdateEngine>(*updateSide_, options.model.aoFIFODepth)) {
  options_.device = node_.getDeviceGUID();
  options_.adcErrors.gain += injectedFaults().aiGain;
  if (options_.model.analogTriggerBits) {
    analogTrigger_ = std::make_unique<tAnalogTriggerCircuit>(options_.model.analogTriggerBits, lock_,
                                                             [this] { return inputs_[selected_]; });
    analogTrigger_->setEventHook([this] { engine_->comparisonEvent(); });
    triggerWindow_ = std::make_unique<tCircuitWindow>(*this, analogTrigger_->window());
  }
  calibrationWindow_ = std::make_unique<tCircuitWindow>(*this, calibration_->window());
}

tBoard::~tBoard() {
  if (inTree_) nQVPAL100::iDeviceTree::instance().removeDeviceNode(node_);
}

u32 tBoard::connectorCount() const { return options_.model.aiChannelCount > 16 ? 2 : 1; }

bool tBoard::cable(u32 connector, std::unique_ptr<tConnectorAttachment> attachment, std::string& error) {
  std::lock_guard<tBoardLock> guard(lock_);
  if (!attachment) {
    error = "nothing to cable";
  } else if (connector >= connectorCount()) {
    error = std::string("a ") + options_.model.modelName + " has no connector " + std::to_string(connector);
  } else if (connector < connectors_.size() && connectors_[connector]) {
    error = "connector " + std::to_string(connector) + " is taken";
  }
  if (!error.empty()) return false;
  if (connectors_.size() <= connector) connectors_.resize(connector + 1);
  attachment->board_ = this;
  attachment->connector_ = connector;
  attachment->cabled();
  connectors_[connector] = std::move(attachment);
  return true;
}

tConnectorAttachment* tBoard::attachment(u32 connector) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return connector < connectors_.size() ? connectors_[connector].get() : nullptr;
}

void tBoard::setFault(tFault fault, bool on) {
  std::lock_guard<tBoardLock> guard(lock_);
  switch (fault) {
    case tFault::kNoDeviceNode: {
      nQVPAL100::iDeviceTree& tree = nQVPAL100::iDeviceTree::instance();
      if (on && inTree_) {
        tree.removeDeviceNode(node_);
        inTree_ = false;
      } else if (!on && !inTree_) {
        i32 code = 0;
        tree.addDeviceNode(node_, &code);
        inTree_ = code >= 0;
      }
      return;
    }
    case tFault::kNoBus:
      node_.setBus(on ? nullptr : &bus_);
      return;
  }
}

// -- board register window --

// The accesses of an interrupt handler that the engine's catch-up runs leave the engine alone.
void tBoard::advance() const {
  if (!engine_->isCatchingUp()) engine_->catchUp();
  updateEngine_->catchUp();
}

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

u16 tBoard::readBoard(u32 offset) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  if (offset == kAIFIFODataOffset) {
    if (fifoCount_ == 0) return 0;
    const u16 sample = fifo_[fifoHead_];
    fifoHead_ = fifoHead_ + 1 == fifo_.size() ? 0 : fifoHead_ + 1;
    --fifoCount_;
    return sample;
  }
  const u32 dac = (offset - kDACDataOffset) / 2;
  if (offset >= kDACDataOffset && dac < options_.model.dacCount) return dac_[dac];
  return plain_[offset / 2];
}

void tBoard::writeBoard(u32 offset, u16 value) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  if (offset == kAIFIFODataOffset) return;  // read-only
  const u32 dac = (offset - kDACDataOffset) / 2;
  if (offset >= kDACDataOffset && dac < options_.model.dacCount) {
    writeDAC(dac, value, 0, 0);
    return;
  }
  plain_[offset / 2] = value;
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

// -- analog input --

void tBoard::setInputVoltage(u32 channel, f64 volts) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();  // what fell due measured the voltage before
  if (channel < inputs_.size()) inputs_[channel] = volts;
  calibration_->sourcesChanged();
  if (analogTrigger_) analogTrigger_->inputsChanged();
}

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

f64 tBoard::inputVoltage(u32 channel) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return channel < inputs_.size() ? inputs_[channel] : 0.0;
}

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
  return (zrk_[tMemMappedZRK::kAIConfigRegister] & 0xC000u) == 0xC000u;
}

bool tBoard::pushFIFOSample(u16 sample) {
  std::lock_guard<tBoardLock> guard(lock_);
  return pushSample(sample);
}

bool tBoard::pushSample(u16 sample) {
  if (fifoCount_ >= fifo_.size()) {
    overflow_ = true;
    return false;
  }
  const u32 tail = fifoHead_ + fifoCount_;
  fifo_[tail >= fifo_.size() ? tail - fifo_.size() : tail] = sample;
  ++fifoCount_;
  frontEnd_->onFIFOSample();
  return true;
}

// Without a sample hook, what fits is copied at once and the rest overflows.
void tBoard::pushConversions(const u16* samples, u32 count) {
  if (frontEnd_->hasSampleHook()) {
    for (u32 i = 0; i < count; ++i) {
      ++conversions_;
      pushSample(samples[i]);
    }
    return;
  }
  conversions_ += count;
  const u32 depth = static_cast<u32>(fifo_.size());
  const u32 taken = count < depth - fifoCount_ ? count : depth - fifoCount_;
  if (taken < count) overflow_ = true;
  u32 tail = fifoHead_ + fifoCount_;
  if (tail >= depth) tail -= depth;
  const u32 first = taken < depth - tail ? taken : depth - tail;
  std::copy(samples, samples + first, fifo_.begin() + tail);
  std::copy(samples + first, samples + taken, fifo_.begin());
  fifoCount_ += taken;
}

u32 tBoard::fifoCount() const {
  std::lock_guard<tBoardLock> guard(lock_);
  engine_->catchUp();
  return fifoCount_;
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

bool tBoard::hasInterruptHandler() const {
  std::lock_guard<tBoardLock> guard(lock_);
  return interrupt_ != nullptr;
}

u64 tBoard::conversionCount() const {
  std::lock_guard<tBoardLock> guard(lock_);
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
  for (u32 i = 0, n = engineSide_->scanLength(); i < n; ++i) {
    ++conversions_;
    pushSample(frontEnd_->convert());
  }
}

u16 tBoard::aiStatus() {
  frontEnd_->onStatusRead();
  u16 status = 0;
  if (resetRemaining_ == 0) {
    status |= tMemMappedZRK::kAIStatusADCResetDone;
  } else if (resetRemaining_ != kNeverDone) {
    --resetRemaining_;
  }
  if (overflow_) status |= tMemMappedZRK::kAIStatusFIFOOverflow;
  if (adcError_) status |= tMemMappedZRK::kAIStatusADCError;
  if (fifoCount_ == 0) status |= tMemMappedZRK::kAIStatusFIFOEmpty;
  return status;
}

// -- timing chip --

u16 tBoard::readZRK(u32 offset) {
  std::lock_guard<tBoardLock> guard(lock_);
  advance();
  if (tSelectorBank::serves(offset)) return selectors_.read(offset);
  if (tAcquisitionEngine::tRegisters::serves(offset)) return engine_->read(offset);
  if (tUpdateEngine::tRegisters::serves(offset)) return updateEngine_->read(offset);
  switch (offset) {
    case tMemMappedZRK::kIndirectDataOffset:
      return zrkSelected_ < kZRKRegisterCount ? zrk_[zrkSelected_] : 0;
    case tMemMappedZRK::kAIStatusOffset:
      return aiStatus();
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
    return;
  }
  switch (offset) {
    case tMemMappedZRK::kIndirectNumberOffset:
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
      if (value & (1u << tZRKHelper::kStrobeAIFIFOClear)) {
        fifoHead_ = fifoCount_ = 0;
        overflow_ = false;
      }
      if (value & (1u << tZRKHelper::kStrobeADCReset)) resetRemaining_ = resetDelay_;
      if (value & (1u << tZRKHelper::kStrobeAIConvert)) convert();
      if (value & (1u << tZRKHelper::kStrobeAIConvertAlternate)) convert();
      return;
    default:
      zrkPlain_[offset / 2] = value;
  }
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
  if (((pfiLevels_ & bit) != 0) == high) return;
  pfiLevels_ ^= bit;
  engine_->pfiEdge(pfi, high);
}

bool tBoard::pfiLevel(u32 pfi) const {
  std::lock_guard<tBoardLock> guard(lock_);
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

void tBoard::clearLogs() {
  std::lock_guard<tBoardLock> guard(lock_);
  dacLog_.clear();
  unlogged_ = 0;
  zrkLog_.clear();
  strobeLog_.clear();
  calibration_->clearCaldacLog();
}
}  // namespace nTarnEmu
