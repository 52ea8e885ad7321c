#pragma once
// An emulated board: the board's register window (bus window 0) and the timing chip's window (bus
// window 1), served through the platform's register-window seam, with DACs, the AI FIFO and the
// converter's analog model behind them. A board enters its node into the platform device tree when
// it is created and withdraws it when destroyed.
//
// Board register window (16-bit registers, byte offsets):
//   0x18, 0x1A  DAC 0 and DAC 1 data: a write latches the code into the DAC (logged in order)
//   0x1C        AI FIFO data: a read pops the oldest sample (0 when the FIFO is empty); a repeated
//               read pops a run in one access
//   elsewhere   plain storage
// Timing-chip window:
//   0           indirect register number (write)
//   2           indirect register data (write: stores and logs; read: the register)
//   4           AI status (read): bit 8 ADC reset done, 10 FIFO overflow, 11 ADC error, 12 FIFO empty;
//               write 0x0800: acknowledge the ADC error
//   6           AI FIFO count (read): the samples the FIFO holds
//   8           strobes (write, bit n strobe n): 0 and 2 convert one scan, 1 FIFO clear, 3 ADC reset
//   0xC, 0xE    the selector bank's address and data (tSelectorBank)
//   0x10-0x2E   the hardware-timed acquisition engine (tAcquisitionEngine), with its ticks since
//               the start at 0x50-0x54
//   0x30-0x4E   the analog-output update engine with the AO FIFO and latch (tUpdateEngine); it
//               raises interrupt line 1; a repeated write of its FIFO data register pushes a run
//               of codes in one access
//   elsewhere   plain storage
// Every access first lets the engine catch up with the platform clock; the engine raises the bus
// interrupt (the handler runs with the board held).
// Indirect register 13, bits 14 and 15: AI polarity (set: unipolar codes).
// Bus window 2: the calibration circuit (tCalibrationCircuit); bus window 3: the analog-trigger
// circuit (tAnalogTriggerCircuit), on the models that have one.
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "emulator/tAIFIFO.h"
#include "emulator/tAcquisitionEngine.h"
#include "emulator/tAnalogModel.h"
#include "emulator/tBoardLock.h"
#include "emulator/tConnectorAttachment.h"
#include "emulator/tSelectorBank.h"
#include "emulator/tUpdateEngine.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/iRegisterWindow.h"
#include "framework/pal/tBus.h"
#include "framework/pal/tDeviceNode.h"

namespace nTarnEmu {
class tAIFrontEnd;
class tAnalogTriggerCircuit;
class tCalibrationCircuit;

struct tBoardOptions {
  // The board's model parameters; forProduct fills them from the model table.
  tBoardModel model{};
  u32 deviceNumber = 1;
  nQVORB100::tGUID device{};                    // null: derived from the device number
  std::optional<std::array<u32, 3>> busLocation;  // none: {0, device number, 0}
  tConverterErrors dacErrors[kMaxDACCount];
  tConverterErrors adcErrors;
  u32 dacLogLimit = 1u << 20;     // writes beyond it are latched but not logged
  u32 strobeLogLimit = 1u << 16;  // strobes beyond it act but are not logged (a calibration makes millions)

  // Options for a board of that product ID; the model parameters stay zero when it is unknown.
  static tBoardOptions forProduct(u32 productID, u32 deviceNumber = 1);
};

struct tDACWrite {
  u32 dac;
  u16 code;
  u64 update = 0;  // the update engine's update number (from 1); 0 for a write of the data register
  u64 time = 0;    // the update's platform ns; 0 for a write of the data register
  bool operator==(const tDACWrite& o) const { return dac == o.dac && code == o.code; }
};

struct tIndirectWrite {
  u32 reg;
  u16 value;
  bool operator==(const tIndirectWrite& o) const { return reg == o.reg && value == o.value; }
};

enum class tFault {
  kNoDeviceNode,  // the board's node is not in the device tree
  kNoBus,         // the node has no bus
};

class tBoard {
 public:
  // Window offsets.
  static constexpr u32 kDACDataOffset = 0x18;
  static constexpr u32 kAIFIFODataOffset = 0x1C;
  static constexpr u32 kRegisterWindowSize = 0x40;
  static constexpr u32 kZRKWindowSize = 0x60;
  static constexpr u32 kUpdateInterruptLine = tUpdateEngine::tRegisters::kInterruptLine;
  static constexpr u32 kZRKRegisterCount = 128;
  static constexpr u32 kNeverDone = 0xFFFFFFFF;

  // Null with a reason when the options are not a board (unknown model, more DACs than the window
  // holds, bits out of range, device number or GUID already in the device tree).
  static std::unique_ptr<tBoard> create(const tBoardOptions& options, std::string& error);
  ~tBoard();
  tBoard(const tBoard&) = delete;
  tBoard& operator=(const tBoard&) = delete;

  const tBoardModel& model() const { return options_.model; }
  u32 deviceNumber() const { return options_.deviceNumber; }
  const nQVORB100::tGUID& deviceGUID() const { return options_.device; }
  nQVPAL100::tDeviceNode& node() { return node_; }
  nQVPAL100::tBus& bus() { return bus_; }

