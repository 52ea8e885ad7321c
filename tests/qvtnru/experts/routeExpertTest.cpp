// The route experts over the strategy, the routing library, the task's settings manager and runtime,
// on an emulated PCI board and an emulated board with the OBR chip.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "framework/orb/tRecordingObjectWriter.h"
#include "framework/routing/routingStatus.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tEdgeInvertableInputRouteExpert.h"
#include "qvtnru/experts/tInvertableOutputRouteExpert.h"
#include "qvtnru/experts/tLevelInvertableInputRouteExpert.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "tests/qvtnru/experts/routeTask.h"

namespace {
using namespace nRouteTest;
using nQVMRU220::tRouteSpecifier;
using nQVTNX100::tRouteName;
using nQVTNX100::tRouteNameList;

// The tests build routes with these attribute IDs and find them again in two places: getAttribute
// on the route, and the attached-attribute slots of the specifier.
constexpr u32 kSourceID = 6226;
constexpr u32 kEdgeID = 4865;
constexpr u32 kExportID = 5767;
constexpr u32 kPolarityID = 5768;

// Needs a route whose initialize succeeded, because the strategy pointer is dereferenced and stays
// null after a failure. The cast is to a reference, so a strategy of another type throws
// std::bad_cast instead of yielding null.
const tRouteSpecifier& specifierOf(const nQVTNX100::tRouteExpert& route) {
  return dynamic_cast<const nQVTNX100::tMRURouteSpecifierStrategy&>(*route.getStrategy()).getRouteSpecifier();
}

tRouteNameList names(std::initializer_list<const char16_t*> list) {
  tRouteNameList out;
  for (const char16_t* n : list) out.push_back(tRouteName(n));
  return out;
}

// Copies the names into standard strings so that comparisons are exact. Letter case counts here,
// which lets a test tell an untouched "pfi7" from a resolved "PFI7".
std::vector<std::u16string> texts(const tRouteNameList& list) {
  std::vector<std::u16string> out;
  for (const tRouteName& n : list) out.emplace_back(n.view());
  return out;
}

// The name keeps readable text and carries only the failure mark, so a route can reject it by that
// mark alone and not because the text is empty or unknown.
tRouteName failedName(const char16_t* text) {
  tRouteName n(text);
  n.setFailed();
  return n;
}

// A valid parameter block of a type the route experts do not work with. It separates the
// wrong-type answer, -89000, from the null-block answer, -50150.
class tOtherBlock final : public nQVTNX100::iRouteSpecifierStrategyParamBlock {};

// Each case breaks one argument of initialize and expects that argument's own code. Afterwards the
// code no longer depends on the cause: whichever argument was wrong, using the route gives -50004,
// because there is no strategy to work with.
TEST(RouteExpert, WithoutAStrategyEveryUseIsMinus50004AndAddsNothing) {
  tRouteTask task;
  tOtherBlock other;
  struct tCase {
    const char* what;
    const nQVTNX100::iRouteSpecifierStrategyParamBlock* block;
    const nQVORB100::tGUID* device;
    i32 code;
    i32 line;  // 0: not checked
  };
  const tCase cases[] = {
      {"no block", nullptr, &task.devices[kPCI], -50150, 77},
      {"another block", &other, &task.devices[kPCI], -89000, 0},
      {"no device", &task.block, nullptr, -50004, 0},
  };
  const tRouteName a(u"ai/SampleClockTimebase"), b(u"ai/SampleClock");
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    nQVTNX100::tRouteExpert plain;
    nQVTNX100::tOutputRouteExpert output;
    tStatus2 status;
    plain.initialize(task.owner(), &task.utilities, c.device, c.block, status);
    EXPECT_EQ(status.getCode(), c.code);
    if (c.line) {
      EXPECT_STREQ(status.getFile(), "tRouteExpert");
      EXPECT_EQ(status.getLine(), c.line);
    }
    // The status still holds the error from the plain route. Clearing it makes the next check
    // depend on the output route's initialize alone.
    status.clear();
    output.initialize(task.owner(), &task.utilities, c.device, kExportID, c.block, status);
    EXPECT_EQ(status.getCode(), c.code);
    // The null strategies are the precondition for the uses below, which must report an error
    // instead of dereferencing them.
    EXPECT_EQ(plain.getStrategy(), nullptr);
    EXPECT_EQ(output.getStrategy(), nullptr);

    tRecordingCollector collector;
    const std::function<void(tStatus2&)> uses[] = {
        [&](tStatus2& s) { plain.routeToDestination(a, b, 0, s); },
        [&](tStatus2& s) { plain.routeToDestinations(a, names({u"ai/SampleClock"}), 0, s); },
        [&](tStatus2& s) { plain.addCommitControlOperations(collector, s); },
        [&](tStatus2& s) { plain.addUncommitControlOperations(collector, s); },
        [&](tStatus2& s) { plain.releaseRoute(s); },
        [&](tStatus2& s) { output.exportToDestinations(a, 0, s); },
        [&](tStatus2& s) { output.addCommitControlOperations(collector, s); },
        [&](tStatus2& s) { output.addUncommitControlOperations(collector, s); },
    };
    // Each use gets a fresh status, so an error from one call cannot pass for the result of the
    // next.
    for (const auto& use : uses) {
      tStatus2 s;
      use(s);
      EXPECT_EQ(s.getCode(), -50004);
    }
    // One collector is shared by the four commit and uncommit calls, so a single check shows that
    // none of them added an operation before failing.
    EXPECT_TRUE(collector.items.empty());
  }
  // An input route whose initialize failed cannot configure either.
  tStatus2 status;
  // This route initializes in its constructor, so the object exists even when that fails and the
  // status is the only sign of it. The null block gives -50150 as in the table above.
  nQVTNX100::tInputRouteExpert input(task.owner(), &task.utilities, &task.devices[kPCI], kSourceID, nullptr, status, 0);
  EXPECT_EQ(status.getCode(), -50150);
  status.clear();
  input.configure(tRouteName(u"ai/SampleClock"), 0, status);
  EXPECT_EQ(status.getCode(), -50004);
}

