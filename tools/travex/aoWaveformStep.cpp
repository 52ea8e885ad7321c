// travex demo, step ao-waveform: a two-channel continuous output task Dev1/ao0:1 with regeneration
// through the framework's task layer and the AO experts its channel records name, run by the
// framework's AO supervisors while a thread runs the board's update engine at its rate: 100
// aggregates (a sine on ao0, a ramp on ao1, output limits at -10 V and 10 V) at 1 kHz, the rate
// set to 3000 Hz and the ground reference (304) switched on and off while it runs, stopped after
// 1000 updates. The line tells the transfer mechanism, the rates measured from the board's update
// log, the first volts the DACs gave and the controls the task's primitives received.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "emulator/tUpdateEngineThread.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/pal/clock.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/aoStepStart.h"
#include "tools/travex/readingTolerance.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
using namespace nAOTask;
using nQVMDBG100::tStatus2;
constexpr u32 kSamples = 100;
constexpr u64 kUpdates = 1000;
constexpr u64 kRateChangeAt = 60;  // updates at 1 kHz before the change
constexpr f64 kRate = 1000.0;
constexpr f64 kNewRate = 3000.0;
constexpr u32 kBufferSize = 6253;
constexpr u32 kTransferMechanism = 308;
constexpr u32 kGroundReferenceAllowed = 6192;
constexpr u32 kGroundReference = 304;
constexpr i32 kStatusValueOutOfRange = -200077;
constexpr u64 kWaitLimitNs = 5'000'000'000;  // for the updates awaited, in real time

f64 sample(u32 channel, u32 k) {
  return channel == 0 ? 9.0 * std::sin(2 * M_PI * k / kSamples) : -9.0 + 18.0 * k / kSamples;
}

// The controls the task's manager delivered, in order.
class tControlLog final : public nQVMRU220::iControlListener {
 public:
  struct tEntry {
    u32 primitiveID;
    u32 code;
    bool hasInput;
    u32 input;
    bool hasOutput;
    u32 output;
    i32 status;
  };
  void controlDelivered(const nQVMRL100::tControlOperation& operation,
                        const nQVMRL100::tFixedSizeControlParameterBlock* input,
                        const nQVMRL100::tFixedSizeControlParameterBlock* output,
                        const nQVMDBG100::tStatus2& status) override {
    tEntry e{operation.primitiveID, operation.code, false, 0, false, 0, status.getCode()};
    e.hasInput = readWord(input, e.input);
    e.hasOutput = readWord(output, e.output);
    entries.push_back(e);
  }
  // "class: 1, 2, 262 (6667) = 1, 3, 4; ..." per primitive in the order of their first control.
  std::string text(const nQVMTSK100::tTaskSettingsManager& manager) const {
    std::vector<u32> order;
    std::map<u32, std::string> lines;
    for (const tEntry& e : entries) {
      std::string& line = lines[e.primitiveID];
      if (line.empty()) order.push_back(e.primitiveID);
      line += (line.empty() ? "" : ", ") + std::to_string(e.code);
      if (e.hasInput) line += " (" + std::to_string(e.input) + ")";
      if (e.hasOutput) line += " = " + std::to_string(e.output);
      if (e.status) line += " [" + std::to_string(e.status) + "]";
    }
    // Primitives of one class that received the same controls go on one line.
    std::vector<std::pair<std::string, u32>> folded;
    for (u32 id : order) {
      const nQVMTSK100::tPublishedRecord* r = manager.findPublishedRecord(id);
      std::string name = r ? r->supervisorClass.c_str() : "primitive " + std::to_string(id);
      const std::size_t colons = name.rfind("::");
      if (colons != std::string::npos) name = name.substr(colons + 2);
      const std::string line = name + " " + lines[id];
      auto same = std::find_if(folded.begin(), folded.end(), [&](const auto& f) { return f.first == line; });
      if (same == folded.end()) folded.emplace_back(line, 1);
      else ++same->second;
    }
    std::string out;
    for (const auto& [line, count] : folded)
      out += (out.empty() ? "" : "; ") + line + (count > 1 ? " (x" + std::to_string(count) + ")" : "");
    return out;
  }
  std::vector<tEntry> entries;

 private:
  // The block's first u32 (little-endian, as the blocks carry it); false without one.
  static bool readWord(const nQVMRL100::tFixedSizeControlParameterBlock* block, u32& word) {
    if (!block || block->getSize() < 4) return false;
    const u8* d = block->getData();
    word = u32(d[0]) | u32(d[1]) << 8 | u32(d[2]) << 16 | u32(d[3]) << 24;
    return true;
  }
};

