// travex demo, step analog-trigger: the trigger road on the demo board when it has an analog-trigger
// circuit and an AI timing row (else on an emulated KLT-7610T): the start trigger as an analog edge
// on PFI0 at 0 V with 1 V hysteresis verified, committed into the board's circuit and selector bank,
// PFI0 driven through the threshold, then uncommitted. Skipped, like the timing step, on a board
// whose registrar has no topography.
//
// The triggers and the circuit are plain classes of the library that no class name reaches, so the
// step runs on the host's own copy of the library's objects, with that copy's start-up and teardown
// around it in place of loading libqvtnru.so: the timing expert and the timing chip's sub-expert it
// creates by name are that copy's classes, as are the class IDs the runtime clones records by.
#include <cmath>
#include <cstdio>
#include <string>

#include "emulator/tAnalogTriggerCircuit.h"
#include "qvtnru/module/moduleState.h"
#include "qvtnru/module/startupTable.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/statusText.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/triggerRoad.h"

namespace nTravex {
namespace {
constexpr const char* kFallbackModel = "KLT-7610T";
constexpr i32 kSampleClockTiming = 10388;

bool usable(const nQVTNR100::tBoardDescriptor& record) {
  const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(&record);
  return row && row->aiTimingRanges && record.ai && record.ai->analogTrigger;
}

// The shortest text that reads back as v, with at least one decimal.
std::string volts(f64 v) {
  char text[40];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  std::string out = text;
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// The start-up of the host's copy of the library, for the lifetime of the object; `failure` is
// what it recorded (a class that could not be registered).
struct tHostCopy {
  tHostCopy() {
    nQVTNR100::clearStartupFailure();
    nQVTNR100::runStartup();
    failure = nQVTNR100::startupFailure();
  }
  ~tHostCopy() {
    nQVTNR100::runTeardown();
    nQVTNR100::clearStartupFailure();
  }
  tHostCopy(const tHostCopy&) = delete;
  tHostCopy& operator=(const tHostCopy&) = delete;
  i32 failure = 0;
};

bool runRoad(const tDemoBoard& b, nTarnEmu::tBoard& board, std::string& text) {
  nQVMDBG100::tStatus2 status;
  tAITimingRoad timing(*b.record, board.deviceGUID(), status);
  tAITriggerRoad road(timing, status);
  nQVTNX100::tStartTriggerExpert* start = road.start();
  if (status.isFatal() || !start) {
    text = "cannot build the triggers: " + statusText(status);
    return false;
  }
  nQVTNX100::tAnalogEdgeAttributes& analog = start->analogAttributes();
  road.sampleTimingType().setUserDesiredValue(kSampleClockTiming, status);
  start->getTypeAttribute().setUserDesiredValue(nQVTVXA100::kTriggerAnalogEdge, status);
  analog.source.setUserDesiredValue(nQVTVXS100::tCaseInsensitiveBasicString(u"PFI0"), status);
  analog.level.setUserDesiredValue(0.0, status);
  analog.hysteresis.setUserDesiredValue(1.0, status);
  road.verify(status);
  if (status.isFatal()) {
    text = "verify: " + statusText(status);
    return false;
  }
  nTarnEmu::tAnalogTriggerCircuit& circuit = *board.analogTrigger();
  const std::string before = selectorsSet(board);
  road.commit(status);
  const nTarnEmu::tAnalogTriggerState armed = circuit.state();
  if (status.isFatal() || !armed.armed) {
    text = "commit: " + (status.isFatal() ? statusText(status) : "the circuit is not armed");
    return false;
  }
  circuit.setPFI0Voltage(-2.0);
  circuit.setPFI0Voltage(2.0);
  const u64 events = circuit.state().events - armed.events;
  road.uncommit(status);
  if (status.isFatal() || circuit.state().armed || selectorsSet(board) != before) {
    text = "uncommit: " + (status.isFatal() ? statusText(status)
                                             : circuit.state().armed ? "the circuit is still armed"
                                                                     : "selectors left: " + selectorsSet(board));
    return false;
  }
  std::string source;
  for (char16_t c : analog.source.getCurrentValue().view()) source += c < 0x80 ? static_cast<char>(c) : '?';
  text = "start trigger on " + source + " at " + volts(analog.level.getCurrentValue()) + " V, hysteresis " +
         volts(analog.hysteresis.getCurrentValue()) + " V: mode " + std::to_string(armed.mode) + ", codes " +
         std::to_string(armed.upperCode) + " and " + std::to_string(armed.lowerCode) +
         "; PFI0 from -2 V to +2 V: " + std::to_string(events) + " comparison event" + (events == 1 ? "" : "s") +
         "; uncommitted, disarmed";
  return true;
}
}  // namespace

bool stepAnalogTrigger(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  std::string model;
  if (!findRoutableDemoBoard(ctx, usable, kFallbackModel, b, model, text)) return false;
  if (!ctx.skipped.empty()) return true;
  const tHostCopy copy;
  if (copy.failure < 0) {
    text = "start-up of the host's copy of the library: " + std::to_string(copy.failure);
    return false;
  }
  return runOnDemoDevice(b, model, text, [&](nTarnEmu::tBoard& board, std::string& t) { return runRoad(b, board, t); });
}
}  // namespace nTravex
