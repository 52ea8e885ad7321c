// travex demo, step accessories: first an HPB-68 terminal block on the demo board's connector 0,
// entered into the configuration store by the host; a task's channels get the connection and
// accessory device experts in front of the board's AI device expert, and ai0 (the block's
// cold-junction sensor at 25 degrees) is read through the task and scaled by the sensor initializer
// the channel names, where it names one. Then a KS-5650 carrier cabled to the demo board's first connector, with an AI41
// in slot 2 and, on a board with analog output, a CO60 in slot 8; the host enters it into the
// configuration store, and the library's KCM supplier and mapper give each module channel's chain.
// Then 30 V at the AI41's input is read through a task's module channel, and 12 mA driven through
// the CO60's module channel of a second task on the same board, written by the task's output
// writer.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "emulator/tKCMCarrier.h"
#include "framework/host/accessoryBlocks.h"
#include "framework/host/attributeNames.h"
#include "framework/host/kcmCarriers.h"
#include "framework/host/statusText.h"
#include "framework/host/tAIVerifyRoad.h"
#include "framework/host/tLibrary.h"
#include "framework/hwcf/tMHWConfiguration.h"
#include "framework/task/tOutputWriter.h"
#include "framework/task/tTaskRun.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/readingTolerance.h"
#include "tools/travex/sensorScale.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
constexpr u32 kHPB68 = 0x044A;
constexpr u32 kKS5650 = 28926;
constexpr u32 kAI41 = 1242;
constexpr u32 kCO60 = 1215;
constexpr u32 kInputSlot = 2;
constexpr u32 kOutputSlot = 8;
constexpr f64 kInputSignal = 30.0;     // volts at the AI41's ai0
constexpr f64 kOutputCurrent = 0.012;  // amperes out of the CO60
constexpr f64 kBlockDegrees = 25.0;    // the HPB-68's cold junction

std::string formatted(const char* format, f64 a, u32 n, f64 b) {
  char line[96];
  std::snprintf(line, sizeof line, format, a, n, b);
  return line;
}

// The AI41's ai0 through the road's task: the module channel chained by the KCM mapper to the
// board channel, verified on demand and read in one scan.
f64 readModuleInput(tAIVerifyRoad& road, const nQVORB100::tGUID& module, nQVMDBG100::tStatus2& status) {
  road.task().addModuleChannel(nQVMTSK100::tName(nQVPAL100::tWString(u"SC1Mod1/ai0")), module, u"ai0", status);
  road.onDemand(status);
  road.task().verify(status);
  return road.readOnce(0, status);
}

// `amps` out of the CO60's ao0 in `slot` through a second task on the road's device: the module
// channel chained to the board's AO channel, verified on demand, committed, started and written
// through the task's output writer; the module's output and its DAC's volts while the task runs,
// which is then stopped and uncommitted.
void driveModuleOutput(tAIVerifyRoad& road, const nTarnEmu::tKCMCarrier& kcm, u32 slot, f64 amps, f64& driven,
                       f64& volts, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  nQVMTSK100::tTask task(&road.host().store(), status);
  task.addModuleChannel(nQVMTSK100::tName(nQVPAL100::tWString(u"SC1Mod1/ao0")), kcm.moduleGUID(slot), u"ao0", status);
  task.setTimingAttribute<i32>(nAIAttributes::kSampleTimingType, nAIAttributes::kOnDemand, status);
  task.verify(status);
  // Only a verified task has a runtime to take down again.
  if (status.isFatal()) return;
  nQVMTSK100::tTaskRun run(task);
  run.commit(status);
  run.start(status);
  if (status.isNotFatal()) {
    nQVMTSK100::tOutputWriter writer(task, status);
    writer.write(&amps, 1, status);
    driven = kcm.moduleOutput(slot).value_or(0.0);
    volts = road.board().aoVoltage(kcm.boardOutput(slot).value_or(0));
  }
  nQVMDBG100::tStatus2 stop, uncommit;
  run.stop(stop);
  run.uncommit(uncommit);
  status.merge(stop);
  status.merge(uncommit);
}