// Each entry point has its own check for failed strings, and the reported line tells them apart.
// For routeToDestination a bad source reports 106 and a bad destination 107, so a caller can see
// which argument was at fault.
TEST(RouteExpert, AStringThatFailedToAllocateIsMinus50352AtItsLine) {
  tRouteTask task;
  tStatus2 status;
  nQVTNX100::tEdgeInvertableInputRouteExpert edge(task.owner(), &task.utilities, &task.devices[kPCI], kSourceID,
                                                 kEdgeID, &task.block, status, 0);
  nQVTNX100::tLevelInvertableInputRouteExpert level(task.owner(), &task.utilities, &task.devices[kPCI], &task.block,
                                                   status);
  nQVTNX100::tInvertableOutputRouteExpert output(task.owner(), &task.utilities, &task.devices[kPCI], kExportID,
                                                 kPolarityID, &task.block, status, 1);
  ASSERT_EQ(status.getCode(), 0);
  const tRouteName ok(u"ai/SampleClock");
  const tRouteName bad = failedName(u"ai/SampleClock");
  // A list can fail in two ways: as a whole, as here, or through one of its elements, as in
  // failedElement, where the list itself is intact. The two are detected separately, at 132 and
  // 137.
  tRouteNameList failedList = names({u"PFI1"});
  failedList.setFailed();
  const tRouteNameList failedElement = [&] {
    tRouteNameList l = names({u"PFI1"});
    l.push_back(bad);
    return l;
  }();
  struct tCase {
    // The line the status must carry, always together with the file text "tRouteExpert". These
    // numbers are part of the expected result, so changing what a route reports means changing
    // this table too.
    i32 line;
    std::function<void(tStatus2&)> use;
  };
  const tCase cases[] = {
      {106, [&](tStatus2& s) { edge.routeToDestination(bad, ok, 0, s); }},
      {107, [&](tStatus2& s) { edge.routeToDestination(ok, bad, 0, s); }},
      {131, [&](tStatus2& s) { edge.routeToDestinations(bad, names({u"PFI1"}), 0, s); }},
      {132, [&](tStatus2& s) { edge.routeToDestinations(ok, failedList, 0, s); }},
      {137, [&](tStatus2& s) { edge.routeToDestinations(ok, failedElement, 0, s); }},
      {478, [&](tStatus2& s) { edge.configure(bad, 0, s); }},
      {613, [&](tStatus2& s) { edge.routeToDestinationWithEdge(ok, bad, s); }},
      {627, [&](tStatus2& s) { edge.configureWithEdge(bad, s); }},
      {715, [&](tStatus2& s) { level.configureWithLevel(bad, s); }},
      {273, [&](tStatus2& s) { output.exportToDestinations(bad, 0, s); }},
      {408, [&](tStatus2& s) { output.exportWithPolarity(bad, s); }},
  };
  for (const tCase& c : cases) {
    tStatus2 s;
    c.use(s);
    EXPECT_EQ(s.getCode(), -50352) << c.line;
    EXPECT_STREQ(s.getFile(), "tRouteExpert") << c.line;
    EXPECT_EQ(s.getLine(), c.line);
  }
  // The casts give the braced list one element type, which its deduction needs, as the three
  // addresses have different types. The zero counts show that the names were rejected before the
  // specifier was given a source or asked to compile.
  for (const nQVTNX100::tRouteExpert* r : {static_cast<nQVTNX100::tRouteExpert*>(&edge),
                                           static_cast<nQVTNX100::tRouteExpert*>(&level),
                                           static_cast<nQVTNX100::tRouteExpert*>(&output)}) {
    EXPECT_EQ(specifierOf(*r).callCount(tRouteSpecifier::kSetSource), 0u);
    EXPECT_EQ(specifierOf(*r).callCount(tRouteSpecifier::kCompile), 0u);
  }
}

