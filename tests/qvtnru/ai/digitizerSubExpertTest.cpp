// The AI digitizer sub-expert: construction, channels in scan order, protocol chains, the scan list
// and its published records, trigger-source checks, scan size, sample times and running changes.
#include "qvtnru/ai/tAIDigitizerSubExpert.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"
#include "framework/scanning/tSynchronousScanningMaster.h"
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"
#include "tests/helpers/tFakeStoreObject.h"
#include "tests/qvtnru/ai/aiSubExpertTestSupport.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using namespace nAITest;
using nQVTNX100::tAIChannelExpert;
using nQVTNX100::tAIDigitizerSubExpert;
using tEntry = nQVTNR100::tAIScanningFrontEndSettings::tChannelEntry;
using tName = nQVMEL200::tAttribute<tCaseInsensitiveBasicString>;

namespace {
// The fake storage answers with this GUID, so a record that carries it shows that construction
// read the device from the storage.
const nQVORB100::tGUID kDeviceGUID{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

// Widens byte by byte, which is right for plain ASCII names such as "ai0" and for nothing wider.
std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A digitizer of one board in a task, built as the device expert builds it.
struct tDigitizerTask {
  // The storage gets its GUID before build runs, because the digitizer asks for it while it is
  // being constructed.
  explicit tDigitizerTask(const nQVTNR100::tBoardDescriptor* board) {
    storage.objectGUID = kDeviceGUID;
    storage.guidResult = 0;
    build(board);
  }
  // Members die in reverse order of declaration, so without this the digitizer would outlive the
  // shared block, the trigger record and the result declared after it. Resetting it here ends it
  // while everything it was given is still alive.
  ~tDigitizerTask() { digitizer.reset(); }

  // Can be called again after a test has changed the storage's answers. The new digitizer is
  // constructed before the assignment destroys the old one, so both exist on the same task manager
  // for a moment. The status starts clean, and channels of the old digitizer are gone afterwards.
  void build(const nQVTNR100::tBoardDescriptor* board) {
    status = tStatus2();
    digitizer = std::make_unique<tAIDigitizerSubExpert>(&task.manager, nPRD::tPrdRef<nPRD::IprdObject>(&storage), board,
                                                        &device, status);
  }
  // An empty physical name is passed on as a null pointer, which is how a test asks for a channel
  // without one. The wide temporary lives until configure returns. Errors go into the task's
  // status, and the new expert comes back, or null on failure.
  tAIChannelExpert* add(const std::string& name, const std::string& physical,
                        nQVMEL200::iChannelExpert* next = nullptr) {
    nQVMEL200::tPhysicalChannelConfiguration configuration;
    configure(configuration, physical.empty() ? nullptr : wide(physical).c_str(), u"Dev1");
    return digitizer->createChannelExpert(tCaseInsensitiveBasicString(wide(name)), configuration, &retriever, next,
                                          status);
  }
  // Channels c0, c1, ... on the physical channels given.
  void addChannels(const std::vector<std::string>& physical) {
    // The number comes from the current channel count, so a second call continues the names: after
    // c0 and c1 the next channel is c2. A channel that fails to join leaves the count alone, and
    // its name is tried again.
    for (const std::string& p : physical) add("c" + std::to_string(digitizer->getChannelCount()), p);
  }
  // Each pass starts with an empty trigger record and a pointer to it. The digitizer may change
  // that pointer: it is null afterwards when no analog trigger source is in use. The shared block
  // is not reset, so it carries over from one pass to the next.
  void buildScanList(tName* start = nullptr, tName* reference = nullptr, tName* pause = nullptr) {
    record = nQVTNX100::tAnalogTriggerSourceRecord();
    trigger = &record;
    digitizer->buildScanList(shared, start, reference, pause, trigger, result, status);
  }
  const nQVTNR100::tAIScanningFrontEndSettings& frontEnd() { return digitizer->getFrontEndSettingsManager().getSettings(); }
  // Finds the object on the runtime side that receives the front-end record, so tests can compare
  // what was sent with what arrived. The local status keeps a failed lookup out of the task's own
  // status.
  nQVTNR100::tBaseAIScanningFrontEndSupervisor* frontEndSupervisor() {
    tStatus2 lookup;
    return nQVORB100::castTo<nQVTNR100::tBaseAIScanningFrontEndSupervisor>(task.runtime->getPrimitiveSupervisor(
        digitizer->getFrontEndSettingsManager().getPrimitiveID(), lookup));
  }
  // The index is a position in the current list, which must be below the channel count. Preparing
  // the protocols can reorder the list, so the same index may name another channel afterwards.
  tAIChannelExpert& channel(u32 i) { return *digitizer->getChannelList()[i]; }
  std::vector<std::string> order() {
    std::vector<std::string> names;
    for (tAIChannelExpert* c : digitizer->getChannelList()) names.push_back(text(c->getName()));
    return names;
  }

  // Declared first and so destroyed last: the digitizer holds a pointer to this task's manager.
  nTestSupport::tTaskRuntime task;
  // The device storage: its GUID and the device flag.
  nTestSupport::tFakeStoreObject storage{0, 0};
  const tCaseInsensitiveBasicString device{u"Dev1"};
  nQVTNX100::tDummyAICalibrationDataRetriever retriever;
  // Shared by the helper calls and cleared only by build, so an error stays visible to the later
  // checks of a test.
  tStatus2 status;
  std::unique_ptr<tAIDigitizerSubExpert> digitizer;
  nQVTNX100::tAISharedSettingsBlock shared;
  nQVTNX100::tAnalogTriggerSourceRecord record;
  nQVTNX100::tAnalogTriggerSourceRecord* trigger = nullptr;
  nQVTNX100::tScanListResult result;
};
}  // namespace

namespace {
// A record read back from the wire form of `record`.
template <class R>
void readBack(const R& record, R& copy, tStatus2& status) {
  // The reader works on the writer's buffer, so the writer has to stay alive until the copy has
  // been read. One status covers both directions.
  nQVORB100::tBufferObjectWriter writer;
  record.writeExternal(writer, status);
  nQVORB100::tBufferObjectReader reader(writer.data(), writer.size());
  copy.readExternal(reader, status);
}

// Lists physical names in alternating runs of ai0 and ai1 whose lengths cycle through `runs`, cut
// off at `total`. With total 6 and runs {3, 2} the result is ai0 ai0 ai0 ai1 ai1 ai0. `runs` must
// hold at least one length above zero, or the loop cannot finish.
std::vector<std::string> physicalRuns(u32 total, std::vector<u32> runs) {
  std::vector<std::string> out;
  for (u32 k = 0; out.size() < total; ++k)
    for (u32 i = 0; i < runs[k % runs.size()] && out.size() < total; ++i) out.push_back(k % 2 ? "ai1" : "ai0");
  return out;
}
}  // namespace

TEST(AIDigitizer, ConstructionConfiguresTheMasterAndRegistersBothRecords) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  ASSERT_EQ(t.status.getCode(), 0);
  // Construction must give back each reference it takes on the storage, so the count is zero
  // again.
  EXPECT_EQ(t.storage.refs, 0u);
  const nQVSCI100::tSynchronousScanningMaster* master = t.digitizer->getScanningMaster();
  ASSERT_NE(master, nullptr);
  EXPECT_TRUE(master->isInitialized());
  EXPECT_EQ(master->getDevice(), kDeviceGUID);
  EXPECT_EQ(master->getAccessoryAdvanceOutputTermID(), 6381u);
  EXPECT_EQ(master->getAccessoryAdvancePulsePolarityID(), 6382u);
  using M = nQVSCI100::tSynchronousScanningMaster;
  // One row for each mode and one column for each pin, in the numeric order of ePin, because the
  // loop casts its index to the pin type.
  const char* pins[3][3] = {{"AIHoldComplete", "PFI7", "PFI7"},
                            {"_qubxPxiTrig0", "_qubxPxiTrig1", "_qubxPxiTrig1"},
                            {"AIHoldComplete", "_qubxPxiTrig1", "_qubxPxiTrig1"}};
  for (i32 mode = 0; mode < 3; ++mode)
    for (u32 pin = 0; pin < 3; ++pin) EXPECT_EQ(text(master->getPinName(mode, M::ePin(pin))), pins[mode][pin]);

