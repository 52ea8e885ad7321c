// The route search on each bus kind's topography.
#include "framework/routing/tRouteSearch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/routing/routingStatus.h"
#include "framework/routing/tDecompressor.h"
#include "tests/qvtnru/experts/routingDevices.h"

namespace {
using nQVMRU220::tRoute;
using nTopographyTest::deviceGUID;

// Kinds 1 and 3 have the two additional selectors that shift the numbering and the _qubxPxiTrig1
// terminal; the tests below branch on this.
bool hasOBR(u32 k) { return k == 1 || k == 3; }

// The parameter is the index of the test device, from which its GUID and its name are both taken.
class RouteSearch : public testing::TestWithParam<u32> {
 protected:
  // The route's selectors as "destination<-source" with "~" for an inverted input; the status code.
  i32 route(const char16_t* source, std::vector<const char16_t*> destinations, u32 modifiers,
            std::vector<std::string>* chain = nullptr, u32 errorOnIdentical = 1) {
    nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> names;
    for (const char16_t* d : destinations) names.push_back(nQVTVXS100::tCaseInsensitiveBasicString(d));
    nQVMDBG100::tStatus2 status;
    // Settings already in a route bind the search that continues it, so each call starts from an
    // empty one. The result stays in the fixture for the test to look at.
    found = tRoute{};
    search.search(device, nQVPAL100::tWString(source), names, modifiers, errorOnIdentical, found, status);
    // After an error the chain is left as it was and still holds the previous call's hops, so
    // tests read it only after asserting 0.
    if (chain && status.isNotFatal()) {
      chain->clear();
      for (const auto& c : found.chains)
        for (const auto& hop : c.hops)
          chain->push_back(std::string(found.topography->canonicalName(hop.destination)) + "<-" +
                           (hop.inverted ? "~" : "") + std::string(found.topography->canonicalName(hop.source)));
    }
    return status.getCode();
  }
  // Every hop passes its selector's input as that selector has it.
  void expectHopsMatchTheirSelectors() {
    for (const auto& c : found.chains)
      for (const auto& hop : c.hops) {
        // A hop names its input by index and also repeats that input's source and inversion. The
        // copies must agree with the topography, or the printed chain would differ from what the
        // selector is set to.
        const auto& in = found.topography->inputsOf(hop.selector)[hop.input];
        EXPECT_EQ(in.source, hop.source);
        EXPECT_EQ(in.inverted, hop.inverted);
        EXPECT_EQ(found.topography->selectors[hop.selector].destination, hop.destination);
      }
  }

