// The AI conversion-level timing expert created by name on emulated boards: initialization and
// defaults, look-ups, the verification pass (timing modes, convert clock, sample counts, record
// fields), publishing and the control-operation lists.
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/tTerminalUtilities.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tPauseTriggerExpert.h"
#include "qvtnru/experts/tReferenceTriggerExpert.h"
#include "qvtnru/experts/tStartTriggerExpert.h"
#include "qvtnru/support/classRegistration.h"
#include "tests/helpers/reportText.h"
#include "tests/qvtnru/experts/routeTask.h"
#include "tests/qvtnru/experts/taskRuntime.h"

using nQVTNR100::f64k;
using nQVTNX100::tAIConversionLevelTimingExpert;
using tStatus2 = nQVMDBG100::tStatus2;

namespace {
constexpr u32 kPCI7566T = 0x2890;  // 100-tick converter, no analog trigger
constexpr u32 kPCI7432T = 0x18B0;
constexpr u32 kPCI7351T = 0x1350;  // 12 bits, 16 and 20 ticks
constexpr const char* kClassName = "nQVTNX100::tAIConversionLevelTimingExpert";

// The outputs of one verification pass.
struct tPass {
  f64k convertDelay, convertRate, sampleRate;
  u32 sampleTimingType = 0, continuous = 0, packScans = 0, readKind = 0, a8784 = 0, code8783 = 0;
  f64 maxSampleRate = 0.0;
  u64 pretrigger = 0, samples = 0, a8980 = 0;
};

// One emulated board with the expert built on it, plus short ways to set attributes and run a
// verification pass. Each test or table row makes its own, so user settings do not carry over from
// one case to the next.
struct tAITimingTask {
  explicit tAITimingTask(u32 productID, const nQVTNR100::tBoardDescriptor* fixtureBoard = nullptr,
                         bool buildExpert = true) {
    // Each fixture takes the next number, so boards made one after another or side by side in the
    // same process do not share one.
    static u32 nextDeviceNumber = 131;
    std::string error;
    emulated = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, nextDeviceNumber++), error);
    // Without an emulated board the constructor stops here, and both board and expert stay null.
    if (!emulated) return;
    device = emulated->deviceGUID();
    // A test can hand in its own board row. The emulated device is still made for productID, so
    // the row and the device may differ on purpose.
    board = fixtureBoard ? fixtureBoard : nQVTNR100::findBoard(productID, status);
    nQVMHWCF100::tDeviceConfiguration::addDevice(device, nQVPAL100::tWString(u"Dev1"), {}, status,
                                                 board->channels->routableRegistrar);
    // Switched off when the caller wants to build the expert itself, for example after arming an
    // allocation failure that must not hit the set-up above.
    if (buildExpert) build(status);
  }
  void build(tStatus2& s) {
    expert = nQVTNR100::createByName<tAIConversionLevelTimingExpert>(kClassName, s);
    // The expert receives the addresses of the task's manager, of utilities and of the board row,
    // so these have to outlive it.
    if (expert) expert->initialize(&task.manager, nPRD::tPrdRef<nPRD::IprdObject>(), &utilities, device, board, s);
  }
  ~tAITimingTask() {
    tStatus2 dropped;
    // The expert goes first, while its device is still registered and the members it was given
    // pointers to are still alive.
    nQVTNR100::deleteObjectByClass(expert, dropped);
    nQVMHWCF100::tDeviceConfiguration::removeDevice(device);
  }
  tAITimingTask(const tAITimingTask&) = delete;
  tAITimingTask& operator=(const tAITimingTask&) = delete;

  template <class T>
  nQVMEL200::tAttribute<T>& attribute(u32 id) {
    tStatus2 s;
    // The result is dereferenced at once, so the ID must belong to the expert and T must be the
    // value type of that attribute.
    return *nQVORB100::castTo<nQVMEL200::tAttribute<T>>(expert->getAttribute(id, s));
  }
  template <class T>
  void set(u32 id, const T& value) {
    tStatus2 s;
    // Goes in as a user's setting, which is not the same as leaving the default: several tests set
    // an attribute to 0 and expect a different outcome from not setting it.
    attribute<T>(id).setUserDesiredValue(value, s);
    ASSERT_EQ(s.getCode(), 0) << id;
  }
  // Sample-clock timing at `rate`.
  void clocked(f64 rate) {
    set<i32>(4935, 10388);
    set<f64>(4932, rate);
  }
  // A pass over n channels without a scanning accessory.
  tPass verify(u32 n, tStatus2& s, u32 scanRepeatCount = 1) {
    // Outputs the pass does not reach keep the initial values from tPass, so after an error a test
    // can still tell what had been filled in.
    tPass p;
    expert->verifyTiming(0, n, 0, 0.0, 0.0, 0.0, nullptr, scanRepeatCount, p.convertDelay, p.convertRate,
                         p.sampleTimingType, p.sampleRate, p.maxSampleRate, p.continuous, p.packScans, p.pretrigger,
                         p.samples, p.readKind, p.a8784, p.code8783, p.a8980, s);
    return p;
  }
  // Refers to the expert's current settings. A value from before a pass has to be copied out if it
  // is to be compared afterwards.
  const nQVTNR100::tAITimingControllerSettings& record() const { return expert->getTimingSettings(); }

  nTestSupport::tTaskRuntime task;
  std::unique_ptr<nTarnEmu::tBoard> emulated;
  nQVORB100::tGUID device;
  nQVMRU220::tTerminalUtilities utilities;
  tStatus2 status;
  const nQVTNR100::tBoardDescriptor* board = nullptr;
  tAIConversionLevelTimingExpert* expert = nullptr;
};

