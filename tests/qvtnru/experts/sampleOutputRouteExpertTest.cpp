// The timing chip's sample-output route, created by name, on an emulated board with the OBR chip and
// on an emulated PCI board.
#include <gtest/gtest.h>

#include "framework/mrl/deleteThroughClass.h"
#include "framework/routing/routingStatus.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tZRKSampleOutputRouteExpert.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/qvtnru/experts/routeTask.h"

namespace {
using namespace nRouteTest;
using nQVMRU220::tRouteSpecifier;
using nQVTNX100::tRouteName;
using nQVTNX100::tRouteNameList;

constexpr u32 kExportID = 5731;

// The cast is to a reference, so a strategy of another class throws std::bad_cast instead of
// giving a null pointer to check.
const tRouteSpecifier& specifierOf(const nQVTNX100::tRouteExpert& route) {
  return dynamic_cast<const nQVTNX100::tMRURouteSpecifierStrategy&>(*route.getStrategy()).getRouteSpecifier();
}
// Joins the names with commas. An empty result stands for a route without destinations, which is
// how the tests recognize a route that drives nothing.
std::u16string destinationsOf(const nQVTNX100::tRouteExpert& route) {
  std::u16string text;
  for (const tRouteName& d : specifierOf(route).getDestinations()) text += (text.empty() ? u"" : u",") + std::u16string(d.view());
  return text;
}
std::u16string listText(const tRouteNameList& list) {
  std::u16string text;
  for (const tRouteName& d : list) text += (text.empty() ? u"" : u",") + std::u16string(d.view());
  return text;
}

class SampleOutputRoute : public testing::Test {
 protected:
  void SetUp() override {
    route = nQVTNR100::createByName<nQVTNX100::tOutputRouteExpert>("nQVTNX100::tZRKSampleOutputRouteExpert", status);
    ASSERT_NE(route, nullptr);
    // Both pointers lead to one object: the base class for exporting, the concrete class for
    // reaching the pulse and clock routes. Only the base pointer is used to destroy it.
    sample = nQVORB100::castTo<nQVTNX100::tZRKSampleOutputRouteExpert>(route);
    ASSERT_NE(sample, nullptr);
  }
  // TearDown runs before the fixture's members are destroyed, so the expert goes while the task it
  // was initialized with still exists.
  void TearDown() override { nQVMRL100::deleteThroughClass(route); }
  // May be called again with another board, which initializes the same expert anew.
  void on(eBoard b) {
    board = b;
    route->initialize(task.owner(), &task.utilities, &task.devices[b], kExportID, &task.block, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // Writes the list as the user's desired value before exporting, because the expert takes its
  // destinations from the export attribute and not from an argument. The source is the same for
  // each call; only the list and the optional native terminal vary.
  void exportTo(std::initializer_list<const char16_t*> list, const tRouteName* native = nullptr) {
    tRouteNameList l;
    for (const char16_t* n : list) l.push_back(tRouteName(n));
    route->getExportAttribute().setUserDesiredValue(l, status);
    route->exportToDestinations(tRouteName(u"ai/SampleStart"), 0, status, native);
  }

  tRouteTask task;
  tStatus2 status;
  nQVTNX100::tOutputRouteExpert* route = nullptr;
  nQVTNX100::tZRKSampleOutputRouteExpert* sample = nullptr;
  eBoard board = kPCI;
};

// With the trigger line in the list, three routes work together: ai/SampleStart to ai/SamplePulse,
// ai/SampleClock to PFI7, and PFI7 on to the trigger line. The attribute is reduced to the trigger
// line, so PFI1 is missing from the value read back too.
TEST_F(SampleOutputRoute, TheTriggerLineIsDrivenFromPFI7AndIsTheOnlyDestination) {
  on(kOBR);
  exportTo({u"PFI1", u"_qubxPxiTrig1"});
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(listText(route->getExportAttribute().getCurrentValue()), u"_qubxPxiTrig1");
  EXPECT_TRUE(specifierOf(sample->getPulseRoute()).getSource() == u"ai/SampleStart");
  EXPECT_EQ(destinationsOf(sample->getPulseRoute()), u"ai/SamplePulse");
  EXPECT_TRUE(specifierOf(sample->getClockRoute()).getSource() == u"ai/SampleClock");
  EXPECT_EQ(destinationsOf(sample->getClockRoute()), u"PFI7");
  EXPECT_TRUE(specifierOf(*route).getSource() == u"PFI7");
  EXPECT_EQ(destinationsOf(*route), u"_qubxPxiTrig1");  // PFI1 is not routed

  // Pulse, clock, then the export route; the same order on the way back.
  tRecordingCollector commits, uncommits;
  route->addCommitControlOperations(commits, status);
  route->addUncommitControlOperations(uncommits, status);
  const auto id = [&](const nQVTNX100::tRouteExpert& r) { return r.getStrategy()->getCommitControlOperation(status).primitiveID; };
  const u32 p = id(sample->getPulseRoute()), c = id(sample->getClockRoute()), e = id(*route);
  // The order matters as well as the content, since the vectors are compared element by element.
  // Code 1 commits and code 4 uncommits the same three primitives.
  EXPECT_EQ(commits.items, (std::vector<tControlOperation>{{p, 1}, {c, 1}, {e, 1}}));
  EXPECT_EQ(uncommits.items, (std::vector<tControlOperation>{{p, 4}, {c, 4}, {e, 4}}));

  task.run(commits.items, status);
  ASSERT_EQ(status.getCode(), 0);
  nTarnEmu::tBoard& b = *task.boards[kOBR];
  const nQVTNX100::tRouteExpert* routes[] = {&sample->getPulseRoute(), &sample->getClockRoute(), route};
  // The settings are checked only after all three commits have run, so a later route that
  // overwrote a selector of an earlier one with another input would show up here.
  for (const nQVTNX100::tRouteExpert* r : routes)
    for (const nQVMRU220::tSelectorSetting& s : specifierOf(*r).getRoute().settings)
      EXPECT_EQ(b.selectorSetting(s.selector), (nTarnEmu::tSelectorSetting{s.input, s.inverted != 0}));
  EXPECT_FALSE(bankText(b).empty());
  task.run(uncommits.items, status);
  EXPECT_EQ(bankText(b), "");
}

// When the native terminal is already PFI7, the clock route has nothing to drive: its destination
// is empty and it offers no control operation. Two commits remain, for the pulse and the export
// route.
TEST_F(SampleOutputRoute, WithNativePFI7TheClockRouteDrivesNothing) {
  on(kOBR);
  const tRouteName native(u"PFI7");
  exportTo({u"PFI1", u"/Dev2/_QUBXPXITRIG1"}, &native);
  ASSERT_EQ(status.getCode(), 0);
  // Found in another letter case and qualified form; the export keeps its resolved name alone.
  EXPECT_EQ(listText(route->getExportAttribute().getCurrentValue()), u"_qubxPxiTrig1");
  EXPECT_EQ(destinationsOf(sample->getClockRoute()), u"");
  EXPECT_EQ(sample->getClockRoute().getStrategy()->expectsControlOperations(status), 0u);
  EXPECT_EQ(destinationsOf(*route), u"_qubxPxiTrig1");
  tRecordingCollector commits;
  route->addCommitControlOperations(commits, status);
  EXPECT_EQ(commits.items.size(), 2u);
}

TEST_F(SampleOutputRoute, WithoutTheTriggerLineTheSampleClockIsExported) {
  // One expert serves both boards in turn, so the second pass also shows that nothing of the first
  // board's routes disturbs a new initialization.
  for (const eBoard b : {kPCI, kOBR}) {
    on(b);
    exportTo({u"PFI7"});
    ASSERT_EQ(status.getCode(), 0) << b;
    EXPECT_EQ(destinationsOf(sample->getPulseRoute()), u"ai/SamplePulse");
    EXPECT_EQ(destinationsOf(sample->getClockRoute()), u"");
    // Without the trigger line there is no detour through PFI7: the export route starts at the
    // sample clock itself, and PFI7 is here merely the destination asked for.
    EXPECT_TRUE(specifierOf(*route).getSource() == u"ai/SampleClock");
    EXPECT_EQ(destinationsOf(*route), u"PFI7");
    tRecordingCollector commits;
    route->addCommitControlOperations(commits, status);
    EXPECT_EQ(commits.items.size(), 2u);  // pulse and export; the clock route drives nothing
  }
}

// The expert still accepts the trigger line's name; the error is the routing library's code for a
// terminal that it does not find on this board.
TEST_F(SampleOutputRoute, APCIBoardHasNoTriggerLineToDrive) {
  on(kPCI);
  exportTo({u"PFI1", u"_qubxPxiTrig1"});
  EXPECT_EQ(status.getCode(), nQVMRU220::kStatusUnknownTerminal);
}

TEST_F(SampleOutputRoute, ASourceThatFailedToAllocateSpecifiesNothing) {
  on(kOBR);
  tRouteName source(u"ai/SampleStart");
  source.setFailed();
  route->exportToDestinations(source, 0, status);
  EXPECT_EQ(status.getCode(), -50352);
  // The file name and the position in the report are compared exactly, so a change to either in
  // the expert has to be repeated here.
  EXPECT_STREQ(status.getFile(), "tZRKSampleOutputRouteExpert");
  EXPECT_EQ(status.getLine(), 72);
  // The zero counts show that the source was checked first: no route received a source and none
  // was compiled.
  EXPECT_EQ(specifierOf(sample->getPulseRoute()).callCount(tRouteSpecifier::kSetSource), 0u);
  EXPECT_EQ(specifierOf(*route).callCount(tRouteSpecifier::kCompile), 0u);
}
}  // namespace

namespace {
// A terminal name whose entry could not be built at start-up is refused before anything is routed.
TEST_F(SampleOutputRoute, AMissingTerminalNameIsMinus50352) {
  on(kOBR);
  tRouteNameList list;
  list.push_back(tRouteName(u"PFI7"));
  route->getExportAttribute().setUserDesiredValue(list, status);
  for (const nQVTNX100::eTerminalName missing :
       {nQVTNX100::eTerminalName::kQubxPxiTrig1, nQVTNX100::eTerminalName::kAISamplePulse,
        nQVTNX100::eTerminalName::kEmpty}) {
    // A reference to the table's own slot, so that setting it to null is seen by the expert. The
    // table is shared by the whole program.
    auto*& entry = nQVTNX100::kTerminalNames[static_cast<u32>(missing)];
    auto* kept = entry;
    entry = nullptr;
    tStatus2 s;
    route->exportToDestinations(tRouteName(u"ai/SampleStart"), 0, s);
    // The entry is put back before anything is checked, so the next row and later tests find the
    // table complete.
    entry = kept;
    EXPECT_EQ(s.getCode(), -50352);
  }
  // Counted after all three rows: whichever name was missing, the expert had looked up its names
  // before it touched a route.
  EXPECT_EQ(specifierOf(sample->getPulseRoute()).callCount(tRouteSpecifier::kSetSource), 0u);
  EXPECT_EQ(specifierOf(*route).callCount(tRouteSpecifier::kSetSource), 0u);
}
}  // namespace
