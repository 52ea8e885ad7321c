/*
 * Emulates a comparator with memory whose output follows an input voltage while armed. Input
 * changes and register writes both end in evaluate, which compares against the previous output;
 * only input changes can count an event and run the hook. Register access, input changes and state
 * reads take the board's lock, so the hook runs with it held.
 */
#include "emulator/tAnalogTriggerCircuit.h"

#include <mutex>
#include <utility>

#include "emulator/injectedFaults.h"

namespace nTarnEmu {
using tGuard = std::lock_guard<tBoardLock>;

tAnalogTriggerCircuit::tAnalogTriggerCircuit(u32 bits, tBoardLock& lock, std::function<f64()> selectedInput)
    : bits_(bits),
      lock_(lock),
      selectedInput_(std::move(selectedInput)),
      window_(std::make_unique<tCircuitRegisterWindow<tAnalogTriggerCircuit>>(*this)) {}

tAnalogTriggerCircuit::~tAnalogTriggerCircuit() = default;

nQVPAL100::iRegisterWindow& tAnalogTriggerCircuit::window() { return *window_; }

f64 tAnalogTriggerCircuit::thresholdVolts(u16 code) const {
  // Codes run downwards: in 12 bits code 0 is 10 V and code 1024 is 10 - 1024 * 20 / 4096 = 5 V,
  // so the higher threshold has the smaller code.
  return kUpperLimit - code * (kUpperLimit - kLowerLimit) / static_cast<f64>(u64(1) << bits_);
}

void tAnalogTriggerCircuit::setPFI0Voltage(f64 volts) {
  tGuard g(lock_);
  pfi0_ = volts;
  evaluate(true);
}

f64 tAnalogTriggerCircuit::pfi0Voltage() const {
  tGuard g(lock_);
  return pfi0_;
}

void tAnalogTriggerCircuit::inputsChanged() {
  tGuard g(lock_);
  // With PFI0 as the source, a change on an analog input cannot move the output.
  if (state_.source == 1) evaluate(true);
}

tAnalogTriggerState tAnalogTriggerCircuit::state() const {
  tGuard g(lock_);
  return state_;
}

bool tAnalogTriggerCircuit::compare(bool previous) const {
  // The injected fault swaps the two inputs; flipping one bit is enough because write keeps the
  // source at 0 or 1.
  const u16 source = injectedFaults().triggerSource ? state_.source ^ 1 : state_.source;
  const f64 v = source == 1 ? selectedInput_() : pfi0_;
  const f64 upper = thresholdVolts(state_.upperCode);
  const f64 lower = thresholdVolts(state_.lowerCode);
  switch (state_.mode) {
    case 1:
    case 3:
      if (v > upper) return true;
      if (v < lower) return false;
      // Between the thresholds the output holds, so noise around one of them gives no further
      // events. With thresholds of 1 V and -1 V, an input going 1.2, 0.5, 1.2 rises once; it must
      // fall below -1 V before it can rise again.
      return previous;
    case 0:
    case 4:
      if (v < lower) return true;
      if (v > upper) return false;
      return previous;
    case 2:
      // Needs no memory; a voltage equal to either threshold counts as outside.
      return v > lower && v < upper;
    default:
      return false;
  }
}

void tAnalogTriggerCircuit::evaluate(bool countEvent) {
  if (!state_.armed) return;
  const bool next = compare(state_.output);
  const bool event = countEvent && next && !state_.output;
  // Stored before the hook runs, so that an evaluation started from the hook does not count the
  // same rise again.
  state_.output = next;
  if (event) {
    ++state_.events;
    if (eventHook_) eventHook_();
  }
}

u16 tAnalogTriggerCircuit::read(u32 offset) const {
  tGuard g(lock_);
  switch (offset) {
    case tWindowMap::kMode: return state_.mode;
    case tWindowMap::kUpperCode: return state_.upperCode;
    case tWindowMap::kLowerCode: return state_.lowerCode;
    case tWindowMap::kSource: return state_.source;
    case tWindowMap::kChannelSelector: return state_.channelSelector;
    case tWindowMap::kACFlag: return state_.acFlag;
    case tWindowMap::kControl:
      return static_cast<u16>((state_.armed ? tWindowMap::kArmed : 0) | (state_.output ? tWindowMap::kOutputHigh : 0));
    case tWindowMap::kEventsLow: return static_cast<u16>(state_.events);
    case tWindowMap::kEventsHigh: return static_cast<u16>(state_.events >> 16);
    default: return 0;
  }
}

void tAnalogTriggerCircuit::write(u32 offset, u16 value) {
  tGuard g(lock_);
  // Shifted in 32 bits so that a width of 16 gives the mask 0xFFFF.
  const u16 codeMask = static_cast<u16>((u32(1) << bits_) - 1);
  switch (offset) {
    case tWindowMap::kMode: state_.mode = value; break;
    case tWindowMap::kUpperCode: state_.upperCode = static_cast<u16>(value & codeMask); break;
    case tWindowMap::kLowerCode: state_.lowerCode = static_cast<u16>(value & codeMask); break;
    case tWindowMap::kSource: state_.source = static_cast<u16>(value & 1); break;
    case tWindowMap::kChannelSelector: state_.channelSelector = value; break;
    case tWindowMap::kACFlag: state_.acFlag = value; break;
    case tWindowMap::kControl:
      // Any value other than kArm disarms.
      state_.armed = value == tWindowMap::kArm;
      state_.output = false;
      // Comparing from a low output makes an input between the thresholds start low in the modes
      // with memory. An input already past its threshold starts high and must drop before a rise
      // can count.
      if (state_.armed) state_.output = compare(false);
      return;
    // A write of any value clears the whole count, not just its low half.
    case tWindowMap::kEventsLow: state_.events = 0; return;
    default: return;
  }
  // A changed setting can move the output, but that is not a comparison event.
  evaluate(false);
}
}  // namespace nTarnEmu