// "slot 2 ai0: <its chain>, ..." for the module channels of the carrier on `road`'s connector 0,
// from the library's KCM supplier and mapper. False with the reason.
bool moduleChains(tAIVerifyRoad& road, const std::string& model, const nTarnEmu::tKCMCarrier& kcm, std::string& text) {
  nQVMDBG100::tStatus2 status;
  nQVMHWCF100::tMHWConfiguration* configuration =
      nQVMHWCF100::tMHWConfiguration::initialize(&road.host().store(), status);
  const auto label = [&](const nQVORB100::tGUID& guid) {
    for (u32 slot : {kInputSlot, kOutputSlot})
      if (kcm.module(slot) && kcm.moduleGUID(slot) == guid) return "slot " + std::to_string(slot);
    return std::string(guid == road.guid() ? "Dev1" : "?");
  };
  std::string chains;
  bool mapped = true;
  if (configuration) {
    tKCMChains chainsOf(status);
    for (u32 slot : {kInputSlot, kOutputSlot}) {
      if (!kcm.module(slot)) continue;
      chainsOf.forEachChannel(*configuration, kcm.moduleGUID(slot), status,
                              [&](const nQVMHWCF100::tPhysicalChannelInfo& channel,
                                  const nQVMHWCF100::tMappedPhysicalChannelList& chain,
                                  const nQVMDBG100::tStatus2& mapping) {
                                chains += (chains.empty() ? "" : ", ") + label(kcm.moduleGUID(slot)) + " " +
                                          tAIVerifyRoad::narrow(channel.getName().view()) + ": ";
                                if (mapping.isFatal()) {
                                  mapped = false;
                                  chains += "FAILED " + statusText(mapping);
                                } else {
                                  chains += chainText(chain, label);
                                }
                              });
    }
  }
  nQVMHWCF100::tMHWConfiguration::finalize(configuration, status);
  if (status.isFatal()) {
    text = "reading the carrier failed: " + statusText(status);
    return false;
  }
  text = mapped ? chains : "KS-5650 on connector 0 of the " + model + ": " + chains;
  return mapped;
}
}  // namespace

// The HPB-68 part: its chain and attributes through the task, and ai0 read through the task. The
// block names its sensor's initializer on the board channel its list gives one ("ai0"); on a board
// whose channels are hidden names there is none, and ai0 is read in volts only.
bool terminalBlock(const std::string& model, std::string& text) {
  tAIVerifyRoad road(model);
  if (!road.ready() || !road.cableAccessory(0, kHPB68, kBlockDegrees)) {
    text = "cannot cable an HPB-68 to the " + model + ": " + road.failure();
    return false;
  }
  nQVMDBG100::tStatus2 status;
  nQVMTSK100::tTask& task = road.task();
  const auto label = [&](u32 input) { return road.aiPrefix() + std::to_string(input); };
  for (u32 input : {0u, 3u}) task.addChannel(tAIVerifyRoad::channelName(input, road.aiPrefix()), status);
  road.onDemand(status);
  task.verify(status);
  const f64 volts = road.readOnce(0, status);
  if (status.isFatal()) {
    text = "HPB-68 on the " + model + ": " + statusText(status);
    return false;
  }
  // A text attribute in quotes; a failed lookup goes into the status.
  const auto attribute = [&](u32 input, u32 id) {
    auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<nQVMEL200::tWideString>>(
        task.getChannelAttribute(tAIVerifyRoad::channelName(input, road.aiPrefix()), id, status));
    return a ? "\"" + tAIVerifyRoad::narrow(a->get(status).view()) + "\"" : std::string("?");
  };
  std::string chain;
  for (std::size_t k = task.getChannelChainLength(1); k-- > 0;) {
    std::string name = task.getDeviceExpertClass(task.getChannelChainExpert(1, k)).c_str();
    const std::size_t colons = name.rfind("::");
    chain += (chain.empty() ? "" : " > ") + (colons == std::string::npos ? name : name.substr(colons + 2));
  }
  const std::string sensor = attribute(0, 6436);
  // "ID (name) value" for each attribute read, as a person reads it.
  const auto named = [&](u32 input, u32 id) { return " " + attributeText(id) + " " + attribute(input, id); };
  const std::string head = "HPB-68 on connector 0 of the " + model + ": " + label(3) + " " + chain + "; " + label(0) +
                           named(0, 6432) + " " + attributeText(6436) + " " + sensor + "; " + label(3) +
                           named(3, 8650) + named(3, 8654) + named(3, 8655) + named(3, 8853);
  if (status.isFatal()) {
    text = "HPB-68 on the " + model + ": " + statusText(status);
    return false;
  }
  const std::string sensorClass = sensor.substr(1, sensor.size() - 2);
  // The sensor's volts are what the block drives onto ai0; its degrees those of the block.
  const f64 tolerance = aiTolerance(road.board().model());
  std::string wrong;
  voltsMatch(label(0), volts, road.board().inputVoltage(0), tolerance, wrong);
  char reading[96];
  if (sensorClass.empty()) {
    std::snprintf(reading, sizeof reading, "%s %.3f V, no sensor initializer", label(0).c_str(), volts);
  } else {
    f64 factor = 0.0, offset = 0.0;
    if (!sensorScale(sensorClass, factor, offset, text)) return false;
    const f64 degrees = factor * volts + offset;
    std::snprintf(reading, sizeof reading, "%s %.3f V, %.1f degrees", label(0).c_str(), volts, degrees);
    if (std::fabs(degrees - kBlockDegrees) > std::fabs(factor) * tolerance)
      wrong += (wrong.empty() ? "" : "; ") + std::string(reading) + " where the block is at 25.0 degrees";
  }
  text = head + "; " + reading;
  if (!wrong.empty()) text = "HPB-68 on the " + model + ": " + wrong;
  return wrong.empty();
}

