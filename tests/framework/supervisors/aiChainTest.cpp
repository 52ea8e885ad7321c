// The framework's AI chain supervisors driving an emulated board's acquisition engine in one
// runtime, on the virtual clock: finite and continuous buffered acquisitions through the interrupt
// tap into the buffered input stream, a reader that falls behind, running scan-list changes and the
// wait for the next sample clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/iRuntimeChangeList.h"
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/orb/iObjectStream.h"
#include "framework/pal/clock.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSupervisor.h"
#include "framework/supervisors/tBaseAIWFNSCSupervisor.h"
#include "framework/vxsl/tArrayWriter2.h"
#include "tests/framework/supervisors/wireRecord.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTestWire::tWireRecord;
using tWriter = nQVVXSL100::tVirtualWriter2<nQVVXSL100::tArrayWriter2<u8>, u8>;
// The clocks here count nanoseconds, so a time in milliseconds is multiplied by this: 99 * kMs is
// 99 ms.
constexpr u64 kMs = 1'000'000;

struct tChannel {
  u32 input;
  f64 range;  // volts, bipolar
};

// The defaults describe a finite task: 100 scans at 20 MHz / 20000 = 1 kHz, into a buffer that
// holds the whole acquisition. Tests fill the fields by position, so reordering them changes what
// a test runs.
struct tTask {
  std::vector<tChannel> channels;
  u32 sampleDivisor = 20000;  // 1 kHz on the 20 MHz timebase
  u32 scans = 100;            // 0: continuous
  u32 buffer = 100;           // scans
  bool overwrite = false;
  u32 behavior = nQVLMSL100::kBehaviorSleep;
};