// The default divisor and convert rate belong together: 100 x 200000 and 20 x 1000000 both give 20
// MHz. A divisor of 0 in a row means that these two defaults are not checked for that board.
TEST(AIConversionLevelTimingExpert, InitializesWithTheBoardDefaults) {
  struct Case {
    u32 productID;
    u32 divisor;
    f64 rate;
  };
  for (const Case& c : {Case{kPCI7566T, 100, 200000.0}, Case{kPCI7351T, 20, 1000000.0}, Case{kPCI7432T, 0, 0.0}}) {
    SCOPED_TRACE(c.productID);
    tAITimingTask t(c.productID);
    ASSERT_NE(t.expert, nullptr);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_NE(t.expert->getRuntimePrimitiveID(), 0u);
    EXPECT_EQ(t.record().identifier.getDevice(), t.device);
    EXPECT_EQ(std::string(t.record().identifier.getKindName().c_str()), "AITimingController");
    EXPECT_EQ(t.record().identifier.getInstance(), 0u);
    if (c.divisor) {
      EXPECT_EQ(t.attribute<u32>(4917).getCurrentValue(), c.divisor);
      EXPECT_EQ(t.attribute<f64>(6216).getCurrentValue(), c.rate);
    }
    tStatus2 s;
    for (u32 id : {4932u, 6379u, 6230u, 5189u, 4864u, 8943u, 10592u, 5378u, 5767u, 6381u, 5731u})
      EXPECT_NE(t.expert->getAttribute(id, s), nullptr) << id;
    // An ID the expert does not have gives null and leaves the status alone, so callers have to
    // test the pointer.
    EXPECT_EQ(t.expert->getAttribute(1, s), nullptr);
    EXPECT_EQ(s.getCode(), 0);
  }
}

TEST(AIConversionLevelTimingExpert, DestroyedStraightAfterCreationAndAbstractBaseNotCreatable) {
  nTestSupport::tTaskRuntime task;
  tStatus2 status;
  auto* expert = nQVTNR100::createByName<tAIConversionLevelTimingExpert>(kClassName, status);
  ASSERT_NE(expert, nullptr);
  nQVTNR100::deleteObjectByClass(expert, status);
  EXPECT_EQ(status.getCode(), 0);
  // The abstract base cannot be made by name: the result is null and the status says why.
  EXPECT_EQ(nQVTNR100::createByName<nQVTNX100::tAITimingExpert>("nQVTNX100::tAITimingExpert", status), nullptr);
  EXPECT_EQ(status.getCode(), -88306);
}

// Calls the expert between creation and initialize(). The check on the timing type needs no
// members and still answers, while the calls that need the missing parts report -50004.
TEST(AIConversionLevelTimingExpert, PredicatesAndNullMembersAfterNoInitialize) {
  nTestSupport::tTaskRuntime task;
  tStatus2 status;
  auto* expert = nQVTNR100::createByName<tAIConversionLevelTimingExpert>(kClassName, status);
  ASSERT_NE(expert, nullptr);
  EXPECT_EQ(expert->isHardwareTimed(10390), 0u);
  EXPECT_EQ(expert->isHardwareTimed(10388), 1u);
  // Only 10390 counts as not hardware timed here; even a value that is no timing type used
  // elsewhere in these tests gives 1.
  EXPECT_EQ(expert->isHardwareTimed(1), 1u);
  EXPECT_EQ(expert->startsWithoutTrigger(status), 0u);
  EXPECT_EQ(status.getCode(), -50004);
  tStatus2 s;
  nRouteTest::tRecordingCollector collector;
  expert->addCommitControlOperations(collector, s);
  EXPECT_EQ(s.getCode(), -50004);  // the base part's missing timebase
  // Each call gets a fresh status, so that the error found is its own and not left over from the
  // call before.
  tStatus2 v;
  tPass p;
  expert->verifyTiming(0, 1, 0, 0, 0, 0, nullptr, 1, p.convertDelay, p.convertRate, p.sampleTimingType, p.sampleRate,
                       p.maxSampleRate, p.continuous, p.packScans, p.pretrigger, p.samples, p.readKind, p.a8784,
                       p.code8783, p.a8980, v);
  EXPECT_EQ(v.getCode(), -50004);
  tStatus2 cleanUp;
  nQVTNR100::deleteObjectByClass(expert, cleanUp);
}

