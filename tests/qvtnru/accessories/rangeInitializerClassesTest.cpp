// The registered range initializers: created by name, run over fixture providers, against the
// clause tables of the classes and the rules that hold across them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "framework/pal/memory.h"
#include "qvtnru/module/kOpenUpperBounds.h"
#include "tests/qvtnru/accessories/accessoryTestSupport.h"

using namespace nAccessoryTest;
using nQVTNR100::eClauseRange;

namespace {
// The library is started for each test and stopped after it, because gtest makes a new fixture
// object per test.
class RangeInitializers : public testing::Test {
 protected:
  nTestSupport::tStartedLibrary library_;
};

struct tExpectedClause {
  u32 id;
  const char* text;  // default and range
};
// What a class must install, in the order of its own table: the position of a clause is compared
// as well as its ID and text.
struct tExpectedClass {
  const char* name;
  std::vector<tExpectedClause> clauses;
};

// One class per group, written out from the clause tables of the classes.
const std::vector<tExpectedClass> kFullClasses = {
    {"nQVTNX100::tHPB_68CJCChanARI",
     {{6432, "\"\" {\"\"}"}, {6385, "10445 {10445}"},
      {6436, "\"nQVTNX100::tHPB_68CJCSensorARI\" {\"nQVTNX100::tHPB_68CJCSensorARI\"}"}, {7506, "11456 {11456}"}}},
    {"nQVTNX100::tKCM_68CJCSensorARI",
     {{6345, "0.0012873851 {0.0012873851}"}, {6347, "0.00023575235 {0.00023575235}"},
      {6346, "9.497806e-08 {9.497806e-08}"}, {4193, "4870.0 [1e-07, +inf]"}, {6134, "10322 {10322}"},
      {6132, "10167 {10167}"}, {6133, "5.0 {5.0}"}, {6110, "0.0 [-max, +max]"}, {6109, "100.0 [-max, +max]"}}},
    {"nQVTNX100::tKCMSG41ARI",
     {{4247, "10078 {10078}"}, {6110, "-0.1 [-max, +max]"}, {6109, "0.1 [-max, +max]"},
      {6132, "10200 {10200, 10167, 10230}"}, {6134, "10322 {10322}"}, {6133, "2.5 [1e-07, 15.0; 12]"},
      {6130, "10200 {10200}"}, {6131, "0.0 {0.0; 12, 0, 0}"}, {6124, "120.0 [1e-07, +inf; 12]"},
      {6432, "\"\" {\"\"}"}, {6385, "10442 {10442}"}, {6168, "100.0 {100.0; 12, 0, 0}"}, {6436, "\"\" none"},
      {1685, "10322 {10322, 10300, 10323}"}, {2069, "0.0 {0.0; 12, 0, 0}"}, {2068, "0.0 {0.0; 12, 0, 0}"},
      {7506, "11456 {11456}"}, {135, "10270 {10270}"}, {100, "10050 {10050}"}}},
    {"nQVTNX100::tKCMTC4XChan1ARI",
     {{4247, "10078 {10078}"}, {6110, "-0.1 [-max, +max]"}, {6109, "0.1 [-max, +max]"}, {6132, "10230 {10230}"},
      {6134, "10322 {10322}"}, {6133, "0.0 {0.0; 12, 0, 0}"}, {6130, "10200 {10200}"},
      {6131, "0.0 {0.0; 12, 0, 0}"}, {6124, "0.0 {0.0; 12, 0, 0}"}, {6432, "\"cjtemp\" {\"cjtemp\"}"},
      {6385, "10442 {10442}"}, {6168, "100.0 {100.0; 12, 0, 0}"}, {6436, "\"\" none"},
      {1685, "10322 {10322, 10303}"}, {2069, "0.0 {0.0; 12, 0, 0}"}, {2068, "0.0 {0.0; 12, 0, 0}"},
      {7506, "11458 {11458}"}, {135, "10228 {10228}"}, {100, "10050 {10050}"}}},
    {"nQVTNX100::tKCMACC41ARI",
     {{4247, "10078 {10078}"}, {6110, "-5.0 [-max, +max]"}, {6109, "5.0 [-max, +max]"},
      {6132, "10200 {10200, 10167}"}, {6134, "10134 {10134}"}, {6133, "0.004 {0.004; 12, 3, 0}"},
      {6130, "10200 {10200}"}, {6131, "0.0 {0.0; 12, 0, 0}"}, {6124, "0.0 {0.0; 12, 0, 0}"},
      {6432, "\"\" {\"\"}"}, {6385, "10442 {10442}"}, {6168, "2.0 {2.0; 12, 0, 0}"}, {6436, "\"\" none"},
      {1685, "10322 {10322, 10356, 10354}"}, {2069, "0.0 {0.0; 12, 0, 0}"}, {2068, "0.0 {0.0; 12, 0, 0}"},
      {7506, "11456 {11456}"}, {135, "10228 {10228}"}, {100, "10045 {10045}"}}},
    {"nQVTNX100::tKCMCO60ARI",
     {{4487, "0.0 [-max, +max]"}, {4486, "0.02 [-max, +max]"}, {4360, "10134 {10134}"},
      {280, "500.0 {500.0; 12, 0, 0}"}, {6197, "0.0 {0.0; 12, 0, 0}"}}},
    {"nQVTNX100::tKCMTC4XChan2SensorARI",
     {{6110, "0.0 [-max, +max]"}, {6109, "55.0 [-max, +max]"}, {6132, "10200 {10200}"}, {6134, "10322 {10322}"},
      {4193, "5000.0 [1e-07, +inf; 13]"}, {6273, "4 {4}"}, {6133, "2.5 {2.5; 13, 0, 0}"},
      {6345, "0.001295361 {0.001295361; 13, 0, 0}"}, {6347, "0.0002343159 {0.0002343159; 13, 0, 0}"},
      {6346, "1.018703e-07 {1.018703e-07; 13, 0, 0}"}}},
    {"nQVTNX100::nICTempSensor::tSensorChannelARI",
     {{6383, "100.0 {100.0}"}, {6384, "-50.0 {-50.0}"}, {6110, "0.0 [-max, +max]"}, {6109, "100.0 [-max, +max]"}}},
};

// Counts the attributes whose state is the default one, which is the state a clause leaves behind.
// An attribute that no clause reached stays in the constructed state and is not counted.
u32 installedCount(const tCapabilityAttributes& a) {
  u32 n = 0;
  for (u32 i = 0; i < a.slot().count; ++i) n += a.at(i).getState() == nQVMEL200::kStateDefault ? 1 : 0;
  return n;
}
// Takes the half-open span of positions from `from` up to but not including `to`, so 0 and 9 give
// the first nine IDs.
std::vector<u32> idsOf(const tInitializerClauses& info, u32 from, u32 to) {
  return std::vector<u32>(info.shape.ids + from, info.shape.ids + to);
}

// A fixture provider that arms an allocation failure when one ID is asked for.
class tFailingAllocationAt : public tCapabilityAttributes {
 public:
  tFailingAllocationAt(const nQVTNR100::tSlotClauses& slot, u32 id) : tCapabilityAttributes(slot), id_(id) {}
  nQVMEL200::tAttributeBase* getAttribute(u32 id, tStatus2& status) override {
    // The fault is armed just before the look-up is passed on, so the first framework allocation
    // after it fails. In these tests that is the one made for the clause of this ID, and earlier
    // clauses run undisturbed.
    if (id == id_) nQVPAL100::memFailAfter(1);
    return tCapabilityAttributes::getAttribute(id, status);
  }

