/*
 * Turns a channel's voltage into an ADC code. A conversion is offered to the calibration circuit
 * first, then takes the next scan entry or, with an empty list, the board's selected channel. The
 * front end's own lock guards the list, the reference, the temperature and the hook; it is
 * released before any call to the board or the circuit, because the board calls in with its own
 * lock held and the opposite order could deadlock.
 */
#include "emulator/tAIFrontEnd.h"

#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/clock.h"

namespace nTarnEmu {
void tAIFrontEnd::setScanList(std::vector<tScanEntry> entries) {
  std::lock_guard<std::mutex> g(lock_);
  entries_ = std::move(entries);
  position_ = 0;
  // An empty list still counts as one entry, since a scan then converts the selected channel.
  scanLength_.store(entries_.empty() ? 1 : static_cast<u32>(entries_.size()));
}

std::vector<tScanEntry> tAIFrontEnd::scanList() const {
  std::lock_guard<std::mutex> g(lock_);
  return entries_;
}

u32 tAIFrontEnd::scanLength() const { return scanLength_.load(); }

void tAIFrontEnd::restartScan() {
  std::lock_guard<std::mutex> g(lock_);
  position_ = 0;
}

// The calibration circuit is told with the front end's lock released: it takes the board's.
void tAIFrontEnd::setReferenceVolts(f64 volts) {
  {
    std::lock_guard<std::mutex> g(lock_);
    referenceVolts_ = volts;
  }
  circuit_.sourcesChanged();
}

void tAIFrontEnd::setTemperatureCelsius(f64 celsius) {
  {
    std::lock_guard<std::mutex> g(lock_);
    temperature_ = celsius;
  }
  circuit_.sourcesChanged();
}

f64 tAIFrontEnd::channelVolts(u32 channel) const { return channelVolts(channel, nullptr); }

f64 tAIFrontEnd::channelVolts(u32 channel, const u64* ns) const {
  switch (channel) {
    case kChannelGround:
      return 0.0;
    case kChannelAOLoopback0:
      return board_.aoVolts(0);
    case kChannelAOLoopback1:
      return board_.aoVolts(1);
    default:
      break;
  }
  if (channel == kChannelReference || channel == kChannelTemperature) {
    std::lock_guard<std::mutex> g(lock_);
    // At 25 degrees the sensor presents 25 x 0.01 = 0.25 V.
    return channel == kChannelReference ? referenceVolts_ : temperature_ * kTemperatureVoltsPerDegree;
  }
  return ns ? board_.userInputVoltsAt(channel, *ns) : board_.userInputVolts(channel);
}

u16 tAIFrontEnd::codeOf(const tScanEntry& entry) const { return codeOf(entry, nullptr); }

u16 tAIFrontEnd::codeOf(const tScanEntry& entry, const u64* ns) const {
  const tBoardModel& m = model_;
  const f64 range = entry.rangeVolts > 0.0 ? entry.rangeVolts : m.aiFullScale;
  return adcCode(channelVolts(entry.channel, ns), m.adcBits, board_.isUnipolar(), range, adcErrors_);
}

f64 tAIFrontEnd::voltsOfCode(u16 code, const tScanEntry& entry) const {
  const tBoardModel& m = model_;
  const f64 range = entry.rangeVolts > 0.0 ? entry.rangeVolts : m.aiFullScale;
  // For 12 bits and a 10 V range, code 2048 gives 2048 / 4096 x 10 = 5 V. The ADC's errors are not
  // taken back out.
  if (board_.isUnipolar()) return static_cast<f64>(code) / static_cast<f64>(1u << m.adcBits) * range;
  // The code is read as signed: for 12 bits and a 5 V range, 0xFC00 is -1024 and gives -1024 /
  // 2048 x 5 = -2.5 V.
  return static_cast<f64>(static_cast<i16>(code)) / static_cast<f64>(1u << (m.adcBits - 1)) * range;
}

// The board is asked only with the front end's own lock released: the board calls in here with
// its lock held.
u16 tAIFrontEnd::convert(u64 ns) {
  u16 calibrationCode;
  // A conversion that the circuit takes leaves the scan position where it was.
  if (circuit_.convertNext(calibrationCode, ns)) return calibrationCode;
  tScanEntry entry{0, 0.0};
  bool listed = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (!entries_.empty()) {
      entry = entries_[position_];
      position_ = position_ + 1 == entries_.size() ? 0 : position_ + 1;
      listed = true;
    }
  }
  // The range stays 0 here, which codeOf reads as the model's full scale.
  if (!listed) entry.channel = board_.selectedChannel();
  return codeOf(entry, &ns);
}

u32 tAIFrontEnd::boardScanLength() const {
  std::lock_guard<tBoardLock> guard(boardLock_);
  const u32 n = circuit_.scanMemoryLength();
  return n ? n : scanLength();
}

// The caller provides room for boardScanLength() codes. All entries are converted for the same
// instant, `now`.
void tAIFrontEnd::convertScan(u16* out) const {
  u64 now = 0;
  {
    // The calibration multiplexer's scan memory, where it holds entries.
    std::lock_guard<tBoardLock> guard(boardLock_);
    now = board_.conversionTime();
    if (const u32 n = circuit_.scanMemoryLength()) {
      for (u32 k = 0; k < n; ++k) circuit_.convertEntry(k, out[k], now);
      return;
    }
  }
  std::vector<tScanEntry> entries;
  {
    std::lock_guard<std::mutex> g(lock_);
    // Works on a copy, as codeOf may call the board and must not do so under this lock.
    entries = entries_;
  }
  if (entries.empty()) entries.push_back({board_.selectedChannel(), 0.0});
  for (size_t i = 0; i < entries.size(); ++i) out[i] = codeOf(entries[i], &now);
}

void tAIFrontEnd::setSampleHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> g(lock_);
  sampleHook_ = std::move(hook);
  hasSampleHook_.store(static_cast<bool>(sampleHook_));
}

void tAIFrontEnd::setStatusReadNanoseconds(u64 nanoseconds) { statusReadNs_.store(nanoseconds); }

void tAIFrontEnd::runSampleHook() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The hook runs from a copy with the lock released, so it may itself call setSampleHook or
    // setScanList.
    hook = sampleHook_;
  }
  // The hook may have been removed since onFIFOSample read the flag, hence the second test.
  if (hook) hook();
}

void tAIFrontEnd::onStatusRead() {
  if (const u64 ns = statusReadNs_.load()) nQVPAL100::currentClock().sleepNanoseconds(ns);
}
}  // namespace nTarnEmu
