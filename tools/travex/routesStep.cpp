// travex demo, step routes: the sample-output route expert of the library, created by name on the
// demo board, exports ai/SampleStart to PFI7 in a task of the host's own (runtime, primitive-settings
// manager, terminal utilities); the host collects the commit operations, runs them through the
// runtime, reads the selectors the board's timing chip then holds, and runs the uncommit operations,
// after which the chip holds what it held before. The host knows the library's route classes from
// their headers only; their type information stays inside the library, which exports nothing else
// (so the sanitizer build compiles this file without its dynamic-type checks).
#include <memory>
#include <string>
#include <vector>

#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/mel/iItemAdder.h"
#include "framework/routing/tPrimitiveSettingsManager.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tMRURoutePlanStrategyParamBlock.h"
#include "qvtnru/experts/tZRKSampleOutputRouteExpert.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/routeText.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
using nQVMDBG100::tStatus2;
using nQVMRL100::tControlOperation;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

constexpr const char* kRouteClass = "nQVTNX100::tZRKSampleOutputRouteExpert";
constexpr const char* kBlockClass = "nQVTNX100::tMRURouteSpecifierStrategyParamBlock";
constexpr const char* kStrategyClass = "nQVTNX100::tMRURouteSpecifierStrategy";
constexpr u32 kExportAttribute = 5731;

// `object` as the library's class T, cast by the class the library registered under `className`
// (the cast runs in the library, which alone knows T's type information); null when it is none.
template <class T>
T* asLibraryClass(nQVORB100::tObject* object, const char* className) {
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(className, code);
  return object && c ? static_cast<T*>(object->___CPPKRLDynamicCast(c->getClassID())) : nullptr;
}

// "SOURCE -> DESTINATION" of each route the strategy compiled.
void describe(const nQVTNX100::tRouteExpert& route, std::string& text) {
  auto* strategy = asLibraryClass<nQVTNX100::tMRURouteSpecifierStrategy>(route.getStrategy(), kStrategyClass);
  if (!strategy) return;
  const nQVMRU220::tRoute& compiled = strategy->getRouteSpecifier().getRoute();
  for (const nQVMRU220::tRouteChain& chain : compiled.chains)
    text += (text.empty() ? "" : ", ") + terminalText(compiled, compiled.source) + " -> " +
            terminalText(compiled, chain.destination);
}

// A runtime of its own and its manager; neither when the runtime cannot be created (the status says
// why).
struct tTask {
  tTask() : runtime(nQVMRL110::tRuntimeFactory::createRuntime(nullptr, status)) {
    if (!runtime) return;
    // Objects come from the platform allocator: a failed allocation yields null.
    manager.reset(new nQVMRU220::tPrimitiveSettingsManager(*runtime));
    if (!manager) status.setCode(nQVPAL100::kStatusMemoryFull);
  }
  ~tTask() {
    manager.reset();
    tStatus2 dropped;
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, dropped);
  }
  tStatus2 status;
  nQVMRL110::iRuntime* runtime;
  std::unique_ptr<nQVMRU220::tPrimitiveSettingsManager> manager;
  nQVMRU220::tTerminalUtilities utilities;
};

// Exports, commits and uncommits; false with the reason in `text`.
bool exportSampleStart(tTask& task, const nQVORB100::tGUID& device, const nTarnEmu::tBoard& board, std::string& text) {
  tStatus2& status = task.status;
  nQVORB100::tObject* routeObject = newObjectAs<nQVORB100::tObject>(kRouteClass, status);
  nQVORB100::tObject* blockObject = newObjectAs<nQVORB100::tObject>(kBlockClass, status);
  auto* route = asLibraryClass<nQVTNX100::tZRKSampleOutputRouteExpert>(routeObject, kRouteClass);
  auto* block = asLibraryClass<nQVTNX100::tMRURouteSpecifierStrategyParamBlock>(blockObject, kBlockClass);
  const std::string before = selectorsSet(board);
  std::string routes, during, after;
  tOperationCollector commits, uncommits;
  if (route && block) {
    route->initialize(task.manager.get(), &task.utilities, &device, kExportAttribute, block, status);
    nQVPAL100::tVector<tName> destinations;
    destinations.push_back(tName(u"PFI7"));
    route->getExportAttribute().setUserDesiredValue(destinations, status);
    route->exportToDestinations(tName(u"ai/SampleStart"), 0, status);
    route->addCommitControlOperations(commits, status);
    route->addUncommitControlOperations(uncommits, status);
    for (const nQVTNX100::tRouteExpert* r : {static_cast<nQVTNX100::tRouteExpert*>(&route->getPulseRoute()),
                                             &route->getClockRoute(), static_cast<nQVTNX100::tRouteExpert*>(route)})
      describe(*r, routes);
    for (const tControlOperation& op : commits.items) task.runtime->control(op, nullptr, nullptr, status);
    during = selectorsSet(board);
    for (const tControlOperation& op : uncommits.items) task.runtime->control(op, nullptr, nullptr, status);
    after = selectorsSet(board);
  } else if (status.isNotFatal()) {
    status.setCode(nQVORB100::kStatusWrongClass);
  }
  nQVMRL100::deleteThroughClass(routeObject);
  nQVMRL100::deleteThroughClass(blockObject);
  if (status.isFatal()) {
    text = std::string(kRouteClass) + ": " + statusText(status);
    return false;
  }
  if (during.empty() || after != before) {
    text = "the timing chip holds selectors {" + after + "} after uncommit, {" + before + "} before";
    return false;
  }
  text = routes + " (selectors " + during + "); restored after uncommit";
  return true;
}
}  // namespace

bool stepRoutes(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  if (!findDemoBoardWithTopography(ctx, b, text)) return false;
  if (!ctx.skipped.empty()) return true;
  tLibrary library;
  if (!library.load()) {
    text = library.failure();
    return false;
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> emulated = newDemoDevice(b, ctx.model(), text);
  if (!emulated) return false;
  const nTarnEmu::tBoard* board = &emulated->board();
  const nQVORB100::tGUID device = board->deviceGUID();
  bool exported = false;
  {
    tTask task;
    enterBoardDevice(device, u"Dev1", *b.record, task.status);
    exported = exportSampleStart(task, device, *board, text);
  }
  nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  if (exported) text = ctx.model() + ": " + text;
  return exported;
}
}  // namespace nTravex
