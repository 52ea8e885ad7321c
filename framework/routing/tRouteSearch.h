#pragma once
// The route search of the routing library: from a source terminal to each destination on one device,
// a shortest chain of edges, each through its selector. Inverting routes (modifier 2) pass through an
// odd number of inverting selector inputs, every other route through an even number; within one route
// a selector passes one input only, so the chains to several destinations agree wherever they meet.
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/pal/tVector.h"
#include "framework/routing/tDeviceTopographies.h"

namespace nQVMRU220 {
constexpr u32 kModifierNone = 0;
constexpr u32 kModifierInvert = 2;

// One step: `selector` passes `source` on to `destination` through its input `input`.
struct tRouteHop {
  u32 selector;
  u32 input;
  u32 inverted;
  u32 source;
  u32 destination;
};
// What a route asks of one selector.
struct tSelectorSetting {
  u32 selector;
  u32 input;
  u32 inverted;
};
struct tRouteChain {
  u32 destination;
  nQVPAL100::tVector<tRouteHop> hops;  // from the source on; empty when source and destination are one
};

struct tRoute {
  nQVORB100::tGUID device;
  const nQVMRU210::tTopographyInformation* topography = nullptr;  // while the holder holds it
  u32 source = 0;
  nQVPAL100::tVector<tRouteChain> chains;       // one per destination, in their order
  nQVPAL100::tVector<tSelectorSetting> settings;  // every selector the route sets, once, in order of use
};

// On one topography, terminal ids: `route` gets the chains and settings. -89102 when a destination
// cannot be reached as asked; -89103 for a destination that is the source when
// `errorOnIdenticalTerminals` is set (otherwise its chain is empty).
QV_FRAMEWORK_API void findRoute(const nQVMRU210::tTopographyInformation& topography, u32 source,
                                const u32* destinations, u32 count, u32 modifiers, u32 errorOnIdenticalTerminals,
                                tRoute& route, nQVMDBG100::tStatus2& status);

class QV_FRAMEWORK_API tRouteSearch {
 public:
  explicit tRouteSearch(tDeviceTopographies& topographies) : topographies_(topographies) {}

  // By name: bare names are on `defaultDevice`, qualified ones ("/Dev1/PFI0") on their device; every
  // destination must be on the source's device. -89101 for a name the topography lacks (the empty one
  // included), -89102 for a destination on another device, -89105 for a device without topography,
  // -50004 for a device the hardware configuration lacks, and findRoute's codes.
  void search(const nQVORB100::tGUID& defaultDevice, const nQVPAL100::tWString& source,
              const nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString>& destinations, u32 modifiers,
              u32 errorOnIdenticalTerminals, tRoute& route, nQVMDBG100::tStatus2& status);

 private:
  tDeviceTopographies& topographies_;
};
}  // namespace nQVMRU220
