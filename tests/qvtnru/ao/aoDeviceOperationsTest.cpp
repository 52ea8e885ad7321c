// The AO device expert's channels, verification, commit, data paths and control operations, on
// catalogue boards, against a manager that keeps the records it receives and the DMA expert that
// records its configuration.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tOutputDMADataTransferExpert.h"
#include "framework/supervisors/tBaseAODACWriterSupervisor.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"
#include "qvtnru/runtime/tGenericAOMemoryMappedSupervisor.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/ao/aoDeviceRecords.h"
#include "tests/qvtnru/experts/routeTask.h"

using namespace nAODeviceTest;
using Items = std::vector<std::string>;
using nQVMRL100::tControlOperation;
using nQVTNX100::tAOChannelExpert;

namespace {
// Compared as text with the file recorded in the status. Together with the line it tells which
// check raised the error, which the code alone may not.
constexpr const char* kSource = "source/qvmfxx/ao/tDeprecatedAODeviceExpert";

std::string guidText(const nQVORB100::tGUID& g) {
  // A GUID in the usual braced form takes 38 characters and a terminator, so 40 are enough. The
  // prefix "guid " matches the way the item texts in these tables begin with their type.
  char buf[40];
  g.toText(buf);
  return std::string("guid ") + buf;
}

void expectRaised(const tStatus2& s, i32 code, i32 line, const Items& items, const std::string& what) {
  EXPECT_EQ(s.getCode(), code) << what;
  EXPECT_STREQ(s.getFile(), kSource) << what;
  EXPECT_EQ(s.getLine(), line) << what;
  // The items are compared as an ordered list, so the tables must name them in the order in which
  // the expert adds them to the description.
  EXPECT_EQ(nQVTest::itemTexts(s.getDescription()), items) << what;
}

const nQVLMSDX100::tOutputDMADataTransferExpert& dmaOf(tAOTask& t) {
  // The cast result is dereferenced unchecked, so this is only for a task that has a DMA expert of
  // this type; the tests call it after a commit with mechanism 10054.
  return *nQVORB100::castTo<nQVLMSDX100::tOutputDMADataTransferExpert>(t.d().getDMAExpert());
}

// A buffered, sample-clocked task: `buffer` samples per channel, mechanism `mechanism` set by the user.
void makeBuffered(tAOTask& t, u64 buffer, i32 mechanism) {
  // Call it after addChannels, since 308 is set on the channels themselves. The timing is finite
  // (10178) and 4880 is left alone, which is why the expected totals below count 1000 samples per
  // channel.
  tAOTask::userSets<i32>(t.timing<i32>(4935), 10388);
  tAOTask::userSets<i32>(t.timing<i32>(4864), 10178);
  tAOTask::userSets<u64>(t.attribute<u64>(6253), buffer);
  t.userSetsOnChannels<i32>(308, mechanism);
}

// The primitive and byte offset the channel's data specification was given.
void expectPlace(const tAOChannelExpert& channel, u32 primitiveID, u32 offset, const std::string& what) {
  // Offsets are in bytes. With 16-bit samples that share one primitive, channel k lies at 2 * k;
  // with a primitive of its own it lies at 0.
  EXPECT_EQ(channel.dataSpecification().getPrimitiveID(), primitiveID) << what;
  EXPECT_EQ(channel.dataSpecification().getOffset(), offset) << what;
}

// Takes the collector as a member pointer, so the commit, start, stop and uncommit lists all go
// through the same code. The operations are returned in the order in which they were added.
std::vector<tControlOperation> collect(tAOTask& t, void (tDeprecatedAODeviceExpert::*collector)(
                                                       nQVMEL200::tControlOperationCollector&, tStatus2&)) {
  nRouteTest::tRecordingCollector c;
  tStatus2 s;
  (t.d().*collector)(c, s);
  EXPECT_EQ(s.getCode(), 0);
  return c.items;
}
}  // namespace

TEST(AODeviceChannels, PhysicalChannelsOrderAndDuplicates) {
  // Each row creates its channels in turn and expects a result for the last one. On the PCI-7432T
  // ao0 after ao1 is refused, while the PXI-7560T takes the same order. A duplicate is found
  // without regard to case, and the error then names the later channel, "task1".
  struct tCase {
    const char* model;
    std::vector<const char16_t*> physical;  // created in this order; the last one is checked
    i32 code;
    i32 line;
    Items items;  // the GUID is appended
  } cases[] = {
      {"PCI-7432T", {u"ao0", u"ao1"}, 0, 0, {}},
      {"PCI-7432T", {u"AO0"}, 0, 0, {}},
      {"PCI-7432T", {u"ao1"}, 0, 0, {}},  // the order rule needs an earlier channel
      {"PCI-7432T", {u"ao1", u"ao0"}, -200219, 369, {"30=str ao0"}},
      {"PXI-7560T", {u"ao1", u"ao0"}, 0, 0, {}},
      {"PCI-7432T", {u"ao0", u"AO0"}, -200371, 355, {"30=str AO0", "69=str task1"}},
      {"PCI-7432T", {u"ao2"}, -200170, 1915, {"30=str ao2"}},
  };
  for (const tCase& c : cases) {
    tAOTask t(c.model);
    ASSERT_EQ(t.status.getCode(), 0) << c.model;
    tStatus2 s;
    tAOChannelExpert* last = nullptr;
    // There are two names, so a row may create at most two channels; a longer `physical` list
    // needs more entries here.
    const char16_t* names[] = {u"task0", u"task1"};
    for (std::size_t k = 0; k < c.physical.size(); ++k) {
      // Cleared before each creation, so that the status checked after the loop belongs to the
      // last channel alone.
      s.clear();
      last = t.add(c.physical[k], names[k], s);
      if (k + 1 < c.physical.size()) {
        ASSERT_EQ(s.getCode(), 0) << c.model;
      }
    }
    // `c` is a reference into the array, so the pointer difference is the row's index; the model
    // alone would not tell the rows apart.
    const std::string what = std::string(c.model) + " case " + std::to_string(&c - cases);
    if (c.code == 0) {
      EXPECT_EQ(s.getCode(), 0) << what;
      ASSERT_NE(last, nullptr) << what;
      EXPECT_EQ(t.d().getChannelExperts().size(), c.physical.size()) << what;
      continue;
    }
    Items items = c.items;
    // The GUID belongs to the task's own storage and is not known when the table is built, so it
    // is added here as the last item.
    items.push_back("1=" + guidText(t.storage.guid));
    expectRaised(s, c.code, c.line, items, what);
    EXPECT_EQ(last, nullptr) << what;
    // A refused channel leaves the list as it was: one entry after ao1 and ao0, none after a lone
    // ao2.
    EXPECT_EQ(t.d().getChannelExperts().size(), c.physical.size() - 1) << what;
  }
}

