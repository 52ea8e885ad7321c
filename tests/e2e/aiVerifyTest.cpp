// Analog-input tasks verified end to end: the task layer creates the loaded library's AI device
// expert by the name its channels' records give, on emulated boards brought up as Dev1, sets the
// user's values and verifies; the records the experts publish, the control operations of each phase
// and the terminal are read back through the task.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/host/tAIVerifyRoad.h"
#include "framework/mel/iControlProviderExpert.h"
#include "framework/mel/iWaitForNextSampleClockExpert.h"
#include "framework/mel/tPhysicalChannelConfigurationItr.h"
#include "framework/os/loader.h"
#include "framework/pal/memory.h"
#include "framework/scanning/iAccessoryControlOperationSequence.h"
#include "tests/helpers/recordingPrimitive.h"
#include "tests/helpers/reportText.h"

namespace {
using namespace nQVMHST100::nAIAttributes;
using nQVMDBG100::tStatus2;
using nQVMTSK100::tPhase;
using nQVMHST100::tAIVerifyRoad;
using tTexts = std::vector<std::string>;

constexpr const char* kPCI7566T = "PCI-7566T";
constexpr const char* kPCI7432T = "PCI-7432T";
constexpr const char* kPCI7351T = "PCI-7351T";

// Each test gets a fixture of its own, so the library is loaded and freed once per test. Roads are
// locals of the test bodies and are destroyed before TearDown frees the library whose experts they
// use; a road kept as a fixture member would outlive it.
class AIVerify : public testing::Test {
 protected:
  void SetUp() override {
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on without the
    // library.
    ASSERT_NE(library_, nullptr);
  }
  void TearDown() override {
    // Runs even when a body returned early from an ASSERT, so an allocation fault set with
    // memFailAfter does not reach the unloading or the next test.
    nQVPAL100::memClearFault();
    nQVOS::freeLibrary(library_);
  }
  nQVOS::tModule* library_ = nullptr;
};

// The road of `model` with `channels` channels; the test fails when it cannot be built.
struct tRoad : tAIVerifyRoad {
  // The status is a member of this struct, already constructed when the body runs. googletest's
  // ASSERT macros cannot be used in a constructor, so a failed setup is recorded with EXPECT and
  // the channels are skipped.
  tRoad(const char* model, u32 channels) : tAIVerifyRoad(model) {
    EXPECT_TRUE(ready()) << failure();
    if (ready()) addChannels(channels, status);
    EXPECT_EQ(status.getCode(), 0);
  }
  // Setters and verifications share the one status, which is not reset between them. A test that
  // expects an error in one step and success in the next needs a second status.
  void verify() { task().verify(status); }
  // A published record's supervisor class without its namespace, "?" for an ID no record holds.
  std::string recordOf(u32 id) {
    const nQVMTSK100::tPublishedRecord* r = task().getManager().findPublishedRecord(id);
    if (!r) return "?";
    // For "nQVTNR100::tBaseAIWFNSCSupervisor" the last "::" is at 9, so the text from 11 on is
    // kept: "tBaseAIWFNSCSupervisor". A name without "::" is returned whole.
    const std::string name = r->supervisorClass.c_str();
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
  }
  // The operations of a phase as "Class:code" (records of the user-mode environment marked "/u").
  tTexts operations(tPhase phase) {
    tTexts out;
    // The order of the phase's operations is kept, since tests compare it.
    for (const nQVMRL100::tControlOperation& op : task().getControlOperations(phase)) {
      const nQVMTSK100::tPublishedRecord* r = task().getManager().findPublishedRecord(op.primitiveID);
      // A commit of the user-mode stream reads "tBufferInputStreamUserModeSupervisor/u:1". An
      // operation whose record is gone reads "?:1", without "/u", because there is no record to
      // take the environment from.
      out.push_back(recordOf(op.primitiveID) + (r && r->environment == 1 ? "/u" : "") + ":" + std::to_string(op.code));
    }
    return out;
  }
  // The classes of the published records with the environment of each: "Class@kind".
  std::set<std::string> records() {
    // Being a set, it folds several records of one class and environment into one entry. A count
    // is therefore 0 or 1 and tells presence, not the number of records.
    std::set<std::string> out;
    for (const nQVMTSK100::tPublishedRecord& r : task().getManager().getPublishedRecords())
      out.insert(recordOf(r.primitiveID) + "@" + std::to_string(r.environment));
    return out;
  }
  // Takes the full "Class@kind" text; a class name alone does not match. The set is built anew on
  // each call, so the answer follows the latest verification.
  bool holds(const std::string& record) { return records().count(record) != 0; }
  tStatus2 status;
};

// Whole texts are compared, so "tBaseAIWFNSCSupervisor:4" is not found in
// "tBaseAIWFNSCSupervisor:4100".
bool contains(const tTexts& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}
std::string join(const tTexts& texts) {
  std::string out;
  // The parentheses matter: "+" binds tighter than "?:", and without them the first text would be
  // dropped, leaving the result empty for every list.
  for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
  return out;
}
// The same with each run of equal texts as "text xN".
std::string runs(const tTexts& texts) {
  tTexts out;
  // Only neighbours are merged, so the order stays visible: a, a, b, a gives "a x2 b a". The step
  // is n, which is at least 1, so the loop ends.
  for (std::size_t i = 0; i < texts.size();) {
    std::size_t n = 1;
    while (i + n < texts.size() && texts[i + n] == texts[i]) ++n;
    out.push_back(n > 1 ? texts[i] + " x" + std::to_string(n) : texts[i]);
    i += n;
  }
  return join(out);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The finite buffered task of the demo

TEST_F(AIVerify, AFiniteBufferedTaskPublishesTheDMAPathWithItsClassesAndEnvironments) {
  // Three channels, so that the FIFO depth per channel has a remainder to drop and the front end
  // has several entries to count.
  tRoad road(kPCI7566T, 3);
  road.sampleClock(1000.0, kFinite, 100, road.status);
  road.verify();
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);

  const std::set<std::string> records = road.records();
  for (const char* expected : {"tBaseAISubsystemSupervisor@2", "tBaseAITimingControllerSupervisor@2",
                               "tBaseAIScanningFrontEndSupervisor@2", "tBaseAIADCSupervisor@2",
                               "tBaseAIDeviceFIFOSupervisor@2", "tBaseAIDMATapSupervisor@2"})
    EXPECT_EQ(records.count(expected), 1u) << expected << " in " << join({records.begin(), records.end()});
  // The immediate tap is looked for in both environments because an on-demand task publishes it in
  // both.
  for (const char* absent : {"tAIImmediateTapSupervisor@2", "tAIImmediateTapSupervisor@1",
                             "tBaseAIInterruptTapSupervisor@2", "tBaseAIWFNSCSupervisor@2"})
    EXPECT_EQ(records.count(absent), 0u) << absent;
  // The test sets no transfer mechanism, so the value read back is the one verification settled
  // on. The comparison has to stay above the local kDMA further down, which hides the attribute
  // value of the same name.
  EXPECT_EQ(road.channel<i32>(0, kTransferMechanism), kDMA);
  // Integer division: 512 / 3 is 170.67 and gives 170.
  EXPECT_EQ(road.device<u64>(kFIFODepth), 170u) << "512 samples over 3 channels";

  // Part of the commit: the timing expert's routes first, the subsystem, then the DMA input
  // expert's records; the phases after it in their own orders.
  constexpr const char* kDMA = "tDMATapPrimitiveSupervisor";
  constexpr const char* kCoordinator = "tDMATransferCoordinatorPrimitiveSupervisor";
  constexpr const char* kUserStream = "tBufferInputStreamUserModeSupervisor/u";
  constexpr const char* kSubsystem = "tBaseAISubsystemSupervisor";
  const auto op = [](const char* record, u32 code) { return std::string(record) + ":" + std::to_string(code); };
  const std::string routes = "tPCIRoutableRegistrar/u";
  // Each phase is compared as one string, so a missing, additional or reordered operation fails.
  // The ten route operations must be adjacent to fold into "x10".
  EXPECT_EQ(runs(road.operations(tPhase::commit)),
            join({routes + ":1 x10", op(kSubsystem, 1), op(kDMA, 1), op(kCoordinator, 1), op(kUserStream, 1)}));
  // The order of the commit is turned round: stream, coordinator and DMA tap start before the
  // subsystem, whose 4100 comes ahead of its 2. Routes take no part in start or stop.
  EXPECT_EQ(runs(road.operations(tPhase::start)),
            join({op(kUserStream, 2), op(kCoordinator, 2), op(kDMA, 2), op(kSubsystem, 4100), op(kSubsystem, 2)}));
  // The subsystem stops first, its 3 ahead of its 4101, and the transfer records follow from the
  // DMA tap out to the user stream.
  EXPECT_EQ(runs(road.operations(tPhase::stop)),
            join({op(kSubsystem, 3), op(kSubsystem, 4101), op(kDMA, 3), op(kCoordinator, 3), op(kUserStream, 3)}));
  // The exact reverse of the commit with code 4 in place of 1, so the routes go last, after the
  // records committed on top of them.
  EXPECT_EQ(runs(road.operations(tPhase::uncommit)),
            join({op(kUserStream, 4), op(kCoordinator, 4), op(kDMA, 4), op(kSubsystem, 4), routes + ":4 x10"}));

  // The scanning front end's record holds the three entries.
  const nQVTNR100::tBaseAIScanningFrontEndSupervisor* frontEnd = road.scanningFrontEnd();
  // Fatal, because the next line dereferences the pointer.
  ASSERT_NE(frontEnd, nullptr);
  EXPECT_EQ(frontEnd->getEntryCount(), 3u);

  // One more channel: the FIFO depth per channel follows.
  road.task().addChannel(tAIVerifyRoad::channelName(3), road.status);
  // The same task is verified again with its timing untouched; only the channel list has grown,
  // from ai0 to ai2 up to ai3.
  road.verify();
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  // 512 / 4 is 128 with no remainder. A depth kept from the first verification would still read
  // 170.
  EXPECT_EQ(road.device<u64>(kFIFODepth), 128u);
}

// ---------------------------------------------------------------------------------------------
// The other paths

namespace {
// Continuous at the highest sample rate a first verification reports for the task.
void atTheHighestRate(tRoad& r) {
  // The rate of 1000 is only a start that lets the first verification work out the maximum. The
  // caller has to verify once more for the rate set at the end to take effect.
  r.sampleClock(1000.0, kContinuous, 1000, r.status);
  r.verify();
  const f64 highest = r.timing<f64>(kMaxSampleRate);
  // Guards the case itself: with a maximum of 1000 or less, the second setting would not be a
  // faster task than the first.
  EXPECT_GT(highest, 1000.0);
  r.sampleClock(highest, kContinuous, 1000, r.status);
}
// The runtime's supervisor of the wait-for-next-sample-clock record is not the framework's yet:
// a recording one stands in under its name.
constexpr const char* kWaitSupervisor = "nQVTNR100::tBaseAIWFNSCSupervisor";
}  // namespace

TEST_F(AIVerify, EachPathPublishesTheRecordsAndTerminalItNeeds) {
  // Declared before the roads and so destroyed after them; the single-point case needs the class
  // under this name when it verifies.
  nTestSupport::tRecordingPrimitiveClass waitSupervisor(kWaitSupervisor);
  const struct {
    const char* model;
    const char* path;
    u32 channels;
    // A plain function pointer, so a case's lambda cannot capture and works only on the road it is
    // given.
    void (*set)(tRoad&);
    std::vector<const char*> present;
    std::vector<const char*> absent;
  } cases[] = {
      {kPCI7566T, "continuous at the highest rate", 1,
       &atTheHighestRate,
       {"tBaseAIDMATapSupervisor@2", "tDMATapPrimitiveSupervisor@2", "tBufferInputStreamUserModeSupervisor@1"},
       {"tBaseAIInterruptTapSupervisor@2"}},
      {kPCI7351T, "continuous at the highest rate", 1,
       &atTheHighestRate, {"tBaseAIDMATapSupervisor@2", "tBufferInputStreamUserModeSupervisor@1"}, {"tBaseAIInterruptTapSupervisor@2"}},
      {kPCI7566T, "interrupts", 3,
       [](tRoad& r) {
         r.sampleClock(1000.0, kFinite, 100, r.status);
         // Same board, channel count and timing as the DMA test; the mechanism set here is all
         // that moves the task to the interrupt tap.
         r.setOnChannels<i32>(kTransferMechanism, kInterrupts, r.status);
       },
       {"tBaseAIInterruptTapSupervisor@2", "tBufferInputStreamUserModeSupervisor@1"},
       {"tBaseAIDMATapSupervisor@2", "tDMATapPrimitiveSupervisor@2"}},
      {kPCI7432T, "software-timed on demand", 2, [](tRoad& r) { r.onDemand(r.status); },
       {"tAIImmediateTapSupervisor@2", "tAIImmediateTapSupervisor@1"},
       {"tBaseAIDMATapSupervisor@2", "tBaseAIInterruptTapSupervisor@2", "tBufferInputStreamUserModeSupervisor@1"}},
      {kPCI7566T, "hardware-timed single point", 2,
       [](tRoad& r) { r.sampleClock(1000.0, kHardwareTimedSinglePoint, 1, r.status); },
       {"tBaseAIWFNSCSupervisor@2"}, {"tBaseAIDMATapSupervisor@2", "tBaseAIInterruptTapSupervisor@2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + ", " + c.path);
    // Made inside the loop so that each road and its board are gone before the next case builds
    // its own.
    tRoad road(c.model, c.channels);
    c.set(road);
    road.verify();
    // A failure here ends the whole test and leaves the later cases unrun, while the EXPECT checks
    // below let them go on.
    ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
    const std::set<std::string> records = road.records();
    const std::string all = join({records.begin(), records.end()});
    for (const char* r : c.present) EXPECT_EQ(records.count(r), 1u) << r << " in " << all;
    for (const char* r : c.absent) EXPECT_EQ(records.count(r), 0u) << r << " in " << all;
    EXPECT_EQ(records.count("tBaseAISubsystemSupervisor@2"), 1u);
    // One terminal serves the whole task whatever the channel count, while each channel has an
    // input expression of its own.
    ASSERT_EQ(road.task().getTerminals().size(), 1u);
    for (std::size_t i = 0; i < c.channels; ++i) EXPECT_NE(road.task().getInputExpression(i), nullptr) << i;
  }
}

TEST_F(AIVerify, OnDemandHandsOutTheUserModeTerminalAndSinglePointListsTheWaitRecord) {
  nTestSupport::tRecordingPrimitiveClass waitSupervisor(kWaitSupervisor);
  {
    // The inner block ends this road before the one for the other board is made.
    tRoad road(kPCI7432T, 2);
    road.onDemand(road.status);
    road.verify();
    ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
    ASSERT_EQ(road.task().getTerminals().size(), 1u);
    const nQVMSEL200::tTerminal* terminal = road.task().getTerminals()[0];
    // The tap is published in environments 1 and 2 under the same class name, and recordOf leaves
    // the environment out. Both checks are needed to tell that the terminal is the user-mode one.
    EXPECT_EQ(terminal->getEnvironment().getEnvironment(), 1u);
    EXPECT_EQ(road.recordOf(terminal->getPrimitiveID()), "tAIImmediateTapSupervisor");
  }
  tRoad road(kPCI7566T, 2);
  road.sampleClock(1000.0, kHardwareTimedSinglePoint, 1, road.status);
  road.verify();
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  const std::string wait = "tBaseAIWFNSCSupervisor";
  // Only the presence of the wait record's operations is checked, not their place among the
  // others.
  EXPECT_TRUE(contains(road.operations(tPhase::commit), wait + ":1")) << join(road.operations(tPhase::commit));
  EXPECT_TRUE(contains(road.operations(tPhase::start), wait + ":4100"));
  EXPECT_TRUE(contains(road.operations(tPhase::stop), wait + ":4101"));
  EXPECT_TRUE(contains(road.operations(tPhase::uncommit), wait + ":4"));

  // Committed again as a finite buffered task: the flag is clear, the wait record takes no part.
  road.sampleClock(1000.0, kFinite, 100, road.status);
  road.verify();
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  // The class name is searched for inside the text, so any code and a "/u" mark would be caught
  // too.
  for (tPhase p : {tPhase::commit, tPhase::start, tPhase::stop, tPhase::uncommit})
    for (const std::string& op : road.operations(p)) EXPECT_EQ(op.find(wait), std::string::npos) << op;
}

TEST_F(AIVerify, CommittingATaskAsAnotherWithdrawsTheRecordsOfTheOldPath) {
  tRoad road(kPCI7566T, 3);
  road.sampleClock(1000.0, kFinite, 100, road.status);
  road.verify();
  // Shows that the DMA record was there to begin with; otherwise its absence later would prove
  // nothing.
  ASSERT_TRUE(road.holds("tBaseAIDMATapSupervisor@2"));
  // Timing stays as set above; only the mechanism changes between the two verifications.
  road.setOnChannels<i32>(kTransferMechanism, kInterrupts, road.status);
  road.verify();
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_TRUE(road.holds("tBaseAIInterruptTapSupervisor@2"));
  for (const char* gone : {"tBaseAIDMATapSupervisor@2", "tDMATapPrimitiveSupervisor@2",
                           "tDMATransferCoordinatorPrimitiveSupervisor@2"})
    EXPECT_FALSE(road.holds(gone)) << gone;

  road.onDemand(road.status);
  // The kInterrupts set above would otherwise still stand on the channels of a task that is now
  // software-timed.
  road.setOnChannels<i32>(kTransferMechanism, kProgrammedIO, road.status);
  road.verify();
  ASSERT_EQ(road.status.getCode(), 0) << nQVMHST100::statusText(road.status);
  EXPECT_TRUE(road.holds("tAIImmediateTapSupervisor@1"));
  EXPECT_FALSE(road.holds("tBaseAIInterruptTapSupervisor@2"));
  // An operation left behind by a withdrawn record would name an ID no record holds and read, for
  // example, "?:3". Every phase is searched for such leftovers.
  for (tPhase p : {tPhase::commit, tPhase::start, tPhase::stop, tPhase::uncommit})
    for (const std::string& op : road.operations(p)) EXPECT_NE(op.substr(0, 2), "?:") << op;
}

// ---------------------------------------------------------------------------------------------
// Errors through the whole pass

TEST_F(AIVerify, ErrorsReachTheTaskWithTheirDescriptions) {
  const struct {
    const char* model;
    const char* what;
    void (*set)(tRoad&);
    i32 code;
    // Texts that must be among the items of the status description, each matched whole; others may
    // be there as well. An empty list checks the code alone.
    std::vector<std::string> items;
  } cases[] = {
      {kPCI7566T, "a second channel's transfer condition",
       [](tRoad& r) {
         r.sampleClock(1000.0, kFinite, 100, r.status);
         // Set on the second channel only, so the error must name Dev1/ai1 and not the first
         // channel. The refused value 10236 comes back in the enum item.
         r.task().setChannelAttribute<i32>(tAIVerifyRoad::channelName(1), kTransferCondition, 10236, r.status);
       },
       -200106, {"43=attr 6283", "83=enum 6283:10236", "0=str Dev1/ai1"}},
      {kPCI7432T, "an analog start trigger on the second channel",
       [](tRoad& r) {
         r.sampleClock(1000.0, kFinite, 100, r.status);
         r.task().setTimingAttribute<i32>(5011, 10099, r.status);
         // The source is the second channel of the scan, Dev1/ai1. The expected item "42=str
         // Dev1/ai0, str PFI0" is one text holding two values, not two items.
         r.task().setTimingAttribute<nQVMEL200::tWideString>(5016, nQVMEL200::tWideString(nQVPAL100::tWString(u"Dev1/ai1")),
                                                            r.status);
       },
       -200131, {"43=attr 5016", "42=str Dev1/ai0, str PFI0"}},
      {kPCI7566T, "a range beyond 10 V",
       [](tRoad& r) {
         r.sampleClock(1000.0, kFinite, 100, r.status);
         // The 20.0 is expected back as "f64 20", without decimals.
         r.task().setChannelAttribute<f64>(tAIVerifyRoad::channelName(0), kRangeHigh, 20.0, r.status);
       },
       -200077, {"43=attr 6165", "36=f64 20", "0=str Dev1/ai0"}},
      {kPCI7566T, "DMA asked of a software-timed task",
       [](tRoad& r) {
         r.onDemand(r.status);
         r.setOnChannels<i32>(kTransferMechanism, kDMA, r.status);
       },
       -200218, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + ": " + c.what);
    tRoad road(c.model, 2);
    c.set(road);
    // Nothing is checked between setting and verifying, so what counts is the status after the
    // whole pass.
    road.verify();
    EXPECT_EQ(road.status.getCode(), c.code) << nQVMHST100::statusText(road.status);
    const tTexts items = nQVTest::itemTexts(road.status.getDescription());
    for (const std::string& item : c.items) EXPECT_TRUE(contains(items, item)) << item << " in " << join(items);
  }
}

// A sample rate the user left at its default is lowered to what the scan allows and the task
// verifies; a rate the user set is held, and refused when the scan cannot reach it.
TEST_F(AIVerify, ADefaultSampleRateIsHeldToTheScansLimitAndAUsersRateIsNot) {
  // The case lambdas can use these constants without capturing them because they are static
  // constexpr.
  static constexpr u32 kDelayUnits = 4868;
  static constexpr u32 kConvertDelay = 4887;
  static constexpr i32 kSeconds = 10364;
  const struct {
    const char* model;
    u32 channels;
    void (*set)(tRoad&);
    f64 limit;
  } cases[] = {
      {kPCI7566T, 1,
       [](tRoad& r) {
         // The unit is set along with the delay so that 0.003 is taken as seconds. With one
         // channel the sample period cannot be shorter than that delay, which gives 1 / 0.003,
         // about 333.3 samples per second.
         r.task().setTimingAttribute<i32>(kDelayUnits, kSeconds, r.status);
         r.task().setTimingAttribute<f64>(kConvertDelay, 0.003, r.status);
       },
       1.0 / 0.003},
      {kPCI7351T, 4, [](tRoad& r) { r.task().setTimingAttribute<f64>(kConvertRate, 100.0, r.status); }, 100.0 / 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    // Each road enters its board into a store of its own: the first goes before the second comes.
    {
      tRoad road(c.model, c.channels);
      // The timing attributes are set one by one because road.sampleClock takes a rate, which
      // would then count as the user's.
      road.task().setTimingAttribute<i32>(kSampleTimingType, kSampleClock, road.status);
      road.task().setTimingAttribute<i32>(kAcquisitionType, kContinuous, road.status);
      c.set(road);
      road.verify();
      // Only a fatal status fails here, so a warning may accompany the lowered rate.
      ASSERT_FALSE(road.status.isFatal()) << nQVMHST100::statusText(road.status);
      const f64 rate = road.timing<f64>(kSampleRate);
      // The factor allows for floating-point rounding. Together with the next check it holds the
      // rate within one percent below the limit: from about 33.0 to 33.3 in the second case, so 25
      // would fail.
      EXPECT_LE(rate, c.limit * (1 + 1e-9));
      EXPECT_GT(rate, c.limit * 0.99);
      // A second verification starts again from the default, not from the lowered rate.
      road.verify();
      ASSERT_FALSE(road.status.isFatal()) << nQVMHST100::statusText(road.status);
      EXPECT_DOUBLE_EQ(road.timing<f64>(kSampleRate), rate);
    }

    tRoad asked(c.model, c.channels);
    asked.task().setTimingAttribute<i32>(kSampleTimingType, kSampleClock, asked.status);
    asked.task().setTimingAttribute<i32>(kAcquisitionType, kContinuous, asked.status);
    // 1000 lies above both limits, 333.3 and 33.3, so neither scan can reach it.
    asked.task().setTimingAttribute<f64>(kSampleRate, 1000.0, asked.status);
    c.set(asked);
    asked.verify();
    EXPECT_EQ(asked.status.getCode(), -200081) << nQVMHST100::statusText(asked.status);
  }
}

// ---------------------------------------------------------------------------------------------
// The device expert's edge cases through the loaded library

namespace nAIVerifyTest {
// The accessory in front of the board: it makes no channel expert and records what it is asked.
class tAccessory final : public nQVMEL200::iDeviceExpert {
 public:
  QV_INTERFACE(nAIVerifyTest::tAccessory)
  nQVORB100::tObject* getInterface(const nQVORB100::tClass&, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, u32, tStatus2&) override { return nullptr; }
  nQVMEL200::iAttribute* getAttribute(u32, tStatus2&) override { return nullptr; }
  void initialize(nQVORB100::tObject*, nPRD::tPrdRef<nPRD::IprdObject>, tStatus2&) override {}
  void setAccessoryDeviceExpert(iDeviceExpert*, tStatus2&) override {}
  void addObserver(iDeviceExpert*, tStatus2&) override {}
  nQVMEL200::iChannelExpert* createChannelExpert(const nQVMTSK100::tName& name,
                                                 const nQVMEL200::tPhysicalChannelConfigurationItr&,
                                                 tStatus2& status) override {
    // The mark tells whether the status was already fatal when the accessory was called. The null
    // returned below is no error: the board's expert is still expected to create its own channel.
    calls.push_back("create " + tAIVerifyRoad::narrow(name.view()) + (status.isFatal() ? " (error)" : ""));
    return nullptr;
  }
  void removeChannelExpert(const nQVMTSK100::tName& name, tStatus2& status) override {
    // The expected list has "remove nothing" without the mark, so the withdrawal after a failed
    // creation must arrive with a status that is not fatal, although the caller's status is.
    calls.push_back("remove " + tAIVerifyRoad::narrow(name.view()) + (status.isFatal() ? " (error)" : ""));
  }
  void exportUserDesiredValues(nQVORB100::iObjectWriter&, tStatus2&) override {}
  void prepare(tStatus2&) override {}
  void notifyObservers(tStatus2&) override {}
  void commit(tStatus2&) override {}
  // Calls in the order they came, with names spelled as they were passed in.
  tTexts calls;
};
}  // namespace nAIVerifyTest

TEST_F(AIVerify, TheDeviceExpertsEdgeCases) {
  nTestSupport::tRecordingPrimitiveClass waitSupervisor(kWaitSupervisor);
  tRoad road(kPCI7566T, 1);
  // The task holds the expert, so the reference is good only while the road lives.
  nQVMEL200::iDeviceExpert& expert = *road.task().getDeviceExpert(0);
  tStatus2& s = road.status;

  // The same sequence from two requests; no wait expert before a single-point commit.
  const nQVORB100::tClass& waitClass = nQVMEL200::iWaitForNextSampleClockExpert::staticGetClass();
  nQVORB100::tObject* sequence = expert.getInterface(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass(), s);
  EXPECT_NE(sequence, nullptr);
  EXPECT_EQ(expert.getInterface(nQVSCI100::iAccessoryControlOperationSequence::staticGetClass(), s), sequence);
  // Asking too early gives null and must not raise an error, as the same status is expected to be
  // 0 after the verification below.
  EXPECT_EQ(expert.getInterface(waitClass, s), nullptr);
  road.sampleClock(1000.0, kHardwareTimedSinglePoint, 1, s);
  road.verify();
  ASSERT_EQ(s.getCode(), 0) << nQVMHST100::statusText(s);
  nQVORB100::tObject* waitExpert = expert.getInterface(waitClass, s);
  EXPECT_NE(waitExpert, nullptr);
  // The pointer comes back as a plain object; the cast shows that it really implements the
  // interface asked for.
  EXPECT_NE(nQVORB100::castTo<nQVMEL200::iWaitForNextSampleClockExpert>(waitExpert), nullptr);

  // With an accessory in front: two channels of one name in different case, the first removed; a
  // failing creation (a configuration without a physical channel) leaves no accessory channel.
  nAIVerifyTest::tAccessory accessory;
  expert.setAccessoryDeviceExpert(&accessory, s);
  nQVMEL200::tPhysicalChannelConfiguration configuration;
  configuration.addPhysicalChannelName(u"ai1", s);
  configuration.setEndpoint(u"Dev1", s);
  // The iterator is given the configuration's address, so the configuration has to stay alive
  // while the position is in use.
  const nQVMEL200::tPhysicalChannelConfigurationItr position(&configuration);
  const auto name = [](const char16_t* n) { return nQVMTSK100::tName(nQVPAL100::tWString(n)); };
  EXPECT_NE(expert.createChannelExpert(name(u"twin"), position, s), nullptr);
  EXPECT_NE(expert.createChannelExpert(name(u"TWIN"), position, s), nullptr);
  // A third spelling, so the match must ignore case; of the two channels it fits, one has to
  // remain.
  expert.removeChannelExpert(name(u"Twin"), s);
  // Back from single point to a finite buffered task, so that the verification builds the scan
  // list with the added channel.
  road.sampleClock(1000.0, kFinite, 100, s);
  road.verify();
  ASSERT_EQ(s.getCode(), 0) << nQVMHST100::statusText(s);
  ASSERT_NE(road.scanningFrontEnd(), nullptr);
  // One entry for the road's own channel plus one twin. Removing both would leave 1, removing none
  // would give 3.
  EXPECT_EQ(road.scanningFrontEnd()->getEntryCount(), 2u) << "Dev1/ai0 and one twin";
  nQVMEL200::tPhysicalChannelConfiguration empty;
  // A status of its own keeps the expected failure out of s, which the later steps still use.
  tStatus2 failing;
  EXPECT_EQ(expert.createChannelExpert(name(u"nothing"), nQVMEL200::tPhysicalChannelConfigurationItr(&empty), failing),
            nullptr);
  EXPECT_TRUE(failing.isFatal());
  // The accessory is asked first and the board's expert second. When the latter fails, the
  // accessory is told to remove the same name.
  EXPECT_EQ(accessory.calls, (tTexts{"create twin", "create TWIN", "remove Twin", "create nothing", "remove nothing"}));
  // The accessory was declared after the road and is destroyed before it, so the expert has to let
  // go of the pointer first.
  expert.setAccessoryDeviceExpert(nullptr, s);

  // After a failed observer node, every addObserver reports -50352.
  nAIVerifyTest::tAccessory observer;
  expert.addObserver(&observer, s);
  nQVPAL100::memFailAfter(1, true);
  // Which call meets the failing allocation is left open, so calls repeat until the status turns
  // fatal. The bound of 8 ends the loop if none fails, and the code check below then reports it.
  for (u32 i = 0; i < 8 && s.isNotFatal(); ++i) expert.addObserver(&observer, s);
  // Cleared before the last calls, so their error can come only from what the expert remembers,
  // not from another failing allocation.
  nQVPAL100::memClearFault();
  EXPECT_EQ(s.getCode(), -50352);
  for (u32 i = 0; i < 2; ++i) {
    // A new status for each call, so the error cannot be carried over from s or from the round
    // before.
    tStatus2 later;
    expert.addObserver(&observer, later);
    EXPECT_EQ(later.getCode(), -50352) << i;
  }
}