template <class T>
T current(nQVMEL200::iAttribute* a) {
  auto* typed = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(a);
  return typed ? typed->getCurrentValue() : T{};
}

std::string format(const char* pattern, f64 v) {
  char text[48];
  std::snprintf(text, sizeof text, pattern, v);
  return text;
}

struct tMeasuredRun {
  f64 rate;
  std::size_t periods;
};

// The update log's runs of equal periods (one DAC's updates), in order.
std::vector<tMeasuredRun> measuredRuns(const std::vector<nTarnEmu::tDACWrite>& log) {
  std::vector<u64> times;
  for (const nTarnEmu::tDACWrite& w : log)
    if (w.update && w.dac == 0) times.push_back(w.time);
  std::vector<tMeasuredRun> runs;
  std::size_t begin = 1;
  for (std::size_t i = 1; i <= times.size(); ++i) {
    if (i < times.size() && times[i] - times[i - 1] == times[begin] - times[begin - 1]) continue;
    if (i <= begin) break;
    const f64 periods = static_cast<f64>(i - begin);
    runs.push_back({periods * 1e9 / static_cast<f64>(times[i - 1] - times[begin - 1]), i - begin});
    begin = i;  // a new divisor takes effect at an update: no period spans the change
  }
  return runs;
}

// "1000.00 Hz over 60 periods, then ...".
std::string measuredRates(const std::vector<tMeasuredRun>& runs) {
  std::string text;
  for (const tMeasuredRun& r : runs)
    text += (text.empty() ? "" : ", then ") + format("%.2f Hz", r.rate) + " over " + std::to_string(r.periods) +
            " periods";
  return text.empty() ? "no updates" : text;
}

// The rate a divisor of the timebase gives for `asked`, and whether `rate` is it: the clock counts
// whole ticks, so a rate is the timebase over the nearest whole divisor.
constexpr f64 kTimebaseHertz = 20e6;
f64 clockRate(f64 asked) { return kTimebaseHertz / std::round(kTimebaseHertz / asked); }
bool isClockRate(f64 rate, f64 asked) { return std::fabs(rate - clockRate(asked)) <= 1e-6 * asked; }

struct tRun {
  tControlLog controls;  // outlives the road's task, whose manager tells it
  tAIVerifyRoad road;
  tStatus2 status;
  explicit tRun(const std::string& model) : road(model) {}
};

