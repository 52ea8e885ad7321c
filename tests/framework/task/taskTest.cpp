// The task layer over recording stand-ins of the library: a physical-channel supplier and device
// experts registered under the class names the task creates.
#include "framework/task/tTask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/hwcf/iPhysicalChannelSupplier.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/iTimingExpert.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/streams/iInputProviderExpert.h"
#include "framework/streams/iTerminalProviderExpert.h"
#include "framework/pal/memory.h"
#include "tests/helpers/recordingPrimitive.h"
#include "tests/helpers/tMemoryStore.h"

namespace nTaskTest {
using nQVMDBG100::tStatus2;
using nQVMTSK100::tName;
using nQVMTSK100::tPhase;
using nQVMTSK100::tTask;
using tLog = std::vector<std::string>;

const nQVORB100::tGUID kDevice{0x7A5C1, 0x10, 0x2, {1, 1, 2, 3, 5, 8, 13, 21}};
constexpr const char* kInputExpertClass = "nTaskTest::tInputExpert";
constexpr const char* kOutputExpertClass = "nTaskTest::tOutputExpert";

// One log for all experts, so its entries show the order of calls across them. It outlives the
// experts, which lets a test read the "destroy" entries after deleting the task.
tLog& log() {
  static tLog entries;
  return entries;
}
// Cuts each UTF-16 unit to one char, which is enough for the ASCII names used here; other text
// would come out garbled.
std::string narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

class tSupplier final : public nQVMHWCF100::iPhysicalChannelSupplier {
 public:
  QV_CLASS(nTaskTest::tSupplier)
  void enumerate(const nQVORB100::tGUID& device, nQVMHWCF100::tPhysicalChannelInfoList& channels,
                 nQVMHWCF100::tMHWConfiguration&, tStatus2& status) override {
    if (status.isFatal()) return;
    if (!(device == kDevice)) return status.setCode(-223747);
    // ai0 and ai1 name the same expert class, so both end up on one device expert, while ao0 needs
    // a second. port0 has an empty class name, and adding Dev1/port0 is expected to give
    // kStatusNotFound.
    for (auto [name, expert] : {std::pair{u"ai0", kInputExpertClass}, {u"ai1", kInputExpertClass},
                                {u"ao0", kOutputExpertClass}, {u"port0", ""}}) {
      nQVMHWCF100::tPhysicalChannelInfo record(status);
      record.setName(name);
      record.setExpert(expert);
      channels.push_back(record);
    }
  }
};

class tTiming final : public nQVMEL200::iTimingExpert {
 public:
  QV_INTERFACE(nTaskTest::tTiming)
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  // A null answer stands for an unknown ID: 4934 finds the rate, while the lookup of 4935 ends in
  // kStatusNotFound for the task's caller.
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    return status.isNotFatal() && id == rate.getID() ? &rate : nullptr;
  }
  nQVORB100::tObject* getTimingSource(tStatus2&) override { return nullptr; }
  void resetState(tStatus2&) override {}
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  nQVMEL200::tAttribute<f64> rate{4934};
};

class tExpression final : public nQVMSEL200::iInputExpression {
 public:
  QV_INTERFACE(nTaskTest::tExpression)
  f64 evaluate(const u8*, tStatus2&) const override { return 0.0; }
};

class tChannelExpert final : public nQVMEL200::iChannelExpert, public virtual nQVMSEL200::iInputProviderExpert {
 public:
  QV_INTERFACE(nTaskTest::tChannelExpert)
  explicit tChannelExpert(const tName& name) : name(name) {}
  void setParentExpert(iChannelExpert*) override {}
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    return status.isNotFatal() && id == range.getID() ? &range : nullptr;
  }
  // Interfaces are told apart by the address of their class ID, not by name. Anything but the
  // input provider gets null.
  nQVORB100::tObject* queryInterface(const nQVORB100::tClass& c, tStatus2&) override {
    return c.getClassID() == &nQVMSEL200::iInputProviderExpert::___classID ? static_cast<nQVORB100::tObject*>(this)
                                                                             : nullptr;
  }
  nQVORB100::tObject* queryParentInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void initialize(const tName&, nQVORB100::tObject*, iChannelExpert*, tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  // Hands out the address of a member, so the verify test can tell by identity which channel an
  // expression came from. It stays owned by this expert.
  nQVMSEL200::iInputExpression* getInputExpression(u32* changed, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    *changed = 1;
    return &expression;
  }
  tName name;
  tExpression expression;
  nQVMEL200::tAttribute<f64> range{6165};
};

