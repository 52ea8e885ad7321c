// The task layer's chains over recording stand-ins: a parent-channel mapper registered under the
// class name the task creates puts a front device expert on a device of its own in front of the
// board's; the test watches the order of creation, verification and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/pal/memory.h"
#include "framework/store/prdAccessorySetup.h"
#include "framework/task/tTask.h"
#include "tests/helpers/tMemoryStore.h"

namespace nTaskChainTest {
using nQVMDBG100::tStatus2;
using nQVMTSK100::tName;
using nQVMTSK100::tTask;
using tLog = std::vector<std::string>;

// The two identifiers differ in the first field only, which is enough for deviceName to tell the
// devices apart.
const nQVORB100::tGUID kBoard{0x7A5C2, 0x10, 0x2, {1, 1, 2, 3, 5, 8, 13, 21}};
const nQVORB100::tGUID kFront{0x7A5C3, 0x10, 0x2, {1, 1, 2, 3, 5, 8, 13, 21}};
constexpr const char* kBoardExpertClass = "nTaskChainTest::tBoardExpert";
constexpr const char* kFrontExpertClass = "nTaskChainTest::tFrontExpert";

// One log for the whole process, built on first use. The experts are created by class name and
// have no pointer to the fixture, so they reach it through this function.
tLog& log() {
  static tLog entries;
  return entries;
}
// Cuts each UTF-16 unit down to a char, which is right only for ASCII names such as those used
// here.
std::string narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
std::string deviceName(const nQVORB100::tGUID& g) { return g == kBoard ? "board" : g == kFront ? "front" : "?"; }

// Reports the same two channels whatever device is asked for. Each record names kBoardExpertClass,
// the name under which the fixture registers the board's expert.
class tSupplier final : public nQVMHWCF100::iPhysicalChannelSupplier {
 public:
  QV_CLASS(nTaskChainTest::tSupplier)
  void enumerate(const nQVORB100::tGUID&, nQVMHWCF100::tPhysicalChannelInfoList& channels,
                 nQVMHWCF100::tMHWConfiguration&, tStatus2& status) override {
    for (const char16_t* name : {u"ai0", u"ai1"}) {
      nQVMHWCF100::tPhysicalChannelInfo record(status);
      record.setName(name);
      record.setExpert(kBoardExpertClass);
      channels.push_back(record);
    }
  }
};

// The child's copy, then `fronts` records of the front device (all of ai1's chain has one).
class tMapper final : public nQVMHWCF100::iParentPhysicalChannelMapper {
 public:
  QV_CLASS(nTaskChainTest::tMapper)
  void map(nQVMHWCF100::tMHWConfiguration&, const nQVMHWCF100::tMappedPhysicalChannel& child,
           nQVMHWCF100::tMappedPhysicalChannelList& out, tStatus2& status) override {
    if (status.isFatal()) return;
    nQVMHWCF100::tMappedPhysicalChannel copy(child);
    out.push_back(std::move(copy));
    // ai1 gets a single front record whatever fronts says, so a test can make the chain of ai0 too
    // long and still have a channel that fits. The child must carry at least one channel name,
    // since the first is read unchecked.
    const u32 count = child.channels[0].view() == u"ai1" ? 1 : fronts;
    for (u32 i = 0; i < count; ++i) {
      nQVMHWCF100::tMappedPhysicalChannel front;
      front.device = kFront;
      front.channels.push_back(nQVPAL100::tWString(u"front"));
      front.expertClass = kFrontExpertClass;
      out.push_back(std::move(front));
    }
  }
  // Static because the mapper is created by class name, which leaves a test no instance to set it
  // on. SetUp puts it back to 1.
  static inline u32 fronts = 1;
};

// Does nothing and answers queries with null; the calls the tests watch are logged by the device
// experts.
class tChannel final : public nQVMEL200::iChannelExpert {
 public:
  QV_INTERFACE(nTaskChainTest::tChannel)
  void setParentExpert(iChannelExpert*) override {}
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
  nQVORB100::tObject* queryInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVORB100::tObject* queryParentInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void initialize(const tName&, nQVORB100::tObject*, iChannelExpert*, tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
};

// Logs "<tag> <call> <argument>"; a front expert creates its delegate's channel expert first, on
// the parent of its own position, and removes it again.
class tExpert : public nQVMEL200::iDeviceExpert {
 public:
  explicit tExpert(const char* tag) : tag_(tag) {}
  // The channel experts belong to the device expert that made them. removeChannelExpert does not
  // delete them, so the pointers handed out stay valid until this destructor runs.
  ~tExpert() override {
    for (tChannel* c : channels_) delete c;
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject> storage, tStatus2& status) override {
    if (status.isFatal()) return;
    nQVORB100::tGUID guid{};
    // Without a storage object the GUID matches neither device and the log shows "?".
    if (storage) storage->getObjectGUID(&guid);
    record("initialize", deviceName(guid));
  }
  void setAccessoryDeviceExpert(iDeviceExpert* expert, tStatus2&) override {
    delegate_ = expert;
    // The cast is unchecked; it holds because both expert classes registered here derive from
    // tExpert.
    record("behind", expert ? static_cast<tExpert*>(expert)->tag_ : "none");
  }
  void addObserver(iDeviceExpert*, tStatus2&) override {}
  nQVMEL200::iChannelExpert* createChannelExpert(const tName& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& position,
                                                 tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    const nQVMEL200::tPhysicalChannelConfiguration& c = position.getPhysicalChannelConfigurationRef();
    // Logged on entry, so the front's line comes before the board's although the board's channel
    // expert is built first. For ai0 that gives "front create Dev1/ai0 front@front", then "board
    // create Dev1/ai0 ai0@board".
    record("create", narrow(name.view()) + " " + narrow(c.getPhysicalChannelNameVtrRef()[0].view()) + "@" +
                         deviceName(c.getComponentGUIDRef()));
    if (delegate_) {
      // The iterator belongs to the caller and is deleted below, at its end or not. Without a
      // parent position the delegate is not asked. The board's expert has no delegate, so the walk
      // stops there.
      nQVMEL200::tPhysicalChannelConfigurationItr* parent = position.getParentPhysicalChannelConfigurationItr(status);
      if (parent && !parent->isEnd()) delegate_->createChannelExpert(name, *parent, status);
      delete parent;
    }
    channels_.push_back(new tChannel);
    return channels_.back();
  }
  // The status is not looked at, so a removal is logged and passed on even after an error.
  void removeChannelExpert(const tName& name, tStatus2& status) override {
    record("remove", narrow(name.view()));
    if (delegate_) delegate_->removeChannelExpert(name, status);
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  // Neither prepare nor commit calls the delegate, so their order in the log is the order in which
  // the task itself calls the experts.
  void prepare(tStatus2& status) override {
    if (status.isNotFatal()) record("prepare", "");
  }
  void notifyObservers(tStatus2&) override {}
  void commit(tStatus2& status) override {
    if (status.isNotFatal()) record("commit", "");
  }

 private:
  // An empty argument also drops the blank before it: "front prepare", but "front remove
  // Dev1/ai0".
  void record(const char* call, const std::string& argument) {
    log().push_back(std::string(tag_) + " " + call + (argument.empty() ? "" : " " + argument));
  }
  // Only the pointer is kept, so the tag must outlive the expert; the subclasses pass string
  // literals.
  const char* tag_;
  // Not owned and never deleted here; null as long as no expert stands behind this one.
  iDeviceExpert* delegate_ = nullptr;
  std::vector<tChannel*> channels_;
};
class tBoardExpert final : public tExpert {
 public:
  QV_CLASS(nTaskChainTest::tBoardExpert)
  tBoardExpert() : tExpert("board") {}
};
class tFrontExpert final : public tExpert {
 public:
  QV_CLASS(nTaskChainTest::tFrontExpert)
  tFrontExpert() : tExpert("front") {}
};

// Keeps T registered under the given name for its own lifetime, so a fixture member makes the
// class available to one test and withdraws it afterwards.
template <class T>
class tRegistered {
 public:
  explicit tRegistered(const char* name) : class_(name, &create, &destroy, &T::___classID) {}

