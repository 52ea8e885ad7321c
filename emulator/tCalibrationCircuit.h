#pragma once
// The calibration circuit of an emulated board: the caldacs 20 to 55 on their serial bus, the
// calibration multiplexer that measures one input node against another through the programmable-
// gain amplifier, and the trims they apply to the converters. It serves bus window 2 and shares the
// board's lock.
//
// Caldacs (code 0 .. 2^width - 1, power-on code mid-scale, each trim zero at mid-scale and rising
// with its code, but for 39/49):
//   20, 21  AI gain, coarse and fine (relative)
//   22, 23  AI pregain offset, coarse and fine (volts at the input; 22 is 12 bits wide on the boards
//           with the self-calibrating converter, 8 bits elsewhere)
//   24, 25  AI postgain offset, coarse and fine (volts at the converter)
//   32, 33  AI unipolar offset, coarse and fine (volts at the converter, unipolar ranges only)
//   36/46   AO linearity of output 0/1 (the step between the codes either side of the most
//           significant bit, in LSB), or a fine offset on the boards whose DACs have no linearity trim
//   37/47   AO gain of output 0/1, coarse; 38/48 fine
//   39/49   AO offset of output 0/1 (volts), falling with its code: at code 0 the output of code 0
//           stays above ground, where a unipolar loopback reads it
//   260     is not a caldac: the multiplexer node that caldac 37 drives (-10 V at code 0, 12.8 codes
//           per volt), the stimulus of boards without analog output
// The other caldacs are stored and have no effect. The 16-bit family trims 20 and 24 in steps of its
// own and has an onboard reference of its own (sixteenBitFamily.h), as have the 756x, XT50, 12-bit
// and XT3 boards, whose inputs 262 and 300 may differ too (calibrationFamilies.h).
//
// Multiplexer input codes: 0 .. n-1 the user channels, 256 AO ground, 257 AI ground, 260 the caldac
// node, 261 the onboard reference, 262 and 263 the sense inputs, 264 the temperature sensor (0.5 V
// plus 10 mV per degree Celsius), 300 and 301 the loopback of each AO output; others read 0 V.
// An entry measures (positive - negative) on a range of +-high (bipolar) or 0 .. high (unipolar):
//   converter volts = (input + pregain offset) * 10 / high + postgain offset [+ unipolar offset]
//   code = converter volts * (1 + gain error) / 10 * 2^(bits - 1) (bipolar) or 2^bits (unipolar),
//          plus the noise, rounded and clamped
// The board's ADC errors join the pregain offset and the gain error, its DAC errors the AO trims.
// With the AO ground reference switched on, the loopbacks measure each output against the middle of
// its range (0 V bipolar, half of full scale unipolar).
//
// Window 2 serves the register map of tCalibrationWindow; a preset is logged as a latch of the
// mid-scale code.
// While the scan memory holds entries, every conversion measures the next one of them in turn. The
// noiseless code of each entry is kept until a caldac, an input, a DAC, the reference or another
// setting of the circuit changes: a conversion costs its noise and its rounding. An entry on a user
// input that holds a signal keeps the rest of its sum, and each conversion adds the signal's volts
// at the conversion's time. The board's family is looked up once, when the circuit is made.
//
// The circuit sees the board around it only through iCircuitBoard.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "emulator/tAnalogModel.h"
#include "emulator/tBoardLock.h"
#include "emulator/tCircuitRegisterWindow.h"
#include "framework/pal/iRegisterWindow.h"
#include "framework/supervisors/tCalibrationWindow.h"

namespace nTarnEmu {
// What the calibration circuit reads of the board it sits on, and the onboard reference it sets
// when the factory's errors are applied. The board tells the circuit (sourcesChanged) whenever one
// of these values changes.
class iCircuitBoard {
 public:
  virtual f64 userInputVolts(u32 channel) const = 0;  // now
  virtual f64 userInputVoltsAt(u32 channel, u64 ns) const = 0;
  virtual bool holdsSignal(u32 channel) const = 0;  // the user input's volts follow a signal
  virtual f64 referenceVolts() const = 0;
  virtual f64 temperatureVolts() const = 0;  // the sensor's 10 mV per degree, without its offset
  virtual u16 dacCode(u32 dac) const = 0;
  virtual void setReferenceVolts(f64 volts) = 0;

