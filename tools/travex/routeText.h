#pragma once
// A found route as the host prints it.
#include <string>
#include <vector>

#include "framework/routing/tRouteSearch.h"

namespace nTravex {
inline std::string terminalText(const nQVMRU220::tRoute& route, u32 terminal) {
  return std::string(route.topography->canonicalName(terminal));
}

// A line per hop of each chain: "selector N: DESTINATION <- SOURCE (input I[, inverted])".
inline std::vector<std::string> hopLines(const nQVMRU220::tRoute& route) {
  std::vector<std::string> lines;
  for (const auto& chain : route.chains)
    for (const auto& hop : chain.hops)
      lines.push_back("selector " + std::to_string(hop.selector) + ": " + terminalText(route, hop.destination) +
                      " <- " + terminalText(route, hop.source) + " (input " + std::to_string(hop.input) +
                      (hop.inverted ? ", inverted)" : ")"));
  return lines;
}

// "a, b": the selectors of the route's first chain.
inline std::string selectorList(const nQVMRU220::tRoute& route) {
  std::string text;
  if (route.chains.empty()) return text;
  for (const auto& hop : route.chains[0].hops) text += (text.empty() ? "" : ", ") + std::to_string(hop.selector);
  return text;
}
}  // namespace nTravex