// Only the timing type changes between the calls, and no trigger is configured. The answer follows
// 4935 at each call, so it is worked out anew and not remembered.
TEST(AIConversionLevelTimingExpert, StartsWithoutTriggerOnlyForSampleClockTimingAndNoTrigger) {
  tAITimingTask t(kPCI7351T);
  ASSERT_EQ(t.status.getCode(), 0);
  tStatus2 s;
  EXPECT_EQ(t.expert->startsWithoutTrigger(s), 0u);  // on-demand by default
  t.set<i32>(4935, 10388);
  EXPECT_EQ(t.expert->startsWithoutTrigger(s), 1u);
  t.set<i32>(4935, 10390);
  EXPECT_EQ(t.expert->startsWithoutTrigger(s), 0u);
  EXPECT_EQ(s.getCode(), 0);
}

TEST(AIConversionLevelTimingExpert, ARowWithoutAISlotsIsMinus223747) {
  static nQVTNR100::tBoardDescriptor fixture = *nQVTNR100::kBoardDescriptorTable[0];
  tStatus2 s;
  // The row keeps the real board's channels and other data, and only its product number changes.
  // That leaves the search for a capability row as the step that fails.
  fixture = *nQVTNR100::findBoard(kPCI7351T, s);
  fixture.productID = 0xFFFF0001;  // no capability row
  tAITimingTask t(kPCI7351T, &fixture);
  EXPECT_EQ(t.status.getCode(), -223747);
}

// Follows one pass with four channels at 10 kHz, everything else left at its default, and checks
// the outputs, the attributes and the record against each other.
TEST(AIConversionLevelTimingExpert, WorkedExampleOnThePCI7351T) {
  tAITimingTask t(kPCI7351T);
  ASSERT_EQ(t.status.getCode(), 0);
  tStatus2 s;
  t.clocked(10000.0);
  const tPass p = t.verify(4, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.record().value3, 3);
  EXPECT_EQ(t.record().value4, 0u);
  EXPECT_EQ(t.record().value11, 2u);   // default delay of 2 ticks
  EXPECT_EQ(t.record().value12, 0u);   // 8784 none
  EXPECT_TRUE(p.convertDelay.known);
  // Two ticks of the 20 MHz timebase are 2 / 2e7 = 1e-7 seconds.
  EXPECT_NEAR(p.convertDelay.value, 1e-7, 1e-15);
  ASSERT_TRUE(p.convertRate.known);
  EXPECT_EQ(t.record().value10, t.attribute<u32>(4917).getCurrentValue());
  EXPECT_NEAR(p.convertRate.value, 2e7 / t.record().value10, 1e-6);
  EXPECT_NEAR(t.attribute<f64>(8905).getCurrentValue(), 1e6, 1e-6);
  // The highest convert rate is shared by the channels of a scan: 1e6 / 4 = 250000.
  EXPECT_NEAR(p.maxSampleRate, 250000.0, 1e-6);
  EXPECT_NEAR(p.sampleRate.value, 10000.0, 1e-6);
  EXPECT_GT(t.attribute<f64>(8904).getCurrentValue(), 0.0);
}

// 2e7 / 300000 is 66.67 and the divisor is rounded down to 66. The rate really used is therefore
// about 303030, slightly above the one asked for.
TEST(AIConversionLevelTimingExpert, UserConvertRateGivesTheFloorDivisor) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  t.set<f64>(6216, 300000.0);
  t.set<u32>(8784, 0);
  const tPass p = t.verify(4, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.attribute<u32>(4917).getCurrentValue(), 66u);
  EXPECT_EQ(t.record().value10, 66u);
  EXPECT_NEAR(p.convertRate.value, 2e7 / 66, 1e-6);
  EXPECT_EQ(t.record().value12, 3u);  // 8783 selects the convert period (12530)
}

TEST(AIConversionLevelTimingExpert, DelayInSecondsIsWrittenBackInTicks) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  // With 10364 the delay in 4887 is taken as seconds. 1e-6 seconds at 20 MHz are 20 ticks, which
  // is what the record holds, while 4887 still reads in seconds.
  t.set<i32>(4868, 10364);
  t.set<f64>(4887, 1e-6);
  const tPass p = t.verify(4, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.record().value11, 20u);
  EXPECT_NEAR(t.attribute<f64>(4887).getCurrentValue(), 1e-6, 1e-15);
  EXPECT_NEAR(p.convertDelay.value, 1e-6, 1e-15);
}

