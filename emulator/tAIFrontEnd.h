#pragma once
// The analog-input front end of an emulated board: what each conversion measures. A scan list (set
// by a test or the host) names the channel and the input range of each conversion in turn, and a
// convert strobe converts one whole scan; an empty list converts the board's selected channel over
// the model's full range. Codes come from the
// channel's voltage through the range and the board's ADC offset and gain errors, in the polarity
// the timing chip selects; a channel that holds a signal is sampled at each conversion's time on
// the platform clock. Besides the user channels there are internal ones: ground, the onboard
// reference, the loopback of each DAC output and the temperature sensor (10 mV per degree Celsius).
//
// The front end also watches the FIFO for the kernel companion (a hook runs on every sample that
// lands in it) and can give each AI status read a duration on the platform clock, so that deadlines
// of code polling the status pass in virtual time.
//
// The front end sees the board around it only through iFrontEndBoard and the calibration circuit.
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "emulator/tAnalogModel.h"
#include "emulator/tBoardLock.h"

namespace nTarnEmu {
class tCalibrationCircuit;

// What the front end reads of the board it sits on; each call takes the board's lock.
class iFrontEndBoard {
 public:
  virtual f64 userInputVolts(u32 channel) const = 0;  // now
  virtual f64 userInputVoltsAt(u32 channel, u64 ns) const = 0;
  // The platform ns of a conversion made now where an input holds a signal, else 0 (with the
  // board's lock held).
  virtual u64 conversionTime() const = 0;
  virtual f64 aoVolts(u32 dac) const = 0;
  virtual bool isUnipolar() const = 0;
  virtual u32 selectedChannel() const = 0;

 protected:
  ~iFrontEndBoard() = default;
};

enum tInternalChannel : u32 {
  kChannelGround = 0x1000,
  kChannelReference = 0x1001,
  kChannelAOLoopback0 = 0x1002,
  kChannelAOLoopback1 = 0x1003,
  kChannelTemperature = 0x1004,
};

struct tScanEntry {
  u32 channel;       // a user channel or a tInternalChannel
  f64 rangeVolts;    // bipolar: +-rangeVolts, unipolar: 0 .. rangeVolts; 0: the model's full scale
};

class tAIFrontEnd {
 public:
  static constexpr f64 kDefaultReferenceVolts = 5.0;
  static constexpr f64 kDefaultTemperatureCelsius = 25.0;
  static constexpr f64 kTemperatureVoltsPerDegree = 0.01;

  // The model, the errors, the lock and the circuit belong to the board, which outlives the front end.
  tAIFrontEnd(const tBoardModel& model, const tConverterErrors& adcErrors, tBoardLock& lock,
              tCalibrationCircuit& circuit, iFrontEndBoard& board)
      : model_(model), adcErrors_(adcErrors), boardLock_(lock), circuit_(circuit), board_(board) {}
  tAIFrontEnd(const tAIFrontEnd&) = delete;
  tAIFrontEnd& operator=(const tAIFrontEnd&) = delete;

  // Replaces the scan list; the next conversion measures its first entry.
  void setScanList(std::vector<tScanEntry> entries);
  std::vector<tScanEntry> scanList() const;
  // Entries of one scan (1 with an empty list).
  u32 scanLength() const;
  void restartScan();

  void setReferenceVolts(f64 volts);
  void setTemperatureCelsius(f64 celsius);
  // The voltage a channel presents now (0 for a channel the board does not have).
  f64 channelVolts(u32 channel) const;
  // The code a conversion of `entry` gives now.
  u16 codeOf(const tScanEntry& entry) const;
  f64 voltsOfCode(u16 code, const tScanEntry& entry) const;

  // The next conversion of the scan list (advancing it), made at `ns` on the platform clock.
  u16 convert(u64 ns);
  // Entries of one scan of the board: of the calibration multiplexer's scan memory where it holds
  // entries, else of this list.
  u32 boardScanLength() const;
  // One whole scan of the board, entry by entry, made now, for a transfer that bypasses the FIFO;
  // the scan positions are left as they were.
  void convertScan(u16* out) const;

  // Called (with the board held) for every sample that lands in the FIFO; empty: none.
  void setSampleHook(std::function<void()> hook);
  // Each AI status read lets `nanoseconds` pass on the platform clock (0: none).
  void setStatusReadNanoseconds(u64 nanoseconds);

  // For the board. Without a hook a sample costs one load: conversions come by the million in a
  // calibration.
  void onFIFOSample() {
    if (hasSampleHook_.load()) runSampleHook();
  }
  bool hasSampleHook() const { return hasSampleHook_.load(); }
  void onStatusRead();

 private:
  void runSampleHook();
  // channelVolts and codeOf at `ns` on the platform clock, or now where `ns` is null.
  f64 channelVolts(u32 channel, const u64* ns) const;
  u16 codeOf(const tScanEntry& entry, const u64* ns) const;

  const tBoardModel& model_;
  const tConverterErrors& adcErrors_;
  tBoardLock& boardLock_;
  tCalibrationCircuit& circuit_;
  iFrontEndBoard& board_;
  mutable std::mutex lock_;
  std::vector<tScanEntry> entries_;
  std::atomic<u32> scanLength_{1};  // of entries_, read by every convert strobe without the lock
  u32 position_ = 0;
  f64 referenceVolts_ = kDefaultReferenceVolts;
  f64 temperature_ = kDefaultTemperatureCelsius;
  std::function<void()> sampleHook_;
  std::atomic<bool> hasSampleHook_{false};
  std::atomic<u64> statusReadNs_{0};
};
}  // namespace nTarnEmu