 protected:
  ~iCircuitBoard() = default;
};

enum tCalibrationInput : u32 {
  kInputAOGround = 256,
  kInputAIGround = 257,
  kInputCaldacNode = 260,
  kInputReference = 261,
  kInputSense = 262,
  kInputSense2 = 263,
  kInputTemperature = 264,
  kInputAOLoopback0 = 300,
  kInputAOLoopback1 = 301,
};

struct tCalibrationScanEntry {
  u32 positive = kInputAIGround;
  u32 negative = kInputAIGround;
  f64 rangeHigh = 10.0;  // volts; 0: the model's full scale
  bool unipolar = false;
  bool operator==(const tCalibrationScanEntry& o) const {
    return positive == o.positive && negative == o.negative && rangeHigh == o.rangeHigh && unipolar == o.unipolar;
  }
};

struct tCaldacWrite {
  u32 caldac;
  u16 code;
  bool operator==(const tCaldacWrite& o) const { return caldac == o.caldac && code == o.code; }
};

// The amounts by which an emulated board leaves the factory mis-calibrated (applyFactoryErrors).
struct tFactoryErrors {
  static constexpr f64 kReferenceVolts = 4.99;
  static constexpr f64 kAIGain = 0.0025;
  static constexpr f64 kAIPregainOffset = 0.6e-3;
  static constexpr f64 kAIPostgainOffset = -2.0e-3;
  static constexpr f64 kAIUnipolarOffset = 3.0e-3;
  static constexpr f64 kAOGain[2] = {0.003, -0.002};
  static constexpr f64 kAOOffset[2] = {2.0e-3, -1.5e-3};
  static constexpr f64 kAOLinearityLSB[2] = {0.4, -0.3};
};

class tCalibrationCircuit {
 public:
  static constexpr u32 kFirstCaldac = 20;
  static constexpr u32 kLastCaldac = 55;
  using tWindowMap = nQVMRL110::tCalibrationWindow;

  // Trim per code away from mid-scale.
  static constexpr f64 kAIGainCoarse = 4.0e-5;
  static constexpr f64 kAIGainFine = 2.5e-6;
  static constexpr f64 kAIPregainCoarse8 = 20e-6;
  static constexpr f64 kAIPregainCoarse12 = 1.25e-6;
  static constexpr f64 kAIPregainFine = 1.25e-6;
  static constexpr f64 kAIPostgainCoarse = 1.2e-3;
  static constexpr f64 kAIPostgainFine = 75e-6;
  static constexpr f64 kAIUnipolarCoarse = 0.6e-3;
  static constexpr f64 kAIUnipolarFine = 37.5e-6;
  static constexpr f64 kAOGainCoarse = 4.0e-5;
  static constexpr f64 kAOGainFine = 2.5e-6;
  static constexpr f64 kAOOffsetCoarse = 40e-6;
  static constexpr f64 kAOOffsetFine = 2.5e-6;
  static constexpr f64 kAOLinearityLSB = 0.02;

  // `model`, the errors and the lock belong to the board, which outlives the circuit.
  tCalibrationCircuit(const tBoardModel& model, const tConverterErrors& adcErrors,
                      const tConverterErrors (&dacErrors)[kMaxDACCount], tBoardLock& lock,
                      iCircuitBoard& board);
  ~tCalibrationCircuit();
  tCalibrationCircuit(const tCalibrationCircuit&) = delete;
  tCalibrationCircuit& operator=(const tCalibrationCircuit&) = delete;

  nQVPAL100::iRegisterWindow& window();

  // Caldacs. A number outside 20 .. 55 has width 0 and code 0; setting it does nothing.
  u32 caldacWidth(u32 caldac) const;
  u16 caldacCode(u32 caldac) const;
  // Latches the low `width` bits, as a write through the window does (logged).
  void setCaldac(u32 caldac, u16 code);
  std::vector<tCaldacWrite> caldacLog() const;
  void clearCaldacLog();
  // Latches through the window that named no caldac.
  u64 droppedCaldacWrites() const;
  // Every caldac back to mid-scale (not logged).
  void resetCaldacs();

  // The factory's mis-calibration (tFactoryErrors) on top of the board's converter errors, and the
  // onboard reference of tFactoryErrors; without it the trims are zero at mid-scale.
  void applyFactoryErrors();
  // Noise of up to one LSB (triangular, mean 0) on every conversion of the scan memory; seed 0: none.
  void setNoise(u64 seed);
  void setSenseVolts(u32 input, f64 volts);
  // The user's reference on the external-calibration terminals (inputs 301 and 300) of the boards
  // that have them in place of AO loopbacks (sixteenBitFamily.h).
  void setExternalCalibrationVolts(f64 positive, f64 negative);

  std::vector<tCalibrationScanEntry> scanList() const;
  void setScanList(std::vector<tCalibrationScanEntry> entries);
  bool isDACUnipolar(u32 dac) const;
  bool isGroundReferenceOn() const;

  // The volts an input node presents now.
  f64 inputVolts(u32 input) const;
  // The code an entry converts to now, without noise.
  f64 idealCode(const tCalibrationScanEntry& entry) const;