// Records every call in the log as "<tag> <call> <argument>"; its channels' names and the
// configuration each came with.
class tDeviceExpert : public nQVMEL200::iDeviceExpert,
                      public virtual nQVMEL200::iControlProviderExpert,
                      public virtual nQVMSEL200::iTerminalProviderExpert {
 public:
  explicit tDeviceExpert(const char* tag) : tag_(tag) {}
  // The expert owns the channel experts it created and frees them only here. "destroy" is logged
  // first, before any channel goes.
  ~tDeviceExpert() override {
    record("destroy", "");
    for (tChannelExpert* c : channels) delete c;
  }
  nQVORB100::tObject* getInterface(const nQVORB100::tClass& c, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    // The control and terminal providers are this object itself, but timing is a separate member,
    // so timing attributes are reached through another object than device attributes.
    if (c.getClassID() == &nQVMEL200::iControlProviderExpert::___classID ||
        c.getClassID() == &nQVMSEL200::iTerminalProviderExpert::___classID)
      return static_cast<nQVORB100::tObject*>(this);
    if (c.getClassID() == &nQVMEL200::iTimingExpert::___classID) return &timing;
    return nullptr;
  }
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32 id, tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    if (id == overwrite.getID()) return &overwrite;
    return id == depth.getID() ? &depth : nullptr;
  }
  // Logs its call before it can fail, so even a failing expert leaves an "initialize" entry. The
  // GUID starts zeroed, so a null storage reference is logged as "?" instead of "Dev1".
  void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage, tStatus2& status) override {
    if (status.isFatal()) return;
    nQVORB100::tGUID guid{};
    if (storage) storage->getObjectGUID(&guid);
    record("initialize", guid == kDevice ? "Dev1" : "?");
    this->owner = owner;
    // The attributes take the owner's attribute-owner side, which the tests expect to be the
    // task's settings manager. That ties a user's change of a value to the manager's state.
    auto* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner);
    overwrite.setOwner(attributeOwner);
    depth.setOwner(attributeOwner);
    timing.rate.setOwner(attributeOwner);
    // Raised last, once the owner and the attributes are set, so the task has to dispose of an
    // expert that is already wired to its manager.
    if (failInitialize) status.setCode(-50150);
  }
  void setAccessoryDeviceExpert(iDeviceExpert*, tStatus2&) override {}
  void addObserver(iDeviceExpert*, tStatus2&) override {}
  // Logs the channel's name as the caller spelled it, then the physical name and device from the
  // configuration at the given position, as in "ai create Dev1/ai0 ai0@Dev1". The expert keeps
  // ownership of what it returns.
  nQVMEL200::iChannelExpert* createChannelExpert(const tName& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& position,
                                                 tStatus2& status) override {
    if (status.isFatal()) return nullptr;
    const nQVMEL200::tPhysicalChannelConfiguration& c = position.getPhysicalChannelConfigurationRef();
    record("create", narrow(name.view()) + " " + narrow(c.getPhysicalChannelNameVtrRef()[0].view()) + "@" +
                         narrow(c.getEndpointDeviceIdentifierRef().view()));
    // Fails after logging but before anything is allocated, so channels holds no entry for the
    // refused name.
    if (name == u"Dev1/ai1" && failSecondChannel) {
      status.setCode(-200106);
      return nullptr;
    }
    auto* expert = new tChannelExpert(name);
    channels.push_back(expert);
    return expert;
  }
  // Only logs. The channel expert stays in channels and is deleted with the device expert, so
  // pointers to it remain valid until then.
  void removeChannelExpert(const tName& name, tStatus2& status) override {
    if (status.isFatal()) return;
    record("remove", narrow(name.view()));
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void prepare(tStatus2& status) override {
    if (status.isNotFatal()) record("prepare", "");
  }
  void notifyObservers(tStatus2&) override {}
  void commit(tStatus2& status) override {
    if (status.isNotFatal()) record("commit", "");
  }
  void addCommitControlOperations(nQVMEL200::tControlOperationCollector& c, tStatus2& s) override { c.add({id, 1}, s); }
  // Gives two operations, so the test can check that the order within one expert is kept as well
  // as the order between experts.
  void addStartControlOperations(nQVMEL200::tControlOperationCollector& c, tStatus2& s) override {
    c.add({id, 4100}, s);
    c.add({id, 2}, s);
  }
  void addStopControlOperations(nQVMEL200::tControlOperationCollector& c, tStatus2& s) override { c.add({id, 3}, s); }
  void addUncommitControlOperations(nQVMEL200::tControlOperationCollector& c, tStatus2& s) override {
    c.add({id, 4}, s);
  }
  // Adds its one terminal and reports the same number in provided; the collector gets a pointer to
  // a member, valid as long as this expert.
  void getTerminals(nQVMSEL200::tTerminalCollector& collector, u32& provided, tStatus2& status) override {
    collector.add(&terminal, status);
    provided = 1;
  }

  // Static because the task creates the experts itself through the registered class: a test has no
  // instance to prepare beforehand. SetUp clears both flags, so a failure asked for in one test
  // does not reach the next.
  static inline bool failInitialize = false;
  static inline bool failSecondChannel = false;
  // Marks whose operation an entry is: the derived classes set 11 for input and 22 for output, so
  // {22, 3} is the output expert's stop operation.
  u32 id = 0;
  nQVORB100::tObject* owner = nullptr;
  std::vector<tChannelExpert*> channels;
  nQVMSEL200::tTerminal terminal;
  tTiming timing;
  nQVMEL200::tAttribute<i32> overwrite{4625};
  // Holds a u64 on purpose: the attribute test offers it an f64 to get the wrong-class status.
  nQVMEL200::tAttribute<u64> depth{8970};

 private:
  // Leaves out the trailing space when there is no argument, so calls without one read "ai
  // prepare" and match the expected lists exactly.
  void record(const char* call, const std::string& argument) {
    log().push_back(std::string(tag_) + " " + call + (argument.empty() ? "" : " " + argument));
  }
  const char* tag_;
};