TEST(AODeviceChannels, TheRetrieverComesWithTheFirstChannelAndTheSecondStartsFromTheFirst) {
  tAOTask t("PCI-7432T");
  tStatus2 s;
  EXPECT_EQ(t.d().getCalibrationDataRetriever(), nullptr);
  tAOChannelExpert* first = t.add(u"ao0", u"Dev1/ao0", s);
  ASSERT_EQ(s.getCode(), 0);
  nQVTNX100::iAOCalibrationDataRetriever* retriever = t.d().getCalibrationDataRetriever();
  ASSERT_NE(retriever, nullptr);
  // Set on the first channel before the second exists; the check on `second` below shows that the
  // value is taken over when a channel is created.
  tAOTask::userSets<i32>(first->transferMechanismAttribute(), 10204);
  tAOChannelExpert* second = t.add(u"ao1", u"Dev1/ao1", s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.d().getCalibrationDataRetriever(), retriever);
  EXPECT_EQ(second->getDACIndex(), 1u);
  EXPECT_EQ(second->getCalibrationDataRetriever(), retriever);
  EXPECT_EQ(second->transferMechanismAttribute().getCurrentValue(), 10204);

  // Removal: an unknown name changes nothing; a known one is found without regard to case.
  t.expert->removeChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ao7"), s);
  // Still two, and the final check of `s` shows that an unknown name is not reported as an error
  // either.
  EXPECT_EQ(t.d().getChannelExperts().size(), 2u);
  t.expert->removeChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"DEV1/AO0"), s);
  ASSERT_EQ(t.d().getChannelExperts().size(), 1u);
  // The address shows that ao1 is the same object as before the removal; only its position has
  // moved from 1 to 0.
  EXPECT_EQ(&t.channel(0), second);
  EXPECT_EQ(s.getCode(), 0);
}

namespace {
// An accessory device expert that hands out one channel expert and records what it is asked.
class tChannelAccessory final : public virtual nQVMEL200::iDeviceExpert {
 public:
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject>, tStatus2&) override {}
  void setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  void addObserver(nQVMEL200::iDeviceExpert*, tStatus2&) override {}
  // Hands out the address of its own member, so ownership stays with the accessory, and a second
  // call returns the same object again. The name and the iterator's state are recorded before
  // `fail` is looked at, so failing calls are counted too.
  nQVMEL200::iChannelExpert* createChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr& at,
                                                 tStatus2& s) override {
    created.push_back(nQVTest::narrow(name));
    parentAtEnd.push_back(at.isEnd());
    if (fail) s.setCode(fail);
    return fail ? nullptr : &channel;
  }
  void removeChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& name, tStatus2&) override {
    removed.push_back(nQVTest::narrow(name));
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void prepare(tStatus2&) override {}
  void notifyObservers(tStatus2&) override {}
  void commit(tStatus2&) override {}
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }

  // Overrides what the interface demands with empty answers; the link to the parent expert that
  // the test reads comes from the base class.
  struct tChannel final : nQVTNX100::tChannelExpert {
    nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
    nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
    nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
    void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  } channel;
  // 0 lets createChannelExpert succeed; any other value becomes the status code and makes it
  // return null.
  i32 fail = 0;
  std::vector<std::string> created, removed;
  std::vector<bool> parentAtEnd;
};
}  // namespace

TEST(AODeviceChannels, TheAccessoryMakesTheNextExpertAndHearsOfRemovals) {
  tAOTask t("PCI-7432T");
  tChannelAccessory accessory;
  tStatus2 s;
  // The accessory is attached before the first channel is added, because it is asked for the next
  // expert while a channel is being created.
  t.expert->setAccessoryDeviceExpert(&accessory, s);
  tAOChannelExpert* made = t.add(u"ao0", u"Dev1/ao0", s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(accessory.created, std::vector<std::string>{"Dev1/ao0"});
  EXPECT_EQ(accessory.parentAtEnd, std::vector<bool>{true});  // the configuration has no parent
  // The chain is linked both ways: the new expert is the parent of the accessory's expert and has
  // it as its next one.
  EXPECT_EQ(accessory.channel.getParentExpert(), made);
  EXPECT_EQ(made->getNextExpert(), &accessory.channel);

  // A failing accessory: no channel, the list as it was.
  accessory.fail = -77;
  tStatus2 failed;
  EXPECT_EQ(t.add(u"ao1", u"Dev1/ao1", failed), nullptr);
  // The accessory's code comes through unchanged, and the half-made ao1 does not stay in the list.
  EXPECT_EQ(failed.getCode(), -77);
  EXPECT_EQ(t.d().getChannelExperts().size(), 1u);

  t.expert->removeChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"nothing"), s);
  // The accessory hears of a removal only when the device expert had a channel of that name.
  EXPECT_TRUE(accessory.removed.empty());
  t.expert->removeChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ao0"), s);
  EXPECT_EQ(accessory.removed, std::vector<std::string>{"Dev1/ao0"});
}

// Two channels are changed by `arrange` and then only prepared, which shows that these checks run
// in prepare, before anything is committed. With both 308 and 6202 differing, only 308 is
// reported, so the first difference ends the comparison.
TEST(AODeviceVerify, TheChannelsOfTheDeviceMustAgree) {
  struct tCase {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*arrange)(tAOTask&);
    i32 code;
    i32 line;
    Items items;  // before the GUID, for -200106
  } cases[] = {
      {"agreeing channels", [](tAOTask&) {}, 0, 0, {}},
      {"308 differs", [](tAOTask& t) { tAOTask::userSets<i32>(t.channel(1).transferMechanismAttribute(), 10204); },
       -200106, 534, {"43=attr 308"}},
      {"308 and 6202 differ",
       [](tAOTask& t) {
         tAOTask::userSets<i32>(t.channel(1).transferMechanismAttribute(), 10204);
         tStatus2 s;
         tAOTask::channelAttribute<u32>(t.channel(1), 6202).setValue(1, s);
       },
       -200106, 534, {"43=attr 308"}},
      {"6204 differs", [](tAOTask& t) { tAOTask::userSets<i32>(t.channel(1).transferConditionAttribute(), 10235); },
       -200106, 534, {"43=attr 6204"}},
      {"onboard memory without regeneration",
       [](tAOTask& t) {
         // 6202 is set on both channels alike, so the comparison of the channels passes and the
         // later check on regeneration is reached.
         tStatus2 s;
         for (u32 k = 0; k < 2; ++k) tAOTask::channelAttribute<u32>(t.channel(k), 6202).setValue(1, s);
         tAOTask::userSets<i32>(t.attribute<i32>(5203), 10158);
       },
       -200656, 543, {}},
      {"onboard memory with the user's mechanism 10264",
       [](tAOTask& t) {
         tStatus2 s;
         for (u32 k = 0; k < 2; ++k) tAOTask::channelAttribute<u32>(t.channel(k), 6202).setValue(1, s);
         // The mechanism is set as the user's on both channels; this too must not trip the
         // comparison of 308 first.
         t.userSetsOnChannels<i32>(308, 10264);
       },
       -200819, 549, {}},
  };
  for (const tCase& c : cases) {
    tAOTask t("PCI-7432T");
    t.addChannels(2);
    ASSERT_EQ(t.status.getCode(), 0) << c.what;
    c.arrange(t);
    tStatus2 s;
    t.expert->prepare(s);
    if (c.code == 0) {
      EXPECT_EQ(s.getCode(), 0) << c.what;
      continue;
    }
    Items items = c.items;
    // The device's GUID, or else the first channel's name, added on the way out.
    items.push_back(c.code == -200106 ? "1=" + guidText(t.storage.guid) : "0=str Dev1/ao0");
    expectRaised(s, c.code, c.line, items, c.what);
  }
}

