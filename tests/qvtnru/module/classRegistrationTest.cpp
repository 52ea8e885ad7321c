// Creation through the broker: abstract classes, casts, and the registration table.
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/moduleState.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {
class iGadget : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(iGadget)
  virtual int gadget() = 0;
};
class tNotAGadget : public virtual nQVORB100::tObject {
 public:
  QV_CLASS(tNotAGadget)
  tNotAGadget() { ++live; }
  ~tNotAGadget() override { --live; }
  static inline int live = 0;
};

// Registers the table's classes for one test, as start-up would.
class Registrations : public testing::Test {
 protected:
  void SetUp() override {
    for (u32 i = 0; i < nQVTNR100::kRegisteredClassCount; ++i) nQVTNR100::registerClassAt(i);
  }
  void TearDown() override {
    for (u32 i = nQVTNR100::kRegisteredClassCount; i-- > 0;) nQVTNR100::withdrawClassAt(i);
  }
};
}  // namespace

TEST_F(Registrations, AbstractClassRefusesCreation) {
  const char* name = "nQVTNX100::tScalingChannelExpert";
  struct {
    i32 incoming;
    i32 expected;
  } cases[] = {{0, -88306}, {200013, -88306}, {-50004, -50004}};
  for (auto c : cases) {
    i32 status = 0;
    const nQVORB100::tClass* cls = nQVORB100::tClass::forName(name, status);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->isAbstract());
    status = c.incoming;
    EXPECT_EQ(cls->newInstance(status), nullptr);
    EXPECT_EQ(status, c.expected);
    status = c.incoming;
    cls->deleteInstance(nullptr, status);
    EXPECT_EQ(status, c.expected);
  }
}

TEST_F(Registrations, TableHoldsAllNamesAndRegistersWhatIsBuilt) {
  EXPECT_EQ(nQVTNR100::kRegisteredClassCount, 152u);
  std::set<std::string> names;
  u32 abstract = 0, registered = 0;
  for (u32 i = 0; i < nQVTNR100::kRegisteredClassCount; ++i) {
    const auto& e = nQVTNR100::kRegisteredClassNames[i];
    names.insert(std::string(e.name));
    abstract += e.isAbstract;
    const bool built = e.isAbstract || nQVTNR100::findClassImplementation(e.name);
    EXPECT_EQ(nQVTNR100::isClassRegisteredAt(i), built) << e.name;
    registered += nQVTNR100::isClassRegisteredAt(i);
  }
  EXPECT_EQ(names.size(), 152u);
  EXPECT_EQ(abstract, 17u);
  EXPECT_GE(registered, 17u);
}

TEST(CreateByName, WrongClassIsDeletedAndGivesMinus89000) {
  nQVORB100::tClassImplementation impl(nQVPAL100::tString("test::tNotAGadget"),
                                       &nQVTNR100::createInstance<tNotAGadget>, &nQVTNR100::destroyInstance,
                                       &tNotAGadget::___classID);
  i32 status = 0;
  EXPECT_EQ(nQVTNR100::createByName<iGadget>("test::tNotAGadget", status), nullptr);
  EXPECT_EQ(status, nQVORB100::kStatusWrongClass);
  EXPECT_EQ(tNotAGadget::live, 0);

  status = -50004;  // an incoming error creates nothing
  const u64 before = nQVPAL100::memAllocationCount();
  EXPECT_EQ(nQVTNR100::createByName<iGadget>("test::tNotAGadget", status), nullptr);
  EXPECT_EQ(nQVPAL100::memAllocationCount(), before);
  EXPECT_EQ(status, -50004);
}

TEST(CreateByName, DestroyUnderAnErrorLeavesTheObject) {
  i32 status = 0;
  nQVORB100::tObject* o = nQVTNR100::createInstance<tNotAGadget>(status);
  ASSERT_NE(o, nullptr);
  status = -1;
  nQVTNR100::destroyInstance(o, status);
  EXPECT_EQ(tNotAGadget::live, 1);
  status = 0;
  nQVTNR100::destroyInstance(o, status);
  EXPECT_EQ(tNotAGadget::live, 0);
}

// The broker's own copy of the name failing is a start-up failure, never a class without a name.
TEST(Registration, ANameTheBrokerCannotCopyFailsTheStartUp) {
  nQVTNR100::clearStartupFailure();
  const u32 before = nQVORB100::tClass::getRegisteredCount();
  // The first allocation is the library's copy of the name, the second the broker's.
  nQVPAL100::memFailAfter(2);
  nQVTNR100::registerClassAt(0);
  nQVPAL100::memClearFault();
  EXPECT_EQ(nQVTNR100::startupFailure(), -50352);
  EXPECT_FALSE(nQVTNR100::isClassRegisteredAt(0));
  EXPECT_EQ(nQVORB100::tClass::getRegisteredCount(), before);
  nQVTNR100::clearStartupFailure();
  nQVTNR100::registerClassAt(0);
  EXPECT_TRUE(nQVTNR100::isClassRegisteredAt(0));
  EXPECT_EQ(nQVTNR100::startupFailure(), 0);
  nQVTNR100::withdrawClassAt(0);
  // The failure went into the module's status word too, which the tests after this one start from.
  nQVTNR100::moduleStatusWord() = 0;
}