// Covers how a route exposes its attributes: lookup by ID, attachment to the specifier, and the
// order in which values are written out.
TEST(RouteExpert, AttributesBelongToTheOwnerAndExportInOrder) {
  tRouteTask task;
  tStatus2 status;
  nQVTNX100::tEdgeInvertableInputRouteExpert edge(task.owner(), &task.utilities, &task.devices[kPCI], kSourceID,
                                                 kEdgeID, &task.block, status, 0);
  nQVTNX100::tInvertableOutputRouteExpert output(task.owner(), &task.utilities, &task.devices[kPCI], kExportID,
                                                 kPolarityID, &task.block, status, 0);
  ASSERT_EQ(status.getCode(), 0);
  // Comparing addresses proves that the lookup returns the route's own attribute object. An ID
  // that belongs to another kind of route gives null, as the export ID does on this input route.
  EXPECT_EQ(edge.getAttribute(kEdgeID, status), &edge.getEdgeAttribute());
  EXPECT_EQ(edge.getAttribute(kSourceID, status), &edge.getSourceAttribute());
  EXPECT_EQ(edge.getAttribute(kExportID, status), nullptr);
  EXPECT_EQ(output.getAttribute(kPolarityID, status), &output.getPolarityAttribute());
  EXPECT_EQ(output.getAttribute(kExportID, status), &output.getExportAttribute());
  EXPECT_EQ(output.getAttribute(kSourceID, status), nullptr);
  const tRouteSpecifier& e = specifierOf(edge);
  EXPECT_EQ(e.getAttachedAttribute(tRouteSpecifier::kAttachAttributeToSource), static_cast<i32>(kSourceID));
  // The edge of an input route and the polarity of an output route are both attached in the
  // polarity slot, since each decides whether the signal is inverted.
  EXPECT_EQ(e.getAttachedAttribute(tRouteSpecifier::kAttachAttributeToPolarity), static_cast<i32>(kEdgeID));
  const tRouteSpecifier& o = specifierOf(output);
  EXPECT_EQ(o.getAttachedAttribute(tRouteSpecifier::kAttachAttributeToDestination), static_cast<i32>(kExportID));
  EXPECT_EQ(o.getAttachedAttribute(tRouteSpecifier::kAttachAttributeToPolarity), static_cast<i32>(kPolarityID));
  EXPECT_EQ(e.getDefaultDevice(), task.devices[kPCI]);

  // Edge (an I32) before the source (its length as a U32); polarity before the export list.
  for (nQVTNX100::tRouteExpert* r : {static_cast<nQVTNX100::tRouteExpert*>(&edge),
                                     static_cast<nQVTNX100::tRouteExpert*>(&output)}) {
    // A new writer for each route keeps index 0 as that route's first value. The size is asserted
    // before the indexing, so a missing value ends the test instead of reading past the end.
    nQVORB100::tRecordingObjectWriter writer;
    r->exportUserDesiredValues(writer, status);
    ASSERT_EQ(writer.values().size(), 2u);
    EXPECT_EQ(writer.values()[0].kind, nQVORB100::eValueKind::kI32);
    EXPECT_EQ(writer.values()[1].kind, nQVORB100::eValueKind::kU32);
  }
  // The output route needs an owner that manages primitive settings.
  nQVTNX100::tOutputRouteExpert stray;
  // The parameter block stands in as the owner here. Everything else is valid, so the -89000 can
  // only come from the owner.
  stray.initialize(&task.block, &task.utilities, &task.devices[kPCI], kExportID, &task.block, status);
  EXPECT_EQ(status.getCode(), -89000);
}