TEST(AIConversionLevelTimingExpert, ConvertClockCodes) {
  struct Case {
    const char* name;
    u32 n;
    f64 sampleRate;
    f64 convertRate;  // 0: not set
    f64 delayTicks;   // 0: not set
    i32 timebase;     // 0: automatic
    i32 code;
  };
  // Positive codes are warnings and negative ones errors. In the first row, 100 can only be below
  // tb / 65536 if the timebase is faster than 6553600. In the last row, four channels at 200000
  // need 800000 conversions a second, more than the 200000 set.
  const Case cases[] = {
      {"rate below tb / 65536", 4, 1.0, 100.0, 0, 10282, 200018},
      {"delay below the minimum", 4, 1000.0, 0, 1.0, 0, -200336},
      {"delay above the maximum", 4, 1000.0, 0, 70000.0, 0, -200337},
      {"rate above the converter", 4, 1000.0, 5e6, 0, 0, 200012},
      {"rate above the maximum convert rate", 4, 1000.0, 1.1e6, 0, 0, 200011},
      {"sample rate above the convert clock", 4, 200000.0, 200000.0, 0, 0, -200081},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tAITimingTask t(kPCI7351T);
    tStatus2 s;
    t.clocked(c.sampleRate);
    // A 0 in the table leaves the attribute unset instead of setting it to 0, so the expert
    // chooses the value itself.
    if (c.convertRate) t.set<f64>(6216, c.convertRate);
    if (c.delayTicks) t.set<f64>(4887, c.delayTicks);
    if (c.timebase) t.set<i32>(4921, c.timebase);
    t.verify(c.n, s);
    EXPECT_EQ(s.getCode(), c.code);
  }
}

// The convert clock on the sample-clock timebase taken from an external terminal: with no rate
// declared, what needs the timebase's rate (a delay in seconds, an automatic divisor, the convert
// period) raises and a user divisor does not; with 100 kHz declared, 1 MHz needs a divisor below 1.
TEST(AIConversionLevelTimingExpert, ConvertClockOnAnExternalSampleTimebase) {
  struct Case {
    const char* name;
    f64 timebaseRate;  // 0: not declared
    bool delayInSeconds;
    u32 userDivisor;  // 0: not set
    f64 convertRate;  // 0: not set
    u32 n;
    i32 code;
    const char* item;  // one item of the description; nullptr: none looked for
  };
  // The third and fourth rows differ only in the channel count: with one channel the same settings
  // raise nothing. In the last row 1e5 / 1e6 gives a divisor of 0.1.
  const Case cases[] = {
      {"delay in seconds", 0, true, 0, 0, 4, -200149, "25=enum 4868:10364"},
      {"automatic divisor", 0, false, 0, 0, 4, -200132, "25=enum 4921:10284"},
      {"user divisor, convert period in the record", 0, false, 10, 0, 4, -201096, "25=enum 4921:10284"},
      {"user divisor, one channel", 0, false, 10, 0, 1, 0, nullptr},
      {"rate above the timebase", 1e5, false, 0, 1e6, 4, -200335, "115=f64 50000"},  // 100 kHz / 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tAITimingTask t(kPCI7351T);
    tStatus2 s;
    t.clocked(1000.0);
    t.set<i32>(4921, 10284);
    t.set<nQVMEL200::tWideString>(4872, nQVMEL200::tWideString(u"PFI1"));
    t.set<u32>(6379, 20000);  // the sample clock needs no rate
    if (c.timebaseRate) t.set<f64>(4867, c.timebaseRate);
    if (c.delayInSeconds) t.set<i32>(4868, 10364);
    if (c.userDivisor) t.set<u32>(4917, c.userDivisor);
    if (c.convertRate) t.set<f64>(6216, c.convertRate);
    t.set<u32>(8784, 0);
    t.verify(c.n, s);
    EXPECT_EQ(s.getCode(), c.code);
    if (!c.item) continue;
    // Looks for one item among those of the description, so further items or a different order do
    // not disturb the check.
    const std::vector<std::string> items = nQVTest::itemTexts(s.getDescription());
    EXPECT_NE(std::find(items.begin(), items.end(), c.item), items.end()) << c.item;
  }
}

TEST(AIConversionLevelTimingExpert, OnDemandTimingIsModeTwoAtTheFastestRate) {
  {
  // The inner block ends the first fixture before the second is made, so only one board and expert
  // exist at a time.
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.set<i32>(4935, 10390);
  const tPass p = t.verify(4, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_NEAR(p.sampleRate.value, 250000.0, 1e-6);  // 1 / (4 x 1e-6)
  EXPECT_EQ(t.record().value3, 2);
  EXPECT_EQ(t.record().value4, 1u);
  EXPECT_EQ(p.packScans, 0u);
  }
  tAITimingTask u(kPCI7351T);
  tStatus2 v;
  u.set<i32>(4935, 10390);
  // The same packing choice that is carried out with sample-clock timing is refused with on-demand
  // timing.
  u.set<i32>(4864, 12522);
  u.verify(4, v);
  EXPECT_EQ(v.getCode(), -200997);
}

TEST(AIConversionLevelTimingExpert, PackedScansInModeThree) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  t.set<i32>(4864, 12522);
  const tPass p = t.verify(4, s);
  // The output is set even on a board where the pass then ends in an error, so it is checked
  // before the status and without regard to it.
  EXPECT_EQ(p.packScans, 1u);
  if (t.board->ai->flagG == 0) {
    EXPECT_EQ(s.getCode(), -200821);
  }
}

