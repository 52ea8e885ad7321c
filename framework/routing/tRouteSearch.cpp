/*
 * Turns terminal names into one chain of selector hops per destination. tRouteSearch::search
 * resolves the names to one device's topography and its terminal ids, then calls findRoute on a
 * local route, which replaces the caller's only on success. findRoute takes the destinations in
 * order and runs a tChainSearch for each; the inputs a chain picks go into settingOf, which binds
 * the chains after it. Within a search, measure must run before extend, because extend prunes by
 * the hop counts measure leaves in remaining_.
 */
#include "framework/routing/tRouteSearch.h"

#include "framework/dbg/raiseAt.h"
#include "framework/routing/routingStatus.h"
#include "framework/routing/terminalNameParts.h"

namespace nQVMRU220 {
namespace {
using nQVMRU210::tTopographyInformation;

constexpr const char* kComponent = "qvmru";
constexpr u32 kUnreachable = 0xFFFFFFFF;
constexpr u32 kUnset = 0xFFFFFFFF;
// Chains are searched by increasing length up to this many hops, within this many steps in all; a
// search that would need more finds no route.
constexpr u32 kMaxHops = 1024;
// Counted per tChainSearch, and so per destination: 2^20 = 1,048,576 entries into extend that have
// hops left and are not yet at the destination.
constexpr u64 kStepBudget = u64{1} << 20;

void raise(nQVMDBG100::tStatus2& status, i32 code,
           nQVMDBG100::tSourceLocation where = nQVMDBG100::tSourceLocation::current()) {
  nQVMDBG100::raiseAt(status, code, kComponent, where);
}

// One chain at a time over the states (terminal, parity of inversions so far). A breadth-first pass
// backwards from the destination gives, for every state, the fewest hops still needed; the chain
// itself is found by a depth-first search of growing length that never enters a terminal twice
// (so no selector is used twice) and that keeps to the inputs earlier chains of the route chose.
class tChainSearch {
 public:
  tChainSearch(const tTopographyInformation& t, const nQVPAL100::tVector<u32>& settingOf)
      : t_(t), settingOf_(settingOf) {}

  // False with -89102 or -50352 in `status` when no chain is found.
  bool find(u32 source, u32 destination, u32 parity, nQVPAL100::tVector<tRouteHop>& hops,
            nQVMDBG100::tStatus2& status) {
    destination_ = destination;
    parity_ = parity;
    const u32 limit = t_.terminalLimit;
    // Each terminal has two states, one for each parity, hence the doubled sizes. measure queues a
    // state at most once, so the room reserved for the queue is enough.
    if (!remaining_.resize(2 * std::size_t{limit}, kUnreachable) || !visited_.resize(limit, 0) ||
        !queue_.reserve(2 * std::size_t{limit})) {
      raise(status, nQVPAL100::kStatusMemoryFull);
      return false;
    }
    measure();
    // A chain starts with no inversions, so this reads the source's entry at parity 0. It is a
    // lower bound only, since measure does not forbid entering a terminal twice; a chain that
    // obeys that rule has at most limit - 1 hops.
    const u32 least = remaining_[source];
    const u32 most = limit - 1 < kMaxHops ? limit - 1 : kMaxHops;
    // Allowing one more hop each round makes the first chain found a shortest one. An unreachable
    // source skips the loop and ends in kStatusNoRoute.
    for (u32 length = least; least != kUnreachable && length <= most && steps_ < kStepBudget; ++length) {
      for (auto& v : visited_) v = 0;
      visited_[source] = 1;
      hops.clear();
      if (!hops.reserve(length)) {
        raise(status, nQVPAL100::kStatusMemoryFull);
        return false;
      }
      if (extend(source, 0, length, hops)) return true;
    }
    raise(status, kStatusNoRoute);
    return false;
  }

 private:
  // A selector set by an earlier chain stays usable through that same input, which lets several
  // destinations share the first part of a path.
  bool allowed(u32 selector, u32 input) const {
    return settingOf_[selector] == kUnset || settingOf_[selector] == input;
  }
  u32& remaining(u32 terminal, u32 parity) { return remaining_[parity * std::size_t{t_.terminalLimit} + terminal]; }

  void measure() {
    queue_.clear();
    remaining(destination_, parity_) = 0;
    queue_.push_back(parity_ * t_.terminalLimit + destination_);
    for (std::size_t next = 0; next < queue_.size(); ++next) {
      // Undoes the packing parity * terminalLimit + terminal: with a limit of 100, state 107 is
      // terminal 7 at parity 1.
      const u32 v = queue_[next] % t_.terminalLimit;
      const u32 q = queue_[next] / t_.terminalLimit;
      const u32 d = remaining(v, q);
      // Each selector driving v once, over all its inputs (each input is an edge into v).
      u32 previous = kUnset;
      for (const nQVMRU210::tEdge& e : t_.edgesInto(v)) {
        if (e.selector == previous) continue;
        previous = e.selector;
        const nQVMRU210::tSelectorInput* in = t_.inputsOf(e.selector);
        for (u32 k = 0; k < t_.selectors[e.selector].inputCount; ++k) {
          const u32 u = in[k].source;
          // XOR is its own inverse, so the step can be taken backwards: to be at v with parity 1
          // after an inverting input, the chain must be at u with parity 0.
          const u32 p = q ^ in[k].inverted;
          // The queue runs in order of distance, so the first count a state gets is its smallest
          // and later visits leave it alone.
          if (!allowed(e.selector, k) || remaining(u, p) != kUnreachable) continue;
          remaining(u, p) = d + 1;
          queue_.push_back(p * t_.terminalLimit + u);
        }
      }
    }
  }

