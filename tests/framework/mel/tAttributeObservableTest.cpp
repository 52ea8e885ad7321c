// Observable attributes: every change of a value is told to the observers in order, no change is
// not, and the wire form is the plain attribute's.
#include "framework/mel/tAttributeObservable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/pal/memory.h"

using nQVMDBG100::tStatus2;
using namespace nQVMEL200;

namespace {
// Writes its name and the attribute's ID to a log shared between observers, so one list shows who
// was told and in which order. The log is held by reference and must outlive the observer.
class tObserver final : public iAttributeObserver {
 public:
  tObserver(std::vector<std::string>& log, const char* name, i32 failure = 0) : log_(log), name_(name), failure_(failure) {}
  void attributeChanged(tAttributeBase& attribute, tStatus2& status) override {
    log_.push_back(std::string(name_) + " " + std::to_string(attribute.getID()));
    // The entry is written before the error is set, so an observer that fails still appears in the
    // log.
    if (failure_) status.setCode(failure_);
  }

 private:
  std::vector<std::string>& log_;
  const char* name_;
  i32 failure_;
};

TEST(AttributeObservable, ChangesAreToldToEachObserverInOrder) {
  std::vector<std::string> log;
  tObserver first(log, "first"), second(log, "second");
  tAttributeObservable<f64> level(5014);
  tStatus2 status;
  level.addObserver(&first, status);
  level.addObserver(&second, status);
  level.addObserver(&first, status);  // once only
  EXPECT_EQ(level.getObserverCount(), 2u);
  // Setting the default counts as a change and is told too.
  level.setDefaultValue(0.0, status);
  level.setUserDesiredValue(1.5, status);
  level.setUserDesiredValue(1.5, status);  // unchanged: nothing told
  level.setValue(1.5, status);             // the current value is 1.5 already
  level.setValue(1.0, status);
  level.set(2.0, status);
  EXPECT_EQ(status.getCode(), 0);
  // Four changes are told (the default, 1.5, 1.0 and 2.0), and two observers make that eight
  // entries. Adding first a second time would have given twelve.
  EXPECT_EQ(log, (std::vector<std::string>{"first 5014", "second 5014", "first 5014", "second 5014", "first 5014",
                                           "second 5014", "first 5014", "second 5014"}));
  log.clear();
  // Removing one observer leaves the other in place and still told.
  level.removeObserver(&first);
  level.setValue(3.0, status);
  EXPECT_EQ(log, (std::vector<std::string>{"second 5014"}));
}

TEST(AttributeObservable, AnObserversErrorStopsTheRest) {
  std::vector<std::string> log;
  tObserver failing(log, "failing", -1), later(log, "later");
  tAttributeObservable<i32> type(5011);
  tStatus2 status;
  type.addObserver(&failing, status);
  type.addObserver(&later, status);
  // The failing observer was added first, so its -1 ends the round before later is reached, and
  // the caller finds the code in its own status.
  type.setValue(10099, status);
  EXPECT_EQ(status.getCode(), -1);
  EXPECT_EQ(log, (std::vector<std::string>{"failing 5011"}));
}

TEST(AttributeObservable, ChannelNameKeepsTheStringsWireForm) {
  tStatus2 status;
  tObservableChannelName source(5016);
  tAttribute<tWideString> plain(5016);
  source.setUserDesiredValue(tWideString(u"ai3"), status);
  plain.setUserDesiredValue(tWideString(u"ai3"), status);
  nQVORB100::tBufferObjectWriter a, b;
  source.exportUserDesiredValue(a, status);
  plain.exportUserDesiredValue(b, status);
  ASSERT_EQ(status.getCode(), 0);
  // The sizes must agree before the bytes are compared; the assertion ends the test otherwise.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::vector<u8>(a.data(), a.data() + a.size()), std::vector<u8>(b.data(), b.data() + b.size()));
  // Importing tells the observers as well.
  std::vector<std::string> log;
  tObserver observer(log, "source");
  source.addObserver(&observer, status);
  // The reader works on the plain attribute's bytes, so this also shows that the observable kind
  // can read what the plain kind wrote.
  nQVORB100::tBufferObjectReader reader(b.data(), b.size());
  source.importUserDesiredValue(reader, status);
  // One entry, for the import alone: the observer was added after the first setting. The import is
  // told although source already holds "ai3".
  EXPECT_EQ(log, (std::vector<std::string>{"source 5016"}));
}

TEST(AttributeObservable, AnObserverThatCannotBeAddedIs50352) {
  std::vector<std::string> log;
  tObserver observer(log, "o");
  tAttributeObservable<f64> level(5014);
  tStatus2 status;
  // The fault is armed after the log, observer and attribute exist, so that it meets the
  // allocation made by addObserver.
  nQVPAL100::memFailAfter(1);
  level.addObserver(&observer, status);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), -50352);
  // The failed addition leaves no half-made entry behind.
  EXPECT_EQ(level.getObserverCount(), 0u);
}
}  // namespace