 private:
  u32 id_;
};
}  // namespace

// Compares the classes with a hand-written list, so a mistake in the shared clause tables cannot
// hide by agreeing with itself. The second half checks with real values that the installed ranges
// admit and refuse as their text says.
TEST_F(RangeInitializers, OneClassOfEachGroupHoldsItsClausesInFull) {
  for (const tExpectedClass& expected : kFullClasses) {
    SCOPED_TRACE(expected.name);
    const tInitializerClauses& info = initializerInfo(expected.name);
    // Must stop the test on a mismatch, because the loop below uses info.count to index the
    // expected list.
    ASSERT_EQ(info.count, expected.clauses.size());
    const auto a = install(expected.name);
    expectItsClauses(info, *a);
    for (u32 i = 0; i < info.count; ++i) {
      EXPECT_EQ(info.shape.ids[i], expected.clauses[i].id);
      EXPECT_EQ(clauseText(*a, expected.clauses[i].id), expected.clauses[i].text) << expected.clauses[i].id;
    }
  }
  // The installed range objects are the factory's for those descriptors, and they do bound.
  const auto sg41 = install("nQVTNX100::tKCMSG41ARI");
  const auto& excitation = nCapabilityTest::attribute<f64>(*sg41, 6133);
  tStatus2 status;
  // Compares addresses: asking the factory again for the same descriptor has to give the very
  // object the clause installed, not an equal one.
  EXPECT_EQ(excitation.getRange(), nQVMEL200::tRangeFactory::getRangeInstancePtr(
                                       *static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(
                                           excitation.getFlyweight()),
                                       status));
  // The upper limit belongs to the range: with [1e-07, 15.0] the value 15.0 passes and 15.5 does
  // not.
  EXPECT_TRUE(excitation.getRange()->contains(15.0));
  EXPECT_FALSE(excitation.getRange()->contains(15.5));
  // With no upper limit even 1e300 passes, while 0.0 is refused because it lies below the minimum
  // of 1e-07.
  EXPECT_TRUE(nCapabilityTest::admits(*sg41, 6124, 1e300));
  EXPECT_FALSE(nCapabilityTest::admits(*sg41, 6124, 0.0));
  // For 6132 the list is {10200, 10167, 10230}, so a value other than the default passes. For 6134
  // the list holds 10322 alone, so 10134 is refused.
  EXPECT_TRUE(nCapabilityTest::admits(*sg41, 6132, i32{10167}));
  EXPECT_FALSE(nCapabilityTest::admits(*sg41, 6134, i32{10134}));
}

