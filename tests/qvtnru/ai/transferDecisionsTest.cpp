// The AI device expert's transfer decisions, reached through the seam on an initialized expert:
// mechanism and buffer, the on-demand taps, the interrupt and DMA streams and the read behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "framework/mel/iItemAdder.h"
#include "framework/pal/tProcessUtility.h"
#include "tests/qvtnru/ai/deviceExpertTask.h"

using namespace nAITest;
using nQVTNR100::f64k;
using nQVTNX100::tDataTransferFigures;

namespace {
// The first three are values of the channels' attribute 6177, the transfer mechanism. The last two
// are timing types, reported as attribute 4935 in error items. The expected item strings further
// down spell the same numbers out, so both places have to agree.
constexpr u32 kDMA = 10054;
constexpr u32 kInterrupts = 10204;
constexpr u32 kProgrammedIO = 10264;
constexpr u32 kNoSampleClock = 10390;
constexpr u32 kSampleClock = 10388;

// An initialized expert of `model` with `channels` channels.
struct tReadyTask : tDeviceTask {
  // EXPECT is used because gtest's ASSERT macros return from the function and cannot be used in a
  // constructor. A failed initialization is therefore recorded and the test body still runs on the
  // half-built task. The channels are added last, once the expert is initialized.
  explicit tReadyTask(const char* model = "PCI-7566T", u32 channels = 1) : tDeviceTask(model) {
    initialize();
    EXPECT_EQ(status.getCode(), 0);
    addChannels(channels);
  }
  nQVTNX100::tAIDeviceExpert& x() { return e(); }
  // Reads the current value whether the attribute is held as u32 or i32, so a test can compare
  // either kind with an unsigned constant. An attribute of neither type gives 0xDEAD, a value no
  // test here expects, so the mismatch shows up as a failure. `channel` must be below the number
  // of channels added, as the index is not checked.
  u32 channelValue(u32 channel, u32 id) {
    tStatus2 lookup;
    nQVMEL200::iAttribute* a =
        tSeam::digitizer(e())->getChannelList()[channel]->attributeMap().getAttribute(id, lookup);
    if (auto* u = nQVORB100::castTo<nQVMEL200::tAttribute<u32>>(a)) return u->getCurrentValue();
    if (auto* i = nQVORB100::castTo<nQVMEL200::tAttribute<i32>>(a)) return static_cast<u32>(i->getCurrentValue());
    return 0xDEAD;
  }
};

// Figures of a sample-clocked task, by default at 1000 scans per second with 1000 samples per
// channel. Passing {} as the rate makes it unset, and the buffer may then be sized from
// maxScanRate instead. Tests change single fields afterwards, so an assignment from this function
// has to come before those changes.
tDataTransferFigures hardwareTimed(bool continuous, f64k rate = {1000.0, 1}, u64 samples = 1000) {
  tDataTransferFigures f;
  f.channelCount = 1;
  f.timingType = kSampleClock;
  f.rate = rate;
  f.maxScanRate = 250000.0;
  f.continuous = continuous ? 1 : 0;
  f.samplesPerChannel = samples;
  f.bufferReadKind = 10425;
  return f;
}

// Figures of a software-timed task. Everything not set here, such as the rate and the mechanism
// flags, stays at the struct's own defaults.
tDataTransferFigures onDemand() {
  tDataTransferFigures f;
  f.channelCount = 1;
  f.timingType = kNoSampleClock;
  return f;
}

// Copies the operations in the order they are added, which is what the commit and start order
// checks compare. Nothing is stored once the status is fatal, so an earlier error shows as a list
// that is too short.
struct tCollector final : nQVMEL200::iItemAdder<nQVMRL100::tControlOperation> {
  void add(const nQVMRL100::tControlOperation& op, tStatus2& s) override {
    if (s.isNotFatal()) items.push_back(op);
  }
  std::vector<nQVMRL100::tControlOperation> items;
};

// Keeps the pointers it is given and frees nothing, so the list must not be used after the
// terminals are gone.
struct tTerminals final : nQVMSEL200::tTerminalCollector {
  void add(const nQVMSEL200::tTerminal* const& t, tStatus2& s) override {
    if (s.isNotFatal()) items.push_back(t);
  }
  std::vector<const nQVMSEL200::tTerminal*> items;
};
}  // namespace

// The framework here has no supervisor of the wait-for-next-sample-clock record: a recording one
// stands in under its name.
struct tWaitSupervisorClass : nTestSupport::tRecordingPrimitiveClass {
  tWaitSupervisorClass() : tRecordingPrimitiveClass("nQVTNR100::tBaseAIWFNSCSupervisor") {}
};

// ---------------------------------------------------------------------------------------------
// Mechanism and buffer