  // Switches a fault on or off. The bus may be taken away only while no one holds it.
  void setFault(tFault fault, bool on);

  // The caldacs, the calibration multiplexer and their trims (bus window 2).
  tCalibrationCircuit& calibration() { return *calibration_; }
  tBoardLock& mutex() const { return lock_; }
  // The analog-trigger circuit; null on a model without one.
  tAnalogTriggerCircuit* analogTrigger() { return analogTrigger_.get(); }

  // Analog output (what the update engine made by now included).
  u16 dacCode(u32 dac) const;
  f64 aoVoltage(u32 dac) const;
  std::vector<tDACWrite> dacLog() const;
  u64 unloggedDACWrites() const;
  void clearDACLog();
  // Called after each DAC write, with the board held.
  void setDACWriteHook(std::function<void(const tDACWrite&)> hook);

  // Analog input: conversions measure what the front end's scan list names (by default the selected
  // channel's voltage).
  tAIFrontEnd& aiFrontEnd() { return *frontEnd_; }
  void setInputVoltage(u32 channel, f64 volts);
  // A signal on input `channel` in place of a constant: its volts as a function of the seconds
  // since now on the platform clock, which every conversion samples at its own time (until
  // setInputVoltage or another signal replaces it).
  void setInputSignal(u32 channel, std::function<f64(f64 seconds)> volts);
  // What input `channel` presents now, and at `ns` on the platform clock.
  f64 inputVoltage(u32 channel) const;
  f64 inputVoltageAt(u32 channel, u64 ns) const;
  bool holdsSignal(u32 channel) const;
  // Connects a user's reference of `volts` where the board's external calibration measures it: the
  // external-calibration terminals where the board has them; on the 12-bit boards input 8 against
  // the sense input 262, input 0 grounded; elsewhere input 0 against input 8.
  void connectExternalReference(f64 volts);
  void selectInputChannel(u32 channel);
  u32 selectedInputChannel() const;
  const tConverterErrors& adcErrors() const { return options_.adcErrors; }
  const tConverterErrors& dacErrors(u32 dac) const { return options_.dacErrors[dac < kMaxDACCount ? dac : 0]; }
  bool isUnipolar() const;
  // Adds a sample as a conversion would; false (and the overflow flag) when the FIFO is full.
  bool pushFIFOSample(u16 sample);
  u32 fifoCount() const;
  u64 conversionCount() const;
  void injectADCError();
  // AI status reads after an ADC reset strobe before it reports done (kNeverDone: never).
  void setADCResetDelay(u32 statusReads);

  // Timing chip.
  u16 zrkRegister(u32 reg) const;
  std::vector<tIndirectWrite> zrkWriteLog() const;
  std::vector<u32> strobeLog() const;  // strobe register values in order

  // Empties every log of writes the board keeps for tests (DACs, timing chip, strobes, caldacs),
  // for a long run that does not read them.
  void clearLogs();
  // Connectors: one on boards of up to 16 analog inputs, two on the others (inputs from 16 on).
  // What is cabled to them is set up before the board is used and stays until the board goes.
  u32 connectorCount() const;
  // Cables `attachment` to connector `connector`; false with a reason when there is no such
  // connector or something is cabled there already.
  bool cable(u32 connector, std::unique_ptr<tConnectorAttachment> attachment, std::string& error);
  // What is cabled to the connector; null for none.
  tConnectorAttachment* attachment(u32 connector) const;

  // The acquisition engine: which selectors feed it (see tAcquisitionEngine), whether it runs, and
  // its sample clocks and conversions so far (after catching up with the clock).
  void setEngineRouting(const tEngineRouting& routing);
  bool isEngineRunning();
  // Lets the engine catch up, losing the scans more than `lagLimitNs` late as an undrained FIFO
  // does (tAcquisitionEngine::catchUp); whether it runs.
  bool runEngine(u64 lagLimitNs);
  u64 engineScans();
  u64 engineConversions();
  bool hasInterruptHandler() const;

  // The update engine (after catching up with the clock): whether it runs, its updates so far,
  // its divisor, whether an update found the FIFO short, the codes its FIFO holds and when its
  // next update is due.
  struct tUpdateEngineState {
    bool running = false;
    bool underflow = false;
    u64 updates = 0;
    u32 divisor = 0;
    u32 fifoCount = 0;
    u64 nextUpdate = 0;  // platform ns; 0 when none is due
    u64 nextEvent = 0;   // tUpdateEngine::nextEventTime
    bool awaited = false;  // a thread waits in awaitUpdates
  };
  tUpdateEngineState updateEngineState();
  // Blocks on the real clock until the update engine has made `updates` updates (true), stopped, or
  // `timeoutNs` passed. The accesses that make the updates (the board's update thread's) wake it.
  bool awaitUpdates(u64 updates, u64 timeoutNs);
  // Called with the board held after each write of the update engine's registers and when a thread
  // starts to wait in awaitUpdates (null: none): the board's update thread looks again at once.
  void setUpdateEngineListener(std::function<void()> listener);
  // Fault switch: the update engine refuses divisor loads while it runs.
  void setRefuseDivisorChanges(bool on);
  bool hasUpdateInterruptHandler() const;

