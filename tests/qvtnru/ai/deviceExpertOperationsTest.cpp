// The AI device expert's operations after initialize: interfaces, observers, channel creation and
// removal with a recording accessory in front, the export, and the verification pass with the
// library's timing expert (records, control operations, terminal and the errors it passes on).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/mel/iItemAdder.h"
#include "framework/mel/iSupportedSyncStrategies.h"
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/orb/tInterfaceClass.h"
#include "framework/scanning/tSynchronousScanningMaster.h"
#include "framework/scanning/tAccessoryControlOperationSequence.h"
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "qvtnru/support/caseInsensitive.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/accessories/deviceExpertFixtures.h"
#include "tests/qvtnru/ai/deviceExpertTask.h"

using namespace nAITest;
using nQVMRL100::tControlOperation;
using tName = nQVTVXS100::tCaseInsensitiveBasicString;

namespace {
// The first two are written to attribute 4935 of the timing expert, the last two to attribute
// 4864. The clock value also goes straight into configureOnDemandTaps in one test.
constexpr u32 kSampleClock = 10388;
constexpr u32 kNoSampleClock = 10390;
constexpr u32 kFinite = 10178;
constexpr u32 kSinglePoint = 12522;

std::string narrow(const tName& s) { return nQVTest::narrow(s); }

// Code, file, line and items of a status, for failure messages.
std::string describe(const tStatus2& s) {
  // getFile() may be null, and building a string from a null pointer is undefined, so an empty
  // text stands in for it.
  std::string out = std::to_string(s.getCode()) + " " + (s.getFile() ? s.getFile() : "") + ":" +
                    std::to_string(s.getLine());
  for (const std::string& item : items(s)) out += " " + item;
  return out;
}

// An accessory device expert as the AI device expert sees it: it records every call with the code
// the status held, makes a channel expert per channel and, with an error in the status, removes
// nothing.
class tRecordingAccessory final : public virtual nQVMEL200::iDeviceExpert {
 public:
  // The lookups answer null and the calls with an empty body leave no trace; just creation,
  // removal and notification enter `calls`.
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject>, tStatus2&) override {}
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  void addObserver(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  nQVMEL200::iChannelExpert* createChannelExpert(const tName& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& configuration,
                                                 tStatus2& status) override {
    // Recorded before the status is looked at, so a call that arrives with an error still shows,
    // with its code as the last word: a creation on a clean status reads "create c0 0".
    calls.push_back("create " + narrow(name) + " " + std::to_string(status.getCode()));
    // Keeps the address without owning it. It stays valid as long as the task's `configurations`
    // holds the object; an iterator already at its end is stored as null.
    received = configuration.isEnd() ? nullptr : &configuration.getPhysicalChannelConfigurationRef();
    if (status.isFatal()) return nullptr;
    // The simulated failure sets the code and returns before a channel is made, so `channels`
    // shows no trace of the attempt.
    if (failCreation) {
      status.setCode(failCreation);
      return nullptr;
    }
    // The accessory owns its channel experts and hands out raw pointers. Growth of the vector
    // moves the owners, not the experts, so a pointer stays good until removeChannelExpert erases
    // its entry.
    channels.push_back(std::make_unique<nAccessoryExpertTest::tBoardChannel>(name, false));
    return channels.back().get();
  }
  void removeChannelExpert(const tName& name, tStatus2& status) override {
    calls.push_back("remove " + narrow(name) + " " + std::to_string(status.getCode()));
    // A caller that passes on its own failed status gets no removal. The failing-creation test
    // depends on this: an empty `channels` there shows that the removal came with a status free of
    // errors.
    if (status.isFatal()) return;
    for (auto it = channels.begin(); it != channels.end(); ++it)
      if (nQVTNR100::equalsCaseInsensitive((*it)->getName().view(), name.view())) {
        // Erasing invalidates the iterator, so the loop has to end here. It also means one call
        // takes one channel, the earliest whose name matches, even if later names differ from it
        // in case alone.
        channels.erase(it);
        return;
      }
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void prepare(tStatus2&) override {}
  void notifyObservers(tStatus2& status) override {
    calls.push_back("notify " + std::to_string(status.getCode()));
    // An error that is already in the status is kept; the code is raised just on a status that is
    // not fatal.
    if (raiseOnNotify && status.isNotFatal()) status.setCode(raiseOnNotify);
  }
  void commit(tStatus2&) override {}

  // Zero switches the simulated failure off; another value is the code the next creations report
  // until it is set back.
  i32 failCreation = 0;
  i32 raiseOnNotify = 0;
  const nQVMEL200::tPhysicalChannelConfiguration* received = nullptr;
  std::vector<std::unique_ptr<nAccessoryExpertTest::tBoardChannel>> channels;
  std::vector<std::string> calls;
};

struct tCollector final : nQVMEL200::iItemAdder<tControlOperation> {
  void add(const tControlOperation& op, tStatus2& s) override {
    // Operations offered with a fatal status are dropped, so a list gathered after an error comes
    // out short; lists() therefore checks the status as well.
    if (s.isNotFatal()) items.push_back(op);
  }
  std::vector<tControlOperation> items;
};

struct tTerminals final : nQVMSEL200::tTerminalCollector {
  void add(const nQVMSEL200::tTerminal* const& t, tStatus2& s) override {
    // Pointers are kept rather than copies, which lets the tests compare a terminal's address with
    // the device expert's own.
    if (s.isNotFatal()) items.push_back(t);
  }
  std::vector<const nQVMSEL200::tTerminal*> items;
};

// The framework here has no supervisor of the wait-for-next-sample-clock record.
struct tWaitSupervisorClass : nTestSupport::tRecordingPrimitiveClass {
  tWaitSupervisorClass() : tRecordingPrimitiveClass("nQVTNR100::tBaseAIWFNSCSupervisor") {}
};

// An initialized expert of `model` with the library's own timing expert; channels are made through
// the expert's createChannelExpert on the board's "ai0" ...
struct tTask : tDeviceTask {
  explicit tTask(const char* model = "PCI-7566T", bool libraryTiming = true) : tDeviceTask(model, 0, !libraryTiming) {
    // The device with its board's routes, which the timing expert's verification takes.
    nQVMHWCF100::tDeviceConfiguration::removeDevice(kDevice);
    // The old entry is removed first so that the device is registered anew with this board's
    // routable registrar. Both steps come before initialize(), so the expert is initialized with
    // the device already in place.
    nQVMHWCF100::tDeviceConfiguration::addDevice(kDevice, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 board->channels->routableRegistrar);
    initialize();
    // An EXPECT, because a fatal gtest assertion returns from its function and cannot be used in a
    // constructor. A test still runs on after a failed initialization.
    EXPECT_EQ(status.getCode(), 0);
  }
  nQVMEL200::iChannelExpert* channel(const char16_t* name, const char16_t* physical, tStatus2& s) {
    // Each call appends two configurations, the board's and then the accessory's, so call n (from
    // 0) leaves them at 2n and 2n + 1; a test reads index 1 for the parent of its first channel.
    // The local `board` hides the fixture's member of that name.
    nQVMEL200::tPhysicalChannelConfiguration* board =
        configurations.emplace_back(std::make_unique<nQVMEL200::tPhysicalChannelConfiguration>()).get();
    configure(*board, physical, u"Dev1");
    nQVMEL200::tPhysicalChannelConfiguration* accessory =
        configurations.emplace_back(std::make_unique<nQVMEL200::tPhysicalChannelConfiguration>()).get();
    configure(*accessory, physical, nullptr);
    // The link makes the accessory's configuration the next one after the board's. The iterator
    // below starts at the board's, and the accessory is expected to receive this parent.
    board->setParent(accessory);
    nQVMEL200::iChannelExpert* expert =
        e().createChannelExpert(tName(name), nQVMEL200::tPhysicalChannelConfigurationItr(board), s);
    // The task knows its channels by name, as range errors ask it.
    if (expert) task.manager.setChannelExpert(tName(name), expert, s);
    return expert;
  }
  void channels(u32 count) {
    // The names take one digit, '0' + i, so the pairs are c0 on ai0, c1 on ai1 and so on. A count
    // above 10 would run past '9': i = 10 gives ':'.
    for (u32 i = 0; i < count; ++i) {
      const std::u16string physical = u"ai" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      const std::u16string name = u"c" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      EXPECT_NE(channel(name.c_str(), physical.c_str(), status), nullptr);
    }
    // A fatal assertion leaves this helper only; the calling test goes on with its next line.
    ASSERT_EQ(status.getCode(), 0);
  }
  // The cast result is dereferenced unchecked, so this is for tasks built with the library's
  // timing expert, not for those that pass false for libraryTiming.
  nQVTNX100::tAIConversionLevelTimingExpert& timing() {
    return *nQVORB100::castTo<nQVTNX100::tAIConversionLevelTimingExpert>(tSeam::timing(e()));
  }
  // T has to be the value type the attribute was made with, because the cast is to tAttribute<T>.
  // That is why callers spell it out, as in setTiming<u64>(4880, 100), where the literal alone
  // would deduce int. A status of its own keeps the write apart from errors in the task's status.
  template <class T>
  void setTiming(u32 id, const T& value) {
    tStatus2 s;
    auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(timing().getAttribute(id, s));
    ASSERT_NE(a, nullptr) << id;
    a->setUserDesiredValue(value, s);
    ASSERT_EQ(s.getCode(), 0) << id;
  }
  // `index` is the place in the digitizer's channel list, so the channel must have been created
  // before. Unlike setTiming, this also puts the attribute into the user-set state explicitly.
  template <class T>
  void setChannel(u32 index, u32 id, const T& value) {
    tStatus2 s;
    auto* a = nQVORB100::castTo<nQVMEL200::tAttribute<T>>(
        tSeam::digitizer(e())->getChannelList()[index]->attributeMap().getAttribute(id, s));
    ASSERT_NE(a, nullptr) << id;
    a->setUserDesiredValue(value, s);
    a->setState(nQVMEL200::kStateUserSet);
    ASSERT_EQ(s.getCode(), 0) << id;
  }
  // Sets the clock choice, its rate, the finite mode and the sample count; the tests that need a
  // buffered task call this before the commit.
  void finite(f64 rate, u64 samples) {
    setTiming<i32>(4935, kSampleClock);
    setTiming<f64>(4932, rate);
    setTiming<i32>(4864, kFinite);
    setTiming<u64>(4880, samples);
  }
  // Expects a clean status for a null answer too, so a test that expects null also proves that an
  // interface which is not offered is no error.
  nQVORB100::tObject* get(const nQVORB100::tClass& c) {
    tStatus2 s;
    nQVORB100::tObject* o = e().getInterface(c, s);
    EXPECT_EQ(s.getCode(), 0);
    return o;
  }
  // The result is indexed by phase throughout the tests: 0 commit, 1 start, 2 stop, 3 uncommit.
  // The four calls share one status, so an error in an early phase would also empty the later
  // lists, and the check at the end reports it.
  std::vector<std::vector<tControlOperation>> lists() {
    tCollector commit, start, stop, uncommit;
    tStatus2 s;
    e().addCommitControlOperations(commit, s);
    e().addStartControlOperations(start, s);
    e().addStopControlOperations(stop, s);
    e().addUncommitControlOperations(uncommit, s);
    EXPECT_EQ(s.getCode(), 0);
    return {commit.items, start.items, stop.items, uncommit.items};
  }

  // Owns the configurations for the life of the task. Each is held by its own pointer so that
  // addresses given to setParent() and to the accessory survive the growth of the vector.
  std::vector<std::unique_ptr<nQVMEL200::tPhysicalChannelConfiguration>> configurations;
};

// Class objects of the interfaces that have none of their own.
const nQVORB100::tInterfaceClass kCapsProvider("nQVTNX100::iCapsProvider", &nQVTNX100::iCapsProvider::___classID);
const nQVORB100::tInterfaceClass kWaitExpert("nQVMEL200::iWaitForNextSampleClockExpert",
                                             &nQVMEL200::iWaitForNextSampleClockExpert::___classID);

// Looks at the primitive ID alone; the operation code is not compared.
bool contains(const std::vector<tControlOperation>& list, u32 id) {
  for (const tControlOperation& op : list)
    if (op.primitiveID == id) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Interfaces and attributes

TEST(AIDeviceExpertOperations, InterfacesInTheirOrder) {
  tTask t("PCI-7566T");
  nQVTNX100::tAIDeviceExpert& e = t.e();
  // getInterface() answers a tObject pointer, so the expert's address is taken through the same
  // base before it is compared.
  auto* self = static_cast<nQVORB100::tObject*>(&e);
  EXPECT_EQ(t.get(nQVMSEL200::iTerminalProviderExpert::staticGetClass()), self);
  EXPECT_EQ(t.get(nQVMEL200::iControlProviderExpert::staticGetClass()), self);
  EXPECT_EQ(t.get(kCapsProvider), self);
  EXPECT_EQ(t.get(nQVMEL200::iTimingExpert::staticGetClass()), static_cast<nQVORB100::tObject*>(tSeam::timing(e)));
  EXPECT_EQ(t.get(nQVMEL200::iSupportedSyncStrategies::staticGetClass()),
            static_cast<nQVORB100::tObject*>(&t.timing()));
  EXPECT_EQ(t.get(kWaitExpert), nullptr) << "before a single-point commit";
  // The inner cast picks the master's interface and the outer one that interface's tObject base,
  // which fixes the base path the expected address is taken by.
  EXPECT_EQ(t.get(nQVSCI100::iSynchronousScanningMaster::staticGetClass()),
            static_cast<nQVORB100::tObject*>(static_cast<nQVSCI100::iSynchronousScanningMaster*>(tSeam::digitizer(e)->getScanningMaster())));
  EXPECT_NE(tSeam::digitizer(e)->getScanningMaster(), nullptr);
  // The expert does not answer for its own device expert interface: the result is null with a
  // clean status.
  EXPECT_EQ(t.get(nQVMEL200::iDeviceExpert::staticGetClass()), nullptr);

  nQVORB100::tObject* sequence = t.get(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass());
  ASSERT_NE(sequence, nullptr);
  EXPECT_NE(nQVORB100::castTo<nQVSCI100::iAccessoryControlOperationSequence>(sequence), nullptr);
  EXPECT_EQ(t.get(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass()), sequence) << "kept";

  tStatus2 failed;
  // With an error already in the status both lookups answer null, although the same requests
  // succeed on a clean one, as the terminal provider above and 8970 below show.
  failed.setCode(-1);
  EXPECT_EQ(e.getInterface(nQVMSEL200::iTerminalProviderExpert::staticGetClass(), failed), nullptr);
  EXPECT_EQ(e.getAttribute(8970, failed), nullptr);
  tStatus2 s;
  EXPECT_EQ(e.getAttribute(8970, s), &tSeam::attr8970(e));
  // The overload with an index answers null even for 8970, which the overload without one finds.
  EXPECT_EQ(e.getAttribute(8970, 0, s), nullptr);
  EXPECT_EQ(e.getAttribute(4932, s), nullptr) << "a timing attribute is the timing expert's";
  EXPECT_EQ(e.getBoardDescriptor(), t.board);
}

TEST(AIDeviceExpertOperations, ATimingExpertWithoutSyncStrategiesAnswersNull) {
  tTask t("PCI-7566T", false);  // the fixture timing expert
  EXPECT_EQ(t.get(nQVMEL200::iSupportedSyncStrategies::staticGetClass()), nullptr);
  EXPECT_NE(t.get(nQVMEL200::iTimingExpert::staticGetClass()), nullptr);
}

TEST(AIDeviceExpertOperations, TheSequenceThatCannotBeAllocatedIsReported) {
  tTask t("PCI-7566T");
  tStatus2 s;
  // Fetched before the fault is armed, so that getInterface() alone runs under the failing
  // allocator.
  const nQVORB100::tClass& sequenceClass = nQVSCI100::iAccessoryControlOperationSequence::staticGetClass();
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(t.e().getInterface(sequenceClass, s), nullptr);
  // Cleared before the checks, because gtest and the later request need a working allocator.
  nQVPAL100::memClearFault();
  EXPECT_EQ(s.getCode(), -50352);
  // The failed allocation is not remembered: the next request makes the sequence. The observer
  // list behaves differently, see the test on failed observer nodes.
  EXPECT_NE(t.get(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass()), nullptr) << "a later request";
}

// ---------------------------------------------------------------------------------------------
// Observers

TEST(AIDeviceExpertOperations, EveryObserverHearsTheSameStatusInOrder) {
  tTask t("PCI-7566T");
  tRecordingAccessory first, second;
  // The first observer is entered with 0 and turns the status to -7; the second must then be
  // entered with -7, which shows that both get the same status object.
  first.raiseOnNotify = -7;
  tStatus2 s;
  t.e().addObserver(&first, s);
  t.e().addObserver(&second, s);
  ASSERT_EQ(s.getCode(), 0);
  t.e().notifyObservers(s);
  EXPECT_EQ(s.getCode(), -7);
  EXPECT_EQ(first.calls, (std::vector<std::string>{"notify 0"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"notify -7"})) << "the loop does not stop at the error";
}

TEST(AIDeviceExpertOperations, AfterAFailedObserverNodeEveryAddObserverReports) {
  tTask t("PCI-7566T");
  tRecordingAccessory observer;
  tStatus2 s;
  t.e().addObserver(&observer, s);
  ASSERT_EQ(s.getCode(), 0);
  // The list grows on the second node.
  nQVPAL100::memFailAfter(1, true);
  // Stops at the first append that fails. Eight tries are an upper bound; if none of them failed,
  // the check on -50352 would report it.
  for (u32 i = 0; i < 8 && s.isNotFatal(); ++i) t.e().addObserver(&observer, s);
  nQVPAL100::memClearFault();
  EXPECT_EQ(s.getCode(), -50352);
  // The failure sticks to the list: each later addObserver() brings its code into a fresh status,
  // although memory is available again.
  for (u32 i = 0; i < 2; ++i) {
    tStatus2 later;
    t.e().addObserver(&observer, later);
    EXPECT_EQ(later.getCode(), -50352) << "call " << i << " with the allocator healthy again";
    EXPECT_STREQ(later.getFile(), "source/qvmfxx/ai/tAIDeviceExpert");
    // File and line are the place recorded with the error, so both belong to the expected result
    // and have to change together with that place.
    EXPECT_EQ(later.getLine(), 552);
  }
  tStatus2 n;
  t.e().notifyObservers(n);
  // The stuck error belongs to addObserver(); notifying neither reports it nor is held up by it.
  EXPECT_EQ(n.getCode(), 0);
  EXPECT_FALSE(observer.calls.empty()) << "the observers appended before the failure stay";
}

// ---------------------------------------------------------------------------------------------
// Channels

TEST(AIDeviceExpertOperations, TheAccessoryMakesTheNextLinkFirst) {
  tTask t("PCI-7566T");
  tRecordingAccessory accessory;
  tStatus2 s;
  t.e().setAccessoryDeviceExpert(&accessory, s);
  // The accessory is asked first, its channel expert exists by the time the AI channel expert is
  // made, and the two are then linked with the AI channel expert as parent.
  nQVMEL200::iChannelExpert* channel = t.channel(u"c0", u"ai0", s);
  ASSERT_EQ(s.getCode(), 0);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(accessory.calls, (std::vector<std::string>{"create c0 0"}));
  EXPECT_EQ(accessory.received, t.configurations[1].get()) << "the parent configuration of the iterator";
  ASSERT_EQ(accessory.channels.size(), 1u);
  EXPECT_EQ(accessory.channels[0]->getParentExpert(), channel) << "the AI channel expert is the accessory's parent";
  EXPECT_EQ(tSeam::digitizer(t.e())->getChannelCount(), 1u);

  // Without an accessory the chain ends at the AI channel expert.
  t.e().setAccessoryDeviceExpert(nullptr, s);
  EXPECT_NE(t.channel(u"c1", u"ai1", s), nullptr);
  // Still the one call from the first channel, so the second creation did not reach the accessory
  // that was taken away.
  EXPECT_EQ(accessory.calls.size(), 1u);
}

TEST(AIDeviceExpertOperations, AFailingChannelCreationLeavesNoAccessoryChannel) {
  tTask t("PCI-7566T");
  tRecordingAccessory accessory;
  tStatus2 s;
  t.e().setAccessoryDeviceExpert(&accessory, s);
  // A physical channel the board does not have.
  EXPECT_EQ(t.channel(u"c0", u"ai99", s), nullptr);
  const i32 code = s.getCode();
  // Any error will do here; the test is about what is left behind, not about the code the board
  // reports.
  EXPECT_LT(code, 0);
  // The accessory channel exists before the AI channel fails, so it has to be taken back. The 0
  // after "remove" matters, since this accessory ignores a removal that carries an error.
  EXPECT_EQ(accessory.calls, (std::vector<std::string>{"create c0 0", "remove c0 0"}))
      << "the removal runs on a status of its own";
  EXPECT_TRUE(accessory.channels.empty());
  EXPECT_EQ(tSeam::digitizer(t.e())->getChannelCount(), 0u);

  // The accessory's own failure ends it before the AI channel expert is made.
  tStatus2 f;
  // The failure now comes from the first step, with a clean status going in, so the digitizer must
  // not have gained a channel.
  accessory.failCreation = -201;
  EXPECT_EQ(t.channel(u"c1", u"ai1", f), nullptr);
  EXPECT_EQ(f.getCode(), -201);
  EXPECT_EQ(tSeam::digitizer(t.e())->getChannelCount(), 0u);
}

TEST(AIDeviceExpertOperations, RemovalIsCaseInsensitiveTakesOneAndAlwaysAsksTheAccessory) {
  tTask t("PCI-7566T");
  tRecordingAccessory accessory;
  tStatus2 s;
  t.e().setAccessoryDeviceExpert(&accessory, s);
  // The two names differ in case alone, and both channels are accepted. "TEMP" then matches
  // either, which lets the test see that the earlier one goes and the later one stays.
  nQVMEL200::iChannelExpert* first = t.channel(u"Temp", u"ai0", s);
  nQVMEL200::iChannelExpert* second = t.channel(u"temp", u"ai1", s);
  ASSERT_EQ(s.getCode(), 0);
  t.e().removeChannelExpert(tName(u"TEMP"), s);
  ASSERT_EQ(s.getCode(), 0);
  // Taken by reference, so the size check after the second removal sees the live list and not a
  // copy.
  auto& list = tSeam::digitizer(t.e())->getChannelList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(static_cast<nQVMEL200::iChannelExpert*>(list[0]), second);
  EXPECT_NE(first, second);
  t.e().removeChannelExpert(tName(u"nothing"), s);
  EXPECT_EQ(list.size(), 1u);
  // The last entry shows that a name without a match in the digitizer is still passed on, with a
  // clean status.
  EXPECT_EQ(accessory.calls, (std::vector<std::string>{"create Temp 0", "create temp 0", "remove TEMP 0",
                                                       "remove nothing 0"}));
  // The recording accessory matched "TEMP" to its first channel and found nothing for "nothing",
  // so one of two is left.
  EXPECT_EQ(accessory.channels.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Export

TEST(AIDeviceExpertOperations, ExportsSixAttributesAnd8970IsNotOne) {
  tTask t("PCI-7566T");
  nQVTNX100::tAIDeviceExpert& e = t.e();
  tStatus2 s;
  // The values differ from each other, so the written list shows which attribute stands at which
  // place.
  tSeam::attr6252(e).setUserDesiredValue(111, s);
  tSeam::attr8970(e).setUserDesiredValue(99, s);
  tSeam::attr4625(e).setUserDesiredValue(10252, s);
  tSeam::attr8754(e).setUserDesiredValue(12525, s);
  tSeam::attr8880(e).setUserDesiredValue(0.5, s);
  tSeam::attr8985(e).setUserDesiredValue(7, s);
  ASSERT_EQ(s.getCode(), 0);
  nAccessoryExpertTest::tWriter writer;
  e.exportUserDesiredValues(writer, s);
  EXPECT_EQ(s.getCode(), 0);
  // The 99 given to 8970 is absent. The fifth entry, 0, comes from an attribute this test does not
  // set, which shows that unset ones are written as well.
  EXPECT_EQ(writer.values, (std::vector<std::string>{"111", "10252", "12525", "0.500000", "0", "7"}));
}

// ---------------------------------------------------------------------------------------------
// The verification pass

TEST(AIDeviceExpertOperations, ABufferedFiniteTaskPublishesItsRecordsAndListsTheirOperations) {
  tTask t("PCI-7566T");
  t.channels(3);
  t.finite(1000.0, 100);
  nQVTNX100::tAIDeviceExpert& e = t.e();
  // Asking for the sequence creates it, so the pass and the operation lists below run with one
  // present.
  ASSERT_NE(t.get(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass()), nullptr);
  e.prepare(t.status);
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);

  auto& subsystem = tSeam::subsystem(e);
  EXPECT_TRUE(subsystem.isRegistered());
  EXPECT_EQ(subsystem.getSettings().value2, 1u) << "sample clock and no start trigger";
  EXPECT_TRUE(t.timing().isRegistered());
  EXPECT_TRUE(tSeam::digitizer(e)->getFrontEndSettingsManager().isRegistered());
  EXPECT_TRUE(tSeam::digitizer(e)->getADCSettingsManager().isRegistered());
  EXPECT_TRUE(tSeam::fifo(e).isRegistered());
  EXPECT_TRUE(tSeam::dmaTap(e).isRegistered()) << "a PCI board with DMA channels";
  EXPECT_FALSE(tSeam::tap(e, tSeam::kUserTap).isRegistered());
  // The quotient is cut to a whole number: 512 / 3 = 170.67 gives 170.
  EXPECT_EQ(tSeam::attr8970(e).getCurrentValue(), 170u) << "512 samples over 3 channels";
  // The test does not set 6252; the pass gives it the finite sample count, 100.
  EXPECT_EQ(tSeam::attr6252(e).getCurrentValue(), 100u);

  const auto lists = t.lists();
  const u32 sub = subsystem.getPrimitiveID();
  // The subsystem's operations in their places, and nothing of records that are not published.
  ASSERT_FALSE(lists[0].empty());
  EXPECT_TRUE(contains(lists[0], sub));
  // The start has to be the very last operation, after those of the timing expert and the other
  // records, so the end of the full list is compared.
  EXPECT_EQ(lists[1].back(), (tControlOperation{sub, 2})) << "the subsystem starts without a trigger";
  // Searched for anywhere in the list, as operations of other records may stand around it.
  bool startPhase = false;
  for (const tControlOperation& op : lists[1])
    if (op == tControlOperation{sub, 4100}) startPhase = true;
  EXPECT_TRUE(startPhase);
  // Filtering keeps the relative order, so the comparison below still proves that code 3 comes
  // ahead of 4101.
  std::vector<tControlOperation> subsystemStops;
  for (const tControlOperation& op : lists[2])
    if (op.primitiveID == sub) subsystemStops.push_back(op);
  EXPECT_EQ(subsystemStops, (std::vector<tControlOperation>{{sub, 3}, {sub, 4101}}));
  for (const auto& list : lists) {
    EXPECT_FALSE(contains(list, tSeam::wait(e).getPrimitiveID()));
    EXPECT_FALSE(contains(list, tSeam::tap(e, tSeam::kUserTap).getPrimitiveID()));
  }
  EXPECT_TRUE(contains(lists[3], sub));

  // A fourth channel: 8970 follows the channel count at the next commit.
  tStatus2 s;
  // Added after a commit, with nothing undone in between. The second commit has to work the count
  // out again: 512 / 4 = 128.
  EXPECT_NE(t.channel(u"c3", u"ai3", s), nullptr);
  e.commit(s);
  ASSERT_EQ(s.getCode(), 0) << describe(s);
  EXPECT_EQ(tSeam::attr8970(e).getCurrentValue(), 128u);
}

TEST(AIDeviceExpertOperations, AnOnDemandTaskListsItsTapsAndHandsOutItsOwnTerminal) {
  tTask t("PCI-7566T");
  // No timing attribute is set before the commit, and the task comes out as an on-demand one.
  t.channels(2);
  nQVTNX100::tAIDeviceExpert& e = t.e();
  nQVORB100::tObject* sequenceObject = t.get(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass());
  auto* sequence = nQVORB100::castTo<nQVSCI100::tAccessoryControlOperationSequence>(sequenceObject);
  ASSERT_NE(sequence, nullptr);
  // Every point of the accessory sequence contributes one operation, so its places show.
  using ePoint = nQVSCI100::tAccessoryControlOperationSequence::ePoint;
  // Each point p gets the marker {900 + p, 9}, so point 0 shows as 900 and point 7 as 907. The
  // filter further down takes exactly the IDs 900 to 907; another point would need a wider range
  // there.
  for (u32 p = 0; p < nQVSCI100::tAccessoryControlOperationSequence::kPointCount; ++p)
    ASSERT_TRUE(sequence->registerOperation(static_cast<ePoint>(p), tControlOperation{900 + p, 9}));
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
  // One clear is counted for one commit, and the markers registered before it still appear in the
  // lists that follow.
  EXPECT_EQ(sequence->getClears(), 1u);
  ASSERT_TRUE(tSeam::tap(e, tSeam::kUserTap).isRegistered());
  ASSERT_TRUE(tSeam::tap(e, tSeam::kKernelTap).isRegistered());
  EXPECT_FALSE(tSeam::dmaTap(e).isRegistered());

  const u32 sub = tSeam::subsystem(e).getPrimitiveID();
  const u32 user = tSeam::tap(e, tSeam::kUserTap).getPrimitiveID();
  const auto lists = t.lists();
  // The timing expert's own operations lie between the device expert's; take them out.
  std::vector<std::vector<tControlOperation>> own(4);
  for (u32 i = 0; i < 4; ++i)
    for (const tControlOperation& op : lists[i])
      if (op.primitiveID == sub || op.primitiveID == user || (op.primitiveID >= 900 && op.primitiveID < 908))
        own[i].push_back(op);
  // The markers show the accessory's places: 900 ahead of the subsystem and 901 after the tap.
  // Uncommit mirrors this, with 906 first, then the tap, then the subsystem, and 907 last.
  EXPECT_EQ(own[0], (std::vector<tControlOperation>{{900, 9}, {sub, 1}, {user, 1}, {901, 9}}));
  // Against the buffered task, {sub, 2} is missing here; the subsystem gets its 4100 operation and
  // no start.
  EXPECT_EQ(own[1], (std::vector<tControlOperation>{{sub, 4100}, {902, 9}, {903, 9}}))
      << "on-demand timing does not start the subsystem at once";
  // Both stop points lie between the subsystem's code 3 and its 4101.
  EXPECT_EQ(own[2], (std::vector<tControlOperation>{{sub, 3}, {904, 9}, {905, 9}, {sub, 4101}}));
  EXPECT_EQ(own[3], (std::vector<tControlOperation>{{906, 9}, {user, 4}, {sub, 4}, {907, 9}}));
  // Checked on the unfiltered list, so 907 also comes after the timing expert's operations, as 900
  // comes before them at commit.
  EXPECT_EQ(lists[3].back(), (tControlOperation{907, 9}));
  EXPECT_EQ(lists[0].front(), (tControlOperation{900, 9}));
  // The kernel tap is published next to the user tap but takes no operation, because a single tap
  // does the reading.
  EXPECT_FALSE(contains(lists[0], tSeam::tap(e, tSeam::kKernelTap).getPrimitiveID())) << "the user tap reads";

  tTerminals terminals;
  u32 provided = 0;
  // Set by hand so that the 0 expected after the call can only come from getTerminals().
  tSeam::terminalChanged(e) = 1;
  e.getTerminals(terminals, provided, t.status);
  EXPECT_EQ(provided, 1u);
  ASSERT_EQ(terminals.items.size(), 1u);
  EXPECT_EQ(terminals.items[0], &tSeam::terminal(e));
  EXPECT_EQ(tSeam::terminalChanged(e), 0u);
  // The terminal carries the primitive ID of the tap that is read, which ties it to the operations
  // listed above.
  EXPECT_EQ(terminals.items[0]->getPrimitiveID(), user);
}

// Each on-demand path: the tap the terminal names takes {ID, 1} at commit and {ID, 4} at uncommit,
// and no other tap takes part, also where the kernel tap is the only tap (no user tap of its kind).
TEST(AIDeviceExpertOperations, TheTapReadsGoThroughTakesTheCommitAndUncommitOperations) {
  struct tCase {
    const char* label;
    u32 value6284, isDMA, managerKind;
    u32 reading;  // the tap that takes the operations
  };
  // In these rows the user taps read when the manager kind is 0, and for the FIFO path only if
  // 6284 is 1 as well. The other rows fall to the kernel tap of the same path.
  const tCase cases[] = {
      {"FIFO reads with a reading-process tap", 1, 0, 0, tSeam::kUserTap},
      {"FIFO reads without on-demand transfer", 0, 0, 0, tSeam::kKernelTap},
      {"FIFO reads for a manager of another host", 1, 0, 1, tSeam::kKernelTap},
      {"ring reads with a reading-process tap", 0, 1, 0, tSeam::kUserDMATap},
      {"ring reads for a manager of another host", 0, 1, 1, tSeam::kKernelDMATap},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new task for each row, so that no record published by the row before can show up in this
    // one.
    tTask t("PCI-7566T");
    t.task.manager.setManagerKind(c.managerKind);
    nQVTNX100::tAIDeviceExpert& e = t.e();
    u32 id = 0, flag = 0;
    // Runs the tap step on its own, without channels and without a commit, so the operations seen
    // for the taps come from this call.
    tSeam::configureOnDemandTaps(e, c.value6284, c.isDMA, 4, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag,
                                 t.status);
    ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
    ASSERT_TRUE(tSeam::tap(e, c.reading).isRegistered());
    EXPECT_EQ(tSeam::terminal(e).getPrimitiveID(), tSeam::tap(e, c.reading).getPrimitiveID());
    const auto lists = t.lists();
    // Relies on the tap indices being consecutive from kKernelTap to kUserDMATap; a tap added
    // outside that range would go unchecked.
    for (u32 tap = tSeam::kKernelTap; tap <= tSeam::kUserDMATap; ++tap) {
      SCOPED_TRACE(tap);
      const u32 tapID = tSeam::tap(e, tap).getPrimitiveID();
      // One list of codes for each phase, in the order of lists(): the reading tap must show {1}
      // at index 0, {4} at index 3 and nothing at start or stop.
      std::vector<std::vector<u32>> codes(4);
      for (u32 i = 0; i < 4; ++i)
        for (const tControlOperation& op : lists[i])
          if (op.primitiveID == tapID) codes[i].push_back(op.code);
      if (tap == c.reading)
        EXPECT_EQ(codes, (std::vector<std::vector<u32>>{{1}, {}, {}, {4}}));
      else
        EXPECT_EQ(codes, (std::vector<std::vector<u32>>(4))) << "published " << tSeam::tap(e, tap).isRegistered();
    }
  }
}

// A board without on-demand transfer (6284 only 0) reads through the kernel tap: its operations
// stand where the user tap's would, after the subsystem's at commit and before it at uncommit.
TEST(AIDeviceExpertOperations, AnOnDemandTaskWithoutTheUserTapStartsTheHardwareThroughTheKernelTap) {
  tTask t("SlotCard-7484T");
  t.channels(2);
  nQVTNX100::tAIDeviceExpert& e = t.e();
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
  ASSERT_TRUE(tSeam::tap(e, tSeam::kKernelTap).isRegistered());
  ASSERT_FALSE(tSeam::tap(e, tSeam::kUserTap).isRegistered());
  const u32 sub = tSeam::subsystem(e).getPrimitiveID();
  const u32 kernel = tSeam::tap(e, tSeam::kKernelTap).getPrimitiveID();
  EXPECT_EQ(tSeam::terminal(e).getPrimitiveID(), kernel);
  const auto lists = t.lists();
  std::vector<std::vector<tControlOperation>> own(4);
  for (u32 i = 0; i < 4; ++i)
    for (const tControlOperation& op : lists[i])
      if (op.primitiveID == sub || op.primitiveID == kernel) own[i].push_back(op);
  EXPECT_EQ(own[0], (std::vector<tControlOperation>{{sub, 1}, {kernel, 1}}));
  // As with the user tap, on-demand timing gives no {sub, 2} at start.
  EXPECT_EQ(own[1], (std::vector<tControlOperation>{{sub, 4100}}));
  EXPECT_EQ(own[2], (std::vector<tControlOperation>{{sub, 3}, {sub, 4101}}));
  EXPECT_EQ(own[3], (std::vector<tControlOperation>{{kernel, 4}, {sub, 4}}));
}

TEST(AIDeviceExpertOperations, TheWaitRecordTakesPartOnlyWithTheFlagOfTheLastCommit) {
  // Declared before the task so that it is there for the commit and, as locals are destroyed in
  // reverse order, outlives the task.
  tWaitSupervisorClass waitSupervisor;
  tTask t("PCI-7566T");
  t.channels(1);
  nQVTNX100::tAIDeviceExpert& e = t.e();
  t.setTiming<i32>(4935, kSampleClock);
  t.setTiming<f64>(4932, 1000.0);
  t.setTiming<i32>(4864, kSinglePoint);
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
  auto& wait = tSeam::wait(e);
  ASSERT_TRUE(wait.isRegistered());
  // The same request answers null before a commit, as the interface test shows; the single-point
  // commit is what makes the wait expert available.
  nQVORB100::tObject* waitExpert = t.get(kWaitExpert);
  EXPECT_NE(waitExpert, nullptr);
  EXPECT_EQ(waitExpert, static_cast<nQVORB100::tObject*>(static_cast<nQVMEL200::iWaitForNextSampleClockExpert*>(tSeam::waitExpert(e))));
  const u32 id = wait.getPrimitiveID();
  // Picks the codes of the wait record from one phase. `id` is read once, so the lists after the
  // second commit are searched for the same record.
  auto codes = [&](const std::vector<tControlOperation>& list) {
    std::vector<u32> out;
    for (const tControlOperation& op : list)
      if (op.primitiveID == id) out.push_back(op.code);
    return out;
  };
  auto lists = t.lists();
  EXPECT_EQ(codes(lists[0]), std::vector<u32>{1});
  EXPECT_EQ(codes(lists[1]), std::vector<u32>{4100});
  EXPECT_EQ(codes(lists[2]), std::vector<u32>{4101});
  EXPECT_EQ(codes(lists[3]), std::vector<u32>{4});

  // Finite now: the flag clears while the record is still published.
  t.setTiming<i32>(4864, kFinite);
  t.setTiming<u64>(4880, 100);
  // Without a user value the pass would choose a buffer itself, as the buffered test shows with
  // 100. The user-set state makes the 0 count.
  tSeam::attr6252(e).setUserDesiredValue(0, t.status);
  tSeam::attr6252(e).setState(nQVMEL200::kStateUserSet);  // unbuffered: the taps stay the path
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
  // Needed for the next check to mean something: the record is still registered, so the empty
  // lists come from the cleared flag and not from a missing record.
  ASSERT_TRUE(wait.isRegistered());
  lists = t.lists();
  for (const auto& list : lists) EXPECT_TRUE(codes(list).empty());
}

TEST(AIDeviceExpertOperations, ErrorsOfThePassReachTheCallerWithTheirDescriptions) {
  struct tCase {
    const char* label;
    const char* model;
    // Called after both channels exist, since setChannel() reaches them through the digitizer's
    // list.
    std::function<void(tTask&)> set;
    i32 code;
    std::string item;  // one report item the description holds
  };
  const tCase cases[] = {
      {"the second channel's transfer condition", "PCI-7566T",
       [](tTask& t) {
         t.finite(1000.0, 100);
         // The two channels get different values for 6283, and the report names that attribute.
         t.setChannel<i32>(0, 6283, 10241);
         t.setChannel<i32>(1, 6283, 10237);
       },
       -200106, "43=attr 6283"},
      {"an analog start trigger on the second channel", "PCI-7432T",
       [](tTask& t) {
         t.finite(1000.0, 100);
         t.setTiming<i32>(5011, 10099);
         // Names the second channel, c1; the report is expected to give this name back.
         t.setTiming<nQVTNX100::tRouteName>(5016, nQVTNX100::tRouteName(u"c1"));
       },
       -200131, "83=str c1"},
      {"a user range beyond 10 V", "PCI-7566T", [](tTask& t) { t.setChannel<f64>(1, 6109, 20.0); }, -200077,
       "43=attr 6109"},
      {"DMA on a software-timed task", "PCI-7566T",
       [](tTask& t) {
         // The clock is switched off while both channels ask for the same 6177 value, so the
         // conflict is with the timing and not between the channels.
         t.setTiming<i32>(4935, kNoSampleClock);
         t.setChannel<i32>(0, 6177, 10054);
         t.setChannel<i32>(1, 6177, 10054);
       },
       -200218, "43=attr 6177"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.label);
    tTask t(c.model);
    t.channels(2);
    c.set(t);
    t.e().commit(t.status);
    EXPECT_EQ(t.status.getCode(), c.code) << describe(t.status);
    // The code alone would not tell which attribute or channel is meant, so one report item is
    // looked for as well; the other items are left open and printed on failure.
    const std::vector<std::string> listed = items(t.status);
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.item), listed.end()) << ::testing::PrintToString(listed);
    EXPECT_FALSE(tSeam::subsystem(t.e()).isRegistered()) << "no subsystem record after an error";
    // 512 is the value before the first successful commit. With the two channels here a completed
    // pass would have left 512 / 2 = 256.
    EXPECT_EQ(tSeam::attr8970(t.e()).getCurrentValue(), 512u) << "8970 stays after an error";
  }
}

TEST(AIDeviceExpertOperations, RecommittingAsAnotherTaskLeavesTheOldPathsRecordsOut) {
  tTask t("PCI-7566T");
  t.channels(2);
  t.finite(1000.0, 100);
  nQVTNX100::tAIDeviceExpert& e = t.e();
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
  ASSERT_TRUE(tSeam::dmaTap(e).isRegistered());
  // A DMA task's terminal is the DMA expert's.
  tTerminals terminals;
  u32 provided = 0;
  e.getTerminals(terminals, provided, t.status);
  EXPECT_EQ(provided, 1u);
  ASSERT_EQ(terminals.items.size(), 1u);
  // Only the identity is checked: the device expert's own terminal serves the tap path and must
  // not be handed out for a DMA task.
  EXPECT_NE(terminals.items[0], &tSeam::terminal(e));
  const auto buffered = t.lists();
  // Read now, because the later checks need the ID after the DMA record has been withdrawn.
  const u32 dmaTap = tSeam::dmaTap(e).getSettings().runtimeDMATapPrimitiveID;
  for (const auto& list : buffered) EXPECT_TRUE(contains(list, dmaTap)) << "the DMA expert's operations";

  // Just the clock choice changes; rate, finite mode and sample count stay set from before, and
  // the task still has to move to the tap path.
  t.setTiming<i32>(4935, kNoSampleClock);
  e.commit(t.status);
  ASSERT_EQ(t.status.getCode(), 0) << describe(t.status);
  EXPECT_FALSE(tSeam::dmaTap(e).isRegistered());
  EXPECT_TRUE(tSeam::tap(e, tSeam::kUserTap).isRegistered());
  const auto onDemand = t.lists();
  EXPECT_TRUE(contains(onDemand[0], tSeam::tap(e, tSeam::kUserTap).getPrimitiveID()));
  // None of the four phases may name the DMA tap of the first commit, or the new task would
  // operate a path it does not use.
  for (const auto& list : onDemand) EXPECT_FALSE(contains(list, dmaTap));
  // A fresh collector, because add() appends and the first one still holds the DMA expert's
  // terminal.
  tTerminals own;
  e.getTerminals(own, provided, t.status);
  ASSERT_EQ(own.items.size(), 1u);
  EXPECT_EQ(own.items[0], &tSeam::terminal(e));
}