TEST(AIConversionLevelTimingExpert, SampleCounts) {
  struct Case {
    const char* name;
    u64 samples;
    u32 sampleTiming;
    i32 code;
  };
  // 16777216 is 2^24, the most that is accepted. One more gives -200306, but 33554433, which is
  // 2^25 + 1, and a count of 1 fall under a different check with its own code.
  const Case cases[] = {
      {"largest accepted", 16777216, 10388, 0},   {"one more", 16777217, 10388, -200306},
      {"one sample", 1, 10388, -200077},          {"one sample on demand", 1, 10390, -200077},
      {"too many in all", 33554433, 10388, -200077},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tAITimingTask t(kPCI7351T);
    tStatus2 s;
    t.clocked(1000.0);
    t.set<i32>(4864, 10178);
    // Has to come after clocked(), which sets 4935 as well; the later value is the one that
    // counts.
    t.set<i32>(4935, static_cast<i32>(c.sampleTiming));
    t.set<u64>(4880, c.samples);
    const tPass p = t.verify(2, s);
    EXPECT_EQ(s.getCode(), c.code);
    if (c.code == 0) {
      EXPECT_EQ(t.record().value35, 2);
      // The record holds the count itself, not the count less one.
      EXPECT_EQ(t.record().value41, c.samples);
      EXPECT_EQ(p.readKind, 10425u);
      EXPECT_EQ(p.continuous, 0u);
    }
  }
}

TEST(AIConversionLevelTimingExpert, ContinuousAcquisitionSetsOnlyField35) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  t.set<i32>(4864, 10123);
  // No sample count is set. The record field that holds the count in a finite acquisition stays at
  // 0, and the continuous output is 1.
  const tPass p = t.verify(2, s);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.record().value35, 1);
  EXPECT_EQ(t.record().value41, 0u);
  EXPECT_EQ(p.continuous, 1u);
}

TEST(AIConversionLevelTimingExpert, ReadPathFieldsAndPublishing) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  t.set<f64>(9556, 0.5);
  t.set<u32>(8784, 7);
  t.set<i32>(8783, 12487);
  // The last argument is the scan repeat count, which comes out again in value29.
  const tPass p = t.verify(2, s, 3);
  ASSERT_EQ(s.getCode(), 0);
  EXPECT_EQ(t.record().value28, 1);
  EXPECT_EQ(t.record().value29, 3u);
  EXPECT_EQ(t.record().value46, 7u);
  EXPECT_EQ(t.record().value47, 1u);
  // The 0.5 set in 9556 is stored as 0.5 x 1000 = 500 with the top bit of the 32-bit field set.
  EXPECT_EQ(t.record().value48, 0x80000000u + 500);
  EXPECT_EQ(p.a8784, 7u);
  EXPECT_EQ(p.code8783, 1u);

  EXPECT_FALSE(t.expert->isRegistered());
  // The first publishing registers the settings. With both arguments 0 the fields from the read
  // path stay as the pass left them.
  t.expert->publishTimingSettings(0, 0, s);
  EXPECT_TRUE(t.expert->isRegistered());
  EXPECT_EQ(t.record().value46, 7u);
  t.expert->publishTimingSettings(1, 1, s);
  ASSERT_EQ(s.getCode(), 0);
  // With both arguments 1 the value 7 from the pass is replaced by the largest 32-bit number, and
  // value47 falls from 1 back to 0.
  EXPECT_EQ(t.record().value46, 4294967295u);
  EXPECT_EQ(t.record().value47, 0u);
  EXPECT_NE(t.record().processID, 0u);
}