bool stepAccessories(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  if (!findCatalogueBoard(ctx.model(), b, text)) return false;
  tLibrary library;
  if (!library.load()) {
    text = "cannot load " + library.path() + ": " + library.error();
    return false;
  }
  std::string block;
  if (!terminalBlock(ctx.model(), block)) {
    text = block;
    return false;
  }
  tAIVerifyRoad road(ctx.model());
  if (!road.ready()) {
    text = road.failure();
    return false;
  }
  std::string error;
  std::unique_ptr<nTarnEmu::tKCMCarrier> carrier = nTarnEmu::tKCMCarrier::create(kKS5650, u"SC1Mod1", error);
  const bool output = b.record->ao != nullptr;
  nTarnEmu::tKCMCarrier* kcm = carrier.get();
  if (!carrier || !carrier->insert(kInputSlot, kAI41, error) || (output && !carrier->insert(kOutputSlot, kCO60, error)) ||
      !road.cableCarrier(0, std::move(carrier))) {
    text = "cannot cable a KS-5650 to the " + ctx.model() + ": " + error + road.failure();
    return false;
  }
  std::string chains;
  if (!moduleChains(road, ctx.model(), *kcm, chains)) {
    text = chains;
    return false;
  }

  nTarnEmu::tBoard& board = road.board();
  const u32 input = kcm->boardInput(kInputSlot, 0).value_or(0);
  if (!kcm->setInputSignal(kInputSlot, 0, kInputSignal, error)) {
    text = error;
    return false;
  }
  // The mapper names the board's user channels ("ai2"); a board whose channels are all hidden
  // names ("_ai2") has none for a module channel to sit on.
  if (road.aiPrefix() != "ai") {
    text = block + "; KS-5650 on connector 0 of the " + ctx.model() + ": " + chains +
           "; module channels not read: the board has no user channel ai" + std::to_string(input);
    return true;
  }
  nQVMDBG100::tStatus2 status;
  const f64 value = readModuleInput(road, kcm->moduleGUID(kInputSlot), status);
  std::string readings = formatted("ai0: %.3f V, board ai%u %.3f V", value, input, board.inputVoltage(input));
  // The module channel reads the signal applied within a code of the board channel behind it
  // scaled back through the module's gain; the output module drives the current written within a
  // DAC code through its own.
  std::string wrong;
  const f64 inputGain = kcm->module(kInputSlot)->description().channels[0].gain;
  voltsMatch("AI41 ai0", value, kInputSignal, aiTolerance(board.model()) / inputGain, wrong);
  if (output && status.isNotFatal()) {
    f64 amps = 0.0, volts = 0.0;
    driveModuleOutput(road, *kcm, kOutputSlot, kOutputCurrent, amps, volts, status);
    readings += formatted(", ao0: %.6f A, board ao%u %.3f V", amps, kcm->boardOutput(kOutputSlot).value_or(0), volts);
    const f64 outputGain = kcm->module(kOutputSlot)->description().channels[0].gain;
    const f64 step = dacStep(board.model());
    if (status.isNotFatal() && (std::fabs(amps - kOutputCurrent) > step / outputGain ||
                                std::fabs(volts - kOutputCurrent * outputGain) > step))
      wrong += (wrong.empty() ? "" : "; ") +
               formatted("CO60 ao0 drives %.6f A from board ao%u at %.3f V", amps,
                         kcm->boardOutput(kOutputSlot).value_or(0), volts) +
               formatted(" where %.6f A was written (within %u DAC code of %.6f V)", kOutputCurrent, 1, step);
  }
  if (status.isFatal()) {
    text = "the module channels failed: " + statusText(status);
    return false;
  }
  if (!wrong.empty()) {
    text = "KS-5650 on connector 0 of the " + ctx.model() + ": " + wrong;
    return false;
  }
  text = block + "; KS-5650 on connector 0 of the " + ctx.model() + ": " + chains + "; " + readings;
  return true;
}
}  // namespace nTravex
