#pragma once
// The analog-trigger circuit of an emulated board: a comparator with two threshold codes of the
// model's code width. Code c stands for 10 V - c * 20 V / 2^bits. Modes 1 and 3 go high above the
// upper threshold and low again below the lower one; modes 0 and 4 go high below the lower and low
// above the upper; mode 2 is high between them. The source is the PFI0 input (source 0) or the
// board's selected analog input (source 1). Every rising output while armed is one comparison event.
// Arming takes the output from the input without counting an event. It serves bus window 3
// (tAnalogTriggerWindow) and shares the board's lock.
#include <functional>
#include <memory>

#include "emulator/tBoardLock.h"
#include "emulator/tCircuitRegisterWindow.h"
#include "framework/pal/iRegisterWindow.h"
#include "framework/supervisors/tAnalogTriggerWindow.h"

namespace nTarnEmu {
struct tAnalogTriggerState {
  bool armed = false;
  u16 mode = 0;
  u16 upperCode = 0;
  u16 lowerCode = 0;
  u16 source = 0;
  u16 channelSelector = 0;
  u16 acFlag = 0;
  bool output = false;
  u64 events = 0;
};

class tAnalogTriggerCircuit {
 public:
  using tWindowMap = nQVMRL110::tAnalogTriggerWindow;
  static constexpr f64 kUpperLimit = 10.0;
  static constexpr f64 kLowerLimit = -10.0;

  // `selectedInput` gives the volts of the board's selected analog input; the lock is the board's.
  tAnalogTriggerCircuit(u32 bits, tBoardLock& lock, std::function<f64()> selectedInput);
  ~tAnalogTriggerCircuit();
  tAnalogTriggerCircuit(const tAnalogTriggerCircuit&) = delete;
  tAnalogTriggerCircuit& operator=(const tAnalogTriggerCircuit&) = delete;

  nQVPAL100::iRegisterWindow& window();
  u32 bits() const { return bits_; }
  // The input voltage code c stands for.
  f64 thresholdVolts(u16 code) const;

  void setPFI0Voltage(f64 volts);
  f64 pfi0Voltage() const;
  // The board tells the circuit when an analog input changed.
  void inputsChanged();
  tAnalogTriggerState state() const;
  // Runs (with the board held) for every comparison event.
  void setEventHook(std::function<void()> hook) { eventHook_ = std::move(hook); }

 private:
  friend class tCircuitRegisterWindow<tAnalogTriggerCircuit>;
  u16 read(u32 offset) const;
  void write(u32 offset, u16 value);
  bool compare(bool previous) const;
  void evaluate(bool countEvent);

  u32 bits_;
  tBoardLock& lock_;
  std::function<f64()> selectedInput_;
  std::unique_ptr<tCircuitRegisterWindow<tAnalogTriggerCircuit>> window_;
  tAnalogTriggerState state_;
  f64 pfi0_ = 0.0;
  std::function<void()> eventHook_;
};
}  // namespace nTarnEmu