  // Routing: what the timing chip's selector passes, and whether PFI n drives its line.
  std::optional<tSelectorSetting> selectorSetting(u32 selector) const;
  bool terminalOutputEnabled(u32 pfi) const;
  // The digital level driven onto PFI line `pfi` from outside (low after reset); a change is an
  // edge the acquisition engine's start trigger may wait for.
  void setPFILevel(u32 pfi, bool high);
  bool pfiLevel(u32 pfi) const;

 private:
  class tWindow;
  class tTarget;
  class tAnalogSide;
  class tEngineSide;
  class tUpdateSide;
  class tCircuitWindow;

  explicit tBoard(const tBoardOptions& options);
  u16 readBoard(u32 offset);
  void readFIFO(u16* out, u32 count);  // `count` reads of the FIFO data register
  void writeBoard(u32 offset, u16 value);
  u16 readZRK(u32 offset);
  void writeZRK(u32 offset, u16 value);
  void writeUpdateFIFO(const u16* codes, u32 count);  // `count` writes of the AO FIFO data register
  void convert();
  u32 scanLength() const;  // of the scan memory where it holds entries, else of the front end's list (the lock held)
  bool pushSample(u16 sample);  // pushFIFOSample with the lock held
  void pushConversions(const u16* samples, u32 count);  // conversions in order, the lock held
  u16 aiStatus();
  void advance() const;  // the engines catch up (the lock held)
  // The time of a conversion made now, for the inputs that hold a signal; 0 (the clock unread)
  // while none does (the lock held).
  u64 conversionTime() const;
  void writeDAC(u32 dac, u16 code, u64 update, u64 time);  // the lock held
  void notifyUpdateWaiters() const;  // after a catch-up, the lock held
  void setInput(u32 channel, f64 constant, std::function<f64(f64)> volts);  // empty `volts`: the constant

  tBoardOptions options_;
  mutable tBoardLock lock_;
  std::unique_ptr<tWindow> registerWindow_;
  std::unique_ptr<tWindow> zrkWindow_;
  std::unique_ptr<tTarget> target_;
  nQVPAL100::tBus bus_;
  nQVPAL100::tDeviceNode node_;
  bool inTree_ = false;

  u16 plain_[kRegisterWindowSize / 2] = {};
  u16 dac_[kMaxDACCount] = {};
  std::vector<tDACWrite> dacLog_;
  u64 unlogged_ = 0;
  std::function<void(const tDACWrite&)> dacHook_;

  std::unique_ptr<tAnalogSide> analogSide_;
  std::unique_ptr<tCalibrationCircuit> calibration_;
  std::unique_ptr<tAIFrontEnd> frontEnd_;
  std::unique_ptr<tAnalogTriggerCircuit> analogTrigger_;
  std::vector<f64> inputs_;
  struct tInputSignal {
    std::function<f64(f64)> volts;  // empty: the input holds its constant
    u64 origin = 0;                 // platform ns of its time 0
  };
  std::vector<tInputSignal> signals_;  // by input
  u32 signalInputs_ = 0;               // inputs holding a signal
  u32 selected_ = 0;
  tAIFIFO fifo_;
  bool adcError_ = false;
  u64 conversions_ = 0;
  u32 resetDelay_ = 0;
  u32 resetRemaining_ = 0;

  u16 zrkPlain_[kZRKWindowSize / 2] = {};
  u16 zrk_[kZRKRegisterCount] = {};
  u32 zrkSelected_ = 0;
  std::vector<tIndirectWrite> zrkLog_;
  std::vector<u32> strobeLog_;
  tSelectorBank selectors_;
  u32 pfiLevels_ = 0;  // bit n: PFIn high
  std::unique_ptr<tEngineSide> engineSide_;
  std::unique_ptr<tAcquisitionEngine> engine_;
  nQVPAL100::iInterruptHandler* interrupt_ = nullptr;
  std::unique_ptr<tUpdateSide> updateSide_;
  std::unique_ptr<tUpdateEngine> updateEngine_;
  nQVPAL100::iInterruptHandler* updateInterrupt_ = nullptr;
  std::function<void()> updateListener_;
  // awaitUpdates: its waiters, and a count of the changes of the engine's updates or run that the
  // accesses made while someone waited (under updatesLock_).
  std::atomic<u32> updateWaiters_{0};
  mutable std::mutex updatesLock_;
  mutable std::condition_variable updatesMade_;
  mutable u64 updateChanges_ = 0;
  mutable u64 notifiedUpdates_ = 0;  // the board held
  mutable bool notifiedRunning_ = false;
  std::unique_ptr<tCircuitWindow> calibrationWindow_;
  std::unique_ptr<tCircuitWindow> triggerWindow_;
  std::vector<std::unique_ptr<tConnectorAttachment>> connectors_;
};
}  // namespace nTarnEmu