// The fixture holds one board, one runtime and the virtual clock. A test sets input voltages,
// calls build(), which leaves the acquisition running, and then reads through the user-mode stream
// or sends controls to single primitives.
class AIChain : public testing::Test {
 protected:
  // These are offsets from `base`, not runtime ids; id() adds the two. They run without a gap from
  // 1 to 8, which the removal test relies on when it loops from kFrontEnd to kWait.
  enum : u32 { kFrontEnd = 1, kTiming, kFIFO, kSubsystem, kTap, kUser, kKernel, kWait };
  // Each input gets its own voltage, so a sample delivered in the wrong channel position shows up
  // as a wrong value.
  void SetUp() override {
    std::string error;
    board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x2890, 41), error);
    ASSERT_NE(board, nullptr) << error;
    board->setInputVoltage(0, 1.0);
    board->setInputVoltage(1, -2.5);
    board->setInputVoltage(2, 4.0);
  }
  // Undoes build() in reverse: uncommit, unreserve, then destruction. Tests that build in a loop
  // also call it by hand and then set `runtime` to null; with a null runtime it does nothing, as
  // on the first pass of such a loop.
  void TearDown() override {
    tStatus2 status;
    if (runtime) {
      runtime->uncommit(status);
      runtime->unreserve(status);
      nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
      nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    }
  }
  u32 id(u32 p) const { return base + p; }
  // The identifier ties the record to this board and to a kind of primitive, while the runtime id
  // is the address the other records and the controls use for it.
  tWireRecord record(u32 p, const char* kind) {
    tStatus2 s;
    tWireRecord r;
    r.identifier = nQVMRL100::tGeneralIdentifier(board->deviceGUID(), kind, 0, s);
    r.setRuntimePrimitiveID(id(p), s);
    return r;
  }
  // Builds and commits the chain of `task`.
  void build(const tTask& task) {
    tStatus2 status;
    runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
    changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    // Multiplying by 100 leaves room for the offsets: a new id of 3 gives primitives 301 to 308.
    base = runtime->newPrimitiveID(status) * 100;
    tStatus2 s;
    // The chain spans two environments: the user-mode stream goes into the first, and the kernel
    // stream and the six board-side primitives go into the second.
    const nQVMRL100::tEnvironmentID user(1, 0, s), kernel(2, 0, s);

    tWireRecord frontEnd = record(kFrontEnd, "AIScanningFrontEnd");
    // The record is a flat sequence of fields, so the order of these calls is the format. The
    // channel count comes first and tells how many channel entries follow.
    frontEnd.u(static_cast<u32>(task.channels.size()));
    for (const tChannel& c : task.channels) {
      // Each entry carries its limits low before high, in volts, and then the input it measures.
      // The 257 is the same code that the running change 4104 sends for its entry.
      frontEnd.u(0).u(0).u(0).volts(-c.range).volts(c.range).i(257).i(static_cast<i32>(c.input));
      for (u32 k = 0; k < 9; ++k) frontEnd.u(0);
      frontEnd.volts(0).u(0).u(0).u(0);
    }
    frontEnd.u(0).id();
    tWireRecord timing = record(kTiming, "AITimingController");
    timing.w(0);
    nQVTestWire::hardwareTiming(timing, task.sampleDivisor, task.scans);
    timing.id();
    tWireRecord fifo = record(kFIFO, "AIDeviceFIFO");
    fifo.i(1).i(1).u(256).u(1).u(0).u(0).u(0xFFFFFFFF).id();
    tWireRecord subsystem = record(kSubsystem, "AISubsystem");
    subsystem.id().u(1);
    tWireRecord tap = record(kTap, "AIInterruptTap");
    // The tap is linked to its neighbours by runtime id alone: the kernel stream it feeds and the
    // FIFO it takes from. Both ids must match the ones given to those records.
    tap.u(id(kKernel)).u(id(kFIFO)).id();
    tWireRecord wait = record(kWait, "AIWFNSC");
    wait.u(0).u(1).u(100).u(1).u(0).id();

    nQVLMSRL100::tBufferInputStreamUserModeSettings userStream;
    userStream.setRuntimePrimitiveID(id(kUser), status);
    userStream.setKernelPrimitiveID(id(kKernel), status);
    // An aggregate is one scan of 16-bit samples, so three channels make 6 bytes. Buffer sizes,
    // totals and read counts of the stream are in these aggregates.
    userStream.setSampleAggregateSizeInBytes(2 * static_cast<u32>(task.channels.size()), status);
    userStream.setMainBufferSizeInSampleAggregates(task.buffer, status);
    // A scan count of 0 makes the stream continuous, and the total set below is then 0 as well.
    userStream.setIsContinuous(task.scans == 0, status);
    userStream.setIsOverwritingInMainBufferAllowed(task.overwrite, status);
    userStream.setTotalSampleAggregatesToAcquire(task.scans, status);
    // The rate has to agree with the divisor given to the timing record: 20e6 / 20000 is 1000
    // scans a second, 20e6 / 200 is 100000.
    userStream.setSampleAggregatesPerSecond(20e6 / task.sampleDivisor, status);
    userStream.setBehavior(task.behavior, status);
    nQVLMSRL100::tBufferInputStreamKernelModeSettings kernelStream;
    kernelStream.setRuntimePrimitiveID(id(kKernel), status);

    // The names and the records below are parallel arrays: entry k of one supervises entry k of
    // the other, so a primitive added to one needs its place in the other.
    const char* names[] = {"nQVTNR100::tBaseAIScanningFrontEndSupervisor", "nQVTNR100::tBaseAITimingControllerSupervisor",
                           "nQVTNR100::tBaseAIDeviceFIFOSupervisor", "nQVTNR100::tBaseAISubsystemSupervisor",
                           "nQVTNR100::tBaseAIInterruptTapSupervisor", "nQVTNR100::tBaseAIWFNSCSupervisor"};
    const tWireRecord* records[] = {&frontEnd, &timing, &fifo, &subsystem, &tap, &wait};
    for (u32 k = 0; k < 6; ++k) changes->add(*records[k], names[k], kernel, status);
    changes->add(userStream, userStream.getSupervisorClassName(), user, status);
    changes->add(kernelStream, kernelStream.getSupervisorClassName(), kernel, status);
    runtime->apply(*changes, status);
    runtime->reserve(status);
    runtime->commit(status);
    // One status runs through building, applying, reserving and committing, so a single check here
    // covers them. A failed ASSERT leaves build() but not the test that called it.
    ASSERT_EQ(status.getCode(), 0);
    // The control operations of a task: commit, then start.
    for (const auto& [p, code] : std::vector<std::pair<u32, u32>>{
             {kWait, 1}, {kSubsystem, 1}, {kUser, 2}, {kSubsystem, 4100}, {kWait, 4100}, {kSubsystem, 2}})
      control(p, code, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  void control(u32 p, u32 code, tStatus2& status, nQVMRL100::tFixedSizeControlParameterBlock* in = nullptr) {
    runtime->control({id(p), code}, in, nullptr, status);
  }
  template <class T>
  T* supervisor(u32 p) {
    tStatus2 status;
    return nQVORB100::castTo<T>(runtime->getPrimitiveSupervisor(id(p), status));
  }
  // Reads `scans` scans of `channels` samples.
  u32 read(u32 scans, std::vector<u16>& out, tStatus2& status, u32 timeout = 1000) {
    // The channel count comes from `samplesPerScan`, not from the task, so a test with other than
    // three channels must set it first. It sizes the output: 1000 scans of 2 channels take 2000
    // codes, or 4000 bytes.
    const u32 channels = static_cast<u32>(samplesPerScan);
    // The vector is zeroed and sized for the full request, so after a short read its size says
    // nothing about how much arrived; the return value does.
    out.assign(std::size_t{scans} * channels, 0);
    tWriter writer(reinterpret_cast<u8*>(out.data()), static_cast<u32>(out.size() * 2));
    auto* stream = supervisor<nQVMSRL100::iBufferInputStreamPrimitiveSupervisor>(kUser)->getStream(status);
    return stream->read(0, scans, 0, 0, timeout, &writer, nullptr, status);
  }
  // Codes are signed 16-bit fractions of the range: -8192 on 10 V is -8192 * 10 / 32768 = -2.5 V.
  static f64 volts(u16 code, f64 range) { return static_cast<i16>(code) * range / 32768.0; }

  nQVPAL100::tVirtualClock clock;
  // Puts the virtual clock in use for the fixture's life. It stands after `clock`, which it refers
  // to, and before `board`, so the board is destroyed while the clock is still there.
  nQVPAL100::tScopedClock use{clock};
  std::unique_ptr<nTarnEmu::tBoard> board;
  nQVMRL110::iRuntime* runtime = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
  u32 base = 0;
  // Must equal the number of channels in the task, since read() sizes its buffer by it. The
  // default suits the three-channel test.
  std::size_t samplesPerScan = 3;
};

TEST_F(AIChain, AFiniteAcquisitionDeliversExactlyItsScansOnTheSampleClock) {
  build({{{0, 10.0}, {1, 10.0}, {2, 5.0}}});
  // build() has already started the engine, so the time measured from here is the acquisition
  // itself.
  const u64 start = clock.nowNanoseconds();
  tStatus2 status;
  std::vector<u16> out;
  ASSERT_EQ(read(100, out, status), 100u);
  EXPECT_EQ(status.getCode(), 0);
  // The 100th scan converts 99 sample periods after the first.
  const u64 spent = clock.nowNanoseconds() - start;
  EXPECT_GE(spent, 99 * kMs);
  EXPECT_LE(spent, 101 * kMs);
  const f64 expected[3] = {1.0, -2.5, 4.0}, ranges[3] = {10.0, 10.0, 5.0};
  // Scans arrive interleaved, channel by channel, so sample k belongs to channel k % 3; sample 7
  // is input 1, expected at -2.5 V.
  for (u32 k = 0; k < out.size(); ++k) ASSERT_NEAR(volts(out[k], ranges[k % 3]), expected[k % 3], 0.05) << k;
  // Nothing more comes: the read ends at once.
  const u64 before = clock.nowNanoseconds();
  // With the finite count delivered, the read reports a timeout but must not spend its 1000 ms:
  // the virtual clock may not move at all.
  EXPECT_EQ(read(1, out, status), 0u);
  EXPECT_EQ(status.getCode(), nQVMSRL100::kStatusReadTimeout);
  EXPECT_EQ(clock.nowNanoseconds(), before);
  EXPECT_FALSE(board->isEngineRunning());
  // A new status is needed because `status` still carries the timeout expected above.
  tStatus2 stop;
  control(kSubsystem, 3, stop);
  EXPECT_EQ(stop.getCode(), 0);
  // Stopping the subsystem also takes the interrupt handler off the board, not just the engine.
  EXPECT_FALSE(board->hasInterruptHandler());
}

TEST_F(AIChain, AContinuousAcquisitionKeepsUpForAVirtualSecond) {
  samplesPerScan = 2;
  for (u32 behavior : {nQVLMSL100::kBehaviorYield, nQVLMSL100::kBehaviorSleep, nQVLMSL100::kBehaviorBlock}) {
    SCOPED_TRACE(behavior);
    // Each pass needs a chain of its own, so the previous one is taken down here; the pointer is
    // cleared so that the next TearDown sees only what build() creates.
    TearDown();
    runtime = nullptr;
    // By position: divisor 200, 0 scans for continuous, and a buffer of 20000 scans, which is 0.2
    // s at this rate.
    tTask task{{{0, 10.0}, {2, 10.0}}, 200, 0, 20000};  // 100 kHz
    task.behavior = behavior;
    build(task);
    const u64 start = clock.nowNanoseconds();
    tStatus2 status;
    std::vector<u16> out;
    u64 total = 0;
    // 100 reads of 1000 scans are 100000 scans, one second at 100 kHz. The loop ends early on a
    // fatal status, so a broken stream fails the checks below instead of being read on.
    for (u32 k = 0; k < 100 && status.isNotFatal(); ++k) total += read(1000, out, status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(total, 100000u);
    // The reads may take no longer than the acquisition needs, with 1 ms to spare: whichever way
    // the reader waits, it must add no delay of its own.
    EXPECT_LE(clock.nowNanoseconds() - start, 1001 * kMs);
    auto* user = supervisor<nQVLMSRL100::tBufferInputStreamUserModeSupervisor>(kUser);
    EXPECT_EQ(user->getAggregatesRead(), 100000u);
    EXPECT_EQ(user->getAggregatesOverwritten(), 0u);
    // The last code is the second channel of the last scan, so it shows input 2 and that the
    // interleaving held to the end.
    EXPECT_NEAR(volts(out.back(), 10.0), 4.0, 0.05);
    EXPECT_TRUE(board->isEngineRunning());
    control(kSubsystem, 3, status);
    EXPECT_FALSE(board->isEngineRunning());
  }
}

TEST_F(AIChain, AReaderBehindTheBufferOverflowsUnlessTheNewestMayOverwrite) {
  samplesPerScan = 1;
  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite);
    TearDown();
    runtime = nullptr;
    // The previous pass left the input at 3 V, and the first 250 ms must measure 1 V.
    board->setInputVoltage(0, 1.0);
    tTask task{{{0, 10.0}}, 2000, 0, 1000};  // 10 kHz into a 0.1 s buffer
    task.overwrite = overwrite;
    build(task);
    // At 10 kHz these 250 ms bring 2500 scans at 1 V and the next 150 ms bring 1500 at 3 V. The
    // buffer holds 1000, so by the time of the read the newest 1000 are all 3 V.
    clock.advance(250 * kMs);
    board->setInputVoltage(0, 3.0);  // what came before measured 1 V
    clock.advance(150 * kMs);
    tStatus2 status;
    std::vector<u16> out;
    const u32 n = read(1000, out, status);
    if (!overwrite) {
      // Without permission to overwrite, the overflow costs the whole read: no scans are handed
      // out, not even those still in the buffer.
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(status.getCode(), nQVLMSRL100::kStatusBufferOverflow);
      continue;
    }
    EXPECT_EQ(status.getCode(), 0);
    ASSERT_EQ(n, 1000u);
    for (u16 code : out) ASSERT_NEAR(volts(code, 10.0), 3.0, 0.05);
    // 4000 scans came in and 1000 fit, so at least 3000 were lost to the reader.
    EXPECT_GE(supervisor<nQVLMSRL100::tBufferInputStreamUserModeSupervisor>(kUser)->getAggregatesOverwritten(), 3000u);
  }
}

