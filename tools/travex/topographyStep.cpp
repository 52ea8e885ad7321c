// travex demo, step topography: the demo board's topography, created by name from the class its
// routable registrar names, held by two users and inflated once; a route on it; released at the end.
#include <memory>
#include <string>

#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/routing/tDecompressor.h"
#include "framework/routing/tRouteSearch.h"
#include "framework/routing/tTerminalUtilities.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/routeText.h"
#include "tools/travex/setupLayer.h"
#include "tools/travex/tDemoContext.h"

namespace nTravex {
namespace {
constexpr const char16_t* kSource = u"ZRK/AI/AI_SI_Source";  // an alias of ai/SampleClockTimebase
constexpr const char16_t* kDestination = u"ai/SampleClock";

// Resolves the source through one holder and routes through another; the topography is inflated by
// the first and only shared by the second. Both go before the function returns.
bool useTopography(const nQVORB100::tGUID& device, u32& inflated, std::string& route, std::string& failure) {
  const u32 before = nQVMRU230::tDecompressor::decompressionCount();
  nQVMRU220::tTerminalUtilities utilities;
  nQVMRU220::tDeviceTopographies topographies;
  nQVMRU220::tRouteSearch search(topographies);
  nQVMDBG100::tStatus2 status;
  nQVTVXS100::tCaseInsensitiveBasicString source;
  const nQVPAL100::tWString sourceName(kSource);
  nQVTVXS100::tCaseInsensitiveBasicString destination(kDestination);
  nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> destinations;
  if (sourceName.failed() || destination.failed() || !destinations.push_back(std::move(destination)))
    status.setCode(nQVPAL100::kStatusMemoryFull);
  utilities.resolve(sourceName, &device, source, status);
  nQVMRU220::tRoute found;
  search.search(device, source, destinations, nQVMRU220::kModifierNone, 1, found, status);
  if (status.isFatal()) {
    failure = "route " + std::string(source.view().begin(), source.view().end()) + " -> ai/SampleClock: " +
              statusText(status);
    return false;
  }
  inflated = nQVMRU230::tDecompressor::decompressionCount() - before;
  route = terminalText(found, found.source) + " -> " + terminalText(found, found.chains[0].destination) +
          " through selectors " + selectorList(found) + " (" +
          std::to_string(found.topography->terminalCount()) + " terminals, " +
          std::to_string(found.topography->edgeCount) + " edges)";
  return true;
}
}  // namespace

bool stepTopography(tDemoContext& ctx, std::string& text) {
  tDemoBoard b;
  if (!findDemoBoardWithTopography(ctx, b, text)) return false;
  if (!ctx.skipped.empty()) return true;
  const char* registrar = b.record->channels->routableRegistrar;
  const char* topographyClass = nQVMRU220::topographyClassForRegistrar(registrar);
  tLibrary library;
  if (!library.load()) {
    text = library.failure();
    return false;
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> board = newDemoDevice(b, ctx.model(), text);
  if (!board) return false;
  const nQVORB100::tGUID device = board->board().deviceGUID();
  nQVMDBG100::tStatus2 status;
  enterBoardDevice(device, u"Dev1", *b.record, status);
  if (status.isFatal()) {
    nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
    text = "cannot enter " + ctx.model() + " into the hardware configuration: " + statusText(status);
    return false;
  }
  u32 inflated = 0;
  std::string route;
  const bool used = useTopography(device, inflated, route, text);
  nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  if (!used) return false;

  // Every user gone: a new instance of the class finds nothing inflated.
  auto* topography = newObjectAs<nQVMRU230::iReferenceCountingTopography>(topographyClass, status);
  if (!topography) {
    text = std::string(topographyClass) + ": " + statusText(status);
    return false;
  }
  const bool released = !topography->getTopographyInformation();
  nQVMRL100::deleteThroughClass(topography);
  if (inflated != 1 || !released) {
    text = std::string(topographyClass) + " inflated " + std::to_string(inflated) + " times" +
           (released ? "" : ", still inflated after its last release");
    return false;
  }
  const std::size_t counts = route.find(" (");
  text = ctx.model() + ": " + registrar + " -> " + topographyClass + ", inflated once" + route.substr(counts) + "; " +
         route.substr(0, counts) + "; released";
  return true;
}
}  // namespace nTravex