TEST(AODeviceVerify, RegenerationModeAndATaskWithoutChannels) {
  tAOTask t("PCI-7432T");
  tStatus2 s;
  // The same task first runs without channels: prepare and commit both succeed, and the empty log
  // shows that the manager was given no record.
  t.expert->prepare(s);  // no channels: nothing to compare, nothing read
  EXPECT_EQ(s.getCode(), 0);
  t.expert->commit(s);
  EXPECT_EQ(s.getCode(), 0);
  EXPECT_TRUE(t.manager.log.empty());

  t.addChannels(1);
  // The order of the pairs matters, since one task goes through all of them. 10158 switches
  // regeneration off and 10097 switches it on, while 10381 keeps what was there before: 0 after
  // 10158, but 1 after 10097.
  for (auto [mode, allowed] : {std::pair{10158, 0u}, {10381, 0u}, {10097, 1u}, {10381, 1u}}) {
    tAOTask::userSets<i32>(t.attribute<i32>(5203), mode);
    t.expert->prepare(s);
    EXPECT_EQ(s.getCode(), 0) << mode;
    EXPECT_EQ(t.d().isRegenerationAllowed(), allowed) << mode;
  }
}

TEST(AODeviceCommit, TheGroundReferenceIsRefusedBeforeAnyRecordOrPublishedAndWithdrawn) {
  tAOTask refused("PCI-7432T");
  refused.addChannels(2);
  // Only the second channel asks for the ground reference, so the check has to look beyond the
  // first one.
  tAOTask::userSets<u32>(tAOTask::channelAttribute<u32>(refused.channel(1), 304), 1);
  tStatus2 s;
  refused.verifyAndCommit(s);
  expectRaised(s, -200669, 607, {"43=attr 304", "83=enum 304:1", "43=attr 6192", "83=enum 6192:0"}, "304 without 6192");
  // An empty log means that the refusal came before the first record, so no half-published task
  // has to be undone.
  EXPECT_TRUE(refused.manager.log.empty());

  tAOTask t("PCI-7432T");
  t.addChannels(2);
  tStatus2 set;
  // `s` still holds -200669 from the refused task and has to be cleared before it is used again.
  s.clear();
  for (u32 k = 0; k < 2; ++k) tAOTask::channelAttribute<u32>(t.channel(k), 6192).setValue(1, set);
  // Only ao0 gets the user's value, yet the loop after the commit finds the strategy installed on
  // both channels.
  tAOTask::userSets<u32>(tAOTask::channelAttribute<u32>(t.channel(0), 304), 1);
  t.expert->prepare(s);
  t.manager.controlState = 1;  // the strategy sends only while controls reach the primitives
  t.expert->commit(s);
  ASSERT_EQ(s.getCode(), 0) << s.getFile() << ":" << s.getLine();
  const u32 ground = t.d().groundRefSettings().getPrimitiveID();
  EXPECT_TRUE(t.manager.holds(ground));
  // The ground reference is the first record the manager receives, ahead of those of the DACs.
  EXPECT_EQ(t.manager.log.front(), "add " + std::to_string(ground));
  for (u32 k = 0; k < 2; ++k)
    EXPECT_EQ(tAOTask::channelAttribute<u32>(t.channel(k), 304).getCommittalStrategy(),
              &t.d().getGroundReferenceStrategy());
  // The strategy's commit ran for the user's value at once: the on code to the ground reference.
  ASSERT_FALSE(t.manager.controls.empty());
  EXPECT_EQ(t.manager.controls.front().primitiveID, ground);
  EXPECT_EQ(t.manager.controls.front().code, 257u);
  // Its operation also leads the device's commit list, in line with the order of the records.
  EXPECT_EQ(collect(t, &tDeprecatedAODeviceExpert::addCommitControlOperations).front().primitiveID, ground);

  // With the control state back at 0 the withdrawal sends nothing, so the count of controls
  // checked at the end stays at the one from the first commit.
  t.manager.controlState = 0;
  for (u32 k = 0; k < 2; ++k) tAOTask::channelAttribute<u32>(t.channel(k), 6192).setValue(0, set);
  tAOTask::channelAttribute<u32>(t.channel(0), 304).setUserDesiredValue(0, set);
  t.verifyAndCommit(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_FALSE(t.manager.holds(ground));
  EXPECT_EQ(t.manager.controls.size(), 1u);
}

TEST(AODeviceCommit, AnOnDemandTaskWritesThroughTheDACWriterOrTheMemoryMappedWriters) {
  // Manager kind 1 leads to one DAC writer shared by all channels, kind 0 to a memory-mapped
  // writer for each channel. The checks before the branch at kind 0 hold for both.
  for (u32 kind : {1u, 0u}) {
    tAOTask t("PCI-7432T", kind);
    t.addChannels(2);
    tStatus2 s;
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0) << kind;
    tDeprecatedAODeviceExpert& d = t.d();
    EXPECT_EQ(d.getTransferMechanism(), 10264u);
    EXPECT_EQ(d.isNonBuffered(), 0u);
    EXPECT_EQ(d.getWaitForNextSampleClockExpert(), nullptr);
    EXPECT_FALSE(t.manager.holds(d.fifoSettings().getPrimitiveID()));
    // The FIFO holds 2048 samples: two channels get 1024 each, and after ao1 is removed the same
    // division gives ao0 all 2048.
    EXPECT_EQ(t.attribute<u64>(8971).getCurrentValue(), 1024u);  // FIFO size / n
    const u32 writer = d.dacWriterSettings().getPrimitiveID();
    for (u32 k = 0; k < 2; ++k) {
      // Memory-mapped: each channel's own writer at position 0; else the DAC writer's aggregate.
      expectPlace(t.channel(k), kind == 0 ? t.channel(k).memoryMappedSettings().getPrimitiveID() : writer,
                  kind == 0 ? 0 : 2 * k, "kind " + std::to_string(kind));
      EXPECT_TRUE(t.manager.holds(t.channel(k).dacSettings().getPrimitiveID())) << kind;
      // Exactly one way of writing is published: the channel's memory-mapped record for kind 0,
      // the shared writer's record for kind 1.
      EXPECT_EQ(t.manager.holds(t.channel(k).memoryMappedSettings().getPrimitiveID()), kind == 0) << kind;
      EXPECT_EQ(tAOTask::channelAttribute<u32>(t.channel(k), 6287).getCurrentValue(), kind == 0 ? 1u : 0u);
    }
    if (kind == 0) {
      EXPECT_EQ(d.getMemoryMapping(), 1u);
      EXPECT_FALSE(t.manager.holds(writer));
      continue;
    }
    const auto* record = t.manager.record<nQVTNR100::tAODACWriterSettings>(writer);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(t.manager.supervisors[writer], "nQVTNR100::tBaseAODACWriterSupervisor");
    EXPECT_EQ(record->value1, 1u);  // no device flag, no timing primitive: at once
    EXPECT_EQ(record->value2, 0u);
    EXPECT_EQ(record->value3, 0u);
    // All bits set stands for no timing primitive, in keeping with a writer that writes at once.
    EXPECT_EQ(record->value4, 0xFFFFFFFFu);
    EXPECT_EQ(record->values, (nQVPAL100::tVector<u32>{t.channel(0).dacSettings().getPrimitiveID(),
                                                        t.channel(1).dacSettings().getPrimitiveID()}));
    EXPECT_EQ(d.terminal().getPrimitiveID(), writer);
    // Two channels with 2 bytes each make one aggregate of 4 bytes.
    EXPECT_EQ(d.terminal().getRawDataWidth(), 4u);
    EXPECT_EQ(d.terminal().isMaskingEnabled(), 1u);
    EXPECT_EQ(d.terminal().getStreamFlavor(), d.getOutputStreamFlavor());
    EXPECT_EQ(d.terminal().getEnvironment().getEnvironment(), 2u);

    // Committing again updates the writer (flag 1); removing ao1 withdraws its record.
    const u32 removedDAC = t.channel(1).dacSettings().getPrimitiveID();
    t.expert->removeChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(u"Dev1/ao1"), s);
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0);
    EXPECT_FALSE(t.manager.holds(removedDAC));
    EXPECT_EQ(t.manager.changes[writer], 1u);
    // The record is fetched again after the second commit; its list of DAC primitives must have
    // shrunk along with the channels.
    EXPECT_EQ(t.manager.record<nQVTNR100::tAODACWriterSettings>(writer)->values.size(), 1u);
    EXPECT_EQ(t.attribute<u64>(8971).getCurrentValue(), 2048u);
  }
}

