// travex demo: the main road on an emulated board, one line per step.
#include <cstdio>
#include <functional>
#include <string>

#include "emulator/tBoardModel.h"
#include "framework/host/tLibrary.h"
#include "framework/host/tStateLock.h"
#include "framework/orb/tClass.h"
#include "tools/travex/commands.h"
#include "tools/travex/demoSteps.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/stateDirectory.h"

namespace nTravex {
// The steps are declared here by hand, and no header ties them to their definitions. If a
// definition's parameters change, this line still compiles as a separate overload and the mismatch
// shows up only at link time.
bool stepBringUp(tDemoContext& ctx, std::string& text);              // bringUpStep.cpp
bool stepAIRead(tDemoContext& ctx, std::string& text);               // aiReadSteps.cpp
bool stepAIReadDMA(tDemoContext& ctx, std::string& text);            // aiReadSteps.cpp
bool stepAOWrite(tDemoContext& ctx, std::string& text);              // aoWriteStep.cpp
bool stepAOTask(tDemoContext& ctx, std::string& text);               // aoTaskStep.cpp
bool stepAOWaveform(tDemoContext& ctx, std::string& text);           // aoWaveformStep.cpp
bool stepSelfCalibration(tDemoContext& ctx, std::string& text);      // calibrationSteps.cpp
bool stepExternalCalibration(tDemoContext& ctx, std::string& text);  // calibrationSteps.cpp
bool stepRemoteCalibration(tDemoContext& ctx, std::string& text);    // remoteCalibrationStep.cpp
bool stepAIVerify(tDemoContext& ctx, std::string& text);             // aiVerifyStep.cpp
bool stepAITask(tDemoContext& ctx, std::string& text);               // aiTaskSteps.cpp
bool stepAITaskContinuous(tDemoContext& ctx, std::string& text);     // aiTaskSteps.cpp
bool stepAITaskOnDemand(tDemoContext& ctx, std::string& text);       // aiTaskSteps.cpp
bool stepChannels(tDemoContext& ctx, std::string& text);             // channelsCommand.cpp
bool stepCapabilities(tDemoContext& ctx, std::string& text);         // capabilitiesCommand.cpp
bool stepTopography(tDemoContext& ctx, std::string& text);           // topographyStep.cpp
bool stepRoutes(tDemoContext& ctx, std::string& text);               // routesStep.cpp
bool stepTiming(tDemoContext& ctx, std::string& text);               // timingStep.cpp
bool stepAnalogTrigger(tDemoContext& ctx, std::string& text);        // analogTriggerStep.cpp
bool stepAccessories(tDemoContext& ctx, std::string& text);          // accessoriesStep.cpp

namespace {
// Loads the library, walks its class registry, unloads it and checks that the registry is empty
// again. It passes only if at least one concrete class was registered, each class was found by its
// name and none was left behind.
bool stepLoad(tDemoContext& ctx, std::string& text) {
  tLibrary lib;
  if (!lib.load()) {
    // runDemo recognises this failure by the leading words "cannot load"; rewording it would let
    // the demo carry on without the library.
    text = "cannot load " + lib.path() + ": " + lib.error();
    return false;
  }
  const u32 classes = nQVORB100::tClass::getRegisteredCount();
  u32 abstract = 0;
  // Each class counted is one of its own: the broker finds it again by its name.
  std::string unfound;
  for (u32 i = 0; i < classes; ++i) {
    const nQVORB100::tClass* c = nQVORB100::tClass::getRegistered(i);
    abstract += c->isAbstract() ? 1 : 0;
    i32 code = 0;
    // Comparing pointers also catches two classes under one name, since a lookup can return only
    // one of them. Only the first such name is kept, copied into a string so that it can still be
    // printed after the unload.
    if (unfound.empty() && nQVORB100::tClass::forName(c->getName(), code) != c) unfound = c->getName();
  }
  lib.unload();
  // Counted again after the unload: anything but 0 means a class stayed registered, and the step
  // fails.
  const u32 after = nQVORB100::tClass::getRegisteredCount();
  text = "loaded " + lib.path() + ", attached, " + std::to_string(classes) + " classes registered (" +
         std::to_string(abstract) + " abstract), detached and unloaded (" + std::to_string(after) + " left)";
  (void)ctx;
  if (classes == 0 || abstract >= classes) text += ": no concrete class registered";
  if (!unfound.empty()) text += ": the broker does not find " + unfound + " by its name";
  return after == 0 && classes > abstract && unfound.empty();
}

// The steps run in this order and share one context, so what one stores there is seen by those
// after it. "load" comes first because runDemo gives up if the library cannot be loaded.
const tDemoStep kSteps[] = {
    {"load", &stepLoad},
    {"bring-up", &stepBringUp},
    {"ai-read", &stepAIRead},
    {"ai-read-dma", &stepAIReadDMA},
    {"ao-write", &stepAOWrite},
    {"ao-task", &stepAOTask},
    {"ao-waveform", &stepAOWaveform},
    {"self-calibration", &stepSelfCalibration},
    {"external-calibration", &stepExternalCalibration},
    {"remote-calibration", &stepRemoteCalibration},
    {"ai-verify", &stepAIVerify},
    {"ai-task", &stepAITask},
    {"ai-task-continuous", &stepAITaskContinuous},
    {"ai-task-on-demand", &stepAITaskOnDemand},
    {"channels", &stepChannels},
    {"capabilities", &stepCapabilities},
    {"topography", &stepTopography},
    {"routes", &stepRoutes},
    {"timing", &stepTiming},
    {"analog-trigger", &stepAnalogTrigger},
    {"accessories", &stepAccessories},
};
}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const tDemoStep> demoSteps() { return kSteps; }

// Returns 2 for a usage error, the code from `hold` when the state board is refused, 1 when any
// step failed, and 0 otherwise. Skipped steps do not count as failures.
int runDemo(const tArgs& args) {
  tDemoContext ctx;
  tStateBoardOptions state;
  if (!readOptions("demo", args, {{"--board", &ctx.board}, state.stateOption(), state.deviceOption()})) return 2;
  // The typed name is replaced by the catalogue's spelling; an empty result means readModel has
  // already printed the error.
  if (!ctx.board.empty() && (ctx.board = readModel("demo", ctx.board)).empty()) return 2;
  // Declared outside the block that fills it, so that it lives until runDemo returns and spans all
  // the steps.
  tStateLock lock;
  // The board of the state directory: --device N, or the directory's board of the model, or the
  // model entered as its next device.
  if (!state.directory.empty() || !state.device.empty()) {
    tStateBoard board{};
    // The model stays empty only for --device without --board, leaving the number to decide;
    // otherwise the context's model is asked for.
    const std::string model = ctx.board.empty() && !state.device.empty() ? std::string() : ctx.model();
    if (const int refused = state.hold(lock, "demo", model, true, board)) return refused;
    ctx.stateDir = state.directory;
    // From here on the steps use the model of the board actually held, whatever was typed.
    ctx.board = board.model().modelName;
    ctx.device = board.deviceNumber;
  }
  int failures = 0;
  for (const tDemoStep& step : kSteps) {
    if (!step.run) {
      std::printf("skip %s: not built yet\n", step.name);
      continue;
    }
    std::string text;
    // Cleared before each step, or one step's skip reason would be reported for the next.
    ctx.skipped.clear();
    const bool ok = step.run(ctx, text);
    // A skip reason outranks the result: a step may set it and still return true, and it is then
    // printed as skipped.
    if (!ctx.skipped.empty()) {
      std::printf("skip %s: %s\n", step.name, ctx.skipped.c_str());
    } else if (ok) {
      std::printf("ok %s: %s\n", step.name, text.c_str());
    } else {
      std::printf("FAILED %s: %s\n", step.name, text.c_str());
      ++failures;
      // Without the library no later step can run.
      if (step.run == &stepLoad && text.rfind("cannot load", 0) == 0) {
        std::fflush(stdout);
        return 1;
      }
    }
    // Flushed after each step so that finished lines are visible even when output goes to a pipe
    // and a later step hangs or crashes.
    std::fflush(stdout);
  }
  return failures ? 1 : 0;
}
}  // namespace nTravex
