// The trigger bases on an emulated PCI board: routing by trigger type, the on-demand conflict, the
// empty digital source, the look-ups and the descriptions.
#include <gtest/gtest.h>

#include "qvtnru/experts/tEdgeTriggerExpert.h"
#include "qvtnru/experts/tLevelTriggerExpert.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/routeTask.h"

namespace {
using namespace nRouteTest;
using nQVMRU220::tRouteSpecifier;
using nQVTNX100::tRouteName;
using tItems = std::vector<std::string>;

// Builds edge, level and plain trigger experts on one emulated task and checks what they hand to
// their input and export routes. A typical case sets the type, source and slope attributes, calls
// configure with the sample timing, a default source and the destinations, then reads the route
// specifiers and the status code. The experts share the fixture's task, device and timing
// attribute, so attributes must be set before configure and the routes read after it. Failures are
// judged by the status code, the description items and the counts of route calls that did or did
// not happen.
constexpr u32 kTypeID = 5011, kExportID = 1412, kSourceID = 5127, kEdgeID = 5124;
constexpr i32 kSampleClocked = 10388, kOnDemand = 10390;

// Copies the characters into a std::u16string so that gtest can compare them with the u""
// literals.
std::u16string text(const nQVPAL100::tWString& s) { return std::u16string(s.view()); }

// The task is the first member, so it is destroyed last, and the experts, being locals of the
// tests, are gone before it. The constructor body runs once the members exist and gives the timing
// a default only, which a test can override with a user value.
struct TriggerBases : testing::Test {
  TriggerBases() { sampleTiming.setDefaultValue(kSampleClocked, status); }
  const nQVORB100::tGUID* device() { return &task.devices[kPCI]; }
  // Construction reports into the fixture's status, not into a status local to the test, so a test
  // that uses its own status sees only what happens after this call.
  nQVTNX100::tEdgeTriggerExpert edge() {
    return nQVTNX100::tEdgeTriggerExpert(task.owner(), &task.utilities, device(), &task.block, kTypeID, kExportID,
                                         kSourceID, kEdgeID, status);
  }