TEST(AODeviceCommit, BufferedTransferConditionsThresholdsAndFIFOFields) {
  struct tCase {
    const char* what;
    i32 mechanism;
    u64 buffer;
    bool noRegeneration;
    u32 condition;
    i32 code;
    u32 count;
    u32 thresholdBytes;  // stream only
    u32 dmaRequest;      // DMA only
  } cases[] = {
      {"stream, defaults", 10204, 4000, false, 10239, 1, 1024, 2048, 0},
      {"DMA, defaults", 10054, 4000, false, 10242, 2, 1, 0, 0x1000c},
      {"stream, small buffer without regeneration", 10204, 100, true, 10235, 0, 2, 2, 0},
      {"DMA, small buffer without regeneration", 10054, 100, true, 10235, 0, 1, 0, 0x1000d},
      {"DMA, buffer above half without regeneration", 10054, 300, true, 10239, 1, 1, 0, 0x1000c},
  };
  for (const tCase& c : cases) {
    tAOTask t("PCI-7432T");
    t.addChannels(2);
    makeBuffered(t, c.buffer, c.mechanism);
    if (c.noRegeneration) tAOTask::userSets<i32>(t.attribute<i32>(5203), 10158);
    tStatus2 s;
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0) << c.what << " " << s.getFile() << ":" << s.getLine();
    tDeprecatedAODeviceExpert& d = t.d();
    EXPECT_EQ(d.getTransferCondition(), c.condition) << c.what;
    // The condition the device settled on is also written back to each channel, so the user reads
    // the value in use.
    for (u32 k = 0; k < 2; ++k)
      EXPECT_EQ(t.channel(k).transferConditionAttribute().getCurrentValue(), i32(c.condition)) << c.what;
    const u32 fifoID = d.fifoSettings().getPrimitiveID();
    const auto* fifo = t.manager.record<nQVTNR100::tAOFIFOSettings>(fifoID);
    ASSERT_NE(fifo, nullptr) << c.what;
    // The size of the whole FIFO in samples, not the share of one channel.
    EXPECT_EQ(fifo->value1, 2048u);
    EXPECT_EQ(fifo->value2, c.code) << c.what;
    EXPECT_EQ(fifo->value4, c.noRegeneration ? 0u : 1u);
    EXPECT_EQ(fifo->value5, 0u);
    EXPECT_EQ(fifo->value7, c.count) << c.what;
    // Two channels with 1000 samples each give 2000 in every row; the buffer size does not enter
    // into it.
    EXPECT_EQ(fifo->value8, 2 * 1000u) << c.what;  // finite: n × 4880
    EXPECT_EQ(fifo->dacNumbers, (nQVPAL100::tVector<u32>{0, 1}));
    EXPECT_FALSE(t.manager.holds(d.dacWriterSettings().getPrimitiveID()));
    const u32 user = d.userModeStreamSettings().getPrimitiveID();
    const u32 kernel = d.kernelModeStreamSettings().getPrimitiveID();
    // From here the two mechanisms part. A stream publishes a user-mode and a kernel-mode record,
    // and the FIFO record refers to the kernel one; DMA publishes neither and sets up its expert
    // instead.
    if (c.mechanism == 10204) {
      EXPECT_EQ(fifo->value3, 1);
      EXPECT_EQ(fifo->value9, kernel);
      EXPECT_EQ(fifo->runtimeBufferStreamKernelModePrimitiveID, kernel);
      const auto* stream = t.manager.record<nQVLMSRL100::tBufferOutputStreamUserModeSettings>(user);
      ASSERT_NE(stream, nullptr) << c.what;
      EXPECT_TRUE(t.manager.holds(kernel));
      // The record holds the threshold in bytes: in the default row 1024 samples of 2 bytes make
      // 2048.
      EXPECT_EQ(stream->fifoRequestConditionBytes, c.thresholdBytes) << c.what;
      EXPECT_EQ(stream->kernelPrimitiveID, kernel);
      EXPECT_EQ(stream->mainBufferSize, c.buffer);
      EXPECT_EQ(stream->sampleAggregateSize, 4u);
      // The stream is tied to the timing primitive, so the timing expert must already have its
      // runtime ID when this record is filled.
      EXPECT_EQ(stream->producedPrimitiveID, d.getTimingExpert()->getRuntimePrimitiveID());
      EXPECT_EQ(stream->producedControlCode, 267u);
      EXPECT_EQ(stream->behavior, 3u);
      EXPECT_EQ(stream->sleepTime, 1u);
      EXPECT_EQ(d.terminal().getPrimitiveID(), user);
      EXPECT_EQ(d.terminal().getStreamFlavor(), d.getBufferOutputStreamFlavor());
      // 1 is the user environment and 2 the kernel one, the numbers the single-point test passes
      // to tEnvironmentID. A buffered stream is therefore written in user mode, the on-demand DAC
      // writer in kernel mode.
      EXPECT_EQ(d.terminal().getEnvironment().getEnvironment(), 1u);
      EXPECT_EQ(d.terminal().isMaskingEnabled(), 0u);
      EXPECT_EQ(d.isStreamSettingsInUse(), 1u);
      for (u32 k = 0; k < 2; ++k) expectPlace(t.channel(k), user, 2 * k, c.what);
      continue;
    }
    EXPECT_EQ(fifo->value3, 0);
    EXPECT_FALSE(t.manager.holds(user));
    const auto& dma = dmaOf(t);
    u32 request = 0;
    EXPECT_TRUE(d.getDMAParameters().getEnumeratedAttribute(0x10003, request));
    EXPECT_EQ(request, c.dmaRequest) << c.what;
    u32 value = 0;
    EXPECT_TRUE(d.getDMAParameters().get32BitAttribute(0, value));
    EXPECT_EQ(value, 4u);
    // The DMA expert records each configuration step it is asked for. The whole sequence is
    // compared, so an added, missing or moved step fails, even if the parameters come out the
    // same.
    std::vector<u32> steps;
    for (const auto& step : dma.getSteps()) steps.push_back(step.step);
    EXPECT_EQ(steps, (std::vector<u32>{20, 21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})) << c.what;
    EXPECT_EQ(d.isDMAConfigured(), 1u);
    tStatus2 query;
    // With DMA the data goes through the stream of the DMA expert, and the channels have to refer
    // to its primitive instead of the user-mode record.
    const u32 stream = d.getDMAExpert()->getStreamPrimitiveID(query);
    for (u32 k = 0; k < 2; ++k) expectPlace(t.channel(k), stream, 2 * k, c.what);
  }
}