  auto& frontEnd = t.digitizer->getFrontEndSettingsManager();
  auto& adc = t.digitizer->getADCSettingsManager();
  EXPECT_TRUE(t.task.manager.holdsPrimitiveID(frontEnd.getPrimitiveID()));
  EXPECT_TRUE(t.task.manager.holdsPrimitiveID(adc.getPrimitiveID()));
  EXPECT_NE(frontEnd.getPrimitiveID(), adc.getPrimitiveID());
  EXPECT_EQ(frontEnd.getSettings().identifier.getDevice(), kDeviceGUID);
  EXPECT_STREQ(frontEnd.getSettings().identifier.getKindName().c_str(), "AIScanningFrontEnd");
  EXPECT_STREQ(adc.getSettings().identifier.getKindName().c_str(), "AIADC");
  EXPECT_EQ(adc.getSettings().identifier.getInstance(), 0u);
  EXPECT_EQ(t.digitizer->getDeviceFlag(), 0u);
  // Holding a primitive ID is not yet registration: the front-end record registers only with a
  // scan list that was built successfully.
  EXPECT_FALSE(frontEnd.isRegistered());

  // Any non-zero answer counts as set: the storage says 7 and the flag reads 1. The flag is
  // fetched during construction, so the digitizer has to be built again to see it.
  t.storage.answer(0, 7);
  t.build(catalogueBoard("PCI-7566T"));
  EXPECT_EQ(t.digitizer->getDeviceFlag(), 1u);
}

TEST(AIDigitizer, AStorageThatCannotAnswerStopsConstruction) {
  // Each row gives the result of the GUID query, the result of the flag query and the expected
  // status. "Not found" is turned into -50401 for either query, while another failure such as
  // kE_FAIL passes through unchanged.
  struct tCase {
    nPRD::HRESULT guid;
    nPRD::HRESULT flag;
    i32 code;
  } cases[] = {{nPRD::kE_NOTFOUND, 0, -50401}, {nPRD::kE_FAIL, 0, nPRD::kE_FAIL}, {0, nPRD::kE_NOTFOUND, -50401}};
  for (const tCase& c : cases) {
    // The helper first builds with working answers. The failing ones are set afterwards and take
    // effect in the second build, which also clears the status.
    tDigitizerTask t(catalogueBoard("PCI-7566T"));
    t.storage.guidResult = c.guid;
    t.storage.answer(c.flag, 0);
    t.build(catalogueBoard("PCI-7566T"));
    EXPECT_EQ(t.status.getCode(), c.code);
    // The master is made all the same, and never initialized.
    ASSERT_NE(t.digitizer->getScanningMaster(), nullptr);
    EXPECT_FALSE(t.digitizer->getScanningMaster()->isInitialized());
    EXPECT_EQ(t.storage.refs, 0u);
  }
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  tStatus2 status;
  // With no storage object at all the failure is a different one, -50004. A separate status is
  // used because this digitizer lives beside the one in the helper.
  tAIDigitizerSubExpert without(&t.task.manager, nPRD::tPrdRef<nPRD::IprdObject>(), catalogueBoard("PCI-7566T"),
                                &t.device, status);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST(AIDigitizer, ChannelsJoinTheListInOrderAndTheNextExpertLearnsItsParent) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  nAITest::tChannel next;
  tAIChannelExpert* first = t.add("a", "ai0", &next);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(next.getParentExpert(), static_cast<nQVMEL200::iChannelExpert*>(first));
  // The first channel is the template of every later one: its transfer settings carry over.
  tStatus2 set;
  auto* transfer = static_cast<nQVMEL200::tAttribute<u32>*>(first->getAttribute(6284, set));
  // Flips whatever the attribute holds now, so a match on the second channel can only come from
  // the first channel and not from a default.
  const u32 flipped = transfer->getCurrentValue() == 0 ? 1 : 0;
  transfer->setValue(flipped, set);
  // Front-end kind 1: the same physical channel twice.
  tAIChannelExpert* second = t.add("b", "ai0");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<nQVMEL200::tAttribute<u32>*>(second->getAttribute(6284, set))->getCurrentValue(), flipped);
  EXPECT_EQ(t.order(), (std::vector<std::string>{"a", "b"}));
  // A channel without a physical name is refused, and the list keeps its two channels.
  EXPECT_EQ(t.add("c", ""), nullptr);
  EXPECT_EQ(t.status.getCode(), -50004);
  EXPECT_EQ(t.digitizer->getChannelCount(), 2u);
  // Names compare without regard to case, so "A" removes the channel added as "a".
  EXPECT_TRUE(t.digitizer->removeChannelExpert(tCaseInsensitiveBasicString(u"A")));
  EXPECT_EQ(t.order(), (std::vector<std::string>{"b"}));
}

