// The multi-reserver: ordered reservation with rollback, unreserve with merge, storage failure.
#include "qvtnru/support/tMultiReserver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using nQVMDBG100::tStatus2;
using nQVMRTB100::iReserver;
using nQVMRTB100::tMultiReserver;

namespace {
// Logs its calls as "r<name>" and "u<name>" and answers the codes it was given.
class tChild : public iReserver {
 public:
  tChild(char name, std::string& log, i32 reserveCode = 0, i32 unreserveCode = 0)
      : name_(name), log_(log), reserveCode_(reserveCode), unreserveCode_(unreserveCode) {}
  // The call is logged before the failure is raised, so a child that fails still shows up in the
  // log as asked.
  void reserve(tStatus2& status) override {
    log_ += 'r';
    log_ += name_;
    if (reserveCode_) status._allocateImplementationObject(reserveCode_, "child", &name_, 1);
  }
  void unreserve(tStatus2& status) override {
    log_ += 'u';
    log_ += name_;
    // Every child must be handed a status without an error or warning, so the group cannot simply
    // pass on the caller's, which may already hold another child's result.
    EXPECT_EQ(status.getCode(), 0);
    if (unreserveCode_) status._allocateImplementationObject(unreserveCode_, "child", &name_, 2);
  }

 private:
  char name_;
  // Shared by all children of a test, so the order of calls across them can be read from one
  // string.
  std::string& log_;
  i32 reserveCode_, unreserveCode_;
};

// The group is given plain pointers to children on the test's stack: they have to outlive its use
// and are not its to delete.
void addAll(tMultiReserver& group, std::initializer_list<iReserver*> children) {
  tStatus2 status;
  for (iReserver* child : children) group.add(child, status);
  ASSERT_EQ(status.getCode(), 0);
}
}  // namespace

TEST(MultiReserver, ReservesInOrderAndUndoesAPartialReservation) {
  std::string log;
  tChild a('a', log), b('b', log, -200324), c('c', log);
  tMultiReserver group;
  addAll(group, {&a, &b, &c});
  EXPECT_EQ(group.getChildCount(), 3u);
  tStatus2 status;
  group.reserve(status);
  // Child a is reserved, b fails and c is never asked. Only a is undone, since b's own reservation
  // did not succeed.
  EXPECT_EQ(log, "rarbua");
  EXPECT_EQ(status.getCode(), -200324);

  std::string okLog;
  // The warning from y does not stop the sequence or cause a rollback: z is still reserved, and
  // the caller receives the warning.
  tChild x('x', okLog), y('y', okLog, 200013), z('z', okLog);
  tMultiReserver good;
  addAll(good, {&x, &y, &z});
  tStatus2 fine;
  good.reserve(fine);
  EXPECT_EQ(okLog, "rxryrz");
  EXPECT_EQ(fine.getCode(), 200013);
}

TEST(MultiReserver, UnreserveVisitsEveryChildAndKeepsTheFirstError) {
  // Children are released from last to first, so the codes meet the caller's status in the order
  // third, second, first. An error replaces a warning, and otherwise the earlier code stays. In
  // the third row c's 200013 comes first and b's 88800 is dropped.
  struct {
    i32 first, second, third;  // unreserve codes, children in list order
    i32 expected;
    const char* file;  // the child whose record the caller ends with
  } cases[] = {
      {-50004, 200013, 0, -50004, "a"},   // unreserved c, b (warning), then a (error)
      {200013, -50004, 0, -50004, "b"},   // error then warning: the error stays
      {0, 88800, 200013, 200013, "c"},    // the first warning stays
      {0, 0, 0, 0, ""},
  };
  for (const auto& k : cases) {
    std::string log;
    tChild a('a', log, 0, k.first), b('b', log, 0, k.second), c('c', log, 0, k.third);
    tMultiReserver group;
    addAll(group, {&a, &b, &c});
    tStatus2 status;
    group.unreserve(status);
    // The log is the same in every row: an error from one child must not keep the others from
    // being released.
    EXPECT_EQ(log, "ucubua");
    EXPECT_EQ(status.getCode(), k.expected);
    EXPECT_EQ(std::strncmp(status.getFile(), k.file, 1), 0);
  }

  std::string log;
  tChild a('a', log);
  tMultiReserver group;
  addAll(group, {&a});
  tStatus2 status;
  // With an error already in the status, both calls return without reaching any child, so the log
  // stays empty.
  status.setCode(-50004);
  group.unreserve(status);
  group.reserve(status);
  EXPECT_EQ(log, "");
}

TEST(MultiReserver, ListThatCannotGrowReportsAtEveryAdd) {
  std::string log;
  tChild a('a', log), b('b', log);
  tMultiReserver group;
  tStatus2 status;
  group.add(&a, status);
  // Set after the first child is in, so it is the growth for the second that fails.
  nQVPAL100::memFailAfter(1);
  group.add(&b, status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), nQVPAL100::kStatusMemoryFull);
  // The add reports the bare code without a component, file or line. verifyStorage below supplies
  // the full record.
  EXPECT_FALSE(status.hasImplementationObject());
  EXPECT_TRUE(group.hasStorageFailed());

  // A new status, with the injected fault already cleared: the error can only come from the group
  // remembering that its storage failed.
  tStatus2 later;
  group.add(&b, later);
  EXPECT_EQ(later.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_EQ(group.getChildCount(), 2u);

  tStatus2 verify;
  group.verifyStorage(verify);
  EXPECT_EQ(verify.getCode(), nQVPAL100::kStatusMemoryFull);
  EXPECT_STREQ(verify.getComponent(), "qvtnru");
  EXPECT_STREQ(verify.getFile(), "includes/qvmrtb/tMultiReserver");
  // The expected location is the one verifyStorage reports for the group's own header, so it does
  // not depend on where this test calls it.
  EXPECT_EQ(verify.getLine(), 93);
}