class tInputExpert final : public tDeviceExpert {
 public:
  QV_CLASS(nTaskTest::tInputExpert)
  tInputExpert() : tDeviceExpert("ai") { id = 11; }
};
class tOutputExpert final : public tDeviceExpert {
 public:
  QV_CLASS(nTaskTest::tOutputExpert)
  tOutputExpert() : tDeviceExpert("ao") { id = 22; }
};

// Ties T to a class name for as long as this object lives. The name need not be T's own: the
// supplier is registered under the name the task looks for.
template <class T>
class tRegistered {
 public:
  explicit tRegistered(const char* name) : class_(name, &create, &destroy, &T::___classID) {}

 private:
  // Creates nothing when the status already holds an error (a negative code). Otherwise the new
  // object belongs to the caller, and destroy is its counterpart.
  static nQVORB100::tObject* create(i32& status) { return status < 0 ? nullptr : new T(); }
  static void destroy(nQVORB100::tObject* object, i32&) { delete object; }
  nQVORB100::tClassImplementation class_;
};

class Task : public testing::Test {
 protected:
  void SetUp() override {
    log().clear();
    tDeviceExpert::failInitialize = false;
    tDeviceExpert::failSecondChannel = false;
    nPRD::tPrdRef<nPRD::IprdObject> device;
    // The device is entered twice: in the memory store, from which the expert's storage object
    // comes, and in the device configuration, under the same GUID and name. A mismatch would show
    // up as "?" in the log.
    ASSERT_EQ(nPRD::addDevice(*memory_.store.get(), kDevice, u"Dev1", device.out()), nPRD::kS_OK);
    tStatus2 status;
    nQVMHWCF100::tDeviceConfiguration::addDevice(kDevice, nQVPAL100::tWString(u"Dev1"), {}, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // The device configuration is reached through static calls, so the entry would outlast the
  // fixture if it were not removed here.
  void TearDown() override { nQVMHWCF100::tDeviceConfiguration::removeDevice(kDevice); }
  // The caller deletes the task. Tests do so by hand in order to look at the log of its
  // destruction.
  tTask* newTask() {
    tTask* task = new tTask(memory_.store.get(), status_);
    EXPECT_EQ(status_.getCode(), 0);
    return task;
  }
  static tName name(const char16_t* s) { return tName(nQVPAL100::tWString(s)); }

  nTestSupport::tMemoryStore memory_;
  // Members, so the classes are registered before SetUp and stay so while the test body creates
  // and deletes its task.
  tRegistered<tSupplier> supplier_{nQVMTSK100::kPhysicalChannelSupplierClass};
  tRegistered<tInputExpert> input_{kInputExpertClass};
  tRegistered<tOutputExpert> output_{kOutputExpertClass};
  tStatus2 status_;
};
}  // namespace nTaskTest
using namespace nTaskTest;

TEST_F(Task, CreatesOneExpertPerClassTheRecordsNameAndItsChannelsOnIt) {
  tTask* task = newTask();
  task->addChannel(name(u"Dev1/ai0"), status_);
  // Upper case in the request still finds the record ao0. The log shows both spellings: the
  // channel keeps Dev1/AO0, the configuration carries the record's ao0.
  task->addChannel(name(u"Dev1/AO0"), status_);
  task->addChannel(name(u"dev1/ai1"), status_);
  ASSERT_EQ(status_.getCode(), 0);
  // The third channel brings no second "ai initialize": it joins the input expert made for the
  // first one.
  EXPECT_EQ(log(), (tLog{"ai initialize Dev1", "ai create Dev1/ai0 ai0@Dev1", "ao initialize Dev1",
                         "ao create Dev1/AO0 ao0@Dev1", "ai create dev1/ai1 ai1@Dev1"}));
  ASSERT_EQ(task->getDeviceExpertCount(), 2u);
  EXPECT_STREQ(task->getDeviceExpertClass(1).c_str(), kOutputExpertClass);
  auto* expert = dynamic_cast<tDeviceExpert*>(task->getDeviceExpert(0));
  ASSERT_NE(expert, nullptr);
  EXPECT_EQ(expert->owner, static_cast<nQVORB100::tObject*>(&task->getManager()));

  // The manager is the channels' facade and names the task's device.
  tStatus2 s;
  // Lookup ignores case here too, and index 2 is the third channel added, so channels are numbered
  // in the order of adding, whichever expert holds them.
  EXPECT_EQ(task->getManager().getChannelExpert(name(u"DEV1/AI1"), s), task->getChannelExpert(2));
  nQVPAL100::tWString device;
  task->getManager().getDeviceName(device, s);
  EXPECT_EQ(narrow(device.view()), "Dev1");
  EXPECT_EQ(task->getManager().getManagerKind(s), 0u);

  log().clear();
  delete task;
  // Channels are removed first, in the order they were added, and only then are the experts
  // destroyed, the last created first.
  EXPECT_EQ(log(), (tLog{"ai remove Dev1/ai0", "ao remove Dev1/AO0", "ai remove dev1/ai1", "ao destroy", "ai destroy"}));
}

// The first two names lack a device or a channel part. The others are well formed but fail later,
// as a duplicate, an unknown device, an unknown channel or a record without an expert class.
TEST_F(Task, RefusesChannelsItCannotPlace) {
  const struct {
    const char16_t* channel;
    i32 code;
  } cases[] = {
      {u"ai0", nQVMTSK100::kStatusInvalidChannelName},      {u"Dev1/", nQVMTSK100::kStatusInvalidChannelName},
      {u"Dev1/ai0", nQVMTSK100::kStatusInvalidChannelName},  // given twice
      {u"Dev9/ai0", -50004},                                {u"Dev1/ai7", nQVMTSK100::kStatusNotFound},
      {u"Dev1/port0", nQVMTSK100::kStatusNotFound},
  };
  tTask* task = newTask();
  task->addChannel(name(u"Dev1/ai0"), status_);
  for (const auto& c : cases) {
    // A fresh status for each case, since an error left over from the one before would hide the
    // code under test.
    tStatus2 s;
    EXPECT_EQ(task->addChannel(name(c.channel), s), nullptr) << narrow(c.channel);
    EXPECT_EQ(s.getCode(), c.code) << narrow(c.channel);
  }
  // Only the valid channel added before the loop is left, so none of the refusals took up a place.
  EXPECT_EQ(task->getChannelCount(), 1u);
  delete task;
}

TEST_F(Task, AFailedCreationOrInitializationLeavesNothingBehind) {
  tDeviceExpert::failSecondChannel = true;
  tTask* task = newTask();
  task->addChannel(name(u"Dev1/ai0"), status_);
  EXPECT_EQ(task->addChannel(name(u"Dev1/ai1"), status_), nullptr);
  EXPECT_EQ(status_.getCode(), -200106);
  EXPECT_EQ(task->getChannelCount(), 1u);
  tStatus2 s;
  // The failed channel must be unknown to the manager as well as absent from the task's count.
  EXPECT_EQ(task->getManager().getChannelExpert(name(u"Dev1/ai1"), s), nullptr);

  // An expert whose initialize failed is destroyed at once, and made afresh for the next channel.
  tDeviceExpert::failInitialize = true;
  log().clear();
  // Two attempts show that nothing is kept: a task holding on to the failed expert would log
  // "initialize" just once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    tStatus2 second;
    EXPECT_EQ(task->addChannel(name(u"Dev1/ao0"), second), nullptr);
    EXPECT_EQ(second.getCode(), -50150);
  }
  EXPECT_EQ(log(), (tLog{"ao initialize Dev1", "ao destroy", "ao initialize Dev1", "ao destroy"}));
  EXPECT_EQ(task->getDeviceExpertCount(), 1u);
  log().clear();
  delete task;
  // Dev1/ai1 has no "remove" entry because its expert was never created, and no output expert is
  // left to destroy.
  EXPECT_EQ(log(), (tLog{"ai remove Dev1/ai0", "ai destroy"}));
}