// The route experts on one board.
class RouteExperts : public testing::TestWithParam<u32> {
 protected:
  // The test parameter indexes the devices and the boards alike, so the GUID given to a route and
  // the board inspected afterwards belong together.
  const nQVORB100::tGUID* device() const { return &task.devices[GetParam()]; }
  nTarnEmu::tBoard& board() { return *task.boards[GetParam()]; }
  // Device prefix of the board under test; other() gives the prefix of the remaining board. Tests
  // use the pair to build a fully qualified name that is local and one that is foreign.
  std::u16string self() const { return GetParam() == kPCI ? u"/Dev1/" : u"/Dev2/"; }
  std::u16string other() const { return GetParam() == kPCI ? u"/Dev2/" : u"/Dev1/"; }
  // Sets the value as a user would and reports into the fixture's status, so a later check of that
  // status covers this step too.
  void setSource(nQVTNX100::tInputRouteExpert& route, const char16_t* value) {
    route.getSourceAttribute().setUserDesiredValue(tRouteName(value), status);
  }
  void setExport(nQVTNX100::tOutputRouteExpert& route, tRouteNameList list) {
    route.getExportAttribute().setUserDesiredValue(list, status);
  }

  tRouteTask task;
  tStatus2 status;
};
INSTANTIATE_TEST_SUITE_P(PCIAndOBR, RouteExperts, testing::Values(kPCI, kOBR));