  // Members are built in this order and destroyed in reverse: the devices come before the
  // topographies, and the topographies before the search that is given them.
  nTopographyTest::tRoutingDevices devices;
  nQVORB100::tGUID device = deviceGUID(GetParam());
  nQVMRU220::tDeviceTopographies topographies;
  nQVMRU220::tRouteSearch search{topographies};
  tRoute found;
};
// The upper end is excluded, so this covers devices 0 to 3. Devices 4 and 5 have tests of their
// own at the end.
INSTANTIATE_TEST_SUITE_P(EachBusKind, RouteSearch, testing::Range(0u, 4u));

TEST_P(RouteSearch, FindsTheShortestChains) {
  using tChain = std::vector<std::string>;
  std::vector<std::string> chain;
  ASSERT_EQ(route(u"ai/SampleClockTimebase", {u"ai/SampleClock"}, 0, &chain), 0);
  // Hops run from the source to the destination, and the terminal one hop drives is the source of
  // the next.
  EXPECT_EQ(chain, (tChain{"ZRK/AI/AI_START_Raw<-ai/SampleClockTimebase", "ai/SampleClock<-ZRK/AI/AI_START_Raw"}));
  const u32 front = hasOBR(GetParam()) ? 2 : 0;  // the OBR selectors come first
  // So the first hop's selector is 50 on kinds without OBR and 52 on those with it.
  EXPECT_EQ(found.chains[0].hops[0].selector, 50 + front);
  EXPECT_EQ(found.chains[0].hops[1].selector, 51 + front);
  expectHopsMatchTheirSelectors();

  ASSERT_EQ(route(u"MasterTimebase", {u"ai/SampleClockTimebase"}, 0, &chain), 0);
  EXPECT_EQ(chain, (tChain{"ZRK/AI_IN_TIMEBASE1<-MasterTimebase", "ZRK/AI/AI_SI_Source_Raw<-ZRK/AI_IN_TIMEBASE1",
                           "ai/SampleClockTimebase<-ZRK/AI/AI_SI_Source_Raw"}));
  ASSERT_EQ(route(u"PFI0InputLockOut", {u"AnalogComparisonEvent"}, 0, &chain), 0);
  EXPECT_EQ(chain, tChain{"AnalogComparisonEvent<-PFI0InputLockOut"});
  // Aliases, letter case and the qualified form name the same terminals.
  const std::u16string self = u"/" + nTopographyTest::deviceName(GetParam()) + u"/";
  // The alias is in lower case and qualified with the device under test, and it still resolves to
  // a terminal with a route of two hops.
  ASSERT_EQ(route((self + u"zrk/ai/ai_si_source").c_str(), {u"ZRK/AI_START_Pulse"}, 0, &chain), 0);
  EXPECT_EQ(chain.size(), 2u);

  const i32 obr = route(u"PFI7", {u"_qubxPxiTrig1"}, 0, &chain);
  if (hasOBR(GetParam())) {
    ASSERT_EQ(obr, 0);
    EXPECT_EQ(chain, tChain{"_qubxPxiTrig1<-PFI7"});
  } else {
    // Where the kind lacks this terminal, the name itself is unknown; that differs from a known
    // terminal that cannot be reached.
    EXPECT_EQ(obr, nQVMRU220::kStatusUnknownTerminal);
  }
}

TEST_P(RouteSearch, InvertsOnlyThroughAnInvertingInput) {
  std::vector<std::string> chain;
  ASSERT_EQ(route(u"PFI1", {u"ai/StartTrigger"}, nQVMRU220::kModifierNone, &chain), 0);
  EXPECT_EQ(chain, (std::vector<std::string>{"ZRK/AI/AI_START1_Raw<-PFI1", "ai/StartTrigger<-ZRK/AI/AI_START1_Raw"}));
  ASSERT_EQ(route(u"PFI1", {u"ai/StartTrigger"}, nQVMRU220::kModifierInvert, &chain), 0);
  EXPECT_EQ(chain, (std::vector<std::string>{"ZRK/AI/AI_START1_Raw<-PFI1", "ai/StartTrigger<-~ZRK/AI/AI_START1_Raw"}));
  // Both routes use the same two selectors, and only the second one's input changes: input 1 is
  // the raw signal inverted.
  EXPECT_EQ(found.chains[0].hops[1].input, 1u);
  expectHopsMatchTheirSelectors();
  // Any modifier but 2 keeps the signal as it is.
  ASSERT_EQ(route(u"PFI1", {u"ai/StartTrigger"}, 1, &chain), 0);
  EXPECT_EQ(found.chains[0].hops[1].inverted, 0u);
  // No inverting input lies between these two.
  EXPECT_EQ(route(u"PFI0InputLockOut", {u"AnalogComparisonEvent"}, nQVMRU220::kModifierInvert),
            nQVMRU220::kStatusNoRoute);
}

// The third destination is the first one again in lower case. It gets a chain of its own through
// the same selector, so three chains need only two settings.
TEST_P(RouteSearch, RoutesToSeveralDestinationsSetEachSelectorOnce) {
  ASSERT_EQ(route(u"ai/SampleClock", {u"PFI7", u"ZRK/SYNKBoard2", u"pfi7"}, 0), 0);
  ASSERT_EQ(found.chains.size(), 3u);
  EXPECT_EQ(found.chains[0].hops.size(), 1u);
  EXPECT_EQ(found.chains[2].hops[0].selector, found.chains[0].hops[0].selector);
  EXPECT_EQ(found.settings.size(), 2u);
  std::set<u32> selectors;
  for (const auto& s : found.settings) selectors.insert(s.selector);
  // The set drops repeated selectors, so equal sizes mean that no selector was set twice.
  EXPECT_EQ(selectors.size(), found.settings.size());
}

TEST_P(RouteSearch, KeepsTheInputsAnEarlierPartOfTheRouteChose) {
  // The route already passes ai/StartTrigger's selector its raw input as it is: an inverted
  // ai/StartTrigger must then be reached through an inversion further up (a counter's gate or source,
  // or another part's clock, each through a PFI line).
  ASSERT_EQ(route(u"PFI1", {u"ai/StartTrigger"}, 0), 0);
  // Hop 1 drives ai/StartTrigger from the raw signal without inversion. Putting its choice in a
  // new route's settings stands in for an earlier part of the same route.
  const nQVMRU220::tRouteHop last = found.chains[0].hops[1];
  tRoute route;
  route.topography = found.topography;
  route.source = found.source;
  route.settings.push_back({last.selector, last.input, last.inverted});
  nQVMDBG100::tStatus2 status;
  // Called directly because the fixture's helper would empty the route first and lose the setting
  // under test.
  nQVMRU220::findRoute(*route.topography, route.source, &last.destination, 1, nQVMRU220::kModifierInvert, 1, route,
                       status);
  ASSERT_EQ(status.getCode(), 0);
  const auto& hops = route.chains[0].hops;
  u32 inversions = 0;
  std::set<u32> selectors;
  for (const auto& hop : hops) {
    inversions += hop.inverted;
    selectors.insert(hop.selector);
  }
  // Two inversions cancel, so the signal arrives inverted only when their number is odd.
  EXPECT_EQ(inversions % 2, 1u);
  EXPECT_EQ(selectors.size(), hops.size());
  ASSERT_EQ(hops.size(), 5u);
  EXPECT_EQ(hops.back().selector, last.selector);
  // The detour still ends in the selector that was already set, through the same input; the
  // inversion was found before it.
  EXPECT_EQ(hops.back().input, last.input);
  EXPECT_EQ(route.settings.size(), 5u);  // the one set before and four more
}

TEST_P(RouteSearch, ReportsWhatCannotBeRouted) {
  EXPECT_EQ(route(u"NoSuchTerminal", {u"PFI7"}, 0), nQVMRU220::kStatusUnknownTerminal);
  // One bad name fails the whole request, although PFI7 alone could be routed from this source.
  EXPECT_EQ(route(u"ai/SampleClock", {u"PFI7", u""}, 0), nQVMRU220::kStatusUnknownTerminal);
  // This terminal and the placeholder below are known names, so the answer is that no route exists
  // and not that the terminal is unknown.
  EXPECT_EQ(route(u"PFI1", {u"Low"}, 0), nQVMRU220::kStatusNoRoute);
  EXPECT_EQ(route(u"PFI1", {u"kMRUPlaceHolder"}, 0), nQVMRU220::kStatusNoRoute);
  // Picks a device other than the one under test: Dev2 for the first, Dev1 for the others.
  const char16_t* otherDevice = GetParam() == 0 ? u"/Dev2/PFI7" : u"/Dev1/PFI7";
  EXPECT_EQ(route(u"ai/SampleClock", {otherDevice}, 0), nQVMRU220::kStatusNoRoute);
  EXPECT_EQ(route(u"PFI1", {u"zrk/ai/pfi1"}, 0), nQVMRU220::kStatusIdenticalTerminals);
  // With the last argument 0 the same pair, a terminal and its alias, is accepted. The chain
  // exists but has no hops, since nothing has to be set.
  ASSERT_EQ(route(u"PFI1", {u"zrk/ai/pfi1"}, 0, nullptr, 0), 0);
  EXPECT_TRUE(found.chains[0].hops.empty());
  EXPECT_EQ(route(u"/Dev9/PFI1", {u"PFI7"}, 0), nQVMHWCF100::kStatusNoSuchDevice);
}

// Each error names the check that raised it: two different checks, two different lines of the
// search's own file.
TEST_P(RouteSearch, EachErrorCarriesTheLineOfItsCheck) {
  auto where = [&](const char16_t* source, const char16_t* destination) {
    nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> names;
    names.push_back(nQVTVXS100::tCaseInsensitiveBasicString(destination));
    nQVMDBG100::tStatus2 status;
    tRoute route;
    search.search(device, nQVPAL100::tWString(source), names, 0, 1, route, status);
    EXPECT_LT(status.getCode(), 0);
    // A std::string must not be built from a null pointer, so a status without a file gives an
    // empty name, which then fails the prefix checks below.
    return std::string(status.getFile() ? status.getFile() : "") + ":" + std::to_string(status.getLine());
  };
  const std::string unknown = where(u"NoSuchTerminal", u"PFI7");
  const std::string identical = where(u"PFI1", u"zrk/ai/pfi1");
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix; the line number after it is left open.
  EXPECT_EQ(unknown.rfind("framework/routing/tRouteSearch.cpp:", 0), 0u) << unknown;
  EXPECT_EQ(identical.rfind("framework/routing/tRouteSearch.cpp:", 0), 0u) << identical;
  EXPECT_NE(unknown, identical);
}

TEST(RouteSearchDevices, The38xxRegistrarRoutesOnThePXITopographyOneHolderInflatesOnce) {
  EXPECT_STREQ(nQVMRU220::topographyClassForRegistrar("nQVKSD100::n38xx::tPXIRoutableRegistrar"),
               "nPXITarnSeries::tTopography");
  nTopographyTest::tRoutingDevices devices;
  // The counters are read before the work and compared as differences, so earlier tests in the
  // same process do not disturb the result.
  const u32 inflated = nQVMRU230::tDecompressor::decompressionCount();
  const u32 freed = nQVMRU230::tDecompressor::cleanupCount();
  {
    // The holder lives in this inner scope so that its destruction, which frees the inflated
    // topography, happens before the last check.
    nQVMRU220::tDeviceTopographies topographies;
    nQVMRU220::tRouteSearch search(topographies);
    const auto searchOn = [&](u32 device, const char16_t* source, const char16_t* destination, tRoute& route) {
      nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> destinations;
      destinations.push_back(nQVTVXS100::tCaseInsensitiveBasicString(destination));
      nQVMDBG100::tStatus2 status;
      search.search(deviceGUID(device), nQVPAL100::tWString(source), destinations, 0, 1, route, status);
      return status.getCode();
    };
    tRoute pxi, ks;
    ASSERT_EQ(searchOn(3, u"PFI1", u"ai/StartTrigger", pxi), 0);
    ASSERT_EQ(searchOn(5, u"PFI1", u"ai/StartTrigger", ks), 0);
    // The same address, not merely equal contents: devices 3 and 5 share one inflated topography
    // within the holder.
    EXPECT_EQ(ks.topography, pxi.topography);
    ASSERT_EQ(ks.chains.size(), 1u);
    ASSERT_EQ(ks.chains[0].hops.size(), pxi.chains[0].hops.size());
    for (std::size_t h = 0; h < ks.chains[0].hops.size(); ++h)
      EXPECT_EQ(ks.chains[0].hops[h].selector, pxi.chains[0].hops[h].selector);
    EXPECT_EQ(nQVMRU230::tDecompressor::decompressionCount(), inflated + 1);
    // The PXI trigger lines are the 38xx board's own; a terminal of another device is not.
    tRoute trigger, other;
    EXPECT_EQ(searchOn(5, u"ai/StartTrigger", u"PXI_Trig0", trigger), 0);
    EXPECT_EQ(searchOn(5, u"ai/SampleClock", u"/Dev4/PFI7", other), nQVMRU220::kStatusNoRoute);
  }
  EXPECT_EQ(nQVMRU230::tDecompressor::cleanupCount(), freed + 1);
}

TEST(RouteSearchDevices, ADeviceWithoutTopographyHasNoRoutes) {
  nTopographyTest::tRoutingDevices devices;
  nQVMRU220::tDeviceTopographies topographies;
  nQVMRU220::tRouteSearch search(topographies);
  nQVPAL100::tVector<nQVTVXS100::tCaseInsensitiveBasicString> destinations;
  destinations.push_back(nQVTVXS100::tCaseInsensitiveBasicString(u"PFI7"));
  tRoute route;
  nQVMDBG100::tStatus2 status;
  search.search(deviceGUID(4), nQVPAL100::tWString(u"ai/SampleClock"), destinations, 0, 1, route, status);
  // A device without a topography has a status of its own, apart from "no route", and the route's
  // topography stays null.
  EXPECT_EQ(status.getCode(), nQVMRU220::kStatusNoTopography);
  EXPECT_EQ(route.topography, nullptr);
}
}  // namespace