// Goes through the whole table of initializers and checks its totals, so adding or dropping a
// class or a clause has to be matched by the numbers here.
TEST_F(RangeInitializers, EveryClassIsRegisteredByNameAndAppliesItsClauses) {
  u32 clauses = 0, ranged = 0;
  std::set<std::string> names;
  for (const tInitializerClauses& info : kInitializers) {
    const auto a = install(info.name);
    expectItsClauses(info, *a);
    // A set, so that two entries with the same name would make the count fall short of 48.
    names.insert(info.name);
    clauses += info.count;
    // Clauses that set a default and no range are left out. The totals below differ by 567 - 538 =
    // 29, which is the number of such clauses.
    for (u32 i = 0; i < info.count; ++i) ranged += clauseOf(info, i).range != eClauseRange::none ? 1 : 0;
  }
  EXPECT_EQ(names.size(), 48u);
  EXPECT_EQ(clauses, 567u);
  EXPECT_EQ(ranged, 538u);
  // The classes that end early, and those that touch little.
  EXPECT_EQ(initializerInfo("nQVTNX100::tKCMXXXXARI").count, 18u);  // no clause for 100
  for (const char* sensor : {"nQVTNX100::tKCMSG43SensorARI", "nQVTNX100::tKCMSG44SensorARI"})
    EXPECT_EQ(initializerInfo(sensor).count, 2u);
  EXPECT_EQ(initializerInfo("nQVTNX100::tKCMTC4XChan1SensorARI").count, 1u);
}