TEST_F(AIChain, RunningChangesReachTheScanMemoryAtOnce) {
  samplesPerScan = 1;
  board->setInputVoltage(0, 0.5);
  board->setInputVoltage(1, -0.25);
  build({{{0, 10.0}}, 20000, 0, 1000});
  tStatus2 status;
  std::vector<u16> out;
  ASSERT_EQ(read(10, out, status), 10u);
  EXPECT_NEAR(volts(out.back(), 10.0), 0.5, 0.01);
  // On 10 V, 0.5 V is about code 1638; on 1 V it would be 16384. The limit of 2000 shows that the
  // wide range was in force before the change.
  EXPECT_LT(static_cast<i16>(out.back()), 2000);

  // 4103: entry 0 to +-1 V.
  u8 range[20] = {};
  nQVMRL100::tFixedSizeControlParameterBlock rangeBlock(range, sizeof range);
  nQVMRL100::tDelegatingControlParameterBlock r(rangeBlock);
  r.writeU32(0, status);
  r.writeI32(-1, status);
  r.writeU16(0, status);
  r.writeU16(0, status);
  // The block is filled in sequence: the entry, then the low and the high limit, each an i32
  // followed by two u16. That is 4 + 8 + 8 = 20 bytes, the size of `range`.
  r.writeI32(1, status);
  r.writeU16(0, status);
  r.writeU16(0, status);
  control(kFrontEnd, 4103, status, &rangeBlock);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(read(10, out, status), 10u);
  // Only the last of the ten scans is checked, since earlier ones may predate the change. Had the
  // old range stayed, its code of about 1638 would read as 0.05 V here.
  EXPECT_NEAR(volts(out.back(), 1.0), 0.5, 0.01);

  // 4104: entry 0 measures input 1 against ground.
  u8 codes[12] = {};
  nQVMRL100::tFixedSizeControlParameterBlock codeBlock(codes, sizeof codes);
  nQVMRL100::tDelegatingControlParameterBlock c(codeBlock);
  c.writeU32(0, status);
  c.writeU32(1, status);
  c.writeU32(257, status);
  control(kFrontEnd, 4104, status, &codeBlock);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_EQ(read(10, out, status), 10u);
  // Scaling by 1 V also checks that the range set through 4103 survives the change of input.
  EXPECT_NEAR(volts(out.back(), 1.0), -0.25, 0.01);
  // A scan already converted keeps the range it had: only the scans after the change moved.
  EXPECT_EQ(supervisor<nQVLMSRL100::tBufferInputStreamUserModeSupervisor>(kUser)->getAggregatesOverwritten(), 0u);
}