TEST(AIDigitizer, OnFrontEndKindZeroAPhysicalChannelJoinsOnce) {
  tFixtureBoard fixture("PCI-7566T");
  // Changed before the task is built from the fixture. The fixture is declared first, so the board
  // outlives the digitizer that points to it.
  fixture.frontEnd.kind = 0;
  tDigitizerTask t(&fixture.board);
  ASSERT_NE(t.add("first", "ai3"), nullptr);
  // The duplicate is found although the case differs: "AI3" and "ai3" are one physical channel.
  EXPECT_EQ(t.add("second", "AI3"), nullptr);
  EXPECT_EQ(t.status.getCode(), -200072);
  // The line number pins the exact place that raised the error, since a code alone could come from
  // several.
  EXPECT_EQ(t.status.getLine(), 652);
  const std::vector<std::string> found = items(t.status);
  // The items come in a fixed order: the channel already in the list, the refused one, the
  // physical name as the second caller wrote it, and a closing item 1.
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].substr(0, 2), "0=");
  EXPECT_NE(found[0].find("first"), std::string::npos);
  EXPECT_NE(found[1].find("second"), std::string::npos);
  EXPECT_EQ(found[1].substr(0, 3), "31=");
  EXPECT_NE(found[2].find("AI3"), std::string::npos);
  EXPECT_EQ(found[2].substr(0, 4), "108=");
  EXPECT_EQ(found[3].substr(0, 2), "1=");
  EXPECT_EQ(t.digitizer->getChannelCount(), 1u);
}

TEST(AIDigitizer, SixteenChannelsGiveSixteenEntriesTheLastMarked) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  std::vector<std::string> physical;
  for (u32 i = 0; i < 16; ++i) physical.push_back("ai" + std::to_string(i));
  t.addChannels(physical);
  t.buildScanList();
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.result.channelCount, 16u);
  EXPECT_EQ(t.result.channelsPerEntry, 1u);
  EXPECT_EQ(t.result.accessory.mode, 0u);
  // No trigger attribute was passed, so the pass clears the pointer that the helper had aimed at
  // its record.
  EXPECT_EQ(t.trigger, nullptr);
  ASSERT_EQ(t.frontEnd().scanList.size(), 16u);
  for (u32 i = 0; i < 16; ++i) {
    // value1 marks the end of the list: 1 on entry 15 and 0 on the fifteen before it.
    EXPECT_EQ(t.frontEnd().scanList[i]->value1, i == 15 ? 1u : 0u) << i;
    EXPECT_EQ(t.frontEnd().scanList[i]->value6,
              i32(catalogueBoard("PCI-7566T")->channels->aiChannels[i]->positiveInputCode))
        << i;
  }
}

TEST(AIDigitizer, LongListsAreGroupedByTheGreatestCommonRun) {
  // The front end takes at most 512 entries, so equal neighbours share one. Runs of 32 turn 1024
  // channels into 32 entries; runs of 32 and 16 have the common divisor 16 and give 64. Runs of 3
  // and 2 share only 1, which leaves 1024 entries, and 600 single channels stay 600: both are too
  // many.
  struct tCase {
    u32 channels;
    std::vector<u32> runs;
    u32 perEntry;  // 0: too many entries
  } cases[] = {{1024, {32}, 32}, {1024, {32, 16}, 16}, {1024, {3, 2}, 0}, {600, {1}, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.channels);
    SCOPED_TRACE(c.runs[0]);
    tDigitizerTask t(catalogueBoard("PCI-7566T"));
    t.addChannels(physicalRuns(c.channels, c.runs));
    ASSERT_EQ(t.status.getCode(), 0);
    t.buildScanList();
    if (c.perEntry == 0) {
      EXPECT_EQ(t.status.getCode(), -200168);
      EXPECT_EQ(t.status.getLine(), 1182);
      // The error reports the number of channels asked for and the limit of 512.
      EXPECT_EQ(items(t.status), (std::vector<std::string>{"67=u32 " + std::to_string(c.channels), "68=u32 512"}));
      // A refused list must not be published, so the front end stays unregistered.
      EXPECT_FALSE(t.digitizer->getFrontEndSettingsManager().isRegistered());
      continue;
    }
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.result.channelsPerEntry, c.perEntry);
    const auto& list = t.frontEnd().scanList;
    ASSERT_EQ(list.size(), c.channels / c.perEntry);
    // Entry k stands for channels k*n to k*n+n-1: its codes are those of channel k*n.
    for (u32 k = 0; k < list.size(); ++k) {
      const std::string physical = physicalRuns(c.channels, c.runs)[k * c.perEntry];
      const nQVTNR100::tChannelDescriptor* d = catalogueBoard("PCI-7566T")->channels->aiChannels[physical == "ai0" ? 0 : 1];
      EXPECT_EQ(list[k]->value6, i32(d->positiveInputCode)) << k;
      EXPECT_EQ(list[k]->value1, k + 1 == list.size() ? 1u : 0u);
    }
  }
}

