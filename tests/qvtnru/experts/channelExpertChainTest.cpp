// The channel-expert chain: interface queries in both directions, name storage, the channel name
// added to an error, and range initializers created by class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pal/memory.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "tests/helpers/reportText.h"
#include "tests/helpers/tStartedLibrary.h"
#include "tests/qvtnru/experts/channelExpertTestSupport.h"

using namespace nChannelExpertTest;
using nQVMDBG100::tStatus2;
using nQVTest::itemTexts;
using Items = std::vector<std::string>;

namespace {
// More than the short-string capacity, so that storing it allocates.
const nQVTVXS100::tCaseInsensitiveBasicString kLongName(u"Dev1/ai0 of a task with a long channel name");

// Tests here arm an allocation fault and clear it themselves; clearing it again in TearDown keeps
// a fault from reaching the next test when one leaves early.
class ChannelExpertChain : public testing::Test {
 protected:
  void TearDown() override { nQVPAL100::memClearFault(); }
};
}  // namespace

// For each row a fresh chain A, B, C is linked and a query starts at one end. The starting expert
// is asked first, then the walk goes on in the chosen direction until an expert offers the probe.
// With "BC" offering and the start at A, the forward query passes over A and answers B, the nearer
// of the two; with "A" offering and the start at C, the forward query finds none, since the walk
// does not turn back.
TEST_F(ChannelExpertChain, QueriesWalkTheChainAndSkipExpertsThatDoNotOffer) {
  struct tCase {
    const char* offering;  // the tags of the experts that offer the probe
    char start;
    bool towardParent;
    char expected;  // '-' for none
  };
  const tCase cases[] = {
      {"C", 'A', false, 'C'},  {"BC", 'A', false, 'B'}, {"A", 'C', false, '-'}, {"C", 'C', false, 'C'},
      {"A", 'A', true, 'A'},   {"", 'A', true, '-'},    {"A", 'C', true, 'A'},  {"AB", 'C', true, 'B'},
      {"C", 'A', true, '-'},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::string(c.offering) + " from " + c.start + (c.towardParent ? " toward the front" : ""));
    const std::string offering = c.offering;
    tPlainExpert a('A', offering.find('A') != std::string::npos), b('B', offering.find('B') != std::string::npos),
        cc('C', offering.find('C') != std::string::npos);
    link(a, b);
    link(b, cc);
    tPlainExpert* start = c.start == 'A' ? &a : &cc;
    tStatus2 status;
    const nQVORB100::tClass& probe = iProbe::staticGetClass();
    // tagOf turns a null answer into '-', so one comparison covers both a found expert and an
    // empty result.
    EXPECT_EQ(tagOf(c.towardParent ? start->queryParentInterface(probe, status) : start->queryInterface(probe, status)),
              c.expected);
    EXPECT_EQ(status.getCode(), 0);
    // With an error already in the status both directions must give null, even in rows where the
    // same query has just found an expert.
    status.setCode(-1);
    EXPECT_EQ(start->queryInterface(probe, status), nullptr);
    EXPECT_EQ(start->queryParentInterface(probe, status), nullptr);
  }
}