  // For the board: the next conversion of the scan memory (false: the memory is empty), with the
  // board's lock held, made at `ns` on the platform clock; and the output of a DAC holding `code`.
  bool convertNext(u16& code, u64 ns);
  // The next `count` conversions (false: the memory is empty), the board's lock held, made at
  // `times` (one for each; null where no input holds a signal).
  bool convertNext(u16* codes, u32 count, const u64* times);
  // The conversion of entry k (< scanMemoryLength) at `ns` without moving on (the board's lock held).
  void convertEntry(u32 k, u16& code, u64 ns);
  // Entries of the scan memory, and a restart at its first (the board's lock held).
  u32 scanMemoryLength() const { return static_cast<u32>(entries_.size()); }
  void restartScanMemory() {
    position_ = 0;
    converted_ = 0;
  }
  f64 aoVolts(u32 dac, u16 code, const tConverterErrors& errors) const;
  // For the board: one of the values of iCircuitBoard changed.
  void sourcesChanged() { version_.fetch_add(1, std::memory_order_release); }

 private:
  friend class tCircuitRegisterWindow<tCalibrationCircuit>;
  u16 read(u32 offset);
  void write(u32 offset, u16 value);
  f64 trim(u32 caldac, f64 perCode) const;
  // An entry's code from the volts between its inputs:
  //   ((input + pregain) * scale + postgain + unipolar) * gain / fullScale * codes
  struct tCodeLine {
    f64 pregain, scale, postgain, unipolar, gain, fullScale, codes;
    f64 at(f64 input) const { return ((input + pregain) * scale + postgain + unipolar) * gain / fullScale * codes; }
  };
  tCodeLine codeLine(const tCalibrationScanEntry& entry) const;
  f64 noise() {
    if (noiseNext_ == kNoiseBatch) drawNoise();
    return noiseBatch_[noiseNext_++];
  }
  void drawNoise();  // the next batch, from its first draw on
  // The scan memory changed: every entry's code is to be worked out again.
  void entriesChanged();

  const tBoardModel& model_;
  const tConverterErrors& adcErrors_;
  const tConverterErrors (&dacErrors_)[kMaxDACCount];
  tBoardLock& lock_;
  iCircuitBoard& board_;
  // The family, found once: each caldac's own trim per code (0: the common one), the postgain
  // factor on a unipolar range, and whether the AO inputs are external terminals and caldacs 36/46
  // trim linearity (else a fine offset).
  f64 familyStep_[kLastCaldac - kFirstCaldac + 1] = {};
  f64 unipolarPostgainScale_ = 1.0;
  bool externalTerminals_ = false;
  bool linearityTrim_ = true;
  std::unique_ptr<tCircuitRegisterWindow<tCalibrationCircuit>> window_;
  u16 caldacs_[kLastCaldac - kFirstCaldac + 1] = {};
  std::vector<tCaldacWrite> log_;
  u64 dropped_ = 0;
  u32 selected_ = 0;
  bool lastDropped_ = false;

  bool factory_ = false;
  u64 noiseState_ = 0;
  static constexpr u32 kNoiseBatch = 64;
  f64 noiseBatch_[kNoiseBatch] = {};  // the next draws, from noiseNext_ on
  u32 noiseNext_ = kNoiseBatch;
  f64 sense_[2] = {0.0, 0.0};
  f64 terminals_[2] = {0.0, 0.0};  // inputs 300 and 301

  std::vector<tCalibrationScanEntry> entries_;
  struct tIdealCode {
    f64 code;
    u64 version;   // of the circuit when worked out; 0: not yet
    i32 low;       // the entry's lowest and highest code, as integers
    i32 high;
    bool sampled;  // an input holds a signal: sampledCode gives the code
  };
  // What an entry on a signal adds at each conversion: its line, the volts of its inputs that hold
  // constants, and each input that holds a signal (-1: none).
  struct tSampledEntry {
    tCodeLine line;
    f64 constantVolts;
    f64 extra;  // codes added to the line's
    i32 positive;
    i32 negative;
  };
  // Entry k's noiseless code, worked out again where the circuit changed since.
  const tIdealCode& ideal(u32 k, u64 version);
  // The noiseless code of a sampled entry at `ns`.
  f64 sampledCode(u32 k, u64 ns) const;
  std::vector<tIdealCode> idealCodes_;  // of each entry
  std::vector<tSampledEntry> sampled_;  // of each entry, where its tIdealCode is sampled
  std::atomic<u64> version_{1};      // moves on with every change a code depends on
  u32 position_ = 0;
  u64 converted_ = 0;      // conversions of the scan memory since its restart
  u64 replacedAfter_ = 0;  // converted_ at the last replace
  tCalibrationScanEntry pending_;
  u32 pendingMicrovolts_ = 0;
  u16 aoPolarity_ = 0;
  u16 groundReference_ = 0;
};
}  // namespace nTarnEmu