TEST(AIDigitizer, ThePublishedFrontEndRecordHoldsTheEntriesAndTheMinimumPeriod) {
  struct tCase {
    const char* model;
    u32 period;
  } cases[] = {{"PCI-7566T", 5000}, {"PCI-7351T", 1000}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.model);
    tDigitizerTask t(catalogueBoard(c.model));
    t.addChannels({"ai0", "ai1"});
    t.buildScanList();
    ASSERT_EQ(t.status.getCode(), 0);
    // The values are compared on a copy that went through the wire form, so a field lost or
    // swapped in writing or reading shows up here too.
    nQVTNR100::tAIScanningFrontEndSettings copy;
    tStatus2 wire;
    readBack(t.frontEnd(), copy, wire);
    ASSERT_EQ(wire.getCode(), 0);
    EXPECT_EQ(copy.intervalNanoseconds, c.period);
    ASSERT_EQ(copy.scanList.size(), 2u);
    for (u32 i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      // The expected values are not written out. Each channel describes itself once more, and the
      // published entry has to match that description field by field. The shared block is new for
      // each channel, so nothing gathered from the other one can influence it.
      nQVTNX100::tAIChannelScanDescription d{};
      nQVTNX100::tAISharedSettingsBlock block;
      u32 first = 1;
      u32 any6146 = 0;
      tCaseInsensitiveBasicString input;
      const nQVTNX100::tExcitationRecord* excitation = &nQVTNX100::kDefaultExcitationRecord;
      const nQVTNX100::tSharedChannelSettings settings{&first, &block.anySet6177, &block.reference6177,
                                                       &block.anyUserSet6284, &block.reference6284, &any6146,
                                                       &block.reference6146, &block.anySet6283, &block.reference6283,
                                                       &block.anySet8972, &block.reference8972, &input, &excitation};
      tStatus2 status;
      t.channel(i).buildScanEntry(&d, settings, nullptr, nullptr, nullptr, nullptr, nullptr, status);
      ASSERT_EQ(status.getCode(), 0);
      const tEntry& e = *copy.scanList[i];
      // Works as the end mark because there are just two entries: 0 for the first and 1 for the
      // last.
      EXPECT_EQ(e.value1, i);
      EXPECT_EQ(e.value2, 0u);
      EXPECT_EQ(e.value3, d.value104);
      EXPECT_EQ(e.range.low.mantissa, d.interval->low.mantissa);
      EXPECT_EQ(e.range.high.mantissa, d.interval->high.mantissa);
      EXPECT_EQ(e.range.high.exponent, d.interval->high.exponent);
      EXPECT_EQ(e.value5, i32(d.negativeCode));
      EXPECT_EQ(e.value6, i32(d.positiveCode));
      EXPECT_EQ(e.value7, i32(d.couplingFlag));
      EXPECT_EQ(e.channelNumber, d.thirdCode);
      EXPECT_EQ(e.value9, d.filterCode);
      EXPECT_EQ(e.value10, d.autoZeroCode);
      EXPECT_EQ(e.value11, 0u);
      EXPECT_EQ(e.value12, i32(d.bridgeConfigurationIndex));
      EXPECT_EQ(e.value13, d.bridgeValue);
      EXPECT_EQ(e.value14, d.bridgeInputFlag);
      EXPECT_EQ(e.value15, 0);
      EXPECT_EQ(e.value16.unit, 1);
      EXPECT_EQ(e.value17, i32(d.measurementIndex));
      EXPECT_EQ(e.value18, i32(d.resistanceConfiguration));
      EXPECT_TRUE(e.channelValues.empty());
    }
    // What arrived at the running front end.
    nQVTNR100::tBaseAIScanningFrontEndSupervisor* supervisor = t.frontEndSupervisor();
    ASSERT_NE(supervisor, nullptr);
    EXPECT_EQ(supervisor->getEntryCount(), 2u);
    EXPECT_EQ(supervisor->getEntry(1).positive, u32(copy.scanList[1]->value6));

    // The ADC record as constructed.
    nQVTNR100::tAIADCSettings adc;
    readBack(t.digitizer->getADCSettingsManager().getSettings(), adc, wire);
    EXPECT_EQ(adc.identifier.getDevice(), kDeviceGUID);
    EXPECT_TRUE(adc.values.empty());
    EXPECT_EQ(adc.trailingValue, 0xFFFFFFFFu);
    EXPECT_TRUE(t.digitizer->getADCSettingsManager().isRegistered());

    // A second pass updates both.
    t.add("c2", "ai2");
    t.buildScanList();
    ASSERT_EQ(t.status.getCode(), 0);
    // The supervisor fetched before the second pass sees the third entry, so the running object
    // was updated in place.
    EXPECT_EQ(supervisor->getEntryCount(), 3u);
    EXPECT_EQ(t.frontEnd().scanList.size(), 3u);
    // Entry 1 was the last one before. Now that another follows, it must lose its end mark.
    EXPECT_EQ(t.frontEnd().scanList[1]->value1, 0u);
  }
}

TEST(AIDigitizer, AFilteredTaskTakesTheFilteredConversionRate) {
  tFixtureBoard fixture("PCI-7566T");
  static const f64 kRate = 3000.0;
  // The first round has no filtered rate on the board, the second has 3000 conversions per second.
  // The fixture is changed before each task is built from it.
  for (const f64* rate : {static_cast<const f64*>(nullptr), &kRate}) {
    fixture.frontEnd.filteredConversionRate = rate;
    tDigitizerTask t(&fixture.board);
    t.addChannels({"ai0"});
    tStatus2 set;
    static_cast<nQVMEL200::tAttribute<u32>*>(t.channel(0).getAttribute(6146, set))->setValue(1, set);
    ASSERT_EQ(set.getCode(), 0);
    t.buildScanList();
    // Holds in both rounds: the filter setting is already recorded in the shared block when the
    // missing rate is noticed.
    EXPECT_EQ(t.shared.reference6146, 1u);
    if (!rate) {
      EXPECT_EQ(t.status.getCode(), -50150);
      continue;
    }
    ASSERT_EQ(t.status.getCode(), 0);
    // 1 s / 3000 is 333333.33 ns. The period is rounded up to 333334, since rounding down would
    // run faster than the rate allows.
    EXPECT_EQ(t.frontEnd().intervalNanoseconds, 333334u);
  }
}