TEST(AIConversionLevelTimingExpert, ControlOperationsOfTheAnalogTriggerCircuit) {
  for (u32 productID : {kPCI7566T, kPCI7351T}) {
    SCOPED_TRACE(productID);
    tAITimingTask t(productID);
    ASSERT_EQ(t.status.getCode(), 0);
    tStatus2 s;
    nRouteTest::tRecordingCollector start, stop, uncommit;
    t.expert->addStartControlOperations(start, s);
    t.expert->addStopControlOperations(stop, s);
    t.expert->addUncommitControlOperations(uncommit, s);
    EXPECT_EQ(s.getCode(), 0);
    EXPECT_TRUE(stop.items.empty());
    nQVTNX100::tAnalogTriggerSubExpert* circuit = t.expert->getAnalogTriggerCircuit();
    ASSERT_NE(circuit, nullptr);
    // The circuit decides which half applies. Unregistered, it adds nothing at start, and its
    // primitive ID must not turn up at uncommit; registered, it adds exactly one operation at
    // start.
    if (!circuit->getSettingsManager().isRegistered()) {
      EXPECT_TRUE(start.items.empty());
      for (const auto& op : uncommit.items) EXPECT_NE(op.primitiveID, circuit->getSettingsManager().getPrimitiveID());
    } else {
      ASSERT_EQ(start.items.size(), 1u);
      EXPECT_EQ(start.items[0].code, 4100u);
    }
  }
}
}  // namespace

namespace {
TEST(AIConversionLevelTimingExpert, PretriggerSamplesNeedTwoPosttriggerSamples) {
  struct Case {
    u64 samples;
    i32 code;
  };
  // With 100 samples before the trigger, 101 leaves one after it, which is too few, and 102 leaves
  // two. 16777317 leaves 16777217, one more than the 2^24 accepted without a trigger, and has an
  // error code of its own.
  for (const Case& c : {Case{101, -200213}, Case{102, 0}, Case{16777317, -200575}}) {
    SCOPED_TRACE(c.samples);
    tAITimingTask t(kPCI7351T);
    tStatus2 s;
    t.clocked(1000.0);
    t.set<i32>(4864, 10178);
    t.set<u64>(4880, c.samples);
    t.set<i32>(5145, 10150);
    t.set<nQVTNX100::tRouteName>(5172, nQVTNX100::tRouteName(u"PFI0"));
    t.set<u32>(5189, 100);
    const tPass p = t.verify(2, s);
    EXPECT_EQ(s.getCode(), c.code);
    if (c.code == 0) {
      EXPECT_EQ(t.record().value40, 100u);
      // The record splits the total: 100 samples before the trigger and 102 - 100 = 2 after it.
      EXPECT_EQ(t.record().value41, 2u);
      // Differs from the 10425 that a finite acquisition without a reference trigger gives.
      EXPECT_EQ(p.readKind, 12578u);
    }
  }
}

TEST(AIConversionLevelTimingExpert, ExternalConvertClockWithAUserDelayIsMinus200435) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  t.set<nQVTNX100::tRouteName>(5378, nQVTNX100::tRouteName(u"PFI0"));
  t.set<f64>(4887, 3.0);
  // Copied before the pass, since the record is read in place. The comparison below shows that the
  // pass ended before it wrote a divisor.
  const u32 divisorBefore = t.record().value10;
  const tPass p = t.verify(2, s);
  EXPECT_EQ(s.getCode(), -200435);
  EXPECT_FALSE(p.convertDelay.known);
  EXPECT_EQ(t.record().value10, divisorBefore);
}
}  // namespace

#include "framework/pal/memory.h"

namespace {
// Each allocation of creation, initialization and a verification pass made to fail in turn: -50352
// every time, nothing left behind (the sanitizer build checks the leaks).
TEST(AIConversionLevelTimingExpert, EachFailingAllocationIsReported) {
  // Moves the failure one allocation further in each round, until a round gets through without
  // meeting it. The upper bound only keeps the loop finite.
  for (u64 n = 1; n < 2000; ++n) {
    tAITimingTask t(kPCI7351T, nullptr, false);
    ASSERT_EQ(t.status.getCode(), 0);
    tStatus2 s;
    // Armed after the fixture has set up the board and the device, so n counts from the creation
    // of the expert.
    nQVPAL100::memFailAfter(n);
    t.build(s);
    tPass p;
    if (t.expert && s.isNotFatal()) p = t.verify(2, s);
    // Cleared before the checks and before the fixture is destroyed, so that clean-up can allocate
    // again.
    nQVPAL100::memClearFault();
    if (s.getCode() == 0) {
      // Success in the first round would mean that no allocation was made to fail, and the test
      // would have shown nothing.
      EXPECT_GT(n, 1u);
      return;
    }
    ASSERT_EQ(s.getCode(), -50352) << "allocation " << n;
  }
  ADD_FAILURE() << "never succeeded";
}
}  // namespace

