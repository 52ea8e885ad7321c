// travex route MODEL SOURCE DESTINATION [--inverted]: a route on the board's topography, found by the
// routing library's search over the topography that the board's routable registrar names.
#include <strings.h>

#include <cstdio>
#include <memory>
#include <utility>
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
// Widens byte by byte, which is exact for ASCII names.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The search on a held topography; the topography goes before the caller unloads the library.
int printRoute(const nQVORB100::tGUID& device, const std::string& source, const std::string& destination,
               u32 modifiers) {
  // Declared ahead of the search that is built on it, so it is destroyed after the search.
  nQVMRU220::tDeviceTopographies topographies;
  nQVMRU220::tRouteSearch search(topographies);
  nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> destinations;
  destinations.push_back(nQVTVXS100::tCaseInsensitiveBasicString(wide(destination)));
  nQVMRU220::tRoute route;
  nQVMDBG100::tStatus2 status;
  search.search(device, nQVPAL100::tWString(wide(source)), destinations, modifiers, 1, route, status);
  // Leaves before the route is read, since chains[0] below relies on a search that succeeded.
  if (status.isFatal()) {
    return reportStatus("route", "no route from " + source + " to " + destination, status);
  }
  // One destination was asked for, so the first chain is the one to print.
  const auto& hops = route.chains[0].hops;
  const std::string from = terminalText(route, route.source), to = terminalText(route, route.chains[0].destination);
  // A name the board knows under another: said, so that the route is not read as the name's.
  std::string renamed;
  // The comparison ignores case, so typing pfi7 for PFI7 is not called a renaming. The first
  // difference opens the bracket, a second follows after a semicolon, and the bracket is closed
  // below.
  for (const auto& [typed, canonical] : {std::pair{source, from}, std::pair{destination, to}})
    if (::strcasecmp(typed.c_str(), canonical.c_str()) != 0)
      renamed += (renamed.empty() ? " (" : "; ") + typed + " is " + canonical + " on this board";
  if (!renamed.empty()) renamed += ")";
  std::printf("%s -> %s%s: %zu selector%s%s\n", from.c_str(), to.c_str(),
              modifiers == nQVMRU220::kModifierInvert ? ", inverted" : "", hops.size(), hops.size() == 1 ? "" : "s",
              renamed.c_str());
  for (const std::string& line : hopLines(route)) std::printf("  %s\n", line.c_str());
  return reportStatus("route", "", status);
}
}  // namespace

int runRoute(const tArgs& args) {
  tArgs positional;
  bool inverted = false;
  // Usage errors exit with 2; a board or library that cannot be had exits with 1.
  if (!readArguments("route", args, {"MODEL", "SOURCE", "DESTINATION"}, 3, positional,
                     {{"--inverted", nullptr, &inverted}}))
    return 2;
  const u32 modifiers = inverted ? nQVMRU220::kModifierInvert : nQVMRU220::kModifierNone;
  // Replaces the typed model with the name readModel returns; an empty result ends the command
  // below with the usage code.
  positional[0] = readModel("route", positional[0]);
  tDemoBoard found;
  std::string text;
  if (positional[0].empty()) return 2;
  if (!findCatalogueBoard(positional[0], found, text)) {
    std::fprintf(stderr, "travex route: %s\n", text.c_str());
    return 1;
  }
  // Declared before the board so that the board is destroyed first, while the library is still
  // loaded.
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
  // The search is handed only the GUID, so the device has to be entered under it beforehand.
  enterBoardDevice(device, u"Dev1", *found.record, status);
  const char* registrar = found.record->channels ? found.record->channels->routableRegistrar : "";
  const char* topography = nQVMRU220::topographyClassForRegistrar(registrar);
  std::printf("%s: %s -> %s\n", positional[0].c_str(), registrar, topography ? topography : "no topography");
  // Flushed so that this line precedes anything the search writes to stderr, even when stdout is a
  // pipe.
  std::fflush(stdout);
  // The result is held rather than returned at once, so the device is removed after a failed
  // search too, and while the board still exists.
  const int result = printRoute(device, positional[1], positional[2], modifiers);
  nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  return result;
}
}  // namespace nTravex