// Each row changes one task so that prepare or commit must refuse it. Both run one after the
// other, so the table does not say which of the two finds the fault; code, line and items show
// which check it was.
TEST(AODeviceCommit, RefusedTasks) {
  struct tCase {
    const char* what;
    const char* model;
    u32 channels;
    void (*arrange)(tAOTask&);
    i32 code;
    i32 line;
    Items items;
  } cases[] = {
      {"stream buffer below one transfer without regeneration", "PCI-7432T", 2,
       [](tAOTask& t) {
         // The same buffer of 100 without regeneration is accepted in the table of transfer
         // conditions, where the expert may lower the condition to 10235. Here the user insists on
         // 10242, so the task is refused.
         makeBuffered(t, 100, 10204);
         tAOTask::userSets<i32>(t.attribute<i32>(5203), 10158);
         t.userSetsOnChannels<i32>(6204, 10242);
       },
       -200294, 1299, {}},
      {"onboard memory beyond the FIFO", "KLT-7610T", 2,
       [](tAOTask& t) {
         // Two channels with 300 samples each need 600, but the FIFO of this board holds 512; both
         // numbers appear in the items.
         makeBuffered(t, 300, 10204);
         tStatus2 s;
         for (u32 k = 0; k < 2; ++k) tAOTask::channelAttribute<u32>(t.channel(k), 6202).setValue(1, s);
       },
       -200341, 688, {"141=u32 512", "100=u64 600"}},
      {"DMA onboard size of odd bytes", "PCI-7432T", 1,
       [](tAOTask& t) {
         makeBuffered(t, 3000, 10054);
         tAOTask::userSets<u64>(t.timing<u64>(8981), 3);
       },
       -200917, 1083, {"166=attr 8981", "36=u64 3"}},
      {"DMA buffer not a multiple of the onboard size", "PCI-7432T", 1,
       [](tAOTask& t) {
         // 1001 leaves a remainder of 1 when divided by the onboard size 2. The size itself is
         // allowed, so the check before this one passes.
         makeBuffered(t, 1001, 10054);
         tAOTask::userSets<u64>(t.timing<u64>(8981), 2);
       },
       -200877, 1111, {"166=attr 8981", "36=u64 2", "84=u64 1001"}},
      {"a buffer without the timing primitive", "PCI-7432T", 1,
       [](tAOTask& t) { tAOTask::userSets<u64>(t.attribute<u64>(6253), 100); },
       -200217, 700, {"43=attr 6253", "25=u64 100", "43=attr 4935", "25=enum 4935:10390"}},
      {"the user's memory mapping with 8608", "PCI-7432T", 1,
       [](tAOTask& t) {
         // Memory mapping is the user's own choice in this row and the next. Kind 1 alone would
         // not choose it, so without this line neither refusal would come.
         t.userSetsOnChannels<u32>(6287, 1);
         tAOTask::userSets<u32>(t.timing<u32>(8608), 1);
       },
       -200830, 1442, {}},
      {"the user's memory mapping without buffer on a sample clock", "PCI-7432T", 1,
       [](tAOTask& t) {
         t.userSetsOnChannels<u32>(6287, 1);
         tAOTask::userSets<i32>(t.timing<i32>(4935), 10388);
       },
       -200995, 1443, {}},
      {"the user's wait mode on an on-demand task", "PCI-7432T", 1,
       [](tAOTask& t) { tAOTask::userSets<i32>(t.attribute<i32>(8881), 12524); },
       -200923, 1601,
       {"43=attr 8881", "25=enum 8881:12524", "43=attr 4935", "25=enum 4935:10390", "43=attr 4864",
        "25=enum 4864:10123", "43=attr 6253", "25=u64 0", "43=attr 6177", "25=enum 6177:10264"}},
      {"the user's onboard size other than FIFO / n", "PCI-7432T", 2,
       [](tAOTask& t) { tAOTask::userSets<u64>(t.attribute<u64>(8971), 1000); }, -200077, 854, {}},
  };
  for (const tCase& c : cases) {
    // Kind 1 for all rows, so that an on-demand task uses the shared writer unless the row asks
    // for something else.
    tAOTask t(c.model, 1);
    t.addChannels(c.channels);
    ASSERT_EQ(t.status.getCode(), 0) << c.what;
    c.arrange(t);
    tStatus2 s;
    t.verifyAndCommit(s);
    Items items = c.items;
    // This description starts with the GUID, known only at run time, so it is built here instead
    // of in the table. It gives the 1000 that was asked for and the 1024 that is allowed, which is
    // 2048 / 2.
    if (c.code == -200077)
      items = {"1=" + guidText(t.storage.guid), "-1=str \n", "43=attr 8971", "36=u64 1000", "-1=str \n", "19=u32 1024"};
    expectRaised(s, c.code, c.line, items, c.what);
  }
}