// Ties three tables together: the list of uses, the list of bounds opened at start-up and the
// clauses of the classes. They are matched by position, so an entry added to one needs its partner
// at the same index.
TEST_F(RangeInitializers, ThePositiveRangesAreTheWritableOnesOpenedAtStartUp) {
  using nQVTNR100::nAccessoryClauses::kOpenRangeUses;
  // Both tables are indexed by k below, so the sizes have to agree before the loop runs.
  ASSERT_EQ(nQVTNR100::nAccessoryClauses::kOpenRangeUseCount, nQVTNR100::kAccessoryOpenUpperBoundCount);
  for (u32 k = 0; k < nQVTNR100::kAccessoryOpenUpperBoundCount; ++k) {
    // The board's own bounds come first in this table and the accessory ones follow, hence the
    // offset.
    const nQVTNR100::tOpenUpperBound& bound = nQVTNR100::kOpenUpperBounds[nQVTNR100::kBoardOpenUpperBoundCount + k];
    SCOPED_TRACE(bound.owner);
    EXPECT_STREQ(kOpenRangeUses[k].owner, bound.owner);
    EXPECT_EQ(kOpenRangeUses[k].attributeID, bound.attributeID);
    EXPECT_EQ(kOpenRangeUses[k].defaultValue, bound.defaultValue);
    EXPECT_EQ(bound.range->code, kOpenRangeUses[k].code);
    EXPECT_EQ(bound.range->minimum, 1e-07);
    EXPECT_EQ(bound.range->maximum, std::numeric_limits<f64>::infinity());
    // The class's clause names that very descriptor.
    const auto a = install(std::string("nQVTNX100::") + bound.owner);
    // An address check: a copy of the descriptor with the same numbers would not do, since only
    // this one has its maximum opened.
    EXPECT_EQ(nCapabilityTest::attribute<f64>(*a, bound.attributeID).getFlyweight(), bound.range);
    EXPECT_EQ(nCapabilityTest::attribute<f64>(*a, bound.attributeID).getDefaultValue(), bound.defaultValue);
  }
  // SG43, SG44 and SG64 install the default 0.0 outside its own range, and say nothing.
  for (const char* name : {"nQVTNX100::tKCMSG43ARI", "nQVTNX100::tKCMSG44ARI", "nQVTNX100::tKCMSG64ARI"}) {
    const auto a = install(name);
    EXPECT_EQ(nCapabilityTest::attribute<f64>(*a, 6124).getCurrentValue(), 0.0) << name;
    EXPECT_FALSE(nCapabilityTest::admits(*a, 6124, 0.0)) << name;
  }
}