TEST_F(Task, VerifyPreparesAllThenCommitsAndCollectsWhatTheExpertsGive) {
  tTask* task = newTask();
  // The input expert gets channels 0 and 2 and the output expert channel 1, so input comes first
  // in each list collected below.
  for (const char16_t* c : {u"Dev1/ai0", u"Dev1/ao0", u"Dev1/ai1"}) task->addChannel(name(c), status_);
  log().clear();
  for (int pass = 0; pass < 2; ++pass) {  // a second pass collects afresh
    task->verify(status_);
    ASSERT_EQ(status_.getCode(), 0);
    using tOps = std::vector<nQVMRL100::tControlOperation>;
    // Copies the list into a vector so that it can be compared as a whole, order included. A
    // second pass that appended instead of starting over would double its length.
    auto ops = [&](tPhase p) {
      const auto& list = task->getControlOperations(p);
      return tOps(list.begin(), list.end());
    };
    EXPECT_EQ(ops(tPhase::commit), (tOps{{11, 1}, {22, 1}}));
    EXPECT_EQ(ops(tPhase::start), (tOps{{11, 4100}, {11, 2}, {22, 4100}, {22, 2}}));
    EXPECT_EQ(ops(tPhase::stop), (tOps{{11, 3}, {22, 3}}));
    EXPECT_EQ(ops(tPhase::uncommit), (tOps{{11, 4}, {22, 4}}));
    ASSERT_EQ(task->getTerminals().size(), 2u);
    // Compares addresses: the task has to return the expert's own terminal, not a copy or that of
    // the other expert.
    EXPECT_EQ(task->getTerminals()[0], &dynamic_cast<tDeviceExpert*>(task->getDeviceExpert(0))->terminal);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_EQ(task->getInputExpression(i), &dynamic_cast<tChannelExpert*>(task->getChannelExpert(i))->expression);
  }
  // Each pass prepares both experts before it commits either. The collecting calls do not log, so
  // two passes give exactly eight entries.
  EXPECT_EQ(log(), (tLog{"ai prepare", "ao prepare", "ai commit", "ao commit", "ai prepare", "ao prepare", "ai commit",
                         "ao commit"}));
  delete task;
}