TEST(AODeviceCommit, BufferSizesFollowTheTimingAndTheMechanism) {
  {  // 6253 left at 0 with a mechanism the user chose: 1000 samples per channel
    tAOTask t("PCI-7432T");
    t.addChannels(1);
    // makeBuffered is not used because it would set 6253 as the user's value; here the expert has
    // to choose the buffer size itself.
    tAOTask::userSets<i32>(t.timing<i32>(4935), 10388);
    t.userSetsOnChannels<i32>(308, 10204);
    tStatus2 s;
    t.verifyAndCommit(s);
    EXPECT_EQ(s.getCode(), 0);
    EXPECT_EQ(t.attribute<u64>(6253).getCurrentValue(), 1000u);
    EXPECT_EQ(t.d().isSampleClockWithoutBuffer(), 0u);
  }
  {  // on demand, a buffer the user did not set goes back to its default and the mechanism to 10264
    tAOTask t("PCI-7432T");
    t.addChannels(1);
    tStatus2 s;
    // setValue changes the current value without making it the user's. That is why the expert may
    // drop the 500; a size set by the user on an on-demand task is refused in the table of refused
    // tasks.
    t.attribute<u64>(6253).setValue(500, s);
    t.verifyAndCommit(s);
    EXPECT_EQ(s.getCode(), 0);
    EXPECT_EQ(t.attribute<u64>(6253).getCurrentValue(), 0u);
    EXPECT_EQ(t.channel(0).transferMechanismAttribute().getCurrentValue(), 10264);
  }
  {  // sample clock without buffer and the default mechanism 10054 of a board: -200996
    tAOTask t("PCI-7432T");
    t.addChannels(1);
    tAOTask::userSets<i32>(t.timing<i32>(4935), 10388);
    tStatus2 s;
    // Again not the user's value. With 10204 set by the user the first block got a buffer of 1000,
    // whereas 10054 without the user's choice leaves the task unbuffered, and that is refused.
    t.channel(0).transferMechanismAttribute().setValue(10054, s);
    t.verifyAndCommit(s);
    expectRaised(s, -200996, 740, {"166=attr 308", "83=enum 308:10054", "166=attr 4864", "83=enum 4864:12522"},
                 "sample clock without buffer");
    // The flag was set before the error was raised and keeps its value after the refusal.
    EXPECT_EQ(t.d().isSampleClockWithoutBuffer(), 1u);
  }
  {  // onboard memory only: 2 × 256 fit the 512-sample FIFO; 8971 is FIFO / n; sleep 1.5 ms is 1 ms
    tAOTask t("KLT-7610T");
    t.addChannels(2);
    makeBuffered(t, 256, 10204);
    // The attribute is in seconds and the record in whole milliseconds: 0.0015 s is 1.5 ms, and
    // the fraction is cut off, not rounded up to 2.
    tAOTask::userSets<f64>(t.attribute<f64>(8882), 0.0015);
    tStatus2 s;
    for (u32 k = 0; k < 2; ++k) tAOTask::channelAttribute<u32>(t.channel(k), 6202).setValue(1, s);
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0);
    EXPECT_EQ(t.attribute<u64>(8971).getCurrentValue(), 256u);
    const auto* stream =
        t.manager.record<nQVLMSRL100::tBufferOutputStreamUserModeSettings>(t.d().userModeStreamSettings().getPrimitiveID());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->sleepTime, 1u);
    EXPECT_EQ(stream->onboardMemoryOnly, 1u);
    EXPECT_EQ(t.attribute<i32>(8881).getCurrentValue(), 12547);
    // With onboard memory only, field 8 is 2 * 256 = 512, the samples in the buffer, and not the 2
    // * 1000 that finite timing gives in the other stream tasks.
    EXPECT_EQ(t.manager.record<nQVTNR100::tAOFIFOSettings>(t.d().fifoSettings().getPrimitiveID())->value8, 512u);
  }
  {  // continuous: field 8 all bits set
    tAOTask t("PCI-7432T");
    t.addChannels(1);
    makeBuffered(t, 4000, 10204);
    // Overrides the finite mode that makeBuffered has just set, so it has to come after that call.
    tAOTask::userSets<i32>(t.timing<i32>(4864), 10123);
    tStatus2 s;
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0);
    // A continuous task has no last sample, and all bits set stands for that in place of a count.
    EXPECT_EQ(t.manager.record<nQVTNR100::tAOFIFOSettings>(t.d().fifoSettings().getPrimitiveID())->value8, ~u64{0});
  }
  {  // a board without FIFO: 8971 is 0
    // This board has no FIFO to divide among the two channels; the commit must still succeed and
    // give 0.
    tAOTask t("PCI-7566T");
    t.addChannels(2);
    tStatus2 s;
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0);
    EXPECT_EQ(t.attribute<u64>(8971).getCurrentValue(), 0u);
  }
}

TEST(AODeviceCommit, TheWaitForTheNextSampleClockComesWithTheUnbufferedTaskAndGoesWithIt) {
  tAOTask t("PCI-7432T", 0);
  t.addChannels(1);
  tAOTask::userSets<i32>(t.timing<i32>(4935), 10388);  // sample clock without buffer
  tStatus2 s;
  t.verifyAndCommit(s);
  ASSERT_EQ(s.getCode(), 0) << s.getFile() << ":" << s.getLine();
  nQVTNX100::tWaitForNextSampleClockExpert* wait = t.d().getWaitForNextSampleClockExpert();
  ASSERT_NE(wait, nullptr);
  // Kind 0 would choose memory mapping for an on-demand task. Waiting for a sample clock needs the
  // shared writer, so the mapping stays off here.
  EXPECT_EQ(t.d().getMemoryMapping(), 0u);  // kind 0, but no memory mapping without buffer
  const u32 writer = t.d().dacWriterSettings().getPrimitiveID();
  const auto* record = t.manager.record<nQVTNR100::tAODACWriterSettings>(writer);
  ASSERT_NE(record, nullptr);
  // The reverse of the on-demand record: the writer does not write at once, field 3 is set, and
  // field 4 names the timing primitive instead of having all bits set.
  EXPECT_EQ(record->value1, 0u);
  EXPECT_EQ(record->value3, 1u);
  EXPECT_EQ(record->value4, t.d().getTimingExpert()->getRuntimePrimitiveID());
  t.verifyAndCommit(s);
  ASSERT_EQ(s.getCode(), 0);
  // A second commit keeps the same wait expert, so a pointer to it stays valid while the timing
  // does not change.
  EXPECT_EQ(t.d().getWaitForNextSampleClockExpert(), wait);

  // Back on demand, the wait expert is dropped, and a pointer kept from before must not be used
  // any more.
  tAOTask::userSets<i32>(t.timing<i32>(4935), 10390);
  t.verifyAndCommit(s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.d().getWaitForNextSampleClockExpert(), nullptr);
  // Memory mapping now (kind 0): the writer is withdrawn; its field 3 is never set back.
  EXPECT_FALSE(t.manager.holds(writer));
  // Reads the expert's own settings, since the manager no longer holds a record for this writer.
  EXPECT_EQ(t.d().dacWriterSettings().getSettings().value3, 1u);
}

TEST(AODeviceControls, TheFourListsOfAStreamTaskAndOfADMATask) {
  // One buffered task for each mechanism. The four lists differ only in the part that moves the
  // data: the DMA operations in one case, the two stream primitives in the other.
  for (i32 mechanism : {10204, 10054}) {
    tAOTask t("PCI-7432T");
    t.addChannels(2);
    makeBuffered(t, 4000, mechanism);
    tStatus2 s;
    t.verifyAndCommit(s);
    ASSERT_EQ(s.getCode(), 0) << mechanism;
    tDeprecatedAODeviceExpert& d = t.d();
    const u32 fifo = d.fifoSettings().getPrimitiveID();
    const u32 user = d.userModeStreamSettings().getPrimitiveID();
    const u32 kernel = d.kernelModeStreamSettings().getPrimitiveID();
    const u32 dac0 = t.channel(0).dacSettings().getPrimitiveID();
    const u32 dac1 = t.channel(1).dacSettings().getPrimitiveID();
    const u32 timing = d.getTimingExpert()->getRuntimePrimitiveID();
    // Asks the timing expert for its own operations, so the test pins down where they stand in the
    // device's list and not what they are.
    auto timingOf = [&](void (nQVTNX100::tAOTimingExpert::*c)(nQVMEL200::tControlOperationCollector&, tStatus2&)) {
      nRouteTest::tRecordingCollector collector;
      tStatus2 st;
      (d.getTimingExpert()->*c)(collector, st);
      return collector.items;
    };
    // The numbers are the control codes used throughout this test: 1 commit, 2 start, 3 stop and 4
    // uncommit. Any other code gives an empty list.
    auto dmaOfCode = [&](u32 code) {
      nRouteTest::tRecordingCollector collector;
      tStatus2 st;
      auto& dma = *d.getDMAExpert();
      if (code == 1) dma.addCommitControlOperations(collector, st);
      if (code == 2) dma.addStartControlOperations(collector, st);
      if (code == 3) dma.addStopControlOperations(collector, st);
      if (code == 4) dma.addUncommitControlOperations(collector, st);
      return collector.items;
    };
    // Joins the parts in order; empty ones drop out, so one expected list serves both mechanisms.
    auto cat = [](std::vector<std::vector<tControlOperation>> parts) {
      std::vector<tControlOperation> all;
      for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
      return all;
    };
    const bool stream = mechanism == 10204;
    using V = std::vector<tControlOperation>;
    // The user-mode primitive comes before the kernel-mode one in all four lists; this pair is not
    // reversed for stop and uncommit.
    auto streams = [&](u32 code) { return stream ? V{{user, code}, {kernel, code}} : V{}; };
    auto dmaPart = [&](u32 code) { return stream ? V{} : dmaOfCode(code); };
    // If the DMA expert added nothing, the comparisons below would pass without proving where its
    // part belongs.
    EXPECT_FALSE(dmaOfCode(1).empty() && !stream);
    ASSERT_TRUE(d.getTimingExpert()->isRegistered());

    // The commit works from the data source to the clock: transfer, DACs, FIFO and last the
    // timing.
    EXPECT_EQ(collect(t, &tDeprecatedAODeviceExpert::addCommitControlOperations),
              cat({dmaPart(1), streams(1), {{dac0, 1}, {dac1, 1}, {fifo, 1}},
                   timingOf(&nQVTNX100::tAOTimingExpert::addCommitControlOperations)}))
        << mechanism;
    // Timing starts last, so samples are clocked out only once the transfer and the FIFO are
    // running. The DACs have no start operation.
    EXPECT_EQ(collect(t, &tDeprecatedAODeviceExpert::addStartControlOperations),
              cat({dmaPart(2), streams(2), {{fifo, 2}, {timing, 2}}}))
        << mechanism;
    // The clock stops first, before the FIFO and the transfer that feed it are taken away.
    EXPECT_EQ(collect(t, &tDeprecatedAODeviceExpert::addStopControlOperations),
              cat({{{timing, 3}, {fifo, 3}}, dmaPart(3), streams(3)}))
        << mechanism;
    // Undoes the commit from the timing back to the transfer, while ao0 still comes before ao1.
    EXPECT_EQ(collect(t, &tDeprecatedAODeviceExpert::addUncommitControlOperations),
              cat({timingOf(&nQVTNX100::tAOTimingExpert::addUncommitControlOperations), {{fifo, 4}},
                   {{dac0, 4}, {dac1, 4}}, dmaPart(4), streams(4)}))
        << mechanism;
  }
}