  tRouteTask task;
  tStatus2 status;
  nQVTNX100::tSampleTimingTypeAttribute sampleTiming{4935};
  const tRouteName software{u"Software"}, destination{u"ai/StartTrigger"};
};

TEST_F(TriggerBases, RoutingFollowsTheTriggerType) {
  struct tCase {
    const char* what;
    bool level;
    i32 type;
    // Read as an edge when level is false and as a level when it is true; the values of the two
    // kinds are not interchangeable.
    i32 slope;  // edge or level
    const char16_t* source;
    // The signal modifiers expected on the input route: 2 when the signal is inverted, 0 when it
    // is not.
    u32 modifiers;
  };
  // The level rows expect 2 for 10192 and 0 for 10214. The level row of type 10230 carries 10192,
  // so it expects 2 although its source is the default one. The edge row of type 10230 carries the
  // rising edge 10280 and expects 0.
  const tCase cases[] = {
      {"edge, none: the default source", false, 10230, 10280, u"Software", 0},
      {"edge, rising", false, 10150, 10280, u"PFI1", 0},
      {"edge, falling: inverted", false, 10150, 10171, u"PFI1", 2},
      {"level, none: the level route's own inversion", true, 10230, 10192, u"Software", 2},
      {"level, low", true, 10152, 10214, u"PFI1", 0},
      {"level, high", true, 10152, 10192, u"PFI1", 2},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new status for each case, so an error in one cannot make the calls of the next one do
    // nothing.
    tStatus2 s;
    nQVTNX100::tEdgeTriggerExpert e(task.owner(), &task.utilities, device(), &task.block, kTypeID, kExportID,
                                    kSourceID, kEdgeID, s);
    nQVTNX100::tLevelTriggerExpert l(task.owner(), &task.utilities, device(), &task.block, 1, 2, 3, 4, s);
    // The cast gives both arms of the conditional the same base type; two sibling classes have no
    // common type and would not compile.
    nQVTNX100::tTriggerExpert& t = c.level ? static_cast<nQVTNX100::tTriggerExpert&>(l) : e;
    nQVTNX100::tInputRouteExpert& route = c.level ? static_cast<nQVTNX100::tInputRouteExpert&>(*l.getInputRoute())
                                                  : *e.getInputRoute();
    t.getTypeAttribute().setUserDesiredValue(c.type, s);
    // The source is set to PFI1 in every case, the two of type 10230 included. Their expected
    // u"Software" therefore shows that the type decides, not a missing source.
    route.getSourceAttribute().setUserDesiredValue(tRouteName(u"PFI1"), s);
    // The slope attribute exists only on the concrete route types, hence the branch instead of the
    // base references above.
    if (c.level)
      l.getInputRoute()->getLevelAttribute().setUserDesiredValue(c.slope, s);
    else
      e.getInputRoute()->getEdgeAttribute().setUserDesiredValue(c.slope, s);
    if (c.level)
      l.configure(sampleTiming, software, nullptr, destination, destination, s);
    else
      e.configure(sampleTiming, software, nullptr, destination, destination, s);
    ASSERT_EQ(s.getCode(), 0);
    const tRouteSpecifier& r = nRouteTest::routeSpecifierOf(route);
    EXPECT_EQ(text(r.getSource()), c.source);
    // Fatal on purpose: the next check indexes element 0, which must exist.
    ASSERT_EQ(r.getDestinations().size(), 1u);
    EXPECT_EQ(text(r.getDestinations()[0]), u"ai/StartTrigger");
    EXPECT_EQ(r.getSignalModifiers(), c.modifiers);
    // The export route runs in every case (with no terminal listed it compiles no destination).
    EXPECT_EQ(nRouteTest::routeSpecifierOf(*t.getExportRoute()).callCount(tRouteSpecifier::kCompile), 1u);
  }
}

TEST_F(TriggerBases, OnlyTypeNoneGoesWithOnDemandTiming) {
  // The user's value takes precedence over the default that the fixture's constructor gave.
  sampleTiming.setUserDesiredValue(kOnDemand, status);
  // The base class by itself, without an edge or level route, so no inversion is expected on its
  // input.
  nQVTNX100::tTriggerExpert plain(task.owner(), &task.utilities, device(), &task.block, kTypeID, kExportID, status);
  plain.getTypeAttribute().setDefaultValue(10230, status);
  plain.configure(sampleTiming, software, nullptr, destination, destination, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(nRouteTest::routeSpecifierOf(*plain.getInputRoute()).getSignalModifiers(), 0u);
  EXPECT_EQ(text(nRouteTest::routeSpecifierOf(*plain.getInputRoute()).getSource()), u"Software");

  nQVTNX100::tEdgeTriggerExpert e = edge();
  e.getTypeAttribute().setUserDesiredValue(10150, status);
  e.getInputRoute()->getSourceAttribute().setUserDesiredValue(tRouteName(u"PFI1"), status);
  e.configure(sampleTiming, software, nullptr, destination, destination, status);
  EXPECT_EQ(status.getCode(), -200262);
  // The items come in pairs of attribute and value: first the trigger type with its 10150, then
  // the sample timing with its 10390, so the message names both sides of the conflict.
  EXPECT_EQ(nQVTest::itemTexts(status.getDescription()),
            (tItems{"43=attr 5011", "83=enum 5011:10150", "43=attr 4935", "83=enum 4935:10390"}));
  // The input was routed before; the export was skipped.
  EXPECT_EQ(nRouteTest::routeSpecifierOf(*e.getInputRoute()).callCount(tRouteSpecifier::kCompile), 1u);
  EXPECT_EQ(nRouteTest::routeSpecifierOf(*e.getExportRoute()).callCount(tRouteSpecifier::kCompile), 0u);
}

TEST_F(TriggerBases, AnEmptyDigitalSourceRoutesAndExportsNothing) {
  // Both experts are built in each round, but only the one chosen by level is given a type and
  // configured.
  for (bool level : {false, true}) {
    SCOPED_TRACE(level ? "level" : "edge");
    tStatus2 s;
    nQVTNX100::tEdgeTriggerExpert e = edge();
    nQVTNX100::tLevelTriggerExpert l(task.owner(), &task.utilities, device(), &task.block, 0, 0, 0, 0, s);
    nQVTNX100::tTriggerExpert& t = level ? static_cast<nQVTNX100::tTriggerExpert&>(l) : e;
    // 10152 and 10150 are the types that need a source of their own. None is set here, so the
    // default source must not step in as it does for 10230.
    t.getTypeAttribute().setUserDesiredValue(level ? 10152 : 10150, s);
    if (level)
      l.configure(sampleTiming, software, nullptr, destination, destination, s);
    else
      e.configure(sampleTiming, software, nullptr, destination, destination, s);
    EXPECT_EQ(s.getCode(), -200797);
    // The error names the source attribute alone, with no value item. The level trigger reports
    // 4985 although its constructor was given zeros for its IDs.
    EXPECT_EQ(nQVTest::itemTexts(s.getDescription()), tItems{level ? "43=attr 4985" : "43=attr 5127"});
    EXPECT_EQ(nRouteTest::routeSpecifierOf(*t.getInputRoute()).callCount(tRouteSpecifier::kCompile), 0u);
    EXPECT_EQ(nRouteTest::routeSpecifierOf(*t.getExportRoute()).callCount(tRouteSpecifier::kCompile), 0u);
  }
}

TEST_F(TriggerBases, AStringThatFailedToAllocateIsMinus50352) {
  tRouteName failed(u"ai/StartTrigger");
  failed.setFailed();
  // Each round spoils one string: 0 the default source, 1 the first destination, 2 the second.
  for (u32 which = 0; which < 3; ++which) {
    tStatus2 s;
    nQVTNX100::tEdgeTriggerExpert e = edge();
    e.getTypeAttribute().setDefaultValue(10230, s);
    e.configure(sampleTiming, which == 0 ? failed : software, nullptr, which == 1 ? failed : destination,
                which == 2 ? failed : destination, s);
    EXPECT_EQ(s.getCode(), -50352) << which;
    // The strings are checked before the route is touched. In round 2 the source and the first
    // destination are good, and still no source is set.
    EXPECT_EQ(nRouteTest::routeSpecifierOf(*e.getInputRoute()).callCount(tRouteSpecifier::kSetSource), 0u);
  }
}

TEST_F(TriggerBases, LookUpsAndDescriptions) {
  nQVTNX100::tEdgeTriggerExpert e = edge();
  nQVTNX100::tLevelTriggerExpert l(task.owner(), &task.utilities, device(), &task.block, kTypeID, kExportID,
                                   kSourceID, kEdgeID, status);
  ASSERT_EQ(status.getCode(), 0);
  // Addresses are compared, so the look-up must return the expert's own attribute and not an equal
  // copy.
  EXPECT_EQ(e.getAttribute(kTypeID, status), &e.getTypeAttribute());
  EXPECT_EQ(e.getAttribute(kExportID, status), &e.getExportRoute()->getExportAttribute());
  EXPECT_EQ(e.getAttribute(kSourceID, status), &e.getInputRoute()->getSourceAttribute());
  EXPECT_EQ(e.getAttribute(kEdgeID, status), &e.getInputRoute()->getEdgeAttribute());
  EXPECT_EQ(e.getAttribute(4966, status), nullptr);
  // The level trigger's attributes are fixed, whatever its constructor was given.
  EXPECT_EQ(l.getAttribute(kTypeID, status), nullptr);
  EXPECT_EQ(l.getAttribute(4966, status), &l.getTypeAttribute());
  EXPECT_EQ(l.getAttribute(5653, status), &l.getExportRoute()->getExportAttribute());
  EXPECT_EQ(l.getAttribute(4985, status), &l.getInputRoute()->getSourceAttribute());
  EXPECT_EQ(l.getAttribute(4992, status), &l.getInputRoute()->getLevelAttribute());
  tStatus2 failed;
  failed.setCode(-1);
  // The same ID was found above, so the null comes from the incoming error alone.
  EXPECT_EQ(e.getAttribute(kTypeID, failed), nullptr);
  // The attributes belong to the task.
  EXPECT_NE(e.getTypeAttribute().getOwner(), nullptr);

  // Source and slope only for the digital type; the source resolved first.
  e.getInputRoute()->getSourceAttribute().setUserDesiredValue(tRouteName(u"/Dev1/pfi1"), status);
  e.getInputRoute()->getEdgeAttribute().setUserDesiredValue(10171, status);
  // Calls all ten setters on one description, so the expected lists also prove that the seven in
  // the loop add nothing for these two triggers.
  const auto described = [&](nQVTNX100::iTriggerAttributeDescriptionSetter& t) {
    nQVTNX100::tTriggerDescription d;
    t.setTypeDescription(d);
    t.setSourceDescription(d);
    t.setSlopeDescription(d);
    for (auto op : {&nQVTNX100::iTriggerAttributeDescriptionSetter::setLevelDescription,
                    &nQVTNX100::iTriggerAttributeDescriptionSetter::setHysteresisDescription,
                    &nQVTNX100::iTriggerAttributeDescriptionSetter::setWindowConditionDescription,
                    &nQVTNX100::iTriggerAttributeDescriptionSetter::setWindowTopDescription,
                    &nQVTNX100::iTriggerAttributeDescriptionSetter::setWindowBottomDescription,
                    &nQVTNX100::iTriggerAttributeDescriptionSetter::setSpareDescription,
                    &nQVTNX100::iTriggerAttributeDescriptionSetter::setCouplingDescription})
      (t.*op)(d);
    return nQVTest::itemTexts(d);
  };
  e.getTypeAttribute().setUserDesiredValue(10230, status);
  // Source and edge are already set at this point, yet type 10230 leaves both out.
  EXPECT_EQ(described(e), (tItems{"43=attr 5011", "83=enum 5011:10230"}));
  e.getTypeAttribute().setUserDesiredValue(10150, status);
  // The source was entered as /Dev1/pfi1 and is described as PFI1.
  EXPECT_EQ(described(e), (tItems{"43=attr 5011", "83=enum 5011:10150", "43=attr 5127", "83=str PFI1",
                                  "43=attr 5124", "83=enum 5124:10171"}));
  l.getTypeAttribute().setUserDesiredValue(10152, status);
  l.getInputRoute()->getLevelAttribute().setUserDesiredValue(10214, status);
  // The level trigger's source was never set, so 43=attr 4985 stands without a value item after
  // it.
  EXPECT_EQ(described(l), (tItems{"43=attr 4966", "83=enum 4966:10152", "43=attr 4985", "43=attr 4992",
                                  "83=enum 4992:10214"}));
}
}  // namespace