TEST(AIDigitizer, ATaskThatConvertsNothingIsRefused) {
  tDigitizerTask empty(catalogueBoard("PCI-7566T"));
  empty.buildScanList();
  EXPECT_EQ(empty.status.getCode(), -213705);
  EXPECT_EQ(empty.status.getLine(), 915);

  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  t.addChannels({"ai0"});
  tStatus2 status;
  auto* protocol = nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(
      t.channel(0).getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status));
  ASSERT_NE(protocol, nullptr);
  // The only channel now just takes part in accessory scanning and converts nothing, so the task
  // counts as empty although its list is not.
  protocol->setAccessoryScanning(true);
  t.buildScanList();
  EXPECT_EQ(t.status.getCode(), -213705);
  EXPECT_EQ(t.channel(0).isNoConversion(), 1u);
}

TEST(AIDigitizer, AnalogTriggerSourcesMustBeChannelsTheBoardCanTriggerOn) {
  struct tCase {
    const char* name;
    u32 channels;
    u32 which;  // 0 start, 1 reference, 2 pause
    const char16_t* source;
    i32 code;
    std::vector<std::string> tail;  // the items after 43 and 83
  } cases[] = {
      {"start on the second channel", 2, 0, u"c1", -200131, {"42=str c0, str PFI0"}},
      {"start on the first channel", 2, 0, u"C0", 0, {}},
      {"reference with one channel", 1, 1, u"c0", 0, {}},
      {"reference with two channels", 2, 1, u"c0", -200264, {"51=u32 2"}},
      {"pause with two channels", 2, 2, u"c1", -200263, {"51=u32 2"}},
      {"a channel of another device", 2, 1, u"Dev2/ai0", -200265, {"42=str c0, str PFI0"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tDigitizerTask t(catalogueBoard("PCI-7432T"));
    // All channels sit on ai0, so the outcome depends on the position in the list and not on the
    // physical channel.
    t.addChannels(std::vector<std::string>(c.channels, "ai0"));
    // The pause rows use the same attribute ID as the reference rows. The argument position
    // decides which check applies, which is why their error codes differ.
    tName attribute(c.which == 0 ? 6227 : 6228);
    tStatus2 set;
    attribute.setValue(tCaseInsensitiveBasicString(c.source), set);
    t.buildScanList(c.which == 0 ? &attribute : nullptr, c.which == 1 ? &attribute : nullptr,
                    c.which == 2 ? &attribute : nullptr);
    EXPECT_EQ(t.status.getCode(), c.code);
    if (c.code == 0) {
      // On acceptance the pointer stays on the caller's record, now filled in.
      ASSERT_EQ(t.trigger, &t.record);
      EXPECT_EQ(t.record.channelExpert, &t.channel(text(tCaseInsensitiveBasicString(c.source)) == "c1" ? 1 : 0));
      EXPECT_EQ(t.record.coupling, 10050u);
      EXPECT_NE(t.record.interval, nullptr);
      continue;
    }
    EXPECT_EQ(t.status.getLine(), 593);
    std::vector<std::string> expected{"43=attr " + std::to_string(attribute.getID()),
                                      "83=str " + text(tCaseInsensitiveBasicString(c.source))};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(items(t.status), expected);
  }
}

TEST(AIDigitizer, WithoutAnAnalogTriggerCircuitOnlyChannelNamesAreAllowedSources) {
  tFixtureBoard fixture("PCI-7432T");
  fixture.frontEnd.kind = 0;
  fixture.ai.analogTrigger = nullptr;
  tDigitizerTask t(&fixture.board);
  t.addChannels({"ai0", "ai1"});
  nQVPAL100::tVector<tCaseInsensitiveBasicString> sources;
  t.digitizer->collectAllowedTriggerSources(sources, t.status);
  // Compare the same board with its trigger circuit, where PFI0 is among the allowed sources. Here
  // the two channel names are all that is left, in list order.
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(text(sources[1]), "c1");
}

namespace {
// Channels A to D with the protocols' keys {own, predecessor}; null for a channel without one.
void giveProtocols(tDigitizerTask& t, const std::vector<const char16_t*>& keys) {
  // Keys come in pairs, so channel i / 2 takes keys[i] as its own and keys[i + 1] as its
  // predecessor's. Asking a channel for the interface is what gives it a protocol, so skipped
  // channels stay without one. A failed assertion leaves this helper only, and the calling test
  // goes on.
  for (u32 i = 0; i < keys.size(); i += 2) {
    if (!keys[i]) continue;
    tStatus2 status;
    auto* protocol = nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(
        t.channel(i / 2).getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status));
    ASSERT_NE(protocol, nullptr);
    protocol->setKeys(keys[i], keys[i + 1]);
  }
}
}  // namespace

TEST(AIDigitizer, ProtocolChainsPutEachAccessoryChannelBehindItsPredecessor) {
  struct tCase {
    const char* name;
    std::vector<const char16_t*> keys;  // own and predecessor key of A, B, C, D (null: no protocol)
    std::vector<std::string> order;
  } cases[] = {
      {"chain", {u"k1", u"", u"", u"k2", u"k2", u"k1", u"", u""}, {"A", "C", "B", "D"}},
      {"broken by a channel without protocol", {u"k1", u"", nullptr, nullptr, u"", u"k1", u"", u""},
       {"A", "C", "B", "D"}},
      {"no predecessor after the break", {u"k1", u"", nullptr, nullptr, u"", u"", u"", u""}, {"A", "B", "C", "D"}},
      {"predecessor never found", {u"", u"k9", u"k1", u"", u"", u"k8", u"", u""}, {"B", "D", "A", "C"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tDigitizerTask t(catalogueBoard("PCI-7566T"));
    for (const char* n : {"A", "B", "C", "D"}) t.add(n, "ai0");
    giveProtocols(t, c.keys);
    t.digitizer->prepareScanningProtocols(t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.order(), c.order);
    // The master gets one slot for each channel in the new order, so slot i must be the protocol
    // of the channel now at position i.
    const auto& held = t.digitizer->getScanningMaster()->getScanningProtocols();
    ASSERT_EQ(held.size(), 4u);
    for (u32 i = 0; i < 4; ++i)
      EXPECT_EQ(held[i], static_cast<nQVSCI100::iSynchronousScanningProtocol*>(t.channel(i).getScanningProtocol()));
  }
  // Front-end kind 0 hands every channel's protocol over as it stands, null for none.
  tFixtureBoard fixture("PCI-7566T");
  fixture.frontEnd.kind = 0;
  tDigitizerTask kindZero(&fixture.board);
  kindZero.addChannels({"ai0", "ai1"});
  giveProtocols(kindZero, {nullptr, nullptr, u"k", u"x"});
  kindZero.digitizer->prepareScanningProtocols(kindZero.status);
  const auto& handed = kindZero.digitizer->getScanningMaster()->getScanningProtocols();
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0], nullptr);
  EXPECT_NE(handed[1], nullptr);
  // Key "x" belongs to nobody, yet the channel keeps its place: predecessors are not looked up on
  // this kind.
  EXPECT_EQ(kindZero.order(), (std::vector<std::string>{"c0", "c1"}));

  tDigitizerTask none(catalogueBoard("PCI-7566T"));
  none.addChannels({"ai0", "ai1"});
  none.digitizer->prepareScanningProtocols(none.status);
  // When no channel has a protocol, the master is not called at all.
  EXPECT_EQ(none.digitizer->getScanningMaster()->getProtocolHandovers(), 0u);
}

TEST(AIDigitizer, TheSortFlagOrdersChannelsByPhysicalNameStably) {
  tFixtureBoard fixture("PCI-7566T");
  fixture.frontEnd.sortFlag = 1;
  tDigitizerTask t(&fixture.board);
  t.add("x", "ai2");
  t.add("y", "AI1");
  t.add("z", "ai2");
  t.add("w", "ai1");
  t.digitizer->prepareScanningProtocols(t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  // "AI1" and "ai1" compare equal, so y stays ahead of w, just as x stays ahead of z: equal names
  // keep the order in which they were added.
  EXPECT_EQ(t.order(), (std::vector<std::string>{"y", "w", "x", "z"}));
}

TEST(AIDigitizer, AccessoryTimingGathersTheProtocolsAndTrackAndHoldTimes) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  t.addChannels({"ai0", "ai1"});
  giveProtocols(t, {u"k1", u"", u"k2", u"k1"});
  tStatus2 status;
  auto* first = t.channel(0).getScanningProtocol();
  first->setMinimumInterval(1e-6);
  t.channel(1).getScanningProtocol()->setMinimumInterval(2e-6);
  // Hands the protocols to the master first; the timing is computed from them next.
  t.digitizer->prepareScanningProtocols(t.status);
  nQVTNX100::tAccessoryTiming timing = t.digitizer->computeAccessoryTiming(2, t.status);
  EXPECT_EQ(timing.mode, 1u);
  // The slowest protocol decides: of 1e-6 and 2e-6 the larger is taken.
  EXPECT_DOUBLE_EQ(timing.minimumInterval, 2e-6);
  EXPECT_DOUBLE_EQ(first->getInterval(), 5e-6);  // 100 ticks of 20 MHz
  auto* trackHold = nQVORB100::castTo<nQVSCI100::tTrackHoldProtocol>(
      t.channel(1).getInterface(nQVSCI100::iTrackHoldProtocol::staticGetClass(), status));
  ASSERT_NE(trackHold, nullptr);
  // With track-and-hold times on one channel the mode changes from 1 to 3, and both times appear
  // in the result.
  trackHold->setTimes(3e-6, 4e-6);
  timing = t.digitizer->computeAccessoryTiming(2, t.status);
  EXPECT_EQ(timing.mode, 3u);
  EXPECT_DOUBLE_EQ(timing.trackHoldTimeA, 3e-6);
  EXPECT_DOUBLE_EQ(timing.trackHoldTimeB, 4e-6);
}

TEST(AIDigitizer, TheScanSizeTakesEachConvertingChannelsSampleWidth) {
  tFixtureBoard fixture("PCI-7566T");
  // The catalogue's descriptors are constant, so the test changes copies and points the fixture at
  // them. The copies have to live as long as the tasks built from the board.
  nQVTNR100::tBoardAIFIFODescriptor fifo = *fixture.ai.fifo;
  nQVTNR100::tBoardAITransferDescriptor transfers = *fixture.ai.transfers;
  fifo.sampleWidthBytes = 4;
  transfers.unbufferedDMASampleWidth = 3;
  fixture.ai.fifo = &fifo;
  fixture.ai.transfers = &transfers;
  struct tCase {
    const nQVTNR100::tBoardDescriptor* board;
    u32 deviceFlag;
    u32 buffered;
    u32 mechanism;
    u32 bytes;
  } cases[] = {{catalogueBoard("PCI-7566T"), 0, 0, 10054, 4},
               {&fixture.board, 0, 0, 10054, 6},
               {&fixture.board, 1, 0, 10054, 8},
               {&fixture.board, 0, 1, 10054, 8},
               {&fixture.board, 0, 0, 10204, 8}};
  for (const tCase& c : cases) {
    tDigitizerTask t(c.board);
    t.storage.answer(0, c.deviceFlag);
    t.build(c.board);
    t.addChannels({"ai0", "ai1", "ai2"});
    tStatus2 status;
    // The third channel takes part without converting and must add nothing to the scan size.
    nQVORB100::castTo<nQVSCI100::tSynchronousScanningProtocol>(
        t.channel(2).getInterface(nQVSCI100::iSynchronousScanningProtocol::staticGetClass(), status))
        ->setAccessoryScanning(true);
    t.buildScanList();
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(t.digitizer->getScanSize(c.buffered, c.mechanism, t.status), c.bytes);
    EXPECT_EQ(t.channel(0).getSampleWidth(), c.bytes / 2);
  }
}

TEST(AIDigitizer, SampleTimesAdvanceByTheSpacing) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  t.addChannels({"ai0", "ai1", "ai2"});
  auto sampleTime = [&](u32 i) {
    tStatus2 status;
    return static_cast<nQVMEL200::tAttribute<f64>*>(t.channel(i).getAttribute(8552, status))->getCurrentValue();
  };
  nQVTNR100::f64k running{1e-6, 1};
  // The running time is changed by the call. The channels get 1, 3 and 5 microseconds, and it ends
  // at 7, ready for whatever is sampled next.
  t.digitizer->assignSampleTimes(running, nQVTNR100::f64k{2e-6, 1}, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  for (u32 k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(sampleTime(k), 1e-6 + k * 2e-6);
  EXPECT_DOUBLE_EQ(running.value, 7e-6);

  running = {5e-6, 1};
  // The spacing is unknown here. The first channel can still take the running time, but from then
  // on the time itself is unknown and later channels are left unset.
  t.digitizer->assignSampleTimes(running, nQVTNR100::f64k{}, t.status);
  EXPECT_EQ(running.known, 0u);
  EXPECT_DOUBLE_EQ(sampleTime(0), 5e-6);
  EXPECT_DOUBLE_EQ(sampleTime(1), 0.0);  // the channel's value for an unset time
}

namespace {
// The running task: the front end's commit control has gone through.
void commitFrontEnd(tDigitizerTask& t) {
  // Must follow a successful scan-list pass, which registers the front end that this control
  // addresses.
  t.task.manager.sendControl({t.digitizer->getFrontEndSettingsManager().getPrimitiveID(), 1}, nullptr, nullptr,
                             t.status);
  ASSERT_EQ(t.status.getCode(), 0);
}
}  // namespace

TEST(AIDigitizer, RunningChangesReachTheFrontEndEntryOfTheChannel) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  t.addChannels({"ai0", "ai1", "ai2"});
  t.buildScanList();
  commitFrontEnd(t);
  // Bounds are written as mantissa and power of ten: the upper one, 5 and -1, is 0.5.
  const nQVTNR100::tExactInterval interval{{-2, 0, 1}, {5, -1, 1}};
  // A copy, not a reference: it keeps the neighbour's values from before the changes, to show that
  // only entry 2 is touched.
  const tEntry before = *t.frontEnd().scanList[1];
  t.digitizer->rangeChanged(tCaseInsensitiveBasicString(u"C2"), &interval, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  nQVTNR100::tBaseAIScanningFrontEndSupervisor* supervisor = t.frontEndSupervisor();
  EXPECT_EQ(supervisor->getChangeCount(), 1u);
  EXPECT_DOUBLE_EQ(supervisor->getEntry(2).low, -2.0);
  EXPECT_DOUBLE_EQ(supervisor->getEntry(2).high, 0.5);
  EXPECT_EQ(t.frontEnd().scanList[2]->range.high.exponent, -1);
  EXPECT_EQ(t.frontEnd().scanList[1]->range.high.mantissa, before.range.high.mantissa);

  // The positive code comes first, then the negative one. They land in value6 and value5 of the
  // entry, and in the running front end as well.
  t.digitizer->inputCodesChanged(tCaseInsensitiveBasicString(u"c2"), 40, 41, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(supervisor->getEntry(2).positive, 40u);
  EXPECT_EQ(supervisor->getEntry(2).negative, 41u);
  EXPECT_EQ(t.frontEnd().scanList[2]->value6, 40);
  EXPECT_EQ(t.frontEnd().scanList[2]->value5, 41);
  EXPECT_EQ(t.frontEnd().scanList[1]->value6, before.value6);

  t.digitizer->inputCodesChanged(tCaseInsensitiveBasicString(u"c9"), 1, 2, t.status);
  EXPECT_EQ(t.status.getCode(), -200486);
  EXPECT_EQ(t.status.getLine(), 1246);
  EXPECT_EQ(items(t.status), (std::vector<std::string>{"0=str c9"}));
  // The unknown name is refused before anything is sent, so the count stays at the two earlier
  // changes.
  EXPECT_EQ(supervisor->getChangeCount(), 2u);
}

TEST(AIDigitizer, WithGroupedEntriesARunningChangeAddressesTheChannelsGroup) {
  tDigitizerTask t(catalogueBoard("PCI-7566T"));
  t.addChannels(physicalRuns(1024, {32}));
  t.buildScanList();
  ASSERT_EQ(t.result.channelsPerEntry, 32u);
  commitFrontEnd(t);
  // Channel 100 lies in group 100 / 32 = 3, which covers channels 96 to 127, so the change goes to
  // entry 3.
  t.digitizer->inputCodesChanged(tCaseInsensitiveBasicString(u"c100"), 7, 8, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_EQ(t.frontEnd().scanList[3]->value6, 7);
  EXPECT_EQ(t.frontEndSupervisor()->getEntry(3).positive, 7u);

  // A channel added since the last pass has no entry yet.
  t.add("late", "ai0");
  // The channel stands at position 1024, which would be entry 32, while the last pass built only
  // entries 0 to 31. The change is refused and nothing is sent.
  t.digitizer->inputCodesChanged(tCaseInsensitiveBasicString(u"late"), 7, 8, t.status);
  EXPECT_EQ(t.status.getCode(), -50003);
  EXPECT_EQ(t.frontEndSupervisor()->getChangeCount(), 1u);
}

TEST(AIDigitizer, RepeatedChannelsMustShareTheirCouplingOnBoardsThatCheck) {
  tFixtureBoard fixture("PCI-7566T");
  fixture.ai.repeatedChannelCheck = 1;
  std::vector<nQVTNR100::tChannelDescriptor> descriptors;
  std::vector<const nQVTNR100::tChannelDescriptor*> pointers;
  // Copies the constant descriptors up to the null that ends the list. The pointers are taken in a
  // second loop, because a growing vector moves its elements and would leave earlier pointers
  // dangling.
  for (const nQVTNR100::tChannelDescriptor* const* d = fixture.channels.aiChannels; *d; ++d) descriptors.push_back(**d);
  for (nQVTNR100::tChannelDescriptor& d : descriptors) {
    d.channelFlags = 3;
    pointers.push_back(&d);
  }
  // The list is walked until a null pointer, so the replacement needs one too.
  pointers.push_back(nullptr);

  tDigitizerTask t(&fixture.board);
  t.addChannels({"ai1", "ai0", "ai1"});
  ASSERT_EQ(t.status.getCode(), 0);
  // Mode 3 once the channels are built: no terminal kind of the capability tables has it.
  fixture.channels.aiChannels = pointers.data();
  tStatus2 status;
  auto coupling = [&](u32 i) { return static_cast<nQVMEL200::tAttribute<i32>*>(t.channel(i).getAttribute(100, status)); };
  const i32 dc = coupling(0)->getCurrentValue();
  // c0 and c2 both use ai1 and still have the same coupling, so the check passes.
  t.digitizer->checkRepeatedChannelCoupling(2, tCaseInsensitiveBasicString(u"ai1"), t.status);
  EXPECT_EQ(t.status.getCode(), 0);
  // Any value other than the first channel's will do; the test only needs the two to differ.
  coupling(2)->setValue(dc + 1, status);
  t.digitizer->checkRepeatedChannelCoupling(2, tCaseInsensitiveBasicString(u"ai1"), t.status);
  EXPECT_EQ(t.status.getCode(), -200128);
  EXPECT_EQ(t.status.getLine(), 727);
  const std::string value = "83=enum 100:";
  // The items name both channels with their coupling values, c0 first and then c2, with a line
  // break between the two groups.
  EXPECT_EQ(items(t.status),
            (std::vector<std::string>{"304=empty", "0=str c0", "43=attr 100", value + std::to_string(dc), "-1=str \n",
                                      "0=str c2", "43=attr 100", value + std::to_string(dc + 1)}));
}

TEST(AIDigitizer, OnFrontEndKindZeroTheTriggerSourceRecordNamesTheLastMatchingChannel) {
  tFixtureBoard fixture("PCI-7432T");
  fixture.frontEnd.kind = 0;
  tDigitizerTask t(&fixture.board);
  t.addChannels({"ai0", "ai1"});
  tName start(6227);
  tName reference(6228);
  tStatus2 set;
  start.setValue(tCaseInsensitiveBasicString(u"c0"), set);
  reference.setValue(tCaseInsensitiveBasicString(u"c1"), set);
  t.buildScanList(&start, &reference);
  ASSERT_EQ(t.status.getCode(), 0);
  // One record serves both sources. c0 and c1 both match, and c1 is what remains. A reference
  // source in a task of two channels is accepted here, while the unmodified board refuses it with
  // -200264.
  EXPECT_EQ(t.record.channelExpert, &t.channel(1));
  EXPECT_EQ(t.result.accessory.mode, 0u);
}

TEST(AIDigitizer, EveryAllocationFailureIsReportedAndTheTaskStaysWhole) {
  const nQVTNR100::tBoardDescriptor* board = catalogueBoard("PCI-7432T");
  tName start(6227);
  tStatus2 set;
  start.setValue(tCaseInsensitiveBasicString(u"c9"), set);
  u32 failures = 0;
  // Each round moves the failure one allocation further into the same sequence of calls, until a
  // round gets through without meeting it. The upper bound only keeps the loop finite.
  for (u64 n = 1; n < 2000; ++n) {
    SCOPED_TRACE(n);
    tDigitizerTask t(board);
    // Drops the digitizer built by the helper, so the one built under the fault is the only one in
    // the task.
    t.digitizer.reset();
    // Configurations and names are prepared before the fault is armed, so their own allocations
    // cannot use it up.
    nQVMEL200::tPhysicalChannelConfiguration configurations[2];
    configure(configurations[0], u"ai0", u"Dev1");
    configure(configurations[1], u"ai1", u"Dev1");
    const tCaseInsensitiveBasicString names[2] = {tCaseInsensitiveBasicString(u"c0"), tCaseInsensitiveBasicString(u"c1")};
    nQVPAL100::memFailAfter(n);
    t.build(board);
    // The calls go on after a failure, with the error still in the status. Each of them has to
    // cope with it and with a digitizer that may be only partly built.
    for (u32 i = 0; i < 2; ++i)
      t.digitizer->createChannelExpert(names[i], configurations[i], &t.retriever, nullptr, t.status);
    t.buildScanList();
    // The source c9 is meant to be refused, so that error gets its own status and cannot be
    // mistaken for a memory failure in the main one.
    tStatus2 unknownSource;
    t.digitizer->checkTriggerSourceChannels(&start, nullptr, nullptr, 2, unknownSource);
    // Disarmed before the results are judged and the task is taken down, so the fault cannot
    // strike there.
    nQVPAL100::memClearFault();
    // The round that got through: the task was built without error and the unknown source got its
    // normal refusal.
    if (t.status.getCode() == 0 && unknownSource.getCode() == -200265) break;
    ++failures;
    const i32 code = t.status.getCode() != 0 ? t.status.getCode() : unknownSource.getCode();
    EXPECT_EQ(code, nQVPAL100::kStatusMemoryFull);
  }
  // Guards against a loop that ends at once because the fault was never armed, which would pass
  // without testing anything.
  EXPECT_GT(failures, 10u);
}