TEST_F(Task, UserValuesGoInWithStateOneThroughDeviceTimingAndChannelLookups) {
  tTask* task = newTask();
  task->addChannel(name(u"Dev1/ai0"), status_);
  // The three setters take different routes to the attribute: the device expert itself, its timing
  // interface, and the channel expert found by name, again regardless of case.
  EXPECT_TRUE(task->setDeviceAttribute<i32>(4625, 10252, status_));
  EXPECT_TRUE(task->setTimingAttribute<f64>(4934, 250.0, status_));
  EXPECT_TRUE(task->setChannelAttribute<f64>(name(u"DEV1/ai0"), 6165, 5.0, status_));
  ASSERT_EQ(status_.getCode(), 0);
  auto* expert = dynamic_cast<tDeviceExpert*>(task->getDeviceExpert(0));
  auto* channel = dynamic_cast<tChannelExpert*>(task->getChannelExpert(0));
  EXPECT_EQ(expert->overwrite.getCurrentValue(), 10252);
  EXPECT_EQ(expert->overwrite.getState(), nQVMEL200::kStateUserSet);
  EXPECT_EQ(expert->timing.rate.getUserDesiredValue(), 250.0);
  EXPECT_EQ(channel->range.getState(), nQVMEL200::kStateUserSet);

  const struct {
    // Picks the setter: 0 for device, 1 for timing, 2 for channel.
    int lookup;
    u32 id;
    i32 code;
  } errors[] = {{0, 4626, nQVMTSK100::kStatusNotFound},
                {1, 4935, nQVMTSK100::kStatusNotFound},
                {2, 6166, nQVMTSK100::kStatusNotFound},
                {0, 8970, nQVORB100::kStatusWrongClass}};  // a u64 attribute given an f64
  for (const auto& e : errors) {
    tStatus2 s;
    bool taken = e.lookup == 0   ? task->setDeviceAttribute<f64>(e.id, 1.0, s)
                 : e.lookup == 1 ? task->setTimingAttribute<f64>(e.id, 1.0, s)
                                 : task->setChannelAttribute<f64>(name(u"Dev1/ai0"), e.id, 1.0, s);
    EXPECT_FALSE(taken);
    EXPECT_EQ(s.getCode(), e.code) << e.id;
  }
  tStatus2 s;
  // The supplier does list ai1, but this task never added it, so the name is not found.
  EXPECT_FALSE(task->setChannelAttribute<f64>(name(u"Dev1/ai1"), 6165, 1.0, s));
  EXPECT_EQ(s.getCode(), nQVMTSK100::kStatusNotFound);
  delete task;
}

