// travex demo, step analog-trigger: the start trigger of the library's AI timing expert (the timing
// road's expert created by name) on the demo board when it has an analog-trigger circuit and an AI
// timing row (else on an emulated KLT-7610T): an analog edge on PFI0 at 0 V with 1 V hysteresis set
// through the expert's look-up and verified by its pass, which configures the triggers and the
// circuit they share; the expert's commit operations set the board's circuit and selector bank, PFI0
// is driven through the threshold (one comparison event), then its uncommit operations put
// everything back. Skipped, like the timing step, on a board whose registrar has no topography.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "emulator/tAnalogTriggerCircuit.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/mel/triggerAttributeValues.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"
#include "tools/travex/timingRoad.h"

namespace nTravex {
namespace {
constexpr const char* kFallbackModel = "KLT-7610T";
// The start trigger's type and its analog-edge source, level and hysteresis.
constexpr u32 kStartTriggerTypeID = 5011;
constexpr u32 kStartSourceID = 5016;
constexpr u32 kStartLevelID = 5014;
constexpr u32 kStartHysteresisID = 5013;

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

bool runRoad(const tDemoBoard& b, nTarnEmu::tBoard& board, std::string& text) {
  nQVMDBG100::tStatus2 status;
  tAITimingRoad road(*b.record, board.deviceGUID(), status);
  auto* type = road.attributeOf<i32>(kStartTriggerTypeID, status);
  auto* source = road.attributeOf<nQVTVXS100::tCaseInsensitiveBasicString>(kStartSourceID, status);
  auto* level = road.attributeOf<f64>(kStartLevelID, status);
  auto* hysteresis = road.attributeOf<f64>(kStartHysteresisID, status);
  if (status.isFatal()) {
    text = "cannot reach the start trigger: " + statusText(status);
    return false;
  }
  type->setUserDesiredValue(nQVTVXA100::kTriggerAnalogEdge, status);
  source->setUserDesiredValue(nQVTVXS100::tCaseInsensitiveBasicString(u"PFI0"), status);
  level->setUserDesiredValue(0.0, status);
  hysteresis->setUserDesiredValue(1.0, status);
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
  std::string terminal;
  for (char16_t c : source->getCurrentValue().view()) terminal += c < 0x80 ? static_cast<char>(c) : '?';
  // One rising edge through the level on the source set: one comparison event.
  if (terminal != "PFI0" || events != 1) {
    text = "the start trigger on " + terminal + " counted " + std::to_string(events) +
           " comparison events for one edge of PFI0 from -2 V to +2 V";
    return false;
  }
  text = "start trigger on " + terminal + " at " + volts(level->getCurrentValue()) + " V, hysteresis " +
         volts(hysteresis->getCurrentValue()) + " V: mode " + std::to_string(armed.mode) + ", codes " +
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
  tLibrary library;
  if (!library.load()) {
    text = library.failure();
    return false;
  }
  const bool ok =
      runOnDemoDevice(b, model, text, [&](nTarnEmu::tBoard& board, std::string& t) { return runRoad(b, board, t); });
  // The line says when the step ran on the fallback board, and why.
  if (ok && model != ctx.model()) text.insert(model.size(), " (" + ctx.model() + " has no analog-trigger circuit)");
  return ok;
}
}  // namespace nTravex