TEST(AODevicePaths, ASinglePointFIFOTaskUsesTheFIFORecord) {
  tAOTask t("PCI-7432T");
  t.addChannels(2);
  tStatus2 s;
  // Only prepared, not committed: this path is set up by the direct call below, which publishes
  // the records itself.
  t.expert->prepare(s);
  const nQVMRL100::tEnvironmentID kernel(2, 0, s), user(1, 0, s);
  t.d().configureSinglePointFIFOOutput(kernel, user, s);
  ASSERT_EQ(s.getCode(), 0);
  tDeprecatedAODeviceExpert& d = t.d();
  const u32 fifoID = d.fifoSettings().getPrimitiveID();
  const auto* fifo = t.manager.record<nQVTNR100::tAOFIFOSettings>(fifoID);
  ASSERT_NE(fifo, nullptr);
  EXPECT_EQ(fifo->value1, 2048u);
  EXPECT_EQ(fifo->value2, 0);
  // Field 3 tells the sources of the FIFO apart: 0 for DMA, 1 for the stream and 2 for single
  // points.
  EXPECT_EQ(fifo->value3, 2);
  EXPECT_EQ(fifo->value4, 0u);
  EXPECT_EQ(fifo->dacNumbers, (nQVPAL100::tVector<u32>{0, 1}));
  // The samples go straight into the FIFO primitive, so the terminal and both channels name it,
  // and no DAC writer record is published.
  EXPECT_EQ(d.terminal().getPrimitiveID(), fifoID);
  EXPECT_EQ(d.terminal().isMaskingEnabled(), 0u);
  EXPECT_NE(d.getWaitForNextSampleClockExpert(), nullptr);
  EXPECT_FALSE(t.manager.holds(d.dacWriterSettings().getPrimitiveID()));
  for (u32 k = 0; k < 2; ++k) {
    EXPECT_TRUE(t.manager.holds(t.channel(k).dacSettings().getPrimitiveID()));
    expectPlace(t.channel(k), fifoID, 2 * k, "single-point FIFO");
  }
}

namespace {
// A manager of the task's runtime with the kind of manager a task chooses.
class tKindManager final : public nQVMRU220::tPrimitiveSettingsManager {
 public:
  // Kind 1 is set in the constructor, so the device expert finds it from the start and chooses the
  // shared DAC writer.
  explicit tKindManager(nQVMRL110::iRuntime& runtime) : tPrimitiveSettingsManager(runtime) { setManagerKind(1); }
};

// The committed task in its runtime: reserved and committed, its commit operations sent; end()
// sends the uncommit operations and takes the runtime down.
struct tRun {
  tRun(tDeprecatedAODeviceExpert& d, nQVMRU220::tPrimitiveSettingsManager& m, nQVMRL110::iRuntime& r, tStatus2& s)
      : manager(m), runtime(r) {
    // All three lists are collected up front, while the expert is in its committed state. The
    // runtime must be reserved and committed before the commit operations are sent, as they
    // address supervisors in it.
    d.addCommitControlOperations(commit, s);
    d.addStopControlOperations(stop, s);
    d.addUncommitControlOperations(uncommit, s);
    runtime.reserve(s);
    runtime.commit(s);
    send(commit, s);
  }
  void send(const nRouteTest::tRecordingCollector& list, tStatus2& s) {
    // Sends the operations in the order of the list, one at a time, and goes on to the next even
    // when the status already holds an error.
    for (const tControlOperation& op : list.items) manager.sendControl(op, nullptr, nullptr, s);
  }
  void end(tStatus2& s) {
    // The reverse of the constructor: first the operations, then the runtime. Stop is not part of
    // it, so a test has to send `stop` itself before calling end().
    send(uncommit, s);
    runtime.uncommit(s);
    runtime.unreserve(s);
  }
  // Both are references, so a run must not outlive the task that owns the manager and the runtime.
  nQVMRU220::tPrimitiveSettingsManager& manager;
  nQVMRL110::iRuntime& runtime;
  nRouteTest::tRecordingCollector commit, stop, uncommit;
};

// Initialized, with ao0 and ao1 at output limits of ±10 V, verified and committed.
template <class M>
bool committedTwoChannelTask(tAODeviceOn<M>& t, tStatus2& s) {
  // A task without an expert returns false here, so that the caller's ASSERT_TRUE ends the test
  // before anything is dereferenced.
  if (!t.expert) return false;
  t.initialize(s);
  for (auto [physical, name] : {std::pair{u"ao0", u"Dev1/ao0"}, {u"ao1", u"Dev1/ao1"}}) {
    // Owns the configuration that its iterator points into, so it has to stay alive until
    // createChannelExpert returns.
    tChannelPlace place(physical);
    auto* channel = nQVORB100::castTo<tAOChannelExpert>(
        t.expert->createChannelExpert(nQVTVXS100::tCaseInsensitiveBasicString(name), place.iterator, s));
    if (!channel) return false;
    tAOTask::channelAttribute<f64>(*channel, 4487).setUserDesiredValue(-10.0, s);
    tAOTask::channelAttribute<f64>(*channel, 4486).setUserDesiredValue(10.0, s);
  }
  t.expert->prepare(s);
  t.expert->commit(s);
  // Any code other than 0 counts as failure, including a positive one that would only be a
  // warning.
  return s.getCode() == 0;
}
}  // namespace