namespace nTaskTest {
// Answers `answer`, or raises `code`; counts its calls.
class tStrategy final : public nQVMEL200::iAttributeCommittalStrategy {
 public:
  QV_INTERFACE(nTaskTest::tStrategy)
  u32 commit(nQVMEL200::tAttributeBase&, tStatus2& status) override {
    // Counted before the code is raised, so failing calls count too.
    ++calls;
    if (code) status.setCode(code);
    return answer;
  }
  u32 answer = nQVMEL200::kChangeApplied;
  i32 code = 0;
  int calls = 0;
};

class tValueSettings final : public nQVMRL100::tPrimitiveSettings {
 public:
  QV_INTERFACE(nTaskTest::tValueSettings)
  nQVORB100::iCloneable* clone(tStatus2& status) const override {
    return status.isFatal() ? nullptr : new tValueSettings(*this);
  }
};
}  // namespace nTaskTest

// Frozen values while the task runs; committal strategies only while the controls are on.
TEST_F(Task, ManagerFreezesValuesWhileRunningAndCommitsChangesBetweenCommitAndUncommit) {
  // Declared before the task so that it outlives it: the record published below names its
  // supervisor by this class name.
  nTestSupport::tRecordingPrimitiveClass supervisor("tRecordingPrimitive");
  tTask* task = newTask();
  nQVMTSK100::tTaskSettingsManager& manager = task->getManager();
  nQVMEL200::tAttribute<f64> value(6165);
  // Makes the manager the one to decide whether a change is frozen, stored directly or passed to
  // the committal strategy.
  value.setOwner(&manager);
  value.setDefaultValue(1.0, status_);

  // Running without controls refuses the change outright. status_ keeps that error, so the steps
  // that follow use a fresh status.
  manager.setRunning(true);
  EXPECT_FALSE(tTask::setUserValue(&value, 2.0, status_));
  EXPECT_EQ(status_.getCode(), nQVMEL200::kStatusValuesFrozen);
  manager.setRunning(false);

  tStrategy strategy;
  value.setCommittalStrategy(&strategy);
  tStatus2 s;
  EXPECT_TRUE(tTask::setUserValue(&value, 2.0, s));
  EXPECT_EQ(strategy.calls, 0) << "no controls before the commit control";

  // A published, committed record turns the controls on.
  tValueSettings record;
  const nQVMRL100::tEnvironmentID kernel(2, 0, s);
  // The record needs its primitive ID before it is added, since that ID later addresses the
  // controls and the removal.
  record.setRuntimePrimitiveID(manager.allocatePrimitiveID(s), s);
  manager.addPrimitiveSettings(record, nQVPAL100::tString("tRecordingPrimitive"), kernel, s);
  ASSERT_EQ(manager.getPublishedRecords().size(), 1u);
  EXPECT_STREQ(manager.getPublishedRecords()[0].supervisorClass.c_str(), "tRecordingPrimitive");
  EXPECT_EQ(manager.getPublishedRecords()[0].environment, 2u);
  const u32 id = record.getRuntimePrimitiveID(s);
  // A listener hears each record as it is changed.
  struct tListener final : nQVMTSK100::iRecordListener {
    void recordHandedOver(const nQVMRL100::iPrimitiveSettings& settings) override { heard.push_back(&settings); }
    std::vector<const nQVMRL100::iPrimitiveSettings*> heard;
  } listener;
  manager.setRecordListener(&listener);
  manager.changePrimitiveSettings(record, kernel, 0, s);
  // The listener is a local of this test, so the manager must not keep a pointer to it.
  manager.setRecordListener(nullptr);
  EXPECT_EQ(listener.heard, (std::vector<const nQVMRL100::iPrimitiveSettings*>{&record}));
  manager.sendControl({id, 1}, nullptr, nullptr, s);
  ASSERT_EQ(s.getCode(), 0);

  manager.setRunning(true);
  // Still running, yet accepted this time: with the controls on, the strategy is asked instead of
  // the value being frozen.
  EXPECT_TRUE(tTask::setUserValue(&value, 3.0, s));
  EXPECT_EQ(strategy.calls, 1);
  EXPECT_EQ(value.getCurrentValue(), 3.0);
  strategy.answer = nQVMEL200::kChangeNotApplied;
  // Refused by the answer alone. The status stays usable, or the next change would not reach the
  // strategy for its third call.
  EXPECT_FALSE(tTask::setUserValue(&value, 4.0, s));
  strategy.answer = nQVMEL200::kChangeApplied;
  strategy.code = -200557;
  EXPECT_FALSE(tTask::setUserValue(&value, 5.0, s));
  EXPECT_EQ(s.getCode(), -200557);
  EXPECT_EQ(strategy.calls, 3);
  EXPECT_EQ(value.getUserDesiredValue(), 3.0) << "the earlier values come back";
  EXPECT_EQ(value.getCurrentValue(), 3.0);
  EXPECT_EQ(value.getState(), nQVMEL200::kStateUserSet);

  // s still carries -200557 and could stop the closing calls, so they get a status of their own.
  tStatus2 end;
  manager.setRunning(false);
  manager.sendControl({id, 4}, nullptr, nullptr, end);
  EXPECT_EQ(manager.getControlState(end), 0u);
  manager.removePrimitiveSettings(id, kernel, end);
  EXPECT_TRUE(manager.getPublishedRecords().empty());
  EXPECT_EQ(end.getCode(), 0);
  delete task;
}

TEST(TaskCollector, AListThatCannotGrowIsReported) {
  nQVMTSK100::tControlOperationList list;
  tStatus2 s;
  // Stored before the fault is set, so that there is an entry whose survival can be checked.
  list.add({1, 1}, s);
  nQVPAL100::memFailAfter(1, true);
  // An add needs memory only when the list has to grow, so the loop keeps adding until one fails;
  // 64 bounds it should none do so.
  for (u32 i = 0; i < 64 && s.isNotFatal(); ++i) list.add({2, 2}, s);
  nQVPAL100::memClearFault();
  EXPECT_EQ(s.getCode(), nQVPAL100::kStatusMemoryFull);
  // The failed growth must leave the earlier entries as they were.
  EXPECT_EQ(list[0], (nQVMRL100::tControlOperation{1, 1}));
}