namespace {
// The base part's operations come last at commit and first at uncommit; the expert's own routes
// add theirs once a pass has compiled them.
TEST(AIConversionLevelTimingExpert, CommitAndUncommitListsAroundTheBasePart) {
  tAITimingTask t(kPCI7351T);
  tStatus2 s;
  t.clocked(1000.0);
  t.verify(2, s);
  ASSERT_EQ(s.getCode(), 0);
  nRouteTest::tRecordingCollector commit, uncommit, baseCommit, baseUncommit;
  t.expert->addCommitControlOperations(commit, s);
  t.expert->addUncommitControlOperations(uncommit, s);
  // The qualified name calls the base part's version directly, past the expert's override, and so
  // gives just the base part's share of the list.
  t.expert->nQVTNX100::tTimingExpert::addCommitControlOperations(baseCommit, s);
  t.expert->nQVTNX100::tTimingExpert::addUncommitControlOperations(baseUncommit, s);
  ASSERT_EQ(s.getCode(), 0);
  // The sizes are checked first because the comparison below reads as many items from the longer
  // list as the base list has.
  ASSERT_GT(commit.items.size(), baseCommit.items.size());
  ASSERT_GT(uncommit.items.size(), baseUncommit.items.size());
  // Comparing from the back shows that the base operations are the tail of the commit list. At
  // uncommit the forward comparison shows that they are its head.
  EXPECT_TRUE(std::equal(baseCommit.items.rbegin(), baseCommit.items.rend(), commit.items.rbegin()));
  EXPECT_TRUE(std::equal(baseUncommit.items.begin(), baseUncommit.items.end(), uncommit.items.begin()));
}
}  // namespace

#include "tests/qvtnru/accessories/deviceExpertFixtures.h"

namespace {
// A marked value in each numeric attribute of the expert's own: they are written in their order;
// 8904, 8905 and 10592 are never written.
TEST(AIConversionLevelTimingExpert, ExportsItsOwnAttributesInOrderWithoutTheHighestRates) {
  tAITimingTask t(kPCI7351T);
  t.set<u64>(4880, 7701);
  t.set<u32>(4917, 7702);
  t.set<f64>(6216, 7703.5);
  t.set<f64>(4887, 7704.5);
  t.set<u32>(8784, 7705);
  t.set<f64>(9556, 77.5);
  t.set<u64>(8980, 7707);
  t.set<u32>(8941, 7708);
  t.set<u32>(8942, 7709);
  tStatus2 s;
  // These three get marks that begin with 77 too, so they would pass the filter below and spoil
  // the expected list if they were ever written.
  t.attribute<f64>(8904).setUserDesiredValue(7711.5, s);
  t.attribute<f64>(8905).setUserDesiredValue(7712.5, s);
  t.attribute<i32>(10592).setUserDesiredValue(7713, s);
  ASSERT_EQ(s.getCode(), 0);
  nAccessoryExpertTest::tWriter writer;
  t.expert->exportUserDesiredValues(writer, s);
  ASSERT_EQ(s.getCode(), 0);
  std::vector<std::string> marked;
  for (const std::string& v : writer.values)
    if (v.size() > 2 && v.rfind("77", 0) == 0) marked.push_back(v);  // the shorter ones are characters
  EXPECT_EQ(marked, (std::vector<std::string>{"7701", "7702", "7703.500000", "7704.500000", "7705",
                                              "77.500000", "7707", "7708", "7709"}));
}
}  // namespace