TEST_F(RangeInitializers, CodeWordsFollowTheGroupOfTheClass) {
  // File -> code of its bounded double descriptors.
  const std::map<std::string, u32> kCodes = {
      {"terminalChannels", 0},   {"terminalSensors", 0},   {"kcm68Sensor", 0},     {"moduleChannels", 12},
      {"moduleOutputs", 12},     {"thermocoupleSensor", 13}, {"thermistorSensor", 13}, {"rtdSensor", 13},
      {"currentSensor", 13},     {"strainSensors", 13}};
  constexpr f64 kMax = std::numeric_limits<f64>::max();
  std::set<std::string> codeB;
  for (const tInitializerClauses& info : kInitializers) {
    // at() throws for a file missing from the map, so a new group of classes fails here until its
    // code is entered.
    const u32 code = kCodes.at(info.file);
    for (u32 i = 0; i < info.count; ++i) {
      const tClauseData& c = clauseOf(info, i);
      // The descriptor comes back untyped, and the range kind of the clause decides which type it
      // is cast to. The two must match for the fields to be read correctly.
      const void* d = descriptorOf(info, i);
      SCOPED_TRACE(std::string(info.name) + " " + std::to_string(c.attribute));
      switch (c.range) {
        case eClauseRange::none: break;
        case eClauseRange::discreteI32: {
          const auto& r = *static_cast<const nQVMEL200::tDiscreteRangeFlyweight<i32>*>(d);
          EXPECT_EQ(r.codeA + r.codeB + r.codeC, 0u);
          break;
        }
        case eClauseRange::discreteWide: {
          const auto& r = *static_cast<const nQVMEL200::tDiscreteRangeFlyweight<const char16_t*>*>(d);
          EXPECT_EQ(r.codeA + r.codeB + r.codeC, 0u);
          break;
        }
        case eClauseRange::discreteF64: {
          const auto& r = *static_cast<const nQVMEL200::tDiscreteRangeFlyweight<f64>*>(d);
          EXPECT_EQ(r.codeA, code);
          EXPECT_EQ(r.codeC, 0u);
          // The middle code is 0 except on 6133 of a few classes, where it is 3, as in "{0.004;
          // 12, 3, 0}" of tKCMACC41ARI. Their names are gathered and compared after the loop, so a
          // class that loses the code is noticed too.
          if (r.codeB != 0) {
            EXPECT_EQ(r.codeB, 3u);
            EXPECT_EQ(c.attribute, 6133u);
            codeB.insert(info.name);
          }
          break;
        }
        case eClauseRange::continuousF64:
        case eClauseRange::openF64: {
          const auto& r = *static_cast<const nQVMEL200::tContinuousRangeFlyweight<f64>*>(d);
          // A range from -max to +max carries code 0 even in a file whose code is 12 or 13. An
          // open range ends at infinity, which differs from the largest finite double, so it keeps
          // the code of its file.
          const bool unbounded = r.minimum == -kMax && r.maximum == kMax;
          EXPECT_EQ(r.code, unbounded ? 0u : code);
          break;
        }
      }
    }
  }
  EXPECT_EQ(codeB, (std::set<std::string>{"nQVTNX100::tKCMACC41ARI", "nQVTNX100::tKCMRTD41ARI"}));
}

// Multiplies the defaults of 6109 and 6168 for each module channel class. SG41 gives 0.1 x 100.0 =
// 10 and ACC41 gives 5.0 x 2.0 = 10. The classes that come out differently are listed with their
// own product.
TEST_F(RangeInitializers, UpperLimitTimesGainIsTheBoardsTenVolts) {
  const std::map<std::string, f64> kOther = {
      {"nQVTNX100::tKCMAI41ARI", 8.4}, {"nQVTNX100::tKCMCI60ARI", 5.0}, {"nQVTNX100::tKCMLP4XARI", 5.0}};
  u32 classes = 0;
  for (const tInitializerClauses& info : kInitializers) {
    // Converted to a string so that the text is compared and not the pointer.
    if (std::string(info.file) != "moduleChannels") continue;
    const auto a = install(info.name);
    const f64 product = nCapabilityTest::attribute<f64>(*a, 6109).getDefaultValue() *
                        nCapabilityTest::attribute<f64>(*a, 6168).getDefaultValue();
    const auto other = kOther.find(info.name);
    EXPECT_NEAR(product, other == kOther.end() ? 10.0 : other->second, 1e-9) << info.name;
    ++classes;
  }
  // Guards the filter above: if no file matched, the loop would check nothing and still pass.
  EXPECT_EQ(classes, 25u);
}

