// travex route MODEL SOURCE DESTINATION [--inverted]: a route on the board's topography, found by the
// routing library's search over the topography that the board's routable registrar names.
#include <cstdio>
#include <memory>
#include <string>

#include "framework/host/boardChannels.h"
#include "framework/host/statusText.h"
#include "framework/host/tLibrary.h"
#include "framework/routing/tRouteSearch.h"
#include "tools/travex/commands.h"
#include "tools/travex/demoBoard.h"
#include "tools/travex/routeText.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
namespace {
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The search on a held topography; the topography goes before the caller unloads the library.
int printRoute(const nQVORB100::tGUID& device, const std::string& source, const std::string& destination,
               u32 modifiers) {
  nQVMRU220::tDeviceTopographies topographies;
  nQVMRU220::tRouteSearch search(topographies);
  nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> destinations;
  destinations.push_back(nQVTVXS100::tCaseInsensitiveBasicString(wide(destination)));
  nQVMRU220::tRoute route;
  nQVMDBG100::tStatus2 status;
  search.search(device, nQVPAL100::tWString(wide(source)), destinations, modifiers, 1, route, status);
  if (status.isFatal()) {
    std::fprintf(stderr, "travex route: no route from %s to %s: %s\n", source.c_str(), destination.c_str(),
                 statusText(status).c_str());
    return 1;
  }
  const auto& hops = route.chains[0].hops;
  std::printf("%s -> %s%s: %zu selector%s\n", terminalText(route, route.source).c_str(),
              terminalText(route, route.chains[0].destination).c_str(),
              modifiers == nQVMRU220::kModifierInvert ? ", inverted" : "", hops.size(), hops.size() == 1 ? "" : "s");
  for (const std::string& line : hopLines(route)) std::printf("  %s\n", line.c_str());
  return 0;
}
}  // namespace

int runRoute(const tArgs& args) {
  tArgs positional;
  u32 modifiers = nQVMRU220::kModifierNone;
  for (const std::string& a : args) {
    if (a == "--inverted")
      modifiers = nQVMRU220::kModifierInvert;
    else
      positional.push_back(a);
  }
  if (positional.size() != 3) {
    std::fprintf(stderr, "usage: travex route MODEL SOURCE DESTINATION [--inverted]\n");
    return 2;
  }
  tDemoBoard found;
  std::string text;
  if (!findDemoBoard(positional[0], found, text) || !found.record) {
    std::fprintf(stderr, "travex route: %s ('travex boards' lists the boards)\n",
                 text.empty() ? ("the catalogue has no " + positional[0]).c_str() : text.c_str());
    return 2;
  }
  tLibrary library;
  if (!library.load()) {
    std::fprintf(stderr, "travex route: cannot load %s: %s\n", library.path().c_str(), library.error().c_str());
    return 1;
  }
  std::unique_ptr<nTarnEmu::tEmulatedDevice> board = newDemoDevice(found, positional[0], text);
  if (!board) {
    std::fprintf(stderr, "travex route: %s\n", text.c_str());
    return 1;
  }
  const nQVORB100::tGUID device = board->board().deviceGUID();
  nQVMDBG100::tStatus2 status;
  enterBoardDevice(device, u"Dev1", *found.record, status);
  const char* registrar = found.record->channels ? found.record->channels->routableRegistrar : "";
  const char* topography = nQVMRU220::topographyClassForRegistrar(registrar);
  std::printf("%s: %s -> %s\n", positional[0].c_str(), registrar, topography ? topography : "no topography");
  std::fflush(stdout);
  const int result = printRoute(device, positional[1], positional[2], modifiers);
  nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  return result;
}
}  // namespace nTravex