// An expert must keep its links when its name cannot be stored. The test fails the first
// allocation twice, once during construction and once during initialize, and checks that owner or
// next are set all the same, so that a chain with a failed name is still connected.
TEST_F(ChannelExpertChain, NameStorageFailuresAndInitializeUnderAnError) {
  tPlainExpert owner('O'), next('N');
  {
    tStatus2 status;
    // Armed directly before the constructor and cleared directly after it, so the failing
    // allocation is the one that kLongName needs and the expectations below run without a fault.
    nQVPAL100::memFailAfter(1);
    // tPlainExpert does not pass name, owner and next to its base, so this local class inherits
    // the base constructors to reach the one under test. Its overrides do nothing, as the test
    // does not query the expert.
    struct tConstructed : nQVTNX100::tChannelExpert {
      using nQVTNX100::tChannelExpert::tChannelExpert;
      nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
      nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
      void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
      nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
    } expert(kLongName, &owner, &next, status);
    nQVPAL100::memClearFault();
    EXPECT_EQ(status.getCode(), -50352);
    EXPECT_STREQ(status.getFile(), "tChannelExpert");
    // The line tells the two places of failure apart: 43 for the constructor here, 64 for
    // initialize below. Both numbers have to follow when the place that raises the error moves.
    EXPECT_EQ(status.getLine(), 43);
    EXPECT_EQ(expert.getOwner(), &owner);
    EXPECT_EQ(expert.getNextExpert(), &next);
  }
  tPlainExpert expert('E');
  tStatus2 status;
  nQVPAL100::memFailAfter(1);
  expert.initialize(kLongName, &owner, &next, status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getLine(), 64);
  EXPECT_EQ(expert.getNextExpert(), &next);

  // Under an error the expert takes name, owner and next all the same, and the error stays.
  tStatus2 failed;
  failed.setCode(-200077);
  expert.initialize(kLongName, nullptr, nullptr, failed);
  EXPECT_EQ(failed.getCode(), -200077);
  EXPECT_EQ(expert.getName(), kLongName);
  EXPECT_EQ(expert.getOwner(), nullptr);
  EXPECT_EQ(expert.getNextExpert(), nullptr);
}

namespace {
// A description of the status library that is not one of its standard descriptions.
class tForeignDescription : public nQVMDBG100::iStatus2Description {
 public:
  // The clone is a new object of the same class, so a copy held by a status is as foreign and as
  // empty as the original.
  iStatus2Description* cloneDescription() const override { return new tForeignDescription; }
  u32 getReportItemCount() const override { return 0; }
  i32 getReportItemKey(u32) const override { return 0; }
  const nQVMDBG100::iVariantReportable* getReportItemValue(u32) const override { return nullptr; }
};

// What itemTexts gives for the added item: key 0, its type and the text of kLongName. The two
// constants have to be changed together.
const char* const kNameItem = "0=str Dev1/ai0 of a task with a long channel name";
}  // namespace

// The name is added to errors alone, and just when the description holds neither key 0 nor key 1.
// An error with item 43 gets a separator item and then the name; one that has key 0 or key 1 keeps
// its items as they are. The warning 200 and the code 0 end up without items. In each row the code
// itself must stay the same.
TEST_F(ChannelExpertChain, AddChannelNameToStatusNamesTheChannelOnce) {
  struct tCase {
    const char* what;
    i32 code;
    // Each key becomes one string item with the value x, in this order.
    std::vector<i32> keys;  // items of the description raised with the code; empty: none
    bool raised;            // raised (with component and line) rather than stored as a plain code
    Items expected;
  };
  const tCase cases[] = {
      {"a plain code", -200077, {}, false, {kNameItem}},
      {"raised without a description", -200077, {}, true, {kNameItem}},
      {"other items only", -200077, {43}, true, {"43=str x", "-1=str \n", kNameItem}},
      {"a channel named already", -200077, {43, 0}, true, {"43=str x", "0=str x"}},
      {"a device named", -200077, {1}, true, {"1=str x"}},
      {"a warning", 200, {}, false, {}},
      {"success", 0, {}, false, {}},
  };
  tPlainExpert expert('E');
  tStatus2 ignored;
  // The expert gets its name here because the constructor of tPlainExpert takes none.
  expert.initialize(kLongName, nullptr, nullptr, ignored);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
    for (i32 key : c.keys) nQVTNR100::nQVMORWEN_1_0::addStringReportItem(key, u"x", description, ignored);
    // Keys imply a raised status, since a description can be handed over only together with
    // component and line; `raised` then decides between a raised status without description and a
    // plain code.
    if (!c.keys.empty())
      status._allocateImplementationObject(c.code, "qvtnru", "raiser", 7, &description);
    else if (c.raised)
      status._allocateImplementationObject(c.code, "qvtnru", "raiser", 7, nullptr);
    else
      status.setCode(c.code);
    expert.addChannelNameToStatus(status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(itemTexts(status.getDescription()), c.expected);
    if (c.raised) {
      EXPECT_STREQ(status.getFile(), "raiser");
      EXPECT_EQ(status.getLine(), 7);
    }
  }

  // Passed up through a second expert, the error still names one channel.
  tStatus2 status;
  // The first call adds key 0 to a plain code; the second finds that key and leaves the
  // description alone, so one item remains.
  status.setCode(-50150);
  expert.addChannelNameToStatus(status);
  expert.addChannelNameToStatus(status);
  EXPECT_EQ(itemTexts(status.getDescription()), Items{kNameItem});

  // A description of another class cannot take the item. It has to stay in place with its count of
  // 0 instead of being replaced or treated as a standard one.
  tStatus2 foreign;
  tForeignDescription other;
  foreign._allocateImplementationObject(-200077, "qvtnru", "raiser", 7, &other);
  expert.addChannelNameToStatus(foreign);
  EXPECT_EQ(foreign.getDescription()->getReportItemCount(), 0u);
}