TEST(AODeviceRun, AnOnDemandTaskWritesThroughTheDACWriterSupervisorToTheBoardsDACs) {
  tAODeviceOn<tKindManager> t("PCI-7432T");
  tStatus2 s;
  ASSERT_TRUE(committedTwoChannelTask(t, s)) << s.getCode() << " " << s.getFile() << ":" << s.getLine();
  auto& d = t.delegate();
  tRun run(d, t.manager, *t.task.runtime, s);
  nQVMRL110::iRuntime& runtime = *t.task.runtime;
  ASSERT_EQ(s.getCode(), 0) << s.getFile() << ":" << s.getLine();

  // The supervisor is found by the ID of the expert's record, which ties the settings that were
  // published to the object that carries them out in the runtime.
  auto* writer = nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(
      runtime.getPrimitiveSupervisor(d.dacWriterSettings().getPrimitiveID(), s));
  ASSERT_NE(writer, nullptr);
  nQVMSRL100::iOutputStream* stream = writer->getStream(s);
  ASSERT_NE(stream, nullptr);
  // The concrete class is needed only to read back what the record delivered; the writing goes
  // through the stream.
  auto* received = nQVORB100::castTo<nQVTNR100::tBaseAODACWriterSupervisor>(writer);
  ASSERT_NE(received, nullptr);
  EXPECT_TRUE(received->writesAtOnce());
  EXPECT_EQ(received->getDACPrimitives(), (nQVPAL100::tVector<u32>{d.getChannelExperts()[0]->dacSettings().getPrimitiveID(),
                                                                  d.getChannelExperts()[1]->dacSettings().getPrimitiveID()}));
  EXPECT_EQ(received->getField4(), 0xFFFFFFFFu);
  const nTarnEmu::tBoardModel& model = t.emulated->model();
  // Turns volts into the code the DAC expects. With 16 bits and 10 V full scale `half` is 32768,
  // so 5 V gives 16384 (0x4000) and -2.5 V gives -8192, which is 0xE000 as u16. Offset binary adds
  // `half`. The voltage must stay below +full scale, because 32768 no longer fits two's
  // complement.
  auto code = [&](f64 volts) {
    const i64 half = i64{1} << (model.dacBits - 1);
    i64 c = std::llround(volts / model.aoFullScale * static_cast<f64>(half));
    if (model.dacCoding == nTarnEmu::tDACCoding::kOffsetBinary) c += half;
    return static_cast<u16>(c);
  };
  const u16 codes[] = {code(5.0), code(-2.5)};
  EXPECT_EQ(stream->write(2, 2, codes, nullptr, s), 2u);
  ASSERT_EQ(s.getCode(), 0) << s.getFile() << ":" << s.getLine();
  // One step of the DAC, the full span divided by the number of codes: 20 V / 65536 is about 0.3
  // mV. Rounding to a code cannot miss the voltage by more than that.
  const f64 lsb = 2 * model.aoFullScale / static_cast<f64>(1u << model.dacBits);
  EXPECT_NEAR(t.emulated->aoVoltage(0), 5.0, lsb);
  EXPECT_NEAR(t.emulated->aoVoltage(1), -2.5, lsb);
  // The count is in samples and has to be a multiple of the two channels. One sample is refused as
  // a whole, and nothing is reported as written.
  EXPECT_EQ(stream->write(1, 2, codes, nullptr, s), 0u);  // half an aggregate
  EXPECT_EQ(s.getCode(), -50003);

  // `s` holds -50003 from the refused write, so stopping and ending each get a status of their
  // own.
  tStatus2 down;
  run.send(run.stop, down);
  // The same write that succeeded before is refused once the stop operations have been sent,
  // although the stream pointer is still there.
  EXPECT_EQ(stream->write(2, 2, codes, nullptr, down), 0u);
  EXPECT_EQ(down.getCode(), -50150);
  tStatus2 end;
  run.end(end);
  EXPECT_EQ(end.getCode(), 0);
}

namespace {
class tMemoryMappingManager final : public nQVMRU220::tPrimitiveSettingsManager {
 public:
  // Kind 0 is what makes the device expert give each channel its own memory-mapped writer.
  explicit tMemoryMappingManager(nQVMRL110::iRuntime& runtime) : tPrimitiveSettingsManager(runtime) {
    setManagerKind(0);
  }
};
}  // namespace

TEST(AODeviceRun, WithManagerKindZeroEachChannelWritesThroughItsMemoryMappedSupervisor) {
  tAODeviceOn<tMemoryMappingManager> t("PCI-7432T");
  tStatus2 s;
  ASSERT_TRUE(committedTwoChannelTask(t, s)) << s.getCode() << " " << s.getFile() << ":" << s.getLine();
  auto& d = t.delegate();
  EXPECT_EQ(d.getMemoryMapping(), 1u);
  tTerminals terminals;
  u32 provided = 0;
  d.getTerminals(terminals, provided, s);
  // Without a shared writer the device hands out the terminals of its channels, in channel order,
  // instead of its own.
  EXPECT_EQ(terminals.items, (std::vector<const nQVMSEL200::tTerminal*>{&d.getChannelExperts()[0]->terminal(),
                                                                      &d.getChannelExperts()[1]->terminal()}));
  tRun run(d, t.manager, *t.task.runtime, s);
  nQVMRL110::iRuntime& runtime = *t.task.runtime;
  ASSERT_EQ(s.getCode(), 0) << s.getFile() << ":" << s.getLine();
  EXPECT_EQ(runtime.getPrimitiveSupervisor(d.dacWriterSettings().getPrimitiveID(), s), nullptr);
  // The lookup of the absent writer was meant to find nothing; whatever it left in `s` must not
  // reach the check after the loop.
  s.clear();

  // 0x4000 is 16384 of 32768 steps, so half of 10 V; 0xE000 is -8192 as a signed number, a quarter
  // of it below zero.
  const u16 codes[] = {0x4000, 0xE000};  // 5 V and -2.5 V in two's complement
  for (u32 k = 0; k < 2; ++k) {
    auto* writer = nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(
        runtime.getPrimitiveSupervisor(d.getChannelExperts()[k]->memoryMappedSettings().getPrimitiveID(), s));
    ASSERT_NE(writer, nullptr) << k;
    nQVMSRL100::iOutputStream* stream = writer->getStream(s);
    ASSERT_NE(stream, nullptr);
    auto* supervisor = nQVORB100::castTo<
        nQVTNR100::tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>>(writer);
    ASSERT_NE(supervisor, nullptr);
    // Each stream carries a single channel, so one sample is a whole aggregate here, and `codes +
    // k` picks the one for this channel.
    EXPECT_EQ(stream->write(1, 1, codes + k, nullptr, s), 1u);
    // The DAC the channel's record names.
    EXPECT_EQ(t.emulated->dacCode(supervisor->getSettings().dacNumber), codes[k]) << k;
  }
  EXPECT_EQ(s.getCode(), 0) << s.getFile() << ":" << s.getLine();
  tStatus2 end;
  // Stop and teardown share one status, so the last check covers both.
  run.send(run.stop, end);
  run.end(end);
  EXPECT_EQ(end.getCode(), 0) << end.getFile() << ":" << end.getLine();
}