 private:
  // A negative status on entry yields null, while destroy ignores the status so that an object is
  // freed even after an error.
  static nQVORB100::tObject* create(i32& status) { return status < 0 ? nullptr : new T(); }
  static void destroy(nQVORB100::tObject* object, i32&) { delete object; }
  nQVORB100::tClassImplementation class_;
};

// Members are destroyed in reverse order, so the registrations go before the store. Each test
// deletes its task in the body, while both are still there.
class TaskChain : public testing::Test {
 protected:
  void SetUp() override {
    // The log and the mapper's count are static and would otherwise carry over from the test
    // before.
    log().clear();
    tMapper::fronts = 1;
    nPRD::tPrdRef<nPRD::IprdObject> device;
    // The board is entered in the store and in the device configuration under the same GUID, the
    // front only in the store. A fatal failure in SetUp skips the test body, but TearDown still
    // runs.
    ASSERT_EQ(nPRD::addDevice(*memory_.store.get(), kBoard, u"Dev1", device.out()), nPRD::kS_OK);
    ASSERT_EQ(nPRD::addAccessory(*memory_.store.get(), kFront, 0x044A), nPRD::kS_OK);
    tStatus2 status;
    nQVMHWCF100::tDeviceConfiguration::addDevice(kBoard, nQVPAL100::tWString(u"Dev1"), {}, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void TearDown() override { nQVMHWCF100::tDeviceConfiguration::removeDevice(kBoard); }
  static tName name(const char16_t* s) { return tName(nQVPAL100::tWString(s)); }

  nTestSupport::tMemoryStore memory_;
  tRegistered<tSupplier> supplier_{nQVMTSK100::kPhysicalChannelSupplierClass};
  tRegistered<tMapper> mapper_{nQVMTSK100::kParentMapperClass};
  tRegistered<tBoardExpert> board_{kBoardExpertClass};
  tRegistered<tFrontExpert> front_{kFrontExpertClass};
  tStatus2 status_;
};
}  // namespace nTaskChainTest
using namespace nTaskChainTest;

TEST_F(TaskChain, TheFrontExpertStandsBeforeTheBoardsOnceAndVerifiesFromTheFrontDownThenCommitsUp) {
  auto* task = new tTask(memory_.store.get(), status_);
  task->addChannel(name(u"Dev1/ai0"), status_);
  task->addChannel(name(u"Dev1/ai1"), status_);
  ASSERT_EQ(status_.getCode(), 0);
  // The channel expert comes from the front; its parent position is the board's record.
  EXPECT_EQ(log(), (tLog{"board initialize board", "front initialize front", "front behind board",
                         "front create Dev1/ai0 front@front", "board create Dev1/ai0 ai0@board",
                         "front create Dev1/ai1 front@front", "board create Dev1/ai1 ai1@board"}));
  // Two chains of two records use two device experts, not four: ai1 shares those made for ai0.
  // This is why "initialize" and "behind" are logged once, but "create" for each channel.
  ASSERT_EQ(task->getDeviceExpertCount(), 2u);
  ASSERT_EQ(task->getChannelChainLength(1), 2u);
  EXPECT_EQ(task->getChannelChainExpert(1, 0), 0u);
  EXPECT_EQ(task->getChannelChainExpert(1, 1), 1u);
  // Cleared so that the next comparison sees only the calls made by verify.
  log().clear();
  task->verify(status_);
  EXPECT_EQ(status_.getCode(), 0);
  EXPECT_EQ(log(), (tLog{"front prepare", "board prepare", "board commit", "front commit"}));
  log().clear();
  delete task;
  // The log outlives the task, so the removals made during its destruction can still be compared.
  // Channels go in the order they were added, each from the front.
  EXPECT_EQ(log(), (tLog{"front remove Dev1/ai0", "board remove Dev1/ai0", "front remove Dev1/ai1",
                         "board remove Dev1/ai1"}));
}

TEST_F(TaskChain, AChainLongerThanTheTaskHoldsRefusesTheChannel) {
  tMapper::fronts = static_cast<u32>(nQVMTSK100::kLongestChain);  // one more record than the longest
  auto* task = new tTask(memory_.store.get(), status_);
  EXPECT_EQ(task->addChannel(name(u"Dev1/ai0"), status_), nullptr);
  EXPECT_EQ(status_.getCode(), nQVMTSK100::kStatusInvalidChain);
  // The refused channel is not counted, and the same task can go on to take ai1, whose chain has
  // two records.
  EXPECT_EQ(task->getChannelCount(), 0u);
  // The next channel of one front record is served.
  tStatus2 next;
  // Uses a status of its own, because status_ still holds the error of the refused channel and a
  // later success would not clear it.
  EXPECT_NE(task->addChannel(name(u"Dev1/ai1"), next), nullptr);
  EXPECT_EQ(next.getCode(), 0);
  delete task;
}

TEST_F(TaskChain, ALookupByANameThatGotNoStorageReportsMemoryFull) {
  auto* task = new tTask(memory_.store.get(), status_);
  task->addChannel(name(u"Dev1/ai0"), status_);
  ASSERT_EQ(status_.getCode(), 0);
  // The fault is armed only while the name is built, so the lookup itself runs with working
  // memory.
  nQVPAL100::memFailAfter(1);
  const tName failed = name(u"Dev1/ai0");
  nQVPAL100::memClearFault();
  ASSERT_TRUE(failed.failed());
  tStatus2 lookup;
  // The channel was added under this very name, so the null result comes from the failed name, and
  // the status must say memory full.
  EXPECT_EQ(task->getChannelAttribute(failed, 6165, lookup), nullptr);
  EXPECT_EQ(lookup.getCode(), nQVPAL100::kStatusMemoryFull);
  delete task;
}