namespace {
// Raised and lowered by the constructor and destructor of tCounted, so a value other than 0 after
// a call means that an object is still alive.
u32 gLiveObjects = 0;
// tObject is a virtual base so that a class which adds an interface can still hold a single
// tObject, which the cast in createCounted depends on.
struct tCounted : virtual nQVORB100::tObject {
  tCounted() { ++gLiveObjects; }
  ~tCounted() override { --gLiveObjects; }
};
// Counts like tCounted but also implements the initializer interface, which is the difference the
// creation function has to detect.
struct tCountedInitializer : tCounted, nQVMEL200::iAttributeRangeInitializer {
  void initialize(nQVMEL200::iAttributeProvider*, tStatus2&) override {}
};
template <class T>
nQVORB100::tObject* createCounted(i32& status) {
  // An error that is already present creates nothing, so the counter stays unchanged. Otherwise
  // the new object is handed out as its tObject part, the type destroyCounted takes back.
  return status < 0 ? nullptr : static_cast<nQVORB100::tObject*>(new T);
}
// Deleting through tObject works because its destructor is virtual, so the counter is lowered as
// well.
void destroyCounted(nQVORB100::tObject* object, i32&) { delete object; }
const nQVORB100::tClassID kCountedID{"test::tCounted", &nQVORB100::castThunk<tCounted>};
const nQVORB100::tClassID kInitializerID{"test::tCountedInitializer", &nQVORB100::castThunk<tCountedInitializer>};
}  // namespace

// Three classes go through the creation function: one whose objects are no initializers, one that
// cannot be instantiated and one that fits. The first two must give null with different codes, and
// the live-object count shows that a rejected object does not leak.
TEST_F(ChannelExpertChain, CreateAttributeRangeInitializerKeepsOnlyInitializers) {
  nTestSupport::tStartedLibrary library;
  const nQVORB100::tClassImplementation counted(nQVPAL100::tString("test::tCounted"), &createCounted<tCounted>,
                                                &destroyCounted, &kCountedID);
  const nQVORB100::tClassImplementation initializer(nQVPAL100::tString("test::tCountedInitializer"),
                                                    &createCounted<tCountedInitializer>, &destroyCounted,
                                                    &kInitializerID);
  i32 status = 0;
  EXPECT_EQ(nQVTNX100::createAttributeRangeInitializer(counted, status), nullptr);
  EXPECT_EQ(status, -89000);
  EXPECT_EQ(gLiveObjects, 0u);

  status = 0;
  i32 code = 0;
  // The lookup reports into `code`, so `status` holds just what the creation itself reports. The
  // class is known by name, yet creating an object of it fails with -88306.
  const nQVORB100::tClass* abstract = nQVORB100::tClass::forName("nQVTNX100::tScalingChannelExpert", code);
  ASSERT_NE(abstract, nullptr);
  EXPECT_EQ(nQVTNX100::createAttributeRangeInitializer(*abstract, status), nullptr);
  EXPECT_EQ(status, -88306);

  status = 0;
  nQVMEL200::iAttributeRangeInitializer* made = nQVTNX100::createAttributeRangeInitializer(initializer, status);
  EXPECT_NE(made, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gLiveObjects, 1u);
  // The caller owns the result. Deleting it through the interface must run the full destructor,
  // which the count of 0 confirms.
  delete made;
  EXPECT_EQ(gLiveObjects, 0u);
}