TEST(AITransferDecisions, MechanismAndBufferFollowTheTaskTable) {
  // One row of the decision table. setUp runs on a task that is already initialized, so it can set
  // attributes as the user would as well as fill in the figures. For a refused row the mechanism
  // is left at 0 and is not compared, while buffer and overwrite still are.
  struct tCase {
    const char* name;
    const char* model;
    std::function<void(tReadyTask&, tDataTransferFigures&)> setUp;
    i32 code;
    u32 mechanism;  // every channel's 6177 afterwards (when code is 0)
    u64 buffer;     // 6252 afterwards
    i32 overwrite;  // 4625 afterwards
  };
  const tCase cases[] = {
      {"continuous DMA on PCI", "PCI-7566T", [](tReadyTask&, tDataTransferFigures& f) { f = hardwareTimed(true); }, 0,
       kDMA, 10000, 10252},
      {"interrupts by the user's 6177", "PCI-7566T",
       [](tReadyTask&, tDataTransferFigures& f) {
         // Only 10 samples per channel are asked for, yet 1000000 is expected: at 2e6 scans per
         // second the rate decides the size. The same 1000000 would not come from the default 1000
         // per second, which gives 10000 in the row above.
         f = hardwareTimed(true, {2e6, 1}, 10);
         f.mechanismSet = 1;
         f.channelMechanism = kInterrupts;
       },
       0, kInterrupts, 1000000, 10252},
      // With interrupts the size stays; the DMA expert sizes its own buffer for the maximum scan rate.
      {"unset rate", "PCI-7566T",
       [](tReadyTask&, tDataTransferFigures& f) {
         f = hardwareTimed(true, {}, 1000);
         f.mechanismSet = 1;
         f.channelMechanism = kInterrupts;
       },
       0, kInterrupts, 10000, 10252},
      {"unset rate with DMA", "PCI-7566T", [](tReadyTask&, tDataTransferFigures& f) { f = hardwareTimed(true, {}, 1000); },
       0, kDMA, 100000, 10252},
      {"finite floor 34", "PCI-7566T", [](tReadyTask&, tDataTransferFigures& f) { f = hardwareTimed(false, {1000.0, 1}, 10); },
       0, kDMA, 34, 10159},
      {"finite with pretrigger", "PCI-7566T",
       [](tReadyTask&, tDataTransferFigures& f) {
         // 100 samples lie above the floor of 34 from the row before, so the buffer is exactly
         // 100. The pretrigger count moves 4625 from the 10159 of a plain finite read to 10252,
         // the value continuous reads get and under which the interrupt stream reports
         // overwriteAllowed as 1.
         f = hardwareTimed(false, {1000.0, 1}, 100);
         f.pretriggerSamples = 10;
       },
       0, kDMA, 100, 10252},
      {"no sample clock", "PCI-7566T", [](tReadyTask&, tDataTransferFigures& f) { f = onDemand(); }, 0, kProgrammedIO, 0,
       10159},
      {"no sample clock with DMA set", "PCI-7566T",
       [](tReadyTask&, tDataTransferFigures& f) {
         // A mechanism set by the user is not silently replaced. Without a sample clock the
         // default would be programmed I/O, but asking for DMA ends in -200218 with the buffer at
         // 0.
         f = onDemand();
         f.mechanismSet = 1;
         f.channelMechanism = kDMA;
       },
       -200218, 0, 0, 10159},
      {"user buffer 0 reads on demand", "PCI-7566T",
       [](tReadyTask& t, tDataTransferFigures& f) {
         // A user buffer of 0 turns even a continuous, sample-clocked task into programmed I/O.
         // Zero set by the user is thus a request of its own and differs from leaving 6252 unset,
         // which gives 10000 for the same figures.
         f = hardwareTimed(true);
         userSets<u64>(tSeam::attr6252(t.x()), 0);
       },
       0, kProgrammedIO, 0, 10159},
      {"user buffer 0 with interrupts", "PCI-7566T",
       [](tReadyTask& t, tDataTransferFigures& f) {
         // The same zero buffer, now with interrupts demanded. Interrupts work through a stream
         // with a buffer, so the two wishes contradict each other and the result is an error, not
         // a fallback to programmed I/O.
         f = hardwareTimed(true);
         userSets<u64>(tSeam::attr6252(t.x()), 0);
         f.mechanismSet = 1;
         f.channelMechanism = kInterrupts;
       },
       -200845, 0, 0, 10159},
      {"single point", "PCI-7566T",
       [](tReadyTask&, tDataTransferFigures& f) {
         // Single point overrides the continuous figures: no buffer is computed although the user
         // did not set one, and the read goes by programmed I/O.
         f = hardwareTimed(true);
         f.singlePoint = 1;
       },
       0, kProgrammedIO, 0, 10159},
      {"on-demand reference trigger", "PCI-7566T",
       [](tReadyTask& t, tDataTransferFigures& f) {
         // The conflict needs both parts, a nonzero pretrigger count and the timing expert's 5145,
         // whose value is named in the error.
         f = onDemand();
         f.pretriggerSamples = 100;
         t.timingExpert()->a5145.setValue(10103, t.status);
       },
       -200077, 0, 0, 10159},
      {"user buffer with 6284", "PCI-7566T",
       [](tReadyTask& t, tDataTransferFigures& f) {
         // Here the buffer is the user's, so the refusal has its own code, -200215, and 6252 keeps
         // the 5000. The next row has the same 6284 with a computed buffer and gives -200260.
         f = hardwareTimed(true);
         userSets<u64>(tSeam::attr6252(t.x()), 5000);
         f.value6284SetByUser = 1;
         f.value6284 = 1;
       },
       -200215, 0, 5000, 10159},
      {"computed buffer with 6284", "PCI-7566T",
       [](tReadyTask&, tDataTransferFigures& f) {
         // The refusal falls between two steps: 6252 already holds the computed 10000, but 4625 is
         // still 10159 and not the 10252 that a continuous task ends with. Moving the check would
         // change what is left behind in the attributes.
         f = hardwareTimed(true);
         f.value6284SetByUser = 1;
         f.value6284 = 1;
       },
       -200260, 0, 10000, 10159},
      {"on-demand DMA where the board has none", "PCI-7566T",
       [](tReadyTask& t, tDataTransferFigures& f) {
         // These figures ask for on-demand DMA: a sample clock, a zero buffer and DMA set by the
         // user. The outcome depends on the board, as the same figures succeed on the PCI-7432T in
         // a later test.
         f = hardwareTimed(true);
         userSets<u64>(tSeam::attr6252(t.x()), 0);
         f.mechanismSet = 1;
         f.channelMechanism = kDMA;
       },
       -200734, 0, 0, 10159},
  };
  // The single-point row uses the wait record, so its supervisor class has to exist by then.
  // Declared before the loop, it also outlives every task the loop creates.
  tWaitSupervisorClass waitSupervisor;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh task per row keeps attributes set by one setUp from reaching the next.
    tReadyTask t(c.model);
    tDataTransferFigures f;
    c.setUp(t, f);
    tSeam::configureDataTransfer(t.x(), f, t.status);
    EXPECT_EQ(t.status.getCode(), c.code) << t.status.getFile() << ":" << t.status.getLine();
    // Buffer and overwrite are compared for refused rows too, which pins down how far the decision
    // got before the error.
    EXPECT_EQ(tSeam::attr6252(t.x()).getCurrentValue(), c.buffer);
    EXPECT_EQ(tSeam::attr4625(t.x()).getCurrentValue(), c.overwrite);
    if (c.code == 0) {
      EXPECT_EQ(t.channelValue(0, 6177), c.mechanism);
    } else {
      EXPECT_EQ(t.status.getComponent(), std::string("qvtnru"));
    }
  }
}

TEST(AITransferDecisions, ErrorsNameTheConflictingAttributes) {
  {
    tReadyTask t;
    tDataTransferFigures f = onDemand();
    f.pretriggerSamples = 100;
    t.timingExpert()->a5145.setValue(10103, t.status);
    tSeam::configureDataTransfer(t.x(), f, t.status);
    EXPECT_EQ(t.status.getCode(), -200077);
    EXPECT_EQ(t.status.getLine(), 1262);
    // The items come in pairs, an attribute followed by its value. The mechanism was never set in
    // this test, so 6177:10264 shows the default chosen for on-demand reads, not a user's choice.
    EXPECT_EQ(items(t.status), (std::vector<std::string>{"43=attr 5145", "25=enum 5145:10103", "43=attr 6177", "25=enum 6177:10264"}));
  }
  {
    tReadyTask t;
    tDataTransferFigures f = hardwareTimed(true);
    f.value6284SetByUser = f.value6284 = 1;
    tSeam::configureDataTransfer(t.x(), f, t.status);
    EXPECT_EQ(t.status.getLine(), 1051);
    // The buffer's value appears as a dash although 6252 holds a computed 10000 at this point, as
    // the table above shows. A buffer the user did set is printed as a number, for example u64
    // 2000 in the pod board test.
    EXPECT_EQ(items(t.status), (std::vector<std::string>{"43=attr 6284", "25=u32 1", "43=attr 6177", "25=enum 6177:10054",
                                                         "43=attr 4935", "25=enum 4935:10388", "43=attr 6252", "25=str -"}));
  }
  {
    // Without the timing expert's 5145 the reference-trigger conflict is a wrong class.
    tReadyTask t;
    tDataTransferFigures f = onDemand();
    f.pretriggerSamples = 100;
    // Changing the id hides the attribute from a lookup by 5145 while the object itself stays in
    // place.
    t.timingExpert()->a5145.setID(1);
    tSeam::configureDataTransfer(t.x(), f, t.status);
    EXPECT_EQ(t.status.getCode(), nQVORB100::kStatusWrongClass);
  }
}