// Runs one class under different providers and entry states. A missing attribute is skipped
// without an error, a failing look-up ends the run, an error already in the status prevents it,
// and a warning passes through unchanged.
TEST_F(RangeInitializers, MissingAttributesAndErrorsFollowTheClauseRule) {
  const tInitializerClauses& sg41 = initializerInfo("nQVTNX100::tKCMSG41ARI");
  struct tCase {
    const char* what;
    std::vector<u32> omitted;
    u32 failingID;            // the look-up of this ID raises -50150 (0: none)
    i32 before;               // the status on entry
    std::vector<u32> asked;   // the IDs asked for, in order
    u32 installed;            // attributes that took their clause
    i32 after;
  };
  const std::vector<u32> all = idsOf(sg41, 0, 19);
  // 6124 is the ninth clause of this class. When its look-up fails, nine IDs have been asked for
  // but only eight clauses are installed.
  std::vector<u32> firstNine = idsOf(sg41, 0, 9);
  const std::vector<tCase> cases = {
      {"none of its attributes", all, 0, 0, all, 0, 0},
      {"one in the middle missing", {6124}, 0, 0, all, 18, 0},
      {"an error before the call", {}, 0, -50004, {}, 0, -50004},
      {"a warning before the call", {}, 0, 200013, all, 19, 200013},
      {"the provider failing at clause 9", {}, 6124, 0, firstNine, 8, -50150},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tCapabilityAttributes a(sg41.shape);
    for (u32 id : c.omitted) a.omit(id);
    if (c.failingID) a.failAt(c.failingID, -50150);
    tStatus2 status;
    if (c.before) status.setCode(c.before);
    runByName(sg41.name, a, status);
    EXPECT_EQ(status.getCode(), c.after);
    // The order of the requests counts here, not just which IDs were asked for.
    EXPECT_EQ(a.requested, c.asked);
    EXPECT_EQ(installedCount(a), c.installed);
  }
  // The one missing in the middle is skipped; the later ones are applied.
  tCapabilityAttributes partial(sg41.shape);
  partial.omit(6124);
  // Shared by the runs that follow. Each has to leave it free of errors, since a run that starts
  // with an error asks for nothing.
  tStatus2 status;
  runByName(sg41.name, partial, status);
  // The constructed state shows that the clause did not touch the attribute, although the provider
  // holds it.
  EXPECT_EQ(partial.at(partial.indexOf(6124)).getState(), nQVMEL200::kStateConstructed);
  EXPECT_EQ(clauseText(partial, 100), "10050 {10050}");
  // A terminal-block sensor without 6383 and 6384 still sets the channel's range.
  tCapabilityAttributes sensor(initializerInfo("nQVTNX100::tHPB_100CJCSensorARI").shape);
  sensor.omit(6383);
  sensor.omit(6384);
  runByName("nQVTNX100::tHPB_100CJCSensorARI", sensor, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(clauseText(sensor, 6110), "0.0 [-max, +max]");
  EXPECT_EQ(clauseText(sensor, 6109), "100.0 [-max, +max]");
  // Without 6124 the SG41 and SG42 sensors end after their second clause, without a report.
  for (const char* name : {"nQVTNX100::tKCMSG41SensorARI", "nQVTNX100::tKCMSG42SensorARI"}) {
    tCapabilityAttributes strain(initializerInfo(name).shape);
    strain.omit(6124);
    runByName(name, strain, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(installedCount(strain), 2u) << name;
  }
  // The module class that needs no narrowing changes nothing on a provider without its attributes.
  const tInitializerClauses& xxxx = initializerInfo("nQVTNX100::tKCMXXXXARI");
  tCapabilityAttributes nothing(xxxx.shape);
  // Omits everything in the shape, which includes 100. No clause of this class names 100, so the
  // requests below stop at 18.
  for (u32 id : idsOf(xxxx, 0, xxxx.shape.count)) nothing.omit(id);
  runByName(xxxx.name, nothing, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(nothing.requested, idsOf(xxxx, 0, 18));
  EXPECT_EQ(installedCount(nothing), 0u);
}

// Shows how far a clause gets when memory runs out. A numeric clause has set its default and
// descriptor before the range object is made, whereas a text clause has to build its string first
// and so leaves its attribute untouched.
TEST_F(RangeInitializers, AnAllocationFailureEndsTheRunAtItsClause) {
  // A range the factory has never made: the writable range with a maximum of its own for the test.
  nQVMEL200::tContinuousRangeFlyweight<f64>& bridge = *nQVTNR100::accessoryOpenRange("tKCMSG41ARI");
  // Static, so that a repeated run in the same process moves on to the next double. A maximum used
  // before could be answered from the factory's existing ranges without an allocation, and nothing
  // would fail.
  static f64 unique = 1e300;
  unique = std::nextafter(unique, 2e300);
  bridge.maximum = unique;
  const tInitializerClauses& sg41 = initializerInfo("nQVTNX100::tKCMSG41ARI");
  tFailingAllocationAt a(sg41.shape, 6124);
  tStatus2 status;
  runByName(sg41.name, a, status);
  nQVPAL100::memClearFault();
  // Put back straight after the run, because other tests expect this descriptor to end at
  // infinity.
  bridge.maximum = std::numeric_limits<f64>::infinity();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  // Clause 9 holds its default in all three copies, the descriptor and the factory's (null) result.
  const auto& failed = nCapabilityTest::attribute<f64>(a, 6124);
  EXPECT_EQ(failed.getState(), nQVMEL200::kStateDefault);
  EXPECT_TRUE(copiesEqual(failed, eClauseType::f64));
  EXPECT_EQ(failed.getDefaultValue(), 120.0);
  EXPECT_EQ(failed.getFlyweight(), &bridge);
  EXPECT_EQ(failed.getRange(), nullptr);
  // One more than when the look-up itself fails: the ninth attribute already holds its default
  // here, though it has no range object.
  EXPECT_EQ(installedCount(a), 9u);
  EXPECT_EQ(a.requested, idsOf(sg41, 0, 9));

  // A wide string that cannot be built: its clause sets nothing, and nothing after it runs.
  const tInitializerClauses& cjc = initializerInfo("nQVTNX100::tKCM_68CJCChanARI");
  tFailingAllocationAt names(cjc.shape, 6436);
  tStatus2 second;
  runByName(cjc.name, names, second);
  nQVPAL100::memClearFault();
  EXPECT_EQ(second.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(names.at(names.indexOf(6436)).getState(), nQVMEL200::kStateConstructed);
  EXPECT_EQ(flyweightOf(names.at(names.indexOf(6436)), eClauseType::wstring), nullptr);
  // The two clauses ahead of 6436 keep what they installed; a failure does not undo earlier work.
  EXPECT_EQ(installedCount(names), 2u);
}

// Covers an initializer run again on the same attributes, and a different one run over them. The
// first has to change nothing, and the second replaces just what its own clauses set.
TEST_F(RangeInitializers, RunningTwiceOrOverAnotherReplacesWhatWasThere) {
  const tInitializerClauses& rtd = initializerInfo("nQVTNX100::tKCMRTD41ARI");
  tCapabilityAttributes a(rtd.shape);
  tStatus2 status;
  runByName(rtd.name, a, status);
  std::vector<std::string> once;
  std::vector<const void*> ranges;
  for (u32 i = 0; i < rtd.count; ++i) {
    once.push_back(clauseText(a, rtd.shape.ids[i]));
    // Remembers the addresses of the range objects, so the second run can be shown to get the same
    // objects and not fresh equal ones.
    ranges.push_back(rangeObjectOf(a.at(i), rtd.shape.types[i]));
  }
  runByName(rtd.name, a, status);
  EXPECT_EQ(status.getCode(), 0);
  for (u32 i = 0; i < rtd.count; ++i) {
    EXPECT_EQ(clauseText(a, rtd.shape.ids[i]), once[i]);
    EXPECT_EQ(rangeObjectOf(a.at(i), rtd.shape.types[i]), ranges[i]);
  }
  expectItsClauses(rtd, a);

  // The cold-junction channel's name and range of 6436 stay under an ordinary channel's
  // initializer, whose 6436 has no range; the other clauses replace the first one's.
  const tInitializerClauses& cjc = initializerInfo("nQVTNX100::tKCM_68CJCChanARI");
  tCapabilityAttributes channel(cjc.shape);
  runByName(cjc.name, channel, status);
  EXPECT_EQ(clauseText(channel, 6436),
            "\"nQVTNX100::tKCM_68CJCSensorARI\" {\"nQVTNX100::tKCM_68CJCSensorARI\"}");
  const auto& sensorName = nCapabilityTest::attribute<nQVMEL200::tWideString>(channel, 6436);
  // The name is accepted in lower case, so this range compares text without regard to case.
  EXPECT_TRUE(sensorName.getRange()->contains(nQVMEL200::tWideString(u"nqvtnx100::tkcm_68cjcsensorari")));
  EXPECT_FALSE(sensorName.getRange()->contains(nQVMEL200::tWideString(u"")));
  const void* range = sensorName.getRange();
  runByName("nQVTNX100::tKCM_68AIChanARI", channel, status);
  EXPECT_EQ(status.getCode(), 0);
  // A clause without a range replaces the default and leaves the earlier range in place. The
  // attribute now holds "", which that range does not contain, and no error is raised.
  EXPECT_EQ(clauseText(channel, 6436), "\"\" {\"nQVTNX100::tKCM_68CJCSensorARI\"}");
  EXPECT_EQ(sensorName.getRange(), range);
  EXPECT_EQ(clauseText(channel, 6432), "\"ai7\" {\"ai7\"}");
  EXPECT_EQ(clauseText(channel, 6385), "10442 {10442}");
  EXPECT_EQ(clauseText(channel, 7506), "11458 {11458}");
}

TEST_F(RangeInitializers, ClausesThatSetOneClassApart) {
  // Among the module channel classes only TC4XChan1 names a channel in 6432 and has 7506 = 11458,
  // only TC4XChan2 has 6385 = 10444, and all but XXXX set 100.
  std::set<std::string> cjtemp, other6385, without100;
  for (const tInitializerClauses& info : kInitializers) {
    if (std::string(info.file) != "moduleChannels") continue;
    const auto a = install(info.name);
    // This check and the next feed one set, so a class that departs in either 6432 or 7506 is
    // listed. The expected set has one name, which rules out a second class that differs in only
    // one of them.
    if (clauseText(*a, 6432) != "\"\" {\"\"}") cjtemp.insert(info.name);
    if (clauseText(*a, 7506) != "11456 {11456}") cjtemp.insert(info.name);
    if (clauseText(*a, 6385) != "10442 {10442}") other6385.insert(info.name);
    // The attribute exists in the shape of each of these classes, so the state, and not a missing
    // index, tells whether a clause set it.
    if (a->at(a->indexOf(100)).getState() != nQVMEL200::kStateDefault) without100.insert(info.name);
    EXPECT_EQ(clauseText(*a, 6436), "\"\" none") << info.name;
  }
  EXPECT_EQ(cjtemp, std::set<std::string>{"nQVTNX100::tKCMTC4XChan1ARI"});
  EXPECT_EQ(other6385, std::set<std::string>{"nQVTNX100::tKCMTC4XChan2ARI"});
  EXPECT_EQ(without100, std::set<std::string>{"nQVTNX100::tKCMXXXXARI"});
  // Sensors: the RTD's default is its list's second value; TC4XChan1's touches 4149 alone.
  EXPECT_EQ(clauseText(*install("nQVTNX100::tKCMRTD41SensorARI"), 6134), "10134 {10322, 10134}");
  const auto thermocouple = install("nQVTNX100::tKCMTC4XChan1SensorARI");
  // The list of requests proves that this class looks up nothing besides 4149.
  EXPECT_EQ(thermocouple->requested, std::vector<u32>{4149});
  EXPECT_EQ(clauseText(*thermocouple, 4149), "10200 {10200, 10116, 10113}");
}