// Follows one clock route and one output route from configuration through collected operations to
// the selectors and terminal lines of the emulated board, and back to an idle board.
TEST_P(RouteExperts, CommitAndUncommitInOrderThenRunThroughTheRuntime) {
  nQVTNX100::tRouteExpert clock;
  nQVTNX100::tOutputRouteExpert output;
  clock.initialize(task.owner(), &task.utilities, device(), &task.block, status);
  output.initialize(task.owner(), &task.utilities, device(), kExportID, &task.block, status);
  clock.routeToDestination(tRouteName(u"ai/SampleClockTimebase"), tRouteName(u"ai/SampleClock"), 0, status);
  setExport(output, names({u"", u"PFI1", u"PFI7"}));
  const tRouteName native(u"PFI7");
  // The native terminal is optional and passed by pointer. It has an effect here because PFI7 is
  // also in the export list, which makes that entry a terminal operation and leaves PFI1 for the
  // specifier.
  output.exportToDestinations(tRouteName(u"ai/ReferenceTrigger"), 0, status, &native);
  ASSERT_EQ(status.getCode(), 0);

  // The empty entry is dropped; PFI7 is the native terminal's operation, only PFI1 is routed.
  EXPECT_EQ(texts(output.getExportAttribute().getCurrentValue()), (std::vector<std::u16string>{u"PFI1", u"PFI7"}));
  EXPECT_EQ(texts(specifierOf(output).getDestinations()), std::vector<std::u16string>{u"PFI1"});
  EXPECT_TRUE(output.getTerminalOperation().getTerminal() == u"PFI7");
  EXPECT_EQ(output.getTerminalOperation().getOutputLine(), 7u);

  // The caller sets the order between routes: the clock is committed first and uncommitted last,
  // so the output is released while its clock is still in place. Within the output route the
  // terminal operation precedes the route operation in both directions.
  tRecordingCollector commits, uncommits;
  clock.addCommitControlOperations(commits, status);
  output.addCommitControlOperations(commits, status);
  output.addUncommitControlOperations(uncommits, status);
  clock.addUncommitControlOperations(uncommits, status);
  const u32 c = clock.getStrategy()->getCommitControlOperation(status).primitiveID;
  const u32 t = output.getTerminalOperation().getPrimitive().getPrimitiveID();
  const u32 r = output.getStrategy()->getCommitControlOperation(status).primitiveID;
  // Items pair a primitive ID with an action, 1 for commit and 4 for uncommit. The vectors are
  // compared whole, so an extra, missing or reordered operation fails the test.
  EXPECT_EQ(commits.items, (std::vector<tControlOperation>{{c, 1}, {t, 1}, {r, 1}}));
  EXPECT_EQ(uncommits.items, (std::vector<tControlOperation>{{t, 4}, {r, 4}, {c, 4}}));

  task.run(commits.items, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(board().terminalOutputEnabled(7));
  EXPECT_FALSE(board().terminalOutputEnabled(1));
  // The compiled route is the expectation for the hardware: each selector it names must hold the
  // same input and inversion on the board after the run.
  for (const auto* route : {&clock, static_cast<nQVTNX100::tRouteExpert*>(&output)})
    for (const nQVMRU220::tSelectorSetting& s : specifierOf(*route).getRoute().settings)
      EXPECT_EQ(board().selectorSetting(s.selector), (nTarnEmu::tSelectorSetting{s.input, s.inverted != 0}));
  task.run(uncommits.items, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(bankText(board()), "");
  EXPECT_FALSE(board().terminalOutputEnabled(7));
}

// The first list names one terminal in two ways, with a lower-case "zrk/ao/" prefix and with the
// board's own device prefix. Both resolve to PFI7, and the attribute keeps both entries, so
// duplicates are not merged.
TEST_P(RouteExperts, TheExportListIsRewrittenOnlyWhenItsResolvedNamesDiffer) {
  nQVTNX100::tOutputRouteExpert output;
  output.initialize(task.owner(), &task.utilities, device(), kExportID, &task.block, status);
  const tRouteName source(u"ai/SampleClock");
  setExport(output, names({u"zrk/ao/pfi7", (self() + u"PFI7").c_str()}));
  output.exportToDestinations(source, 0, status);
  EXPECT_EQ(texts(output.getExportAttribute().getCurrentValue()), (std::vector<std::u16string>{u"PFI7", u"PFI7"}));
  // Equal to the resolved names but for letter case: untouched.
  setExport(output, names({u"pfi7"}));
  output.exportToDestinations(source, 0, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(texts(output.getExportAttribute().getCurrentValue()), std::vector<std::u16string>{u"pfi7"});
  // The attribute keeps the user's spelling, yet the specifier still receives the resolved name.
  // Leaving the attribute alone does not mean passing the raw text on.
  EXPECT_EQ(texts(specifierOf(output).getDestinations()), std::vector<std::u16string>{u"PFI7"});
}

// Exports once with a real list and then with an empty one, so the test also shows that nothing
// from the earlier export lingers.
TEST_P(RouteExperts, AnEmptyExportListDrivesNothing) {
  nQVTNX100::tOutputRouteExpert output;
  output.initialize(task.owner(), &task.utilities, device(), kExportID, &task.block, status);
  const tRouteName native(u"PFI7");
  setExport(output, names({u"PFI7"}));
  output.exportToDestinations(tRouteName(u"ai/SampleClock"), 0, status, &native);
  // A separate status for the queries keeps their outcome out of the fixture's status, which is
  // checked for the exports themselves.
  tStatus2 probe;
  ASSERT_EQ(output.getTerminalOperation().expectsCommitControlOperation(probe), 1u);
  setExport(output, {});
  // The native terminal is still passed, but it is no longer in the list, so its operation must be
  // withdrawn: the expected count goes from 1 to 0.
  output.exportToDestinations(tRouteName(u"ai/SampleClock"), 0, status, &native);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(output.getTerminalOperation().expectsCommitControlOperation(probe), 0u);
  // The second compile matters: the empty list is handed to the specifier too, which clears the
  // destination of the first export. Skipping it would leave PFI7 specified.
  EXPECT_EQ(specifierOf(output).callCount(tRouteSpecifier::kCompile), 2u);
  EXPECT_TRUE(specifierOf(output).getDestinations().empty());
  tRecordingCollector collector;
  output.addCommitControlOperations(collector, status);
  output.addUncommitControlOperations(collector, status);
  EXPECT_TRUE(collector.items.empty());
  EXPECT_EQ(task.runtime->getState(status), nQVMRL110::kStateNoPrimitives);
}

// The source attribute's flag marks a source that is already specified. While it is set and the
// route is not dirty, configure skips setting the source but still compiles.
TEST_P(RouteExperts, AVerifiedSourceIsSpecifiedOnce) {
  nQVTNX100::tInputRouteExpert input(task.owner(), &task.utilities, device(), kSourceID, &task.block, status, 0);
  const tRouteName destination(u"ai/SampleClock");
  setSource(input, u"zrk/ai/pfi1");
  const tRouteSpecifier& s = specifierOf(input);
  struct tStep {
    const char* what;
    std::function<void()> before;
    // A running total over all steps, not a count for the step. The repeats keep the total at 1
    // and 2, while a new source or a dirty route raises it by one.
    u32 setSources;
  };
  const tStep steps[] = {
      {"first", [] {}, 1},
      {"again", [] {}, 1},
      {"new source", [&] { setSource(input, u"PFI2"); }, 2},
      {"again", [] {}, 2},
      {"dirty", [&] { input.setDirty(1); }, 3},
  };
  for (const tStep& step : steps) {
    step.before();
    input.configure(destination, 0, status);
    ASSERT_EQ(status.getCode(), 0) << step.what;
    EXPECT_EQ(s.callCount(tRouteSpecifier::kSetSource), step.setSources) << step.what;
    // The loop variable is a reference into the array, so the address difference is the step's
    // index. Step index 3, for example, expects 4 compiles: one for each configure, whether or not
    // the source was set.
    EXPECT_EQ(s.callCount(tRouteSpecifier::kCompile), &step - steps + 1u);
    EXPECT_EQ(input.getSourceAttribute().getFlag(), 1u);
    EXPECT_EQ(input.isDirty(), 0u);
  }
  // The source attribute holds the resolved name of what was specified.
  EXPECT_TRUE(input.getSourceAttribute().getCurrentValue() == u"PFI2");

  // A failure while the source is specified leaves the flag clear and dirty as it was.
  for (const u32 dirty : {1u, 0u}) {
    setSource(input, u"ai/SampleClockTimebase");
    input.setDirty(dirty);
    nQVPAL100::memFailAfter(1);  // the specifier's copy of the source
    input.configure(destination, 0, status);
    // The fault is removed right after the call under test, before the checks, so that it cannot
    // strike an allocation made by the status or the test framework.
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), -50352);
    status.clear();
    EXPECT_EQ(input.getSourceAttribute().getFlag(), 0u);
    EXPECT_EQ(input.isDirty(), dirty);
  }
}

// With the option on, "OnboardClock" in any letter case and the empty name are replaced by the
// attribute's default. With it off, the word is an ordinary terminal name, which the routing
// library does not know.
TEST_P(RouteExperts, TheOnboardClockStandsForTheDefaultWhereAllowed) {
  struct tCase {
    u32 allow;
    const char16_t* source;
    u32 onboard;
    const char16_t* specified;
    i32 code;
  };
  const tCase cases[] = {
      {1, u"OnboardClock", 1, u"ai/SampleClockTimebase", 0},
      {1, u"oNBOARDcLOCK", 1, u"ai/SampleClockTimebase", 0},
      {1, u"", 1, u"ai/SampleClockTimebase", 0},
      {1, u"PFI1", 0, u"PFI1", 0},
      {0, u"OnboardClock", 0, u"OnboardClock", nQVMRU220::kStatusUnknownTerminal},
  };
  for (const tCase& c : cases) {
    tStatus2 s;
    // A new route for each case, so no verified source or flag carries over from the case before.
    nQVTNX100::tInputRouteExpert input(task.owner(), &task.utilities, device(), kSourceID, &task.block, s, c.allow);
    input.getSourceAttribute().setDefaultValue(tRouteName(u"ai/SampleClockTimebase"), s);
    input.getSourceAttribute().setUserDesiredValue(tRouteName(c.source), s);
    EXPECT_EQ(input.isOnboardSource(s), c.onboard);
    input.configure(tRouteName(u"ai/SampleClock"), 0, s);
    EXPECT_EQ(s.getCode(), c.code);
    // Checked for the failing case too: the name reaches both the specifier and the attribute
    // before the unknown terminal is reported.
    EXPECT_TRUE(specifierOf(input).getSource() == c.specified);
    EXPECT_TRUE(input.getSourceAttribute().getCurrentValue() == c.specified);
  }
  // The empty name's entry could not be built: -50352, and the source is not specified.
  tStatus2 s;
  nQVTNX100::tInputRouteExpert input(task.owner(), &task.utilities, device(), kSourceID, &task.block, s, 1);
  // A reference to the slot in the shared table, so the assignment below really removes the entry.
  // It is restored directly after configure, because other routes and tests read the same table.
  auto*& entry = nQVTNX100::kTerminalNames[static_cast<u32>(nQVTNX100::eTerminalName::kEmpty)];
  auto* kept = entry;
  entry = nullptr;
  input.configure(tRouteName(u"ai/SampleClock"), 0, s);
  entry = kept;
  EXPECT_EQ(s.getCode(), -50352);
  EXPECT_EQ(input.getSourceAttribute().getFlag(), 0u);
}

// Default and source are compared as terminals, not as text. The default "zrk/pfi3" matches
// "PFI3", "ZRK/AI/PFI3" and the name with this board's device prefix, but not the same terminal on
// the other board.
TEST_P(RouteExperts, UsesDefaultSourceAsFarAsTheUtilitiesTellOneTerminal) {
  nQVTNX100::tInputRouteExpert input(task.owner(), &task.utilities, device(), kSourceID, &task.block, status, 0);
  input.getSourceAttribute().setDefaultValue(tRouteName(u"zrk/pfi3"), status);
  // Named strings, because the table below keeps only their character pointers; temporaries would
  // be gone before the loop reads them.
  const std::u16string own = self() + u"PFI3", foreign = other() + u"PFI3";
  struct tCase {
    const char16_t* source;
    u32 expected;
  };
  const tCase cases[] = {
      {u"PFI3", 1}, {u"pfi3", 1}, {u"ZRK/AI/PFI3", 1}, {own.c_str(), 1}, {foreign.c_str(), 0}, {u"PFI4", 0}, {u"", 0},
  };
  // The unverified pass has to come first. It expects the resolved default to be still empty, and
  // the verified pass on the same route fills it.
  for (const bool verified : {false, true}) {
    for (const tCase& c : cases) {
      input.getSourceAttribute().setValue(tRouteName(c.source), status);
      // Set after the value, so that the flag seen by usesDefaultSource is the one this pass asks
      // for. The answer must be the same either way.
      input.getSourceAttribute().setFlag(verified ? 1 : 0);
      EXPECT_EQ(input.usesDefaultSource(status), c.expected) << verified;
      EXPECT_EQ(status.getCode(), 0);
    }
    // Only a verified source fills (and compares with) the resolved default.
    EXPECT_TRUE(input.getResolvedDefaultSource() == (verified ? u"PFI3" : u""));
  }
  // Where the onboard clock is allowed, the empty source is the default.
  nQVTNX100::tInputRouteExpert onboard(task.owner(), &task.utilities, device(), kSourceID, &task.block, status, 1);
  onboard.getSourceAttribute().setDefaultValue(tRouteName(u"PFI3"), status);
  onboard.getSourceAttribute().setValue(tRouteName(u""), status);
  EXPECT_EQ(onboard.usesDefaultSource(status), 1u);
}

// Checks the modifier word that reaches the specifier, where 2 means inverted and 0 not. Edge,
// level and polarity each map their attribute values to it in their own way.
TEST_P(RouteExperts, ModifierWords) {
  nQVTNX100::tEdgeInvertableInputRouteExpert edge(task.owner(), &task.utilities, device(), kSourceID, kEdgeID,
                                                 &task.block, status, 0);
  nQVTNX100::tLevelInvertableInputRouteExpert level(task.owner(), &task.utilities, device(), &task.block, status);
  nQVTNX100::tInvertableOutputRouteExpert plain(task.owner(), &task.utilities, device(), kExportID, kPolarityID,
                                                &task.block, status, 0);
  // Differs from the route above only in the last argument, 1 instead of 0. That swaps the
  // polarity mapping: 10096 gives 2 on the plain route and 0 on this one.
  nQVTNX100::tInvertableOutputRouteExpert native(task.owner(), &task.utilities, device(), kExportID, kPolarityID,
                                                 &task.block, status, 1);
  // The configure calls take their source from these attributes. The rows marked as routed pass
  // PFI2 explicitly instead.
  setSource(edge, u"PFI1");
  setSource(level, u"PFI2");
  ASSERT_EQ(status.getCode(), 0);
  const tRouteName sampleClock(u"ai/SampleClock"), pause(u"ai/PauseTrigger"), pfi2(u"PFI2");
  struct tCase {
    const char* what;
    std::function<void(tStatus2&)> use;
    const nQVTNX100::tRouteExpert* route;
    u32 modifiers;
  };
  auto edgeIs = [&](i32 v) { edge.getEdgeAttribute().setUserDesiredValue(v, status); };
  auto levelIs = [&](i32 v) { level.getLevelAttribute().setUserDesiredValue(v, status); };
  auto polarityIs = [&](nQVTNX100::tInvertableOutputRouteExpert& r, i32 v) {
    r.getPolarityAttribute().setUserDesiredValue(v, status);
  };
  // A level route flips the inversion bit of the word it is given and drops the other bits: 0
  // becomes 2, 2 becomes 0, and 5, which lacks that bit, becomes 2. The rows that call configure
  // or routeToDestination directly do not touch the level attribute, which stays at 10192, so
  // their results follow from the word passed.
  const tCase cases[] = {
      {"edge 10171", [&](tStatus2& s) { edgeIs(10171); edge.configureWithEdge(sampleClock, s); }, &edge, 2},
      {"edge 10280", [&](tStatus2& s) { edgeIs(10280); edge.configureWithEdge(sampleClock, s); }, &edge, 0},
      {"edge 10171 routed", [&](tStatus2& s) { edgeIs(10171); edge.routeToDestinationWithEdge(pfi2, sampleClock, s); }, &edge, 2},
      {"edge 10280 routed", [&](tStatus2& s) { edgeIs(10280); edge.routeToDestinationWithEdge(pfi2, sampleClock, s); }, &edge, 0},
      {"level 10214", [&](tStatus2& s) { levelIs(10214); level.configureWithLevel(pause, s); }, &level, 0},
      {"level 10192", [&](tStatus2& s) { levelIs(10192); level.configureWithLevel(pause, s); }, &level, 2},
      {"level configure 0", [&](tStatus2& s) { level.configure(pause, 0, s); }, &level, 2},
      {"level configure 2", [&](tStatus2& s) { level.configure(pause, 2, s); }, &level, 0},
      {"level configure 5", [&](tStatus2& s) { level.configure(pause, 5, s); }, &level, 2},
      {"level routed 2", [&](tStatus2& s) { level.routeToDestination(pfi2, pause, 2, s); }, &level, 0},
      {"level routed 0", [&](tStatus2& s) { level.routeToDestination(pfi2, pause, 0, s); }, &level, 2},
      {"polarity 10096", [&](tStatus2& s) { polarityIs(plain, 10096); plain.exportWithPolarity(sampleClock, s); }, &plain, 2},
      {"polarity 10095", [&](tStatus2& s) { polarityIs(plain, 10095); plain.exportWithPolarity(sampleClock, s); }, &plain, 0},
      {"native 10096", [&](tStatus2& s) { polarityIs(native, 10096); native.exportWithPolarity(sampleClock, s); }, &native, 0},
      {"native 10095", [&](tStatus2& s) { polarityIs(native, 10095); native.exportWithPolarity(sampleClock, s); }, &native, 2},
  };
  for (const tCase& c : cases) {
    tStatus2 s;
    c.use(s);
    EXPECT_EQ(s.getCode(), 0) << c.what;
    EXPECT_EQ(specifierOf(*c.route).getSignalModifiers(), c.modifiers) << c.what;
    // None of the rows asks for this, yet the specifier has it set each time, whatever the
    // modifier word.
    EXPECT_EQ(specifierOf(*c.route).getErrorOnIdenticalTerminals(), 1u) << c.what;
  }
  // A route that inverts passes an odd number of inverting selector inputs of the board.
  edgeIs(10171);
  edge.configureWithEdge(sampleClock, status);
  u32 inversions = 0;
  for (const nQVMRU220::tSelectorSetting& s : specifierOf(edge).getRoute().settings) inversions += s.inverted;
  // Two inversions on the path cancel out, so what counts is the parity: one or three inverting
  // inputs turn the signal round, two do not.
  EXPECT_EQ(inversions % 2, 1u);
}

// Codes of the routing library must reach the caller unchanged instead of being turned into one of
// the route expert's own codes.
TEST_P(RouteExperts, RoutingCodesPassThrough) {
  nQVTNX100::tRouteExpert route;
  route.initialize(task.owner(), &task.utilities, device(), &task.block, status);
  const std::u16string elsewhere = other() + u"ai/SampleClock";
  struct tCase {
    const char16_t* source;
    const char16_t* destination;
    i32 code;
  };
  // The three failures have different causes: a name that does not exist, two spellings of the
  // same terminal, and terminals on different boards with no route between them.
  const tCase cases[] = {
      {u"NoSuchTerminal", u"ai/SampleClock", nQVMRU220::kStatusUnknownTerminal},
      {u"PFI7", u"zrk/ai/pfi7", nQVMRU220::kStatusIdenticalTerminals},  // the flag is always set
      {u"PFI1", elsewhere.c_str(), nQVMRU220::kStatusNoRoute},
  };
  for (const tCase& c : cases) {
    tStatus2 s;
    route.routeToDestination(tRouteName(c.source), tRouteName(c.destination), 0, s);
    EXPECT_EQ(s.getCode(), c.code);
    // The same route is used for all cases. A failed attempt leaves it dirty, so it does not count
    // as configured, and it still accepts the next attempt.
    EXPECT_EQ(route.isDirty(), 1u);
  }
}
}  // namespace