TEST(AITransferDecisions, OnDemandReadsWithoutDMATakeTheBoardsDefaultFor6284) {
  {
    tReadyTask t("PCI-7566T", 2);
    tDataTransferFigures f = onDemand();
    tSeam::configureDataTransfer(t.x(), f, t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    // The figures are output as well as input: the chosen default is written back into f and also
    // into both channels' own 6284.
    EXPECT_EQ(f.value6284, 1u);
    EXPECT_EQ(t.channelValue(0, 6284), 1u);
    EXPECT_EQ(t.channelValue(1, 6284), 1u);
  }
  {
    // The BenchPod boards do not default it.
    tReadyTask t("BenchPod-7525");
    tDataTransferFigures f = onDemand();
    tSeam::configureDataTransfer(t.x(), f, t.status);
    EXPECT_EQ(f.value6284, 0u);
  }
  {
    // On-demand DMA where the board allows it keeps 0.
    tReadyTask t("PCI-7432T");
    // The figures that give -200734 on the PCI-7566T are accepted here. The read goes through the
    // DMA variant of the kernel tap, and 6284 is not defaulted to 1 because DMA is in use.
    tDataTransferFigures f = hardwareTimed(true);
    userSets<u64>(tSeam::attr6252(t.x()), 0);
    f.mechanismSet = 1;
    f.channelMechanism = kDMA;
    tSeam::configureDataTransfer(t.x(), f, t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(f.value6284, 0u);
    EXPECT_TRUE(tSeam::tap(t.x(), tSeam::kKernelDMATap).isRegistered());
  }
}

TEST(AITransferDecisions, DefaultMechanism) {
  // DMA is the default only for the flags 1, 0. The last call repeats the third with the user's
  // 6252 at 0 and falls back to programmed I/O, so the function also looks at the expert's
  // attributes and not just at its arguments.
  tReadyTask t;
  EXPECT_EQ(tSeam::defaultMechanism(t.x(), 0, 0, t.status), kProgrammedIO);
  EXPECT_EQ(tSeam::defaultMechanism(t.x(), 1, 1, t.status), kProgrammedIO);
  EXPECT_EQ(tSeam::defaultMechanism(t.x(), 1, 0, t.status), kDMA);
  userSets<u64>(tSeam::attr6252(t.x()), 0);
  EXPECT_EQ(tSeam::defaultMechanism(t.x(), 1, 0, t.status), kProgrammedIO);
}

TEST(AITransferDecisions, BoardsWithoutDMAChannelsDefaultToInterrupts) {
  tReadyTask t("SlotCard-7692T");
  // The same flags give DMA on the PCI-7566T.
  EXPECT_EQ(tSeam::defaultMechanism(t.x(), 1, 0, t.status), kInterrupts);
}

// ---------------------------------------------------------------------------------------------
// On demand

TEST(AIOnDemandTaps, BothTapsForTheReadingProcessWhenTheManagerRunsHere) {
  tReadyTask t;
  // flag starts at 7 so that the 0 expected below proves the call wrote it.
  u32 id = 0, flag = 7;
  // After the expert come a switch for the tap in the reading process, a switch for DMA and the
  // raw data width in bytes. The flag before the rate means single point. id receives the
  // primitive the reader must address, and the two numbers after it end up in the DMA tap's
  // value15 and value16. The tests below vary one of these at a time.
  tSeam::configureOnDemandTaps(t.x(), 1, 0, 4, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  auto& kernel = tSeam::tap(t.x(), tSeam::kKernelTap);
  auto& user = tSeam::tap(t.x(), tSeam::kUserTap);
  EXPECT_TRUE(kernel.isRegistered());
  EXPECT_TRUE(user.isRegistered());
  EXPECT_EQ(id, user.getPrimitiveID());
  EXPECT_EQ(flag, 0u);
  // Environment 1 goes with a primitive in the reading process, 2 with one in the kernel. The
  // terminal's environment and primitive ID must change together, or a reader would look for the
  // tap in the wrong place.
  EXPECT_EQ(tSeam::terminal(t.x()).getEnvironment().getEnvironment(), 1u);
  EXPECT_EQ(tSeam::terminal(t.x()).getPrimitiveID(), user.getPrimitiveID());
  EXPECT_EQ(tSeam::terminal(t.x()).getRawDataWidth(), 4u);
  EXPECT_EQ(tSeam::terminal(t.x()).getStreamFlavor(), tSeam::inputFlavor(t.x()));
  EXPECT_EQ(user.getSettings().processID, nQVPAL100::tProcessUtility::getCurrentProcessId());
  EXPECT_EQ(user.getSettings().value22, 4u);
  EXPECT_EQ(kernel.getSettings().value22, 4u);
  EXPECT_EQ(kernel.getSettings().waiterKind, 1u);  // 8754 at its default
  EXPECT_EQ(tSeam::attr8754(t.x()).getCurrentValue(), 12524);
  // 1 / 1000 s in 64.64 on the user tap, the last one
  EXPECT_EQ(user.getSettings().sampleInterval.high, 0u);
  // The high word counts whole seconds, so a millisecond leaves it at 0. The low word is the
  // fraction, 0.001 times 2 to the 64th.
  EXPECT_EQ(user.getSettings().sampleInterval.low, nQVTNX100::doubleToFixed64x64(0.001).low);
  EXPECT_NE(t.supervisor(user.getPrimitiveID()), nullptr);
  EXPECT_TRUE(tSeam::fifo(t.x()).isRegistered());
  // value4 of the FIFO record tells the three paths apart: 0 on demand, 1 with an interrupt stream
  // and 2 with a DMA stream.
  EXPECT_EQ(tSeam::fifo(t.x()).getSettings().value4, 0u);
}

TEST(AIOnDemandTaps, WithoutOnDemandTransferOnlyTheKernelTap) {
  tReadyTask t;
  u32 id = 0, flag = 0;
  // This first commit registers both taps. The second one, with the switch at 0, then has to
  // withdraw the user tap, which a single commit could not show.
  tSeam::configureOnDemandTaps(t.x(), 1, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  tSeam::configureOnDemandTaps(t.x(), 0, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  auto& kernel = tSeam::tap(t.x(), tSeam::kKernelTap);
  EXPECT_TRUE(kernel.isRegistered());
  EXPECT_FALSE(tSeam::tap(t.x(), tSeam::kUserTap).isRegistered());
  // The withdrawn tap still answers with its primitive ID, but the manager no longer has a
  // supervisor for it.
  EXPECT_EQ(t.supervisor(tSeam::tap(t.x(), tSeam::kUserTap).getPrimitiveID()), nullptr);
  EXPECT_EQ(id, kernel.getPrimitiveID());
  EXPECT_EQ(tSeam::terminal(t.x()).getEnvironment().getEnvironment(), 2u);
  EXPECT_EQ(tSeam::terminal(t.x()).getPrimitiveID(), kernel.getPrimitiveID());
}

TEST(AIOnDemandTaps, AManagerOfARemoteHostGetsNoReadingProcessTapAndNoHandleIsTaken) {
  tReadyTask t;
  tStatus2 s;
  // Allocating an ID is used as a probe. If the next allocation after two commits is exactly one
  // higher, the commits took none, so repeated commits do not use up IDs.
  const u32 before = t.task.manager.allocatePrimitiveID(s);
  u32 id = 0, flag = 0;
  for (int commit = 0; commit < 2; ++commit)
    tSeam::configureOnDemandTaps(t.x(), 1, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  EXPECT_EQ(t.task.manager.allocatePrimitiveID(s), before + 1);  // the commits asked for none
  EXPECT_TRUE(tSeam::tap(t.x(), tSeam::kUserTap).isRegistered());
  // From here on the manager is the remote kind. The switch for the user tap is still 1, yet the
  // tap registered by the earlier commits is withdrawn and id falls back to the kernel tap.
  t.task.manager.setManagerKind(1);
  tSeam::configureOnDemandTaps(t.x(), 1, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  EXPECT_FALSE(tSeam::tap(t.x(), tSeam::kUserTap).isRegistered());
  EXPECT_EQ(id, tSeam::tap(t.x(), tSeam::kKernelTap).getPrimitiveID());
}

TEST(AIOnDemandTaps, AnUnchangedSecondCommitLeavesTheTerminalAlone) {
  tReadyTask t;
  u32 id = 0, flag = 0;
  tSeam::configureOnDemandTaps(t.x(), 1, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  EXPECT_EQ(tSeam::terminalChanged(t.x()), 1u);
  // The commit sets this mark and does not clear it, so the test resets it as if the terminal had
  // been handed out. An equal commit must then leave it at 0, while a width going from 2 to 4 sets
  // it again.
  tSeam::terminalChanged(t.x()) = 0;  // handed out
  tSeam::configureOnDemandTaps(t.x(), 1, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  EXPECT_EQ(tSeam::terminalChanged(t.x()), 0u);
  tSeam::configureOnDemandTaps(t.x(), 1, 0, 4, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  EXPECT_EQ(tSeam::terminalChanged(t.x()), 1u);
  EXPECT_EQ(tSeam::terminal(t.x()).getRawDataWidth(), 4u);
  ASSERT_EQ(t.status.getCode(), 0);
}

TEST(AIOnDemandTaps, NoSampleClockGivesIntervalZeroAndWaitCodeOne) {
  tReadyTask t;
  // Goes through configureDataTransfer instead of calling the tap function directly, so the chosen
  // width, flags and wait mode come from the decisions themselves.
  tDataTransferFigures f = onDemand();
  tSeam::configureDataTransfer(t.x(), f, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  const auto& user = tSeam::tap(t.x(), tSeam::kUserTap).getSettings();
  const auto& kernel = tSeam::tap(t.x(), tSeam::kKernelTap).getSettings();
  EXPECT_EQ(user.sampleInterval.low, 0u);
  EXPECT_EQ(user.sampleInterval.high, 0u);
  EXPECT_EQ(kernel.waiterKind, 1u);
  EXPECT_EQ(kernel.convertBeforeRead, 1u);
  EXPECT_EQ(user.convertBeforeRead, 1u);
  EXPECT_EQ(tSeam::attr8754(t.x()).getCurrentValue(), 12524);
  // The value alone would not show whether the expert wrote to 8754. The state proves that it was
  // left at its default, still free for the user to change.
  EXPECT_EQ(tSeam::attr8754(t.x()).getState(), nQVMEL200::kStateDefault);
}

TEST(AIOnDemandTaps, SinglePointFillsTheWaitRecordAndMakesItsExpertOnce) {
  tWaitSupervisorClass waitSupervisor;
  tReadyTask task;
  tFixtureTimingExpert& timing = *task.timingExpert();
  // 8941 goes in as 5 and is expected back as 10. The adjusted value is written to the timing
  // expert's attribute and is the one that both the tap's keepUpGrace and the wait record's value3
  // carry.
  timing.a8941.setValue(5, task.status);
  timing.a8942.setValue(3, task.status);
  timing.a8943.setValue(12525, task.status);
  tSeam::attr8985(task.x()).setValue(1, task.status);
  u32 id = 0, flag = 0;
  tSeam::configureOnDemandTaps(task.x(), 0, 0, 2, kSampleClock, 1, 1, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, task.status);
  ASSERT_EQ(task.status.getCode(), 0);
  const auto& tap = tSeam::tap(task.x(), tSeam::kKernelTap).getSettings();
  // The test never sets 8754. Single point moves it from its usual 12524 to 12523, which is code 2
  // in the tap's waiterKind.
  EXPECT_EQ(tSeam::attr8754(task.x()).getCurrentValue(), 12523);
  EXPECT_EQ(tap.waiterKind, 2u);
  EXPECT_EQ(tap.drainToNewest, 1u);
  EXPECT_EQ(tap.value14, 0u);
  EXPECT_EQ(timing.a8941.getCurrentValue(), 10u);
  EXPECT_EQ(tap.keepUpGrace, 10u);
  EXPECT_EQ(tap.keepUpCheck, 1u);
  EXPECT_EQ(tap.keepUpReportKind, 3u);
  const auto& wait = tSeam::wait(task.x()).getSettings();
  EXPECT_EQ(wait.value1, 3);
  EXPECT_EQ(wait.waitCode, 2);
  EXPECT_EQ(wait.value3, 10u);
  EXPECT_EQ(wait.value5, 0u);
  EXPECT_TRUE(tSeam::wait(task.x()).isRegistered());
  // The pointer is kept to compare after a second commit: the expert must be reused, because a new
  // one per commit would leave earlier holders of the pointer with a dead object.
  nQVTNX100::tWaitForNextSampleClockExpert* expert = tSeam::waitExpert(task.x());
  ASSERT_NE(expert, nullptr);
  tSeam::configureOnDemandTaps(task.x(), 0, 0, 2, kSampleClock, 1, 1, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, task.status);
  EXPECT_EQ(tSeam::waitExpert(task.x()), expert);
  ASSERT_EQ(task.status.getCode(), 0);
}

TEST(AIOnDemandTaps, SinglePointRefusesTheUsersInterruptWaitWithoutTheTimingsOne) {
  tReadyTask t;
  t.timingExpert()->a8943.setValue(12524, t.status);
  // Set as the user's wish, the value may not be changed by the expert. With the timing expert's
  // 8943 at 12524 the two cannot be reconciled, and the call fails before the kernel tap is
  // registered.
  userSets<i32>(tSeam::attr8754(t.x()), 12523);
  u32 id = 0, flag = 0;
  tSeam::configureOnDemandTaps(t.x(), 0, 0, 2, kSampleClock, 1, 1, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  EXPECT_EQ(t.status.getCode(), -200989);
  EXPECT_EQ(t.status.getLine(), 1523);
  EXPECT_EQ(items(t.status).size(), 4u);
  EXPECT_FALSE(tSeam::tap(t.x(), tSeam::kKernelTap).isRegistered());
}

TEST(AIOnDemandTaps, SinglePointTurnsAnExpertsInterruptWaitIntoPolling) {
  tWaitSupervisorClass waitSupervisor;
  tReadyTask u;
  u32 id = 0, flag = 0;
  u.timingExpert()->a8943.setValue(12524, u.status);
  // The same two values as in the test before, but 8754 is set directly and not through userSets.
  // It then does not count as the user's, so the expert may replace it with 12524 and the commit
  // succeeds.
  tSeam::attr8754(u.x()).setUserDesiredValue(12523, u.status);
  tSeam::configureOnDemandTaps(u.x(), 0, 0, 2, kSampleClock, 1, 1, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, u.status);
  EXPECT_EQ(u.status.getCode(), 0);
  EXPECT_EQ(tSeam::attr8754(u.x()).getCurrentValue(), 12524);
}

TEST(AIOnDemandTaps, TheWaitModes8784AndDMA) {
  struct tCase {
    i32 waitMode;
    u32 code;
  };
  // The codes do not follow the order of the attribute values: 12523 gives 2 and 12524 gives 1.
  // 12547 has no code among them and comes out as 0xFFFFFFFF.
  for (const tCase& c : {tCase{12523, 2}, tCase{12524, 1}, tCase{12525, 3}, tCase{12547, 0xFFFFFFFF}}) {
    tReadyTask t;
    userSets<i32>(tSeam::attr8754(t.x()), c.waitMode);
    u32 id = 0, flag = 0;
    tSeam::configureOnDemandTaps(t.x(), 0, 0, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
    EXPECT_EQ(tSeam::tap(t.x(), tSeam::kKernelTap).getSettings().waiterKind, c.code) << c.waitMode;
  }
  tReadyTask t("PCI-7432T");
  u32 id = 0, flag = 0;
  // The switch for the reading process is 0 here, yet with DMA on the user DMA tap is registered
  // and id names it. flag becomes 1, where the path without DMA writes 0.
  tSeam::configureOnDemandTaps(t.x(), 0, 1, 2, kSampleClock, 1, 0, {1000.0, 1}, id, 77, 2, flag, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  const auto& tap = tSeam::tap(t.x(), tSeam::kKernelDMATap).getSettings();
  EXPECT_EQ(tap.value15, 77u);
  EXPECT_EQ(tap.value16, 2u);
  EXPECT_EQ(flag, 1u);
  EXPECT_TRUE(tSeam::tap(t.x(), tSeam::kUserDMATap).isRegistered());
  EXPECT_EQ(id, tSeam::tap(t.x(), tSeam::kUserDMATap).getPrimitiveID());
  // A software-timed task cannot read on demand by DMA.
  tSeam::configureOnDemandTaps(t.x(), 0, 1, 2, kNoSampleClock, 0, 0, {}, id, 0xFFFFFFFF, 0, flag, t.status);
  // This board does allow DMA on demand, as the call above shows, so the refusal comes from the
  // missing sample clock. It shares its code with the refusal for boards that lack the feature.
  EXPECT_EQ(t.status.getCode(), -200734);
  EXPECT_EQ(t.status.getLine(), 1368);
  EXPECT_EQ(t.status.getDescription(), nullptr);
}

TEST(AIOnDemandTaps, AnOnDemandTaskRefusesTheSleepingWait) {
  tReadyTask t;
  // The refusal comes before any registration, so no kernel tap is left behind. With a sample
  // clock the tap function takes the same mode and gives it 0xFFFFFFFF.
  userSets<i32>(tSeam::attr8754(t.x()), 12547);
  tDataTransferFigures f = onDemand();
  tSeam::configureDataTransfer(t.x(), f, t.status);
  EXPECT_EQ(t.status.getCode(), -200924);
  EXPECT_EQ(t.status.getLine(), 2513);
  EXPECT_FALSE(tSeam::tap(t.x(), tSeam::kKernelTap).isRegistered());
}

TEST(AIOnDemandTaps, DoubleToFixed64x64) {
  // The number is a signed 128-bit value with 64 fraction bits. 1.5 is one whole in the high word
  // and half of 2 to the 64th in the low word.
  const nQVTNR100::tTime64x64 a = nQVTNX100::doubleToFixed64x64(1.5);
  EXPECT_EQ(a.high, 1u);
  EXPECT_EQ(a.low, 0x8000000000000000ull);
  const nQVTNR100::tTime64x64 b = nQVTNX100::doubleToFixed64x64(-1.5);
  // Negative numbers are in two's complement over both words, so the fraction always counts
  // upwards: -1.5 is stored as -2 plus 0.5, and ~1 is -2. In the same way -0.25 below is -1 plus
  // 0.75, with 0xC000000000000000 as three quarters.
  EXPECT_EQ(b.high, ~1ull);
  EXPECT_EQ(b.low, 0x8000000000000000ull);
  const nQVTNR100::tTime64x64 c = nQVTNX100::doubleToFixed64x64(std::numeric_limits<f64>::infinity());
  // Infinity saturates at the largest value and minus infinity at the smallest, instead of running
  // into the undefined conversion of an out-of-range double to an integer.
  EXPECT_EQ(c.high, 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(c.low, ~0ull);
  const nQVTNR100::tTime64x64 d = nQVTNX100::doubleToFixed64x64(-std::numeric_limits<f64>::infinity());
  EXPECT_EQ(d.high, 0x8000000000000000ull);
  EXPECT_EQ(d.low, 0u);
  const nQVTNR100::tTime64x64 z = nQVTNX100::doubleToFixed64x64(0.0);
  EXPECT_EQ(z.high, 0u);
  EXPECT_EQ(z.low, 0u);
  const nQVTNR100::tTime64x64 m = nQVTNX100::doubleToFixed64x64(-0.25);
  EXPECT_EQ(m.high, ~0ull);
  EXPECT_EQ(m.low, 0xC000000000000000ull);
}

// ---------------------------------------------------------------------------------------------
// Interrupts

TEST(AIInterruptStream, ConditionAndThresholdFollowTheFIFO) {
  // Inputs first, then what the FIFO record must hold: first, second and threshold are its value1,
  // value2 and value3. condition counts only when conditionSet is 1.
  struct tCase {
    const char* name;
    const char* model;
    u64 buffer;
    u32 conditionSet;
    u32 condition;
    f64 rate;
    u64 value8980;
    u32 expectedCondition;
    i32 first, second;
    u32 threshold;
  };
  // All rows run with 4 channels. A block size of 10 therefore gives a threshold of 10 times 4, or
  // 40, in place of 256, but at 500 scans per second the same block size is ignored and the
  // threshold is 1. A buffer of 50 also leads to 1, and the SlotCard stops at 512 although its
  // buffer is 10000.
  const tCase cases[] = {
      {"small buffer", "PCI-7566T", 50, 0, 0, 2000.0, 0, 10241, 0, 0, 1},
      {"large buffer", "PCI-7566T", 1000, 0, 0, 2000.0, 0, 10237, 1, 1, 256},
      {"block size", "PCI-7566T", 1000, 0, 0, 2000.0, 10, 10237, 1, 1, 40},
      {"block size at a slow rate", "PCI-7566T", 1000, 0, 0, 500.0, 10, 10241, 0, 0, 1},
      {"the user's 10238", "PCI-7566T", 1000, 1, 10238, 2000.0, 0, 10238, 1, 0, 256},
      {"the user's 10236", "PCI-7566T", 1000, 1, 10236, 2000.0, 0, 10236, 2, 2, 1},
      {"SlotCard cap", "SlotCard-7692T", 10000, 0, 0, 2000.0, 0, 10237, 1, 1, 512},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    tReadyTask t(c.model, 4);
    tSeam::attr6252(t.x()).setValue(c.buffer, t.status);
    // condition is passed by reference. It carries the user's choice in and the condition actually
    // used out, so it has to be a copy of the row's value.
    u32 condition = c.condition, id = 0;
    tSeam::configureInterruptStream(t.x(), 4, 8, c.conditionSet, condition, {c.rate, 1}, 1, 0, 0, 12578, c.value8980, id,
                                    t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(condition, c.expectedCondition);
    const auto& fifo = tSeam::fifo(t.x()).getSettings();
    EXPECT_EQ(fifo.value1, c.first);
    EXPECT_EQ(fifo.value2, c.second);
    EXPECT_EQ(fifo.value3, c.threshold);
    EXPECT_EQ(fifo.value4, 1u);
  }
}

TEST(AIInterruptStream, RecordsStreamsAndTerminal) {
  tReadyTask t("PCI-7566T", 2);
  tSeam::attr6252(t.x()).setValue(1000, t.status);
  // 10252 must be in 4625 before the call, since the stream record takes overwriteAllowed from it.
  // The two numbers before 12578 in the call become preReferenceTrigger and totalToAcquire.
  tSeam::attr4625(t.x()).setValue(10252, t.status);
  u32 condition = 0, id = 0;
  tSeam::configureInterruptStream(t.x(), 2, 4, 0, condition, {2000.0, 1}, 0, 100, 1000, 12578, 0, id, t.status);
  ASSERT_EQ(t.status.getCode(), 0);
  auto& user = tSeam::userStream(t.x());
  auto& kernel = tSeam::kernelStream(t.x());
  EXPECT_EQ(id, user.getPrimitiveID());
  EXPECT_TRUE(user.isRegistered());
  EXPECT_TRUE(kernel.isRegistered());
  EXPECT_TRUE(tSeam::interruptTap(t.x()).isRegistered());
  // The records refer to one another by primitive ID: the user stream names the kernel stream, and
  // the interrupt tap names the kernel stream and the FIFO. A wrong ID would not show in any
  // single record, so the links are checked one by one.
  EXPECT_EQ(user.getSettings().kernelPrimitiveID, kernel.getPrimitiveID());
  EXPECT_EQ(user.getSettings().mainBufferSize, 1000u);
  EXPECT_EQ(user.getSettings().sampleAggregateSize, 4u);
  EXPECT_EQ(user.getSettings().overwriteAllowed, 1u);
  EXPECT_EQ(user.getSettings().preReferenceTrigger, 100u);
  EXPECT_EQ(user.getSettings().totalToAcquire, 1000u);
  EXPECT_EQ(user.getSettings().aggregatesPerSecond, 2000.0);
  EXPECT_FALSE(user.getSettings().hasUnacceptedChanges());
  EXPECT_EQ(tSeam::interruptTap(t.x()).getSettings().runtimeBufferStreamKernelModePrimitiveID, kernel.getPrimitiveID());
  EXPECT_EQ(tSeam::interruptTap(t.x()).getSettings().runtimeDeviceFIFOPrimitiveID, tSeam::fifo(t.x()).getPrimitiveID());
  EXPECT_EQ(tSeam::bufferFlavor(t.x())->getBufferReadKind(), 12578u);
  EXPECT_EQ(tSeam::terminal(t.x()).getEnvironment().getEnvironment(), 1u);
  EXPECT_EQ(tSeam::terminal(t.x()).getPrimitiveID(), user.getPrimitiveID());
  // A buffered read uses the buffer flavor, where the on-demand terminal has the input flavor.
  EXPECT_EQ(tSeam::terminal(t.x()).getStreamFlavor(), tSeam::bufferFlavor(t.x()));
  // An on-demand commit afterwards withdraws the streams.
  u32 flag = 0;
  // The references taken above stay usable because withdrawing a record only unregisters it; the
  // kernel stream can still be asked for its ID.
  tSeam::configureOnDemandTaps(t.x(), 0, 0, 4, kSampleClock, 1, 0, {1000.0, 1}, id, 0xFFFFFFFF, 0, flag, t.status);
  EXPECT_FALSE(user.isRegistered());
  EXPECT_FALSE(tSeam::interruptTap(t.x()).isRegistered());
  EXPECT_EQ(t.supervisor(kernel.getPrimitiveID()), nullptr);
  // A buffer beyond 32 bits cannot be streamed.
  tSeam::attr6252(t.x()).setValue(u64(1) << 32, t.status);
  tSeam::configureInterruptStream(t.x(), 2, 4, 0, condition, {2000.0, 1}, 0, 0, 1000, 12578, 0, id, t.status);
  EXPECT_EQ(t.status.getCode(), -50175);
}

// ---------------------------------------------------------------------------------------------
// DMA

TEST(AIDMAStream, ThresholdConditionAndTheDMAExpertsRecords) {
  // threshold goes in, after comes back through the same argument, and third is the FIFO's value5.
  // 255 is raised to 256, and value5 is 128, half of 256, in both rows.
  struct tCase {
    u32 threshold;
    u32 third;
    u32 after;
  };
  for (const tCase& c : {tCase{256, 128, 256}, tCase{255, 128, 256}}) {
    tReadyTask t("PCI-7566T", 2);
    u32 condition = 10237, threshold = c.threshold, id = 0;
    tSeam::configureDMAStream(t.x(), 2, 4, condition, threshold, {1000.0, 1}, 1, 0, 1000, 12578, 0, id, t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(condition, 10241u);
    EXPECT_EQ(threshold, c.after);
    const auto& fifo = tSeam::fifo(t.x()).getSettings();
    EXPECT_EQ(fifo.value5, c.third);
    EXPECT_EQ(fifo.value4, 2u);
    EXPECT_EQ(fifo.value1, 0);
    nQVLMSDX100::tInputDMADataTransferExpert& dma = *tSeam::dma(t.x());
    ASSERT_TRUE(dma.isPrepared());
    EXPECT_EQ(tSeam::attr6252(t.x()).getCurrentValue(), 10000u);  // chosen by the DMA expert
    const auto& tap = tSeam::dmaTap(t.x()).getSettings();
    EXPECT_TRUE(tSeam::dmaTap(t.x()).isRegistered());
    EXPECT_EQ(tap.runtimeDeviceFIFOPrimitiveID, tSeam::fifo(t.x()).getPrimitiveID());
    EXPECT_EQ(tap.runtimeDMATapPrimitiveID, dma.dmaTap().getRuntimePrimitiveID(t.status));
    EXPECT_EQ(tap.runtimeDMATransferCoordinatorPrimitiveID, dma.coordinator().getRuntimePrimitiveID(t.status));
    EXPECT_EQ(id, dma.userStream().getRuntimePrimitiveID(t.status));
    EXPECT_EQ(dma.getTransferCondition(), 10237u);  // as the channels asked, before it became 10241
    EXPECT_EQ(dma.getEngineMode(), 3u);
    EXPECT_EQ(dma.getTransferRequestFlag(), 1u);
    EXPECT_EQ(dma.coordinator().kernelStreamPrimitiveID, dma.kernelStream().getRuntimePrimitiveID(t.status));
    EXPECT_EQ(dma.coordinator().pageLockedBufferSize, 10000u);
    EXPECT_EQ(dma.userStream().sampleAggregateSize, 4u);
    // v is reused for every lookup. The returned bool says whether the attribute is present at
    // all, so it must be checked before v means anything.
    u32 v = 0;
    EXPECT_TRUE(dma.dmaTap().configuration.get32BitAttribute(0, v));
    EXPECT_EQ(v, 4u);
    EXPECT_TRUE(dma.dmaTap().configuration.get32BitAttribute(2, v));
    EXPECT_EQ(v, 2u);
    EXPECT_FALSE(dma.dmaTap().configuration.get32BitAttribute(0x30000, v));  // not a pod board
    // These are the four parts of the transfer: DMA tap, coordinator, user stream and kernel
    // stream. The manager must have a supervisor for all of them.
    for (u32 p : {tap.runtimeDMATapPrimitiveID, tap.runtimeDMATransferCoordinatorPrimitiveID, id,
                  dma.kernelStream().getRuntimePrimitiveID(t.status)})
      EXPECT_NE(t.supervisor(p), nullptr) << p;

    tTerminals terminals;
    u32 provided = 0;
    dma.getTerminals(terminals, provided, t.status);
    ASSERT_EQ(terminals.items.size(), 1u);
    EXPECT_EQ(provided, 1u);
    EXPECT_EQ(terminals.items[0]->getEnvironment().getEnvironment(), 1u);
    EXPECT_EQ(terminals.items[0]->getPrimitiveID(), id);
    EXPECT_EQ(terminals.items[0]->getRawDataWidth(), 4u);

    tCollector commit, start, stop, uncommit;
    dma.addCommitControlOperations(commit, t.status);
    dma.addStartControlOperations(start, t.status);
    dma.addStopControlOperations(stop, t.status);
    dma.addUncommitControlOperations(uncommit, t.status);
    // a is the DMA tap and b the coordinator. They are copied out because the withdrawal further
    // down still needs the tap's old ID.
    const u32 a = tap.runtimeDMATapPrimitiveID, b = tap.runtimeDMATransferCoordinatorPrimitiveID;
    using tOp = nQVMRL100::tControlOperation;
    EXPECT_EQ(commit.items, (std::vector<tOp>{{a, 1}, {b, 1}, {id, 1}}));
    // Start runs from the user stream back to the tap, so the receiving end is going before the
    // tap delivers. Stop runs the other way and silences the tap first. Uncommit reverses the
    // order of commit.
    EXPECT_EQ(start.items, (std::vector<tOp>{{id, 2}, {b, 2}, {a, 2}}));
    EXPECT_EQ(stop.items, (std::vector<tOp>{{a, 3}, {b, 3}, {id, 3}}));
    EXPECT_EQ(uncommit.items, (std::vector<tOp>{{id, 4}, {b, 4}, {a, 4}}));

    // An interrupt commit afterwards withdraws the DMA tap and releases the transfer.
    u32 cond = 0;
    tSeam::configureInterruptStream(t.x(), 2, 4, 0, cond, {1000.0, 1}, 1, 0, 0, 12578, 0, id, t.status);
    EXPECT_FALSE(tSeam::dmaTap(t.x()).isRegistered());
    EXPECT_FALSE(dma.isPrepared());
    EXPECT_EQ(t.supervisor(a), nullptr);
  }
}

TEST(AIDMAStream, BlockSizeAndBufferChecks) {
  {
    tReadyTask t;
    // 1050 is not a whole number of blocks of 100: ten blocks leave 50 over. The commit is refused
    // with both numbers in the error, and the DMA tap is not registered.
    userSets<u64>(tSeam::attr6252(t.x()), 1050);
    u32 condition = 0, threshold = 1, id = 0;
    tSeam::configureDMAStream(t.x(), 1, 2, condition, threshold, {1000.0, 1}, 1, 0, 1000, 12578, 100, id, t.status);
    EXPECT_EQ(t.status.getCode(), -200877);
    EXPECT_EQ(t.status.getLine(), 2150);
    EXPECT_EQ(items(t.status), (std::vector<std::string>{"166=attr 8980", "36=u64 100", "84=u64 1050"}));
    EXPECT_FALSE(tSeam::dmaTap(t.x()).isRegistered());
  }
  {
    tReadyTask t;
    // Ten full blocks of 100 fit exactly, so the user's size is taken as it is and the block size
    // becomes the coordinator's threshold.
    userSets<u64>(tSeam::attr6252(t.x()), 1000);
    u32 condition = 0, threshold = 1, id = 0;
    tSeam::configureDMAStream(t.x(), 1, 2, condition, threshold, {1000.0, 1}, 1, 0, 1000, 12578, 100, id, t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(tSeam::dma(t.x())->coordinator().threshold, 100u);
    EXPECT_EQ(tSeam::dma(t.x())->coordinator().pageLockedBufferSize, 1000u);  // the user's size
    // Back at its default, the next commit's buffer is the DMA expert's choice again.
    tSeam::attr6252(t.x()).setState(nQVMEL200::kStateDefault);
    tSeam::configureDMAStream(t.x(), 1, 2, condition, threshold, {1000.0, 1}, 1, 0, 1000, 12578, 0, id, t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    EXPECT_EQ(tSeam::dma(t.x())->coordinator().pageLockedBufferSize, 10000u);
    EXPECT_EQ(tSeam::attr6252(t.x()).getCurrentValue(), 10000u);
  }
}

TEST(AIDMAStream, PodBoardsGetTheTransferRateAttribute) {
  // t is the expected 32-bit attribute 0x30000. At 1000 scans of 4 bytes it is the plain product,
  // 4000. At low rates it lies above the product: 35 times 2 is 70 but gives 90, and 10 times 2 is
  // 20 but gives 40.
  struct tCase {
    f64 rate;
    u32 scanBytes;
    u32 t;
  };
  for (const tCase& c : {tCase{1000.0, 4, 4000}, tCase{35.0, 2, 90}, tCase{10.0, 2, 40}}) {
    tReadyTask t("BenchPod-7525");
    u32 condition = 0, threshold = 1, id = 0;
    tSeam::configureDMAStream(t.x(), 1, c.scanBytes, condition, threshold, {c.rate, 1}, 1, 0, 1000, 12578, 0, id,
                              t.status);
    ASSERT_EQ(t.status.getCode(), 0);
    const nQVLMSDR100::tDMAConfigParamBlock& block = tSeam::dma(t.x())->dmaTap().configuration;
    u32 v = 0;
    EXPECT_TRUE(block.get32BitAttribute(0x30000, v));
    EXPECT_EQ(v, c.t) << c.rate;
    // The 32-bit and the enumerated attributes are separate sets. The same key 0x30000 holds the
    // rate in one and 1 in the other.
    EXPECT_TRUE(block.getEnumeratedAttribute(0x30000, v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(block.getEnumeratedAttribute(0x30001, v));
    EXPECT_TRUE(block.get32BitAttribute(6, v));
    EXPECT_EQ(v, 28u);
  }
  tReadyTask t("BenchPod-7525");
  // The user's 2000 meets a total of 1000, and the flag after the rate is 0 where the loop above
  // passed 1. The pod board refuses this, and the error names the buffer, the sample count and
  // 4864.
  userSets<u64>(tSeam::attr6252(t.x()), 2000);
  u32 condition = 0, threshold = 1, id = 0;
  tSeam::configureDMAStream(t.x(), 1, 2, condition, threshold, {1000.0, 1}, 0, 0, 1000, 12578, 0, id, t.status);
  EXPECT_EQ(t.status.getCode(), -200737);
  EXPECT_EQ(t.status.getLine(), 2250);
  EXPECT_EQ(items(t.status), (std::vector<std::string>{"43=attr 6252", "25=u64 2000", "43=attr 4880", "25=u64 1000",
                                                       "43=attr 4864", "25=u32 10178"}));
}

// ---------------------------------------------------------------------------------------------
// Read behaviour

TEST(AIReadBehavior, BufferedReadsWaitAsTheWaitModeSays) {
  {
    tReadyTask t;
    // Buffered reads replace the default of 8754 with 12547, which gives behavior 3 and a sleep
    // time of 1. With DMA the result goes to the user stream inside the DMA expert, with
    // interrupts to the expert's own stream.
    tSeam::configureReadBehavior(t.x(), 2, 1, kDMA, kSampleClock, t.status);
    EXPECT_EQ(tSeam::attr8754(t.x()).getCurrentValue(), 12547);
    EXPECT_EQ(tSeam::dma(t.x())->userStream().behavior, 3u);
    EXPECT_EQ(tSeam::dma(t.x())->userStream().sleepTime, 1u);
  }
  {
    tReadyTask t;
    // The attribute is in seconds and the stream's sleepTime in whole milliseconds, so 2.5 ms
    // comes out as 2.
    tSeam::attr8880(t.x()).setValue(0.0025, t.status);
    tSeam::configureReadBehavior(t.x(), 2, 1, kInterrupts, kSampleClock, t.status);
    EXPECT_EQ(tSeam::userStream(t.x()).getSettings().behavior, 3u);
    EXPECT_EQ(tSeam::userStream(t.x()).getSettings().sleepTime, 2u);
  }
  {
    tReadyTask t;
    // The stream's behavior codes are not the tap's waiterKind codes: 12525 is 2 here but 3 there,
    // and 12524 is 4 here but 1 there.
    userSets<i32>(tSeam::attr8754(t.x()), 12525);
    tSeam::configureReadBehavior(t.x(), 2, 1, kDMA, kSampleClock, t.status);
    EXPECT_EQ(tSeam::dma(t.x())->userStream().behavior, 2u);
    EXPECT_EQ(tSeam::dma(t.x())->userStream().sleepTime, 1u);  // untouched
    userSets<i32>(tSeam::attr8754(t.x()), 12524);
    tSeam::configureReadBehavior(t.x(), 2, 1, kDMA, kSampleClock, t.status);
    EXPECT_EQ(tSeam::dma(t.x())->userStream().behavior, 4u);
    // The refused mode comes last because the task and its status are shared by the steps of this
    // block, and the error would stay in the status for any later call.
    userSets<i32>(tSeam::attr8754(t.x()), 12523);
    tSeam::configureReadBehavior(t.x(), 2, 1, kDMA, kSampleClock, t.status);
    EXPECT_EQ(t.status.getCode(), -200691);
    EXPECT_EQ(t.status.getLine(), 2452);
  }
  {
    // On demand, the default changes nothing here.
    tReadyTask t;
    // The 0 where the buffered calls pass 2 marks the on-demand read, so 8754 is not switched to
    // 12547.
    tSeam::configureReadBehavior(t.x(), 0, 1, kProgrammedIO, kSampleClock, t.status);
    EXPECT_EQ(tSeam::attr8754(t.x()).getState(), nQVMEL200::kStateDefault);
    EXPECT_EQ(t.status.getCode(), 0);
  }
}