bool runWaveform(const std::string& model, std::string& text) {
  tRun run(model);
  tAIVerifyRoad& road = run.road;
  if (!road.ready()) {
    text = road.failure();
    return false;
  }
  nQVMTSK100::tTask& task = road.task();
  tStatus2& status = run.status;
  task.getManager().setManagerKind(kDACWriterKind);
  for (u32 k = 0; k < kChannels; ++k) task.addChannel(outputChannel(k), status);
  // A board whose channels refuse 6192 = 1 has no ground-reference switch for 304 to drive.
  tStatus2 allowed;
  road.setOnChannels<u32>(kGroundReferenceAllowed, 1, allowed);
  const bool groundReference = allowed.getCode() != kStatusValueOutOfRange;
  if (groundReference) status.merge(allowed);
  setOutputLimits(road, 10.0, status);
  road.sampleClock(kRate, nAIAttributes::kContinuous, kSamples, status);
  task.setDeviceAttribute<u64>(kBufferSize, kSamples, status);
  task.verify(status);
  if (status.isFatal()) {
    text = statusText(status);
    return false;
  }
  const std::string mechanism = std::to_string(road.channel<i32>(0, kTransferMechanism));
  task.getManager().setControlListener(&run.controls);
  nQVMTSK100::tTaskRun taskRun(task);
  taskRun.commit(status);
  {
    nQVMTSK100::tOutputWriter writer(task, status);
    for (u32 k = 0; k < kSamples && status.isNotFatal(); ++k) {
      const f64 values[kChannels] = {sample(0, k), sample(1, k)};
      writer.write(values, kChannels, status);
    }
  }
  nTarnEmu::tBoard& board = road.board();
  std::string failure;
  u64 updates = 0;
  bool referenceFollowed = true;
  {
    nTarnEmu::tUpdateEngineThread engine(board);
    taskRun.start(status);
    if (status.isNotFatal() && !board.awaitUpdates(kRateChangeAt, kWaitLimitNs))
      failure = "the engine stopped before the change";
    const bool changing = failure.empty() && status.isNotFatal();
    if (changing && !task.setTimingAttribute<f64>(nAIAttributes::kSampleRate, kNewRate, status) && status.isNotFatal())
      failure = "the rate of 3000 Hz was refused";
    const nQVMTSK100::tName ao0 = outputChannel(0);
    for (u32 on : {1u, 0u}) {
      if (!groundReference || !failure.empty() || status.isFatal()) break;
      task.setChannelAttribute<u32>(ao0, kGroundReference, on, status);
      referenceFollowed = referenceFollowed && board.calibration().isGroundReferenceOn() == (on == 1);
    }
    if (failure.empty() && status.isNotFatal() && !board.awaitUpdates(kUpdates, kWaitLimitNs))
      failure = "the engine stopped early";
    tStatus2 down;
    taskRun.stop(down);
    updates = board.updateEngineState().updates;
    taskRun.uncommit(down);
    status.merge(down);
  }
  task.getManager().setControlListener(nullptr);
  if (status.isFatal()) {
    text = statusText(status);
    return false;
  }
  if (!failure.empty()) {
    text = failure;
    return false;
  }
  const u32 divisor = current<u32>(task.getTimingAttribute(nAIAttributes::kSampleDivisor, status));
  const f64 rate = current<f64>(task.getTimingAttribute(nAIAttributes::kSampleRate, status));
  const std::vector<nTarnEmu::tDACWrite> log = board.dacLog();
  const std::vector<tMeasuredRun> runs = measuredRuns(log);
  f64 first[kChannels] = {};
  bool seen[kChannels] = {};
  {
    std::lock_guard<nTarnEmu::tBoardLock> guard(board.mutex());
    for (const nTarnEmu::tDACWrite& w : log) {
      if (w.update != 1 || w.dac >= kChannels) continue;
      first[w.dac] = board.calibration().aoVolts(w.dac, w.code, board.dacErrors(w.dac));
      seen[w.dac] = true;
    }
  }
  text = "Dev1/ao0:1 continuous, " + std::to_string(kSamples) + " samples regenerated at 1 kHz, mechanism " +
         mechanism + "; 4932 set to 3000 while running: divisor " + std::to_string(divisor) + ", " +
         format("%.2f Hz", rate) + "; " + std::to_string(updates) + " updates, measured " + measuredRates(runs) +
         "; first volts ao0 " + format("%.4f", first[0]) + " V, ao1 " + format("%.4f", first[1]) +
         " V; " + (!groundReference ? "no ground-reference switch (6192 = 1 refused)"
                   : referenceFollowed ? "304 on and off followed by the switch" : "304 NOT followed by the switch") +
         "; controls " +
         run.controls.text(task.getManager());
  // Regenerated: each DAC's update k repeats update k - 100.
  std::vector<u16> codes[kChannels];
  for (const nTarnEmu::tDACWrite& w : log)
    if (w.update && w.dac < kChannels) codes[w.dac].push_back(w.code);
  bool repeats = true;
  for (u32 k = 0; k < kChannels; ++k)
    for (std::size_t i = kSamples; i < codes[k].size(); ++i) repeats = repeats && codes[k][i] == codes[k][i - kSamples];
  if (!repeats) text += "; the updates do NOT repeat the buffer";
  const f64 lsb = dacStep(board.model());
  for (u32 k = 0; k < kChannels; ++k)
    if (!seen[k] || std::fabs(first[k] - sample(k, 0)) > lsb) return false;
  // The board ran at 1 kHz up to the change and at the new rate after it, over every update made,
  // and the task reports the new rate and its divisor.
  const bool rates = runs.size() == 2 && isClockRate(runs[0].rate, kRate) && isClockRate(runs[1].rate, kNewRate) &&
                     runs[0].periods >= kRateChangeAt - 1 && runs[0].periods + runs[1].periods + 1 >= updates &&
                     isClockRate(rate, kNewRate) && std::round(kTimebaseHertz / kNewRate) == divisor;
  if (!rates) text += "; the rates are NOT 1000.00 Hz and then " + format("%.2f Hz", clockRate(kNewRate));
  return rates && repeats && referenceFollowed && updates >= kUpdates;
}
}  // namespace

bool stepAOWaveform(tDemoContext& ctx, std::string& text) {
  tLibrary library;
  const tAOStepStart start = startAOStep(ctx, library, text);
  if (start != tAOStepStart::run) return start == tAOStepStart::skip;
  std::string part;
  const bool ok = runWaveform(ctx.model(), part);
  text = ctx.model() + ": " + part;
  return ok;
}
}  // namespace nTravex
