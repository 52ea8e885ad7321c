/*
 * Assembles an emulated board and ties it to the platform: a bus target hands out its register
 * windows, and a device node enters it in the device tree. An access runs through a window either
 * to the board's own register methods or, for the calibration and trigger circuits, to the
 * circuit's window once the engines have caught up. The engines and circuits call back through
 * small adapter classes that forward to the board. Shared state is guarded by lock_, which a
 * thread may take again while it holds it. Creation checks the options first and publishes the
 * node last, with inTree_ recording whether it must be withdrawn.
 */
#include "emulator/tBoard.h"

#include "emulator/injectedFaults.h"
#include "emulator/sixteenBitFamily.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tAnalogTriggerCircuit.h"
#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/clock.h"
#include "framework/pal/iDeviceTree.h"
#include "framework/zrk/tMemMappedZRK.h"

namespace nTarnEmu {
using nQVZRK200::tMemMappedZRK;

// A window of the board: the register window (`chip` false) or the timing chip's, each access a
// direct call.
class tBoard::tWindow final : public nQVPAL100::iRegisterWindow {
 public:
  tWindow(tBoard& board, u32 size, bool chip) : board_(board), size_(size), chip_(chip) {}
  u32 getSize() const override { return size_; }
  u16 read16(u32 offset) override { return chip_ ? board_.readZRK(offset) : board_.readBoard(offset); }
  void readRepeated16(u32 offset, u16* out, u32 count) override {
    // The chip test matters because both windows share this class: the same offset in the timing
    // chip's window is a different register and must not drain the AI FIFO.
    if (!chip_ && offset == kAIFIFODataOffset) return board_.readFIFO(out, count);
    iRegisterWindow::readRepeated16(offset, out, count);
  }
  void write16(u32 offset, u16 value) override {
    if (chip_)
      board_.writeZRK(offset, value);
    else
      board_.writeBoard(offset, value);
  }
  void writeRepeated16(u32 offset, const u16* values, u32 count) override {
    // A run of AO codes goes in as one board call; other offsets, and the register window, take
    // the base class's path.
    if (chip_ && offset == tUpdateEngine::tRegisters::kFIFOData) return board_.writeUpdateFIFO(values, count);
    iRegisterWindow::writeRepeated16(offset, values, count);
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
    // The lock spans both the catch-up and the access, so another thread cannot slip a change in
    // between them.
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

// The board as the bus reaches it. The pointers it hands out belong to the board and last as long
// as it does.
class tBoard::tTarget final : public nQVPAL100::iBusTarget {
 public:
  explicit tTarget(tBoard& board) : board_(board) {}
  nQVPAL100::iRegisterWindow* getWindow(u32 index) override {
    if (index == 0) return board_.registerWindow_.get();
    if (index == tMemMappedZRK::kWindowIndex) return board_.zrkWindow_.get();
    if (index == tCalibrationCircuit::tWindowMap::kWindowIndex) return board_.calibrationWindow_.get();
    // Null on a model without an analog trigger, since triggerWindow_ is then left unset; the
    // caller sees the same result as for an unknown index.
    if (index == tAnalogTriggerCircuit::tWindowMap::kWindowIndex) return board_.triggerWindow_.get();
    return nullptr;
  }
  void lock() override { board_.lock_.lock(); }
  void unlock() override { board_.lock_.unlock(); }
  // Until the update engine's next update (the acquisition engine's clocks are not waited for).
  void awaitClock(u64 ns) override {
    nQVPAL100::iClock& clock = nQVPAL100::currentClock();
    u64 next = 0;
    {
      // The board is held for the catch-up alone and let go before the sleep, so other threads can
      // still reach the registers meanwhile.
      std::lock_guard<tBoardLock> guard(board_.lock_);
      board_.advance();
      next = board_.updateEngine_->nextUpdateTime();
    }
    const u64 now = clock.nowNanoseconds();
    // Zero means no update is due, and then the whole of ns is slept. An update that is due
    // already returns at once, which also keeps the subtraction below from wrapping.
    if (next && next <= now) return;
    // With ns at 1000000 and the next update 200000 ns away, the sleep is cut to 200000.
    if (next && next - now < ns) ns = next - now;
    clock.sleepNanoseconds(ns);
  }
  bool setInterruptHandler(u32 line, nQVPAL100::iInterruptHandler* handler) override {
    std::lock_guard<tBoardLock> guard(board_.lock_);
    if (line == 0) {
      board_.interrupt_ = handler;
    } else if (line == kUpdateInterruptLine && board_.options_.model.dacCount) {
      // This line exists only on models with DACs; elsewhere the request is refused. A null
      // handler detaches, as raiseInterrupt tests the pointer before calling.
      board_.updateInterrupt_ = handler;
    } else {
      return false;
    }
    return true;
  }

 private:
  tBoard& board_;
};

// The board as its calibration circuit and its analog-input front end see it.
class tBoard::tAnalogSide final : public iCircuitBoard, public iFrontEndBoard {
 public:
  explicit tAnalogSide(tBoard& board) : board_(board) {}
  f64 userInputVolts(u32 channel) const override { return board_.inputVoltage(channel); }
  f64 userInputVoltsAt(u32 channel, u64 ns) const override { return board_.inputVoltageAt(channel, ns); }
  bool holdsSignal(u32 channel) const override { return board_.holdsSignal(channel); }
  u64 conversionTime() const override { return board_.conversionTime(); }
  f64 referenceVolts() const override { return board_.frontEnd_->channelVolts(kChannelReference); }
  f64 temperatureVolts() const override { return board_.frontEnd_->channelVolts(kChannelTemperature); }
  u16 dacCode(u32 dac) const override { return dac < kMaxDACCount ? board_.dac_[dac] : 0; }  // the board held
  void setReferenceVolts(f64 volts) override { board_.frontEnd_->setReferenceVolts(volts); }
  f64 aoVolts(u32 dac) const override { return board_.aoVoltage(dac); }
  bool isUnipolar() const override { return board_.isUnipolar(); }
  u32 selectedChannel() const override { return board_.selectedInputChannel(); }

 private:
  tBoard& board_;
};

// The board as its acquisition engine sees it (the board held).
class tBoard::tEngineSide final : public iEngineBoard {
 public:
  explicit tEngineSide(tBoard& board) : board_(board) {}
  u32 scanLength() const override { return board_.scanLength(); }
  void restartScan() override {
    board_.calibration_->restartScanMemory();
    board_.frontEnd_->restartScan();
  }
  // A constant input measures the same at any time, so conversion times matter only while at least
  // one input holds a signal.
  bool timesConversions() const override { return board_.signalInputs_ != 0; }
  // The calibration multiplexer's scan memory converts a run at once.
  void convert(u32 count, const u64* times) override {
    u16 codes[kRun];
    // Works in runs that fit the stack buffer: 600 conversions go as 256, 256 and 88.
    while (count > 0) {
      const u32 n = count < kRun ? count : kRun;
      // A refusal leaves count and times at the start of the refused run, so the loop below takes
      // over exactly there.
      if (!board_.calibration_->convertNext(codes, n, times)) break;
      board_.pushConversions(codes, n);
      count -= n;
      // A null times stays null and must not be advanced; it means the conversions carry no times.
      if (times) times += n;
    }
    // One by one through the front end, for whatever the scan memory did not convert. Without
    // times each conversion gets time 0.
    for (; count > 0; --count) {
      ++board_.conversions_;
      board_.pushSample(board_.frontEnd_->convert(times ? *times++ : 0));
    }
  }
  void lose(u64 count) override {
    // Lost conversions still count as made, so conversions_ can exceed the number of samples that
    // ever reached the FIFO.
    board_.conversions_ += count;
    board_.fifo_.lose();
  }
  u32 fifoCount() const override { return board_.fifo_.count(); }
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

// A GUID given in the options wins; otherwise one is built from the device number and product ID,
// so the same board gets the same GUID on each run.
nQVORB100::tGUID guidOf(const tBoardOptions& options) {
  if (!options.device.isNull()) return options.device;
  nQVORB100::tGUID g;
  g.data1 = 0x7A4E0000u | (options.deviceNumber & 0xFFFFu);
  g.data2 = static_cast<u16>(options.model.productID);
  g.data3 = 0x0E30;
  // The device number is split: its low 16 bits sit in data1 and the next 8 in this last byte.
  // Number 0x12345 gives data1 0x7A4E2345 and a last byte of 0x01.
  const u8 tail[8] = {'t', 'a', 'r', 'n', 'e', 'm', 'u', static_cast<u8>(options.deviceNumber >> 16)};
  for (u32 i = 0; i < 8; ++i) g.data4[i] = tail[i];
  return g;
}

// Codes travel as u16 throughout, hence the upper bound of 16.
bool bitsValid(u32 bits) { return bits >= 2 && bits <= 16; }
}  // namespace

tBoardOptions tBoardOptions::forProduct(u32 productID, u32 deviceNumber) {
  tBoardOptions o;
  if (const tBoardModel* m = findBoardModel(productID)) o.model = *m;
  // Set after the copy so that the ID is kept even when no model was found; create then refuses
  // the options for want of a model name.
  o.model.productID = productID;
  o.deviceNumber = deviceNumber;
  return o;
}

// The error string must come in empty, because text already in it counts as a failed check. DAC
// bits are checked only when the model has DACs.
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
  // The constructor is private, so std::make_unique cannot be used here.
  std::unique_ptr<tBoard> board(new tBoard(options));
  // Done before the node enters the tree, so whoever finds the board there sees its reference
  // already set.
  board->aiFrontEnd().setReferenceVolts(onboardReferenceVolts(m.productID, tAIFrontEnd::kDefaultReferenceVolts));
  i32 code = 0;
  nQVPAL100::iDeviceTree::instance().addDeviceNode(board->node_, &code);
  if (code < 0) {
    error = "device number or GUID already in the device tree";
    // Destroys the board just built. inTree_ is still false, so the destructor leaves alone the
    // node that already holds that number or GUID.
    return nullptr;
  }
  board->inTree_ = true;
  return board;
}

// Members are built in the order the class declares them, and later ones rely on it: bus_
// dereferences target_, node_ takes the address of bus_, and both engines take their adapters.
// Keep the declarations in that order.
tBoard::tBoard(const tBoardOptions& options)
    : options_(options),
      registerWindow_(std::make_unique<tWindow>(*this, kRegisterWindowSize, false)),
      zrkWindow_(std::make_unique<tWindow>(*this, kZRKWindowSize, true)),
      target_(std::make_unique<tTarget>(*this)),
      bus_(*target_, locationOf(options)[0], locationOf(options)[1], locationOf(options)[2]),
      node_(options.deviceNumber, options.model.productID, guidOf(options), &bus_),
      analogSide_(std::make_unique<tAnalogSide>(*this)),
      calibration_(std::make_unique<tCalibrationCircuit>(options_.model, options_.adcErrors, options_.dacErrors, lock_,
                                                         *analogSide_)),
      frontEnd_(std::make_unique<tAIFrontEnd>(options_.model, options_.adcErrors, lock_, *calibration_, *analogSide_)),
      inputs_(options.model.aiChannelCount, 0.0),
      signals_(options.model.aiChannelCount),
      fifo_(options.model.aiFIFODepth),
      engineSide_(std::make_unique<tEngineSide>(*this)),
      engine_(std::make_unique<tAcquisitionEngine>(*engineSide_)),
      updateSide_(std::make_unique<tUpdateSide>(*this)),
      updateEngine_(std::make_unique<tUpdateEngine>(*updateSide_, options.model.aoFIFODepth)) {
  // Stores the GUID the node really has, so that deviceGUID() is right even when the options left
  // it null.
  options_.device = node_.getDeviceGUID();
  options_.adcErrors.gain += injectedFaults().aiGain;
  // With zero trigger bits both the circuit and its window stay null, and the code that uses them
  // has to test for that.
  if (options_.model.analogTriggerBits) {
    analogTrigger_ = std::make_unique<tAnalogTriggerCircuit>(options_.model.analogTriggerBits, lock_,
                                                             [this] { return inputVoltage(selected_); });
    // Joins the trigger to the acquisition engine: the circuit's event is passed on as a
    // comparison event.
    analogTrigger_->setEventHook([this] { engine_->comparisonEvent(); });
    triggerWindow_ = std::make_unique<tCircuitWindow>(*this, analogTrigger_->window());
  }
  calibrationWindow_ = std::make_unique<tCircuitWindow>(*this, calibration_->window());
}

tBoard::~tBoard() {
  // The body runs before the members are destroyed, so the node leaves the tree while the bus it
  // points to still exists.
  if (inTree_) nQVPAL100::iDeviceTree::instance().removeDeviceNode(node_);
}

// 16 inputs give one connector, 17 or more give two.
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
  // As in create, the caller must pass an empty error string.
  if (!error.empty()) return false;
  // Cabling connector 1 first makes two slots and leaves slot 0 null, which counts as free.
  if (connectors_.size() <= connector) connectors_.resize(connector + 1);
  // The back references are set before cabled() runs so that it can use them. The slot is filled
  // afterwards, so during that call attachment() does not yet return this one.
  attachment->board_ = this;
  attachment->connector_ = connector;
  attachment->cabled();
  connectors_[connector] = std::move(attachment);
  return true;
}

// The board keeps ownership; the pointer is only lent.
tConnectorAttachment* tBoard::attachment(u32 connector) const {
  std::lock_guard<tBoardLock> guard(lock_);
  return connector < connectors_.size() ? connectors_[connector].get() : nullptr;
}

void tBoard::setFault(tFault fault, bool on) {
  std::lock_guard<tBoardLock> guard(lock_);
  switch (fault) {
    case tFault::kNoDeviceNode: {
      nQVPAL100::iDeviceTree& tree = nQVPAL100::iDeviceTree::instance();
      // Testing inTree_ in both branches makes a repeated switch in the same direction do nothing.
      if (on && inTree_) {
        tree.removeDeviceNode(node_);
        inTree_ = false;
      } else if (!on && !inTree_) {
        i32 code = 0;
        tree.addDeviceNode(node_, &code);
        // Putting the node back can fail, for instance when its number has been taken meanwhile;
        // the board then stays out of the tree and a later call may try again.
        inTree_ = code >= 0;
      }
      return;
    }
    case tFault::kNoBus:
      node_.setBus(on ? nullptr : &bus_);
      return;
  }
}

// Only the records go; DAC codes, registers and the conversion count keep their values.
void tBoard::clearLogs() {
  std::lock_guard<tBoardLock> guard(lock_);
  dacLog_.clear();
  unlogged_ = 0;
  zrkLog_.clear();
  strobeLog_.clear();
  calibration_->clearCaldacLog();
}
}  // namespace nTarnEmu