namespace {
using nQVTNX100::tRouteExpert;
using nQVTNX100::tRouteNameList;

// Builds the list in the order given, one route name for each terminal.
tRouteNameList terminals(std::initializer_list<const char16_t*> names) {
  tRouteNameList out;
  for (const char16_t* n : names) out.push_back(nQVTNX100::tRouteName(n));
  return out;
}

// What one route (or part of the expert) adds on its own.
struct tByRoute {
  std::string name;
  std::vector<nQVMRL100::tControlOperation> items;
};

// The operations the framework runs, route by route: at commit the convert-timebase, convert-clock
// input, hold-complete export, convert-clock export, sample-end and sample-output routes, each
// trigger's source then export route, the circuit, the base part last; at uncommit the base part
// first, the circuit, then the exact reverse of the routes.
TEST(AIConversionLevelTimingExpert, CommitAndUncommitGoRouteByRouteInTheirOrder) {
  tAITimingTask t(kPCI7351T);
  ASSERT_EQ(t.status.getCode(), 0);
  // These settings make the pass compile a start trigger route on PFI0 and exports to PFI1 and
  // PFI4, so that several routes have an operation to place.
  t.clocked(1000.0);
  t.set<tRouteNameList>(5767, terminals({u"PFI1"}));
  t.set<i32>(5011, 10150);
  t.set<nQVTNX100::tRouteName>(5127, nQVTNX100::tRouteName(u"PFI0"));
  t.set<tRouteNameList>(1412, terminals({u"PFI4"}));
  tStatus2 s;
  t.verify(2, s);
  ASSERT_EQ(s.getCode(), 0) << s.getLine();

  // Positions in the array from routes(). That array is not in commit order, so the parts are
  // picked by name below.
  enum { kSampleEnd, kSampleOutput, kConvertClock, kConvertTimebase, kConvertClockExport, kHoldCompleteExport };
  const std::array<tRouteExpert*, 6> routes = t.expert->routes();
  for (tRouteExpert* r : routes) ASSERT_NE(r, nullptr);
  nQVTNX100::tTriggerExpert* triggers[] = {t.expert->getStartTrigger(), t.expert->getReferenceTrigger(),
                                           t.expert->getPauseTrigger()};
  const char* triggerNames[] = {"start", "reference", "pause"};
  // Runs one part with a collector of its own and copies the result, which keeps the parts apart
  // until they are joined.
  const auto collect = [&](const char* name, auto add) {
    nRouteTest::tRecordingCollector c;
    add(c);
    return tByRoute{name, c.items};
  };
  const auto route = [&](const char* name, tRouteExpert* r, bool commit) {
    return collect(name, [&](auto& c) {
      if (commit)
        r->addCommitControlOperations(c, s);
      else
        r->addUncommitControlOperations(c, s);
    });
  };

  std::vector<tByRoute> commitParts = {
      route("convert timebase", routes[kConvertTimebase], true),
      route("convert clock", routes[kConvertClock], true),
      route("hold-complete export", routes[kHoldCompleteExport], true),
      route("convert-clock export", routes[kConvertClockExport], true),
      route("sample end", routes[kSampleEnd], true),
      route("sample output", routes[kSampleOutput], true)};
  for (u32 i = 0; i < 3; ++i) {
    // The temporary string lives until the end of the statement, and the part copies its text into
    // a string of its own.
    commitParts.push_back(route((std::string(triggerNames[i]) + " source").c_str(), triggers[i]->getInputRoute(), true));
    commitParts.push_back(route((std::string(triggerNames[i]) + " export").c_str(), triggers[i]->getExportRoute(), true));
  }
  commitParts.push_back(collect("circuit", [&](auto& c) { t.expert->getAnalogTriggerCircuit()->addCommitControlOperations(c, s); }));
  commitParts.push_back(collect("base", [&](auto& c) { t.expert->nQVTNX100::tTimingExpert::addCommitControlOperations(c, s); }));

  std::vector<tByRoute> uncommitParts = {
      collect("base", [&](auto& c) { t.expert->nQVTNX100::tTimingExpert::addUncommitControlOperations(c, s); }),
      collect("circuit", [&](auto& c) { t.expert->getAnalogTriggerCircuit()->addUncommitControlOperations(c, s); })};
  // The test comes before the decrement takes effect, so an unsigned i runs 2, 1, 0 and stops
  // without wrapping into the body.
  for (u32 i = 3; i-- > 0;) {
    uncommitParts.push_back(route((std::string(triggerNames[i]) + " export").c_str(), triggers[i]->getExportRoute(), false));
    uncommitParts.push_back(route((std::string(triggerNames[i]) + " source").c_str(), triggers[i]->getInputRoute(), false));
  }
  // The exact reverse of the six routes at the head of commitParts, and the two lists must be
  // changed together. The names stay empty because only the commit parts are looked up by name.
  for (auto i : {kSampleOutput, kSampleEnd, kConvertClockExport, kHoldCompleteExport, kConvertClock, kConvertTimebase})
    uncommitParts.push_back(route("", routes[i], false));
  ASSERT_EQ(s.getCode(), 0);

  // Each route the pass configured adds an operation of its own, so their order shows. No board's
  // topography reaches a terminal from "ai/HoldCompleteEvent", "ai/SampleStart" or
  // "ai/ScanInProgress": those two exports stay without one.
  const std::vector<std::string> configured = {"convert timebase", "convert clock", "convert-clock export",
                                               "sample end",       "start source",  "start export"};
  std::vector<u32> ids;
  for (const tByRoute& part : commitParts) {
    SCOPED_TRACE(part.name);
    if (std::find(configured.begin(), configured.end(), part.name) != configured.end()) {
      EXPECT_EQ(part.items.size(), 1u);
    }
    for (const auto& op : part.items) {
      // No primitive ID may appear twice. If two parts added the same operation, swapping them
      // would go unnoticed in the comparison of the full lists.
      EXPECT_EQ(std::count(ids.begin(), ids.end(), op.primitiveID), 0);
      ids.push_back(op.primitiveID);
    }
  }

  const auto joined = [](const std::vector<tByRoute>& parts) {
    std::vector<nQVMRL100::tControlOperation> all;
    for (const tByRoute& p : parts) all.insert(all.end(), p.items.begin(), p.items.end());
    return all;
  };
  nRouteTest::tRecordingCollector commit, uncommit;
  t.expert->addCommitControlOperations(commit, s);
  t.expert->addUncommitControlOperations(uncommit, s);
  ASSERT_EQ(s.getCode(), 0);
  // Compares the whole lists, so an operation that is missing, added or out of place in the
  // expert's own sequence makes them differ.
  EXPECT_EQ(commit.items, joined(commitParts));
  EXPECT_EQ(uncommit.items, joined(uncommitParts));
}
}  // namespace