  bool extend(u32 at, u32 parity, u32 left, nQVPAL100::tVector<tRouteHop>& hops) {
    // Arrival ends the descent either way: with the wrong parity this path is given up, since the
    // destination may not be entered a second time.
    if (at == destination_) return parity == parity_;
    if (left == 0 || ++steps_ > kStepBudget) return false;
    for (const nQVMRU210::tEdge& e : t_.edgesFrom(at)) {
      if (visited_[e.terminal]) continue;
      const nQVMRU210::tSelectorInput* in = t_.inputsOf(e.selector);
      for (u32 k = 0; k < t_.selectors[e.selector].inputCount; ++k) {
        // The same terminal may feed several inputs of a selector, for instance one plain and one
        // inverting, so the loop goes on after a match that leads nowhere.
        if (in[k].source != at || !allowed(e.selector, k)) continue;
        const u32 next = parity ^ in[k].inverted;
        // After this hop left - 1 remain. With left at 3, a neighbour that still needs 3 hops is
        // skipped without descending; kUnreachable fails the same test.
        if (remaining(e.terminal, next) > left - 1) continue;
        visited_[e.terminal] = 1;
        hops.push_back(tRouteHop{e.selector, k, in[k].inverted, at, e.terminal});
        if (extend(e.terminal, next, left - 1, hops)) return true;
        // A dead end releases the terminal again, because another path of this length may still
        // need to pass through it.
        hops.pop_back();
        visited_[e.terminal] = 0;
      }
    }
    return false;
  }

  const tTopographyInformation& t_;
  const nQVPAL100::tVector<u32>& settingOf_;
  nQVPAL100::tVector<u32> remaining_;
  nQVPAL100::tVector<u8> visited_;
  nQVPAL100::tVector<u32> queue_;
  u32 destination_ = 0;
  u32 parity_ = 0;
  u64 steps_ = 0;
};
}  // namespace

void findRoute(const tTopographyInformation& topography, u32 source, const u32* destinations, u32 count,
               u32 modifiers, u32 errorOnIdenticalTerminals, tRoute& route, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  bool known = topography.isTerminal(source);
  for (u32 i = 0; known && i < count; ++i) known = topography.isTerminal(destinations[i]);
  if (!known) return raise(status, kStatusUnknownTerminal);
  nQVPAL100::tVector<u32> settingOf;
  if (!settingOf.resize(topography.selectorCount, kUnset) || !route.chains.reserve(route.chains.size() + count))
    return raise(status, nQVPAL100::kStatusMemoryFull);
  // Settings already in the route bind the new chains just as those of earlier destinations do.
  for (const tSelectorSetting& s : route.settings) settingOf[s.selector] = s.input;
  const u32 parity = modifiers == kModifierInvert ? 1 : 0;
  for (u32 i = 0; i < count; ++i) {
    tRouteChain chain{destinations[i], {}};
    // No search runs for a destination that is the source, so its chain is empty even when an
    // inverting route is asked for.
    if (destinations[i] == source) {
      if (errorOnIdenticalTerminals) return raise(status, kStatusIdenticalTerminals);
    } else {
      tChainSearch search(topography, settingOf);
      if (!search.find(source, destinations[i], parity, chain.hops, status)) return;
    }
    for (const tRouteHop& hop : chain.hops) {
      // allowed() let only the chosen input through, so a selector that is already set has this
      // very input and must not be listed twice.
      if (settingOf[hop.selector] != kUnset) continue;
      settingOf[hop.selector] = hop.input;
      if (!route.settings.push_back(tSelectorSetting{hop.selector, hop.input, hop.inverted}))
        return raise(status, nQVPAL100::kStatusMemoryFull);
    }
    // hops is tested first, before the move takes the chain's contents away.
    if (chain.hops.failed() || !route.chains.push_back(std::move(chain)))
      return raise(status, nQVPAL100::kStatusMemoryFull);
  }
}

void tRouteSearch::search(const nQVORB100::tGUID& defaultDevice, const nQVPAL100::tWString& source,
                          const nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString>& destinations,
                          u32 modifiers, u32 errorOnIdenticalTerminals, tRoute& route,
                          nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Names whose storage failed are refused before any lookup, as their text may not be what the
  // caller gave.
  bool failed = source.failed() || destinations.failed();
  for (const auto& d : destinations) failed = failed || d.failed();
  if (failed) return raise(status, nQVPAL100::kStatusMemoryFull);
  const tTerminalNameParts from = splitTerminalNameParts(source.view());
  nQVORB100::tGUID device;
  if (!deviceOfName(from, &defaultDevice, device, status)) return;
  const tTopographyInformation* topography = topographies_.forDevice(device, status);
  if (!topography) return;
  const u32 sourceId = topography->findTerminal(from.terminal);
  if (sourceId == 0) return raise(status, kStatusUnknownTerminal);
  nQVPAL100::tVector<u32> ids;
  if (!ids.reserve(destinations.size())) return raise(status, nQVPAL100::kStatusMemoryFull);
  for (const auto& name : destinations) {
    const tTerminalNameParts to = splitTerminalNameParts(name.view());
    nQVORB100::tGUID on;
    if (!deviceOfName(to, &defaultDevice, on, status)) return;
    if (on != device) return raise(status, kStatusNoRoute);
    const u32 id = topography->findTerminal(to.terminal);
    if (id == 0) return raise(status, kStatusUnknownTerminal);
    // Room for every id was reserved above. The ids keep the order of the destinations, which the
    // chains of the route then follow.
    ids.push_back(id);
  }
  tRoute found;
  found.device = device;
  found.topography = topography;
  found.source = sourceId;
  findRoute(*topography, sourceId, ids.data(), static_cast<u32>(ids.size()), modifiers, errorOnIdenticalTerminals,
            found, status);
  if (status.isNotFatal()) route = std::move(found);
}
}  // namespace nQVMRU220