TEST_F(AIChain, NoPartOfARunningAcquisitionGoesAndOneLeftRunningIsTakenDownWhole) {
  samplesPerScan = 1;
  build({{{0, 10.0}}, 200, 0, 1000});  // 100 kHz, continuous
  tStatus2 status;
  runtime->start(status);
  std::vector<u16> out;
  for (u32 p = kFrontEnd; p <= kWait; ++p) {
    SCOPED_TRACE(p);
    // The refusal goes into its own status; `status` is shared by the reads and must stay clean
    // for them to work.
    tStatus2 removal;
    runtime->removePrimitive(id(p), removal);
    EXPECT_EQ(removal.getCode(), nQVMRL100::kStatusPrimitiveInUse);
    ASSERT_EQ(read(100, out, status), 100u);  // it goes on
  }
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_NEAR(volts(out.back(), 10.0), 1.0, 0.05);
  // Left running, the acquisition stops before any of its parts is finished.
  nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  // There was no stop, uncommit or unreserve before the runtime was destroyed, so the engine and
  // the handler checked below were taken down by the destruction itself.
  nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(board->isEngineRunning());
  EXPECT_FALSE(board->hasInterruptHandler());
}

TEST_F(AIChain, AWaitReturnsAtTheNextSampleClockAndTellsALateOne) {
  samplesPerScan = 1;
  build({{{0, 10.0}}, 20000, 0, 1000});
  // A timeout of 0 sends control 400 without a block; any other value sends 401 with the
  // milliseconds in a 4-byte block.
  auto waitFor = [&](u32 timeoutMs) {
    tStatus2 status;
    u8 in[4] = {};
    nQVMRL100::tFixedSizeControlParameterBlock block(in, sizeof in);
    nQVMRL100::tDelegatingControlParameterBlock(block).writeU32(timeoutMs, status);
    control(kWait, timeoutMs ? 401 : 400, status, timeoutMs ? &block : nullptr);
    return status.getCode();
  };
  const u64 start = clock.nowNanoseconds();
  EXPECT_EQ(waitFor(100), 0);  // the first sample clock, 100 ns after the start
  EXPECT_LE(clock.nowNanoseconds() - start, 20'000u);
  EXPECT_EQ(waitFor(0), 0);
  // The second wait ends one period after the first clock, about 1,000,100 ns after the start,
  // well inside the 20 µs allowed.
  EXPECT_NEAR(static_cast<f64>(clock.nowNanoseconds() - start), 1e6, 2e4);
  clock.advance(5 * kMs);  // five clocks pass unwaited
  // Lateness is told once: this wait gets the warning, and the next one is back in step and
  // returns 0.
  EXPECT_EQ(waitFor(0), nQVTNR100::tBaseAIWFNSCSupervisor::kWarningLate);
  EXPECT_EQ(waitFor(0), 0);
  tStatus2 status;
  control(kSubsystem, 3, status);
  // With the subsystem stopped no clock can come, so the wait ends by its timeout.
  EXPECT_EQ(waitFor(0), nQVTNR100::tBaseAIWFNSCSupervisor::kStatusTimedOut);
  control(kWait, 4101, status);
  EXPECT_EQ(waitFor(0), -50150);
}
}  // namespace
