// The framework's AO supervisors driving an emulated board's update engine in one runtime, on the
// virtual clock (and once on the real clock with the board's update thread): buffered tasks through the buffer output stream into the FIFO or the update latch,
// regeneration from the buffer and from the FIFO, underflow, the timing primitive's divisor change,
// progress and waits, and a sample clock without buffer through the DAC writer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "emulator/tBoard.h"
#include "emulator/tUpdateEngineThread.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/iRuntimeChangeList.h"
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/pal/clock.h"
#include "framework/streams/iOutputStreamPrimitiveSupervisor.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/streams/tBufferOutputStreamKernelModeSupervisor.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/streams/tBufferOutputStreamUserModeSupervisor.h"
#include "framework/supervisors/tBaseAODACWriterSupervisor.h"
#include "framework/supervisors/tBaseAOTimingSupervisor.h"
#include "tests/framework/supervisors/wireRecord.h"

namespace {
using nQVMDBG100::tStatus2;
using nQVTestWire::tWireRecord;
using nTarnEmu::tDACWrite;
constexpr u64 kMs = 1'000'000;
// The buffered tests run on boards with different output paths, so the same primitives are checked
// with the FIFO and with the update latch.
constexpr u32 kKLT7610T = 0x1930, kPCI7432T = 0x18B0, kPCI7566T = 0x2890;
// Stands in the timing record where a finite task has its counts: 2^24 - 1 = 16777215.
constexpr u32 kContinuous = (1u << 24) - 1;

// The defaults make 250 updates at 20 MHz / 20000 = 1 kHz from a buffer that holds them all. Tests
// name the fields they change, and C++ wants those names in the order of declaration.
struct tTask {
  u32 updates = 250;  // 0: continuous
  u32 buffer = 250;   // aggregates
  u32 divisor = 20000;
  u32 regeneration = 0;
  u32 onboardOnly = 0;
  i32 requestCode = 1;  // half the FIFO
  u32 behavior = nQVLMSRL100::tBufferOutputStreamUserModeSupervisor::kSleep;
  bool buffered = true;  // false: the DAC writer latching at each update
};

// A test makes a board, and build() sets up, commits, fills and usually starts the output chain.
// The test then moves the clock and compares the board's DAC log with the codes written.
// `buffered` chooses between the stream with FIFO and the DAC writer.
class AOChain : public testing::Test {
 protected:
  // Offsets from `base`. The streams and the FIFO are added for a buffered task, the writer for
  // one without buffer, so half of these ids have no primitive in the other kind of task.
  enum : u32 { kDAC0 = 1, kDAC1, kTiming, kFIFO, kUser, kKernel, kWriter };
  void makeBoard(u32 productID) {
    std::string error;
    board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID, 42), error);
    ASSERT_NE(board, nullptr) << error;
  }
  void TearDown() override { end(); }
  // May be called at any time: without a runtime it returns, and it clears the pointer when done.
  // Tests call it before they replace the board, since the runtime's primitives drive that board,
  // and TearDown can call it again.
  void end() {
    tStatus2 status;
    if (!runtime) return;
    runtime->uncommit(status);
    runtime->unreserve(status);
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    nQVMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    runtime = nullptr;
  }
  u32 id(u32 p) const { return base + p; }
  tWireRecord record(u32 p, const char* kind, u32 instance = 0) {
    tStatus2 s;
    tWireRecord r;
    r.identifier = nQVMRL100::tGeneralIdentifier(board->deviceGUID(), kind, instance, s);
    r.setRuntimePrimitiveID(id(p), s);
    return r;
  }
  // Builds, commits and (with `start`) starts the task's primitives, the buffer written first.
  void build(const tTask& task, bool start = true) {
    tStatus2 status;
    runtime = nQVMRL110::tRuntimeFactory::createRuntime("", status);
    changes = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    base = runtime->newPrimitiveID(status) * 100;
    tStatus2 s;
    const nQVMRL100::tEnvironmentID user(1, 0, s), kernel(2, 0, s);
    // Kept because start() and write() run after the task is gone and must address the same kind
    // of chain.
    buffered = task.buffered;

    tWireRecord dac0 = record(kDAC0, "AODAC", 0), dac1 = record(kDAC1, "AODAC", 1);
    for (tWireRecord* d : {&dac0, &dac1}) d->u(0).i(1).i(1).i(0).i(0).i(7).u(0xFFFFFFFF).id();
    tWireRecord timing = record(kTiming, "AOTiming");
    // The record has 28 fields numbered from 1, and those not named in the switch stay 0. For 250
    // updates, fields 8, 9 and 10 are 250, 0 and 1; a continuous task has kContinuous in all
    // three.
    for (u32 p = 1; p <= 28; ++p) {
      u32 v = 0;
      switch (p) {
        case 6: v = task.divisor; break;
        case 8: case 9: case 10: v = task.updates ? (p == 8 ? task.updates : p == 9 ? 0 : 1) : kContinuous; break;
        case 17: v = 2; break;
      }
      timing.u(v);
    }
    timing.id();
    // The depth is taken from the board's model, so one record serves boards with different FIFOs.
    const u32 depth = board->model().aoFIFODepth;
    tWireRecord fifo = record(kFIFO, "AOFIFO");
    // The last value counts codes, not updates: two DACs make 2 * 250 = 500. The multiplication is
    // done in 64 bits, and a continuous task gives 0.
    fifo.u(depth).i(task.requestCode).i(1).u(task.regeneration).u(task.onboardOnly).u(0).u(1).w(2ull * task.updates);
    fifo.u(id(kKernel)).u(id(kKernel)).u(0).u(2).u(0).u(1).id();  // DACs 0, 1
    tWireRecord writer = record(kWriter, "AODACWriter");
    // The writer names the timing primitive whose updates latch its codes, then gives a count of 2
    // and the two DACs in the order in which write() supplies their codes.
    writer.u(0).u(0).u(1).u(id(kTiming)).u(2).u(id(kDAC0)).u(id(kDAC1)).id();

    nQVLMSRL100::tBufferOutputStreamUserModeSettings userStream;
    userStream.setRuntimePrimitiveID(id(kUser), status);
    userStream.setKernelPrimitiveID(id(kKernel), status);
    userStream.setMainBufferSizeInSampleAggregates(task.buffer, status);
    // An aggregate is one update of both DACs: two 16-bit codes, 4 bytes.
    userStream.setSampleAggregateSizeInBytes(4, status);
    userStream.setIsRegenerationFromMainBufferAllowed(task.regeneration, status);
    userStream.setUseOnlyOnboardMemory(task.onboardOnly, status);
    // The stream learns how far the output has got by sending control 267 to the timing primitive,
    // the control that the tests also use to read the update count.
    userStream.setSampleAggregatesProducedPrimitiveID(id(kTiming), status);
    userStream.setSampleAggregatesProducedControlCode(267, status);
    userStream.setBehavior(task.behavior, status);
    nQVLMSRL100::tBufferOutputStreamKernelModeSettings kernelStream;
    kernelStream.setRuntimePrimitiveID(id(kKernel), status);

    changes->add(dac0, "nQVTNR100::tBaseAODACSupervisor", kernel, status);
    changes->add(dac1, "nQVTNR100::tBaseAODACSupervisor", kernel, status);
    changes->add(timing, "nQVTNR100::tBaseAOTimingSupervisor", kernel, status);
    if (buffered) {
      changes->add(userStream, userStream.getSupervisorClassName(), user, status);
      changes->add(kernelStream, kernelStream.getSupervisorClassName(), kernel, status);
      changes->add(fifo, "nQVTNR100::tBaseAOFIFOSupervisor", kernel, status);
    } else {
      changes->add(writer, "nQVTNR100::tBaseAODACWriterSupervisor", kernel, status);
    }
    runtime->apply(*changes, status);
    runtime->reserve(status);
    runtime->commit(status);
    ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
    // Timing is committed last, after the primitives that supply its data; the list must hold just
    // the primitives added above for this kind of task.
    const std::vector<u32> commitList =
        buffered ? std::vector<u32>{kUser, kKernel, kDAC0, kDAC1, kFIFO, kTiming} : std::vector<u32>{kDAC0, kDAC1, kWriter, kTiming};
    for (u32 p : commitList) control(p, 1, status);
    ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
    if (buffered) {
      // The buffer holds the codes of both DACs in turn: for k = 2 it gets 1006 and 0x8002. A
      // buffer of 100 aggregates is therefore 200 codes.
      source.clear();
      for (u32 k = 0; k < task.buffer; ++k) source.insert(source.end(), {code(k, 0), code(k, 1)});
      // The buffer is filled after the commit and before the start, so the first update, 100 ns
      // after the start, already finds its codes. The count is compared in codes.
      ASSERT_EQ(write(source, status), source.size());
      ASSERT_EQ(status.getCode(), 0);
    }
    // With `start` false the chain stays committed, which lets a test send controls before the
    // first update.
    if (start) this->start(status);
    ASSERT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
  }
  // Timing comes last here too: once it runs, updates fall due, and the streams and the FIFO have
  // to be ready for them.
  void start(tStatus2& status) {
    const std::vector<u32> startList = buffered ? std::vector<u32>{kUser, kKernel, kFIFO, kTiming} : std::vector<u32>{kTiming};
    for (u32 p : startList) control(p, 2, status);
  }
  // Tells DAC and position apart in the log: channel 0 rises by 3 from 1000, channel 1 by 1 from
  // 0x8000. In the ranges used here the two never meet, so a swapped, skipped or repeated code is
  // noticed.
  static u16 code(u32 k, u32 channel) { return static_cast<u16>(channel ? 0x8000u + k : 1000u + 3 * k); }
  void control(u32 p, u32 code, tStatus2& status, nQVMRL100::tFixedSizeControlParameterBlock* in = nullptr,
               nQVMRL100::tFixedSizeControlParameterBlock* out = nullptr) {
    runtime->control({id(p), code}, in, out, status);
  }
  // A control of the timing primitive with one u32 in (or none) and one u32 out.
  u32 timingControl(u32 code, tStatus2& status, const u32* in = nullptr) {
    // Both blocks start as zeros, so a control that writes no answer returns 0, which for the
    // divisor change also means refused.
    u8 inBytes[4] = {}, outBytes[4] = {};
    if (in) std::memcpy(inBytes, in, 4);
    nQVMRL100::tFixedSizeControlParameterBlock inBlock(inBytes, 4), outBlock(outBytes, 4);
    control(kTiming, code, status, in ? &inBlock : nullptr, &outBlock);
    u32 answer = 0;
    std::memcpy(&answer, outBytes, 4);
    return answer;
  }
  // Takes codes interleaved by DAC and returns the number of codes accepted, not of aggregates.
  // The stream belongs to the user-mode primitive or, without buffer, to the DAC writer.
  u32 write(const std::vector<u16>& codes, tStatus2& status) {
    auto* s = nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(
        runtime->getPrimitiveSupervisor(id(buffered ? kUser : kWriter), status));
    return s ? s->getStream(status)->write(static_cast<u32>(codes.size()), 2, codes.data(), nullptr, status) : 0;
  }
  // Entries with update number 0 are left out, because the updates counted here start at 1. With
  // `updates` given, the numbers are appended in step with the codes.
  std::vector<u16> logOf(u32 dac, std::vector<u64>* updates = nullptr) const {
    std::vector<u16> codes;
    for (const tDACWrite& w : board->dacLog()) {
      if (w.dac != dac || w.update == 0) continue;
      codes.push_back(w.code);
      if (updates) updates->push_back(w.update);
    }
    return codes;
  }

  nQVPAL100::tVirtualClock clock;
  // Declared after the clock it puts in use and before the board, so the board goes first at the
  // end. The tests on the real clock lay a second scoped clock over this one.
  nQVPAL100::tScopedClock use{clock};
  std::unique_ptr<nTarnEmu::tBoard> board;
  nQVMRL110::iRuntime* runtime = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
  u32 base = 0;
  bool buffered = true;
  std::vector<u16> source;
};

TEST_F(AOChain, AFiniteTaskProducesExactlyItsUpdatesInBufferOrderAndHoldsTheLast) {
  for (u32 productID : {kPCI7566T, kPCI7432T, kKLT7610T}) {
    SCOPED_TRACE(productID);
    end();
    board.reset();
    makeBoard(productID);
    build({});
    // 250 updates at 1 kHz need about 249 ms, so after 300 ms the task has ended by itself, and it
    // must have done so without an underflow.
    clock.advance(300 * kMs);
    EXPECT_FALSE(board->updateEngineState().running);
    EXPECT_FALSE(board->updateEngineState().underflow);
    for (u32 dac : {0u, 1u}) {
      std::vector<u64> updates;
      const std::vector<u16> codes = logOf(dac, &updates);
      ASSERT_EQ(codes.size(), 250u);
      for (u32 k = 0; k < 250; ++k) {
        ASSERT_EQ(codes[k], code(k, dac)) << k;
        // Update numbers without a gap show that no update passed without a code, which the codes
        // alone could not tell.
        ASSERT_EQ(updates[k], k + 1) << k;
      }
      // The DAC keeps its last code after the end: 1000 + 3 * 249 = 1747 on DAC 0.
      EXPECT_EQ(board->dacCode(dac), code(249, dac));
    }
    tStatus2 status;
    EXPECT_EQ(timingControl(267, status), 250u);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST_F(AOChain, AContinuousTaskWithRegenerationRepeatsItsBuffer) {
  for (u32 productID : {kPCI7566T, kPCI7432T}) {
    SCOPED_TRACE(productID);
    end();
    board.reset();
    makeBoard(productID);
    build({.updates = 0, .buffer = 100, .regeneration = 1});
    // The first update comes 100 ns after the start and one more each millisecond, so this span
    // contains 3000 updates: 30 passes through the buffer.
    clock.advance(3000 * kMs - 1);  // the FIFO refilled many times over its depth
    const std::vector<u16> codes = logOf(1);
    ASSERT_EQ(codes.size(), 3000u);
    for (u32 k = 0; k < 3000; ++k) ASSERT_EQ(codes[k], code(k % 100, 1)) << k;
    EXPECT_TRUE(board->updateEngineState().running);
  }
}

TEST_F(AOChain, WithoutRegenerationAnEmptiedBufferEndsWithUnderflowThroughTheStream) {
  makeBoard(kPCI7432T);
  build({.updates = 0, .buffer = 100});
  // The 100 aggregates last 100 ms. The next update finds nothing and the engine stops with
  // underflow, so the second half of this time adds no codes.
  clock.advance(200 * kMs);
  EXPECT_TRUE(board->updateEngineState().underflow);
  EXPECT_EQ(logOf(0).size(), 100u);
  tStatus2 status;
  // The writer learns of the underflow from its next write, which accepts nothing and returns the
  // error.
  EXPECT_EQ(write({1, 2}, status), 0u);
  EXPECT_EQ(status.getCode(), nQVLMSRL100::kStatusOutputUnderflow);
}

TEST_F(AOChain, OnboardMemoryOnlyRegeneratesFromTheFIFO) {
  makeBoard(kKLT7610T);
  build({.updates = 0, .buffer = 100, .regeneration = 1, .onboardOnly = 1});
  clock.advance(500 * kMs - 1);
  const std::vector<u16> codes = logOf(0);
  ASSERT_EQ(codes.size(), 500u);
  for (u32 k = 0; k < 500; ++k) ASSERT_EQ(codes[k], code(k % 100, 0)) << k;
  // 100 aggregates of two codes are 200. After five passes the count is unchanged, so the codes
  // were repeated rather than used up.
  EXPECT_EQ(board->updateEngineState().fifoCount, 200u);  // the buffer stays on the board
  tStatus2 status;
  auto* kernel = nQVORB100::castTo<nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor>(
      runtime->getPrimitiveSupervisor(id(kKernel), status));
  ASSERT_NE(kernel, nullptr);
  // 500 updates were made, but the kernel stream moved each aggregate of the buffer a single time.
  EXPECT_EQ(kernel->getAggregatesMoved(), 100u);  // moved once
}

TEST_F(AOChain, AWriteBeyondTheBufferWaitsForRoomAsItsBehaviourSays) {
  using U = nQVLMSRL100::tBufferOutputStreamUserModeSupervisor;
  for (u32 behavior : {U::kSleep, U::kYield, U::kBlock}) {
    SCOPED_TRACE(behavior);
    end();
    board.reset();
    makeBoard(kPCI7566T);
    // The buffer of 100 is already full from build(), so the 200 aggregates that follow can be
    // accepted only as updates free their room.
    build({.updates = 300, .buffer = 100, .behavior = behavior});
    std::vector<u16> more;
    for (u32 k = 100; k < 300; ++k) more.insert(more.end(), {code(k, 0), code(k, 1)});
    tStatus2 status;
    // The whole write must return complete. The time it waits passes on the virtual clock, so the
    // updates that make room happen during the call.
    EXPECT_EQ(write(more, status), more.size());
    EXPECT_EQ(status.getCode(), 0);
    // More than the rest of the task needs: 300 updates take 300 ms in total, part of which has
    // passed during the write.
    clock.advance(400 * kMs);
    const std::vector<u16> codes = logOf(1);
    ASSERT_EQ(codes.size(), 300u);
    for (u32 k = 0; k < 300; ++k) ASSERT_EQ(codes[k], code(k, 1)) << k;
    EXPECT_FALSE(board->updateEngineState().underflow);
  }
}

// On the real clock, with the board's update thread making the updates, a write beyond the buffer
// waits for the takes of each update's interrupt and every code reaches its DAC in order.
TEST_F(AOChain, OnTheRealClockAWriteBeyondTheBufferWaitsForTheUpdateThreadsTakes) {
  using U = nQVLMSRL100::tBufferOutputStreamUserModeSupervisor;
  // Replaces the fixture's virtual clock until the end of the test, so no clock.advance() drives
  // the updates here.
  nQVPAL100::tScopedClock real(nQVPAL100::realClock());
  for (u32 behavior : {U::kSleep, U::kYield, U::kBlock}) {
    SCOPED_TRACE(behavior);
    end();
    board.reset();
    makeBoard(kPCI7566T);  // the latch: one aggregate taken an update
    // The thread works on the board, so it is declared inside the pass: it ends before the next
    // pass resets the board.
    nTarnEmu::tUpdateEngineThread engine(*board);
    build({.updates = 400, .buffer = 200, .behavior = behavior});  // 1 kHz
    std::vector<u16> more;
    for (u32 k = 200; k < 400; ++k) more.insert(more.end(), {code(k, 0), code(k, 1)});
    tStatus2 status;
    EXPECT_EQ(write(more, status), more.size());
    EXPECT_EQ(status.getCode(), 0);
    // The limit is in nanoseconds: 30 s for a task that takes about 0.4 s, so a loaded machine
    // does not fail the test.
    EXPECT_TRUE(board->awaitUpdates(400, 30'000'000'000));
    const std::vector<u16> codes = logOf(1);
    ASSERT_EQ(codes.size(), 400u);
    for (u32 k = 0; k < 400; ++k) ASSERT_EQ(codes[k], code(k, 1)) << k;
    EXPECT_FALSE(board->updateEngineState().underflow);
    // Takes the runtime down while the update thread still exists; left to the next pass, this
    // would happen after the thread had gone.
    end();
  }
}

TEST_F(AOChain, TheTimingPrimitiveTakesANewDivisorAtTheNextUpdate) {
  makeBoard(kPCI7432T);
  build({.updates = 0, .buffer = 100, .regeneration = 1}, false);
  tStatus2 status;
  u32 divisor = 6667;
  EXPECT_EQ(timingControl(262, status, &divisor), 1u);  // committed, not started: the next start's
  divisor = 20000;
  // Each change before the start replaces the one before it, so the run begins with 20000 and not
  // with 6667.
  EXPECT_EQ(timingControl(262, status, &divisor), 1u);
  start(status);
  ASSERT_EQ(status.getCode(), 0);
  clock.advance(2 * kMs + 500'000);
  // Updates fell at 0, 1 and 2 ms, each plus 100 ns, so 3 were made after 2.5 ms.
  EXPECT_EQ(timingControl(267, status), 3u);
  divisor = 6667;
  EXPECT_EQ(timingControl(262, status, &divisor), 1u);
  // The change was made in the middle of a period, and that period still ends at 3 ms plus 100 ns,
  // with update 4.
  clock.advance(500'000 + 100);  // the next update at the old period
  EXPECT_EQ(timingControl(267, status), 4u);
  // 6667 ticks of 50 ns are 333,350 ns, so ten new periods give exactly ten more updates. Even one
  // period of the old length among them would leave the count short.
  clock.advance(10 * 333'350);
  EXPECT_EQ(timingControl(267, status), 14u);
  // Outside [2, 2^24] and with the clock refusing: 0, and the period stays.
  for (u32 bad : {1u, (1u << 24) + 1}) EXPECT_EQ(timingControl(262, status, &bad), 0u) << bad;
  // From here the board itself refuses, so even a divisor inside the range must be answered with
  // 0.
  board->setRefuseDivisorChanges(true);
  divisor = 20000;
  EXPECT_EQ(timingControl(262, status, &divisor), 0u);
  EXPECT_EQ(board->updateEngineState().divisor, 6667u);
  // A refused divisor is told by the answer alone; the status stays 0 through the refusals above.
  EXPECT_EQ(status.getCode(), 0);
  // Without an output block: -50004; an unknown control: -50256.
  tStatus2 missing;
  control(kTiming, 267, missing);
  EXPECT_EQ(missing.getCode(), -50004);
  tStatus2 unknown;
  control(kTiming, 263, unknown);
  EXPECT_EQ(unknown.getCode(), -50256);
}

TEST_F(AOChain, WaitsForTheNextUpdateComeBackInTimeOrLate) {
  makeBoard(kPCI7566T);
  build({.updates = 0, .buffer = 100, .regeneration = 1}, false);
  tStatus2 early;
  control(kTiming, 400, early);
  EXPECT_EQ(early.getCode(), -50150);  // not started
  tStatus2 status;
  start(status);
  // Taken right after the start, so the waits can be measured against the first update at 100 ns
  // and the second at 1 ms plus 100 ns.
  const u64 t0 = clock.nowNanoseconds();
  control(kTiming, 400, status);  // the first update, 100 ns after the start
  EXPECT_EQ(status.getCode(), 0);
  control(kTiming, 400, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_GE(clock.nowNanoseconds() - t0, 1 * kMs);
  EXPECT_LT(clock.nowNanoseconds() - t0, 1 * kMs + 20'000);
  // Three updates pass with nobody waiting, so the next wait returns the late status in place of
  // 0.
  clock.advance(3 * kMs);
  control(kTiming, 400, status);
  EXPECT_EQ(status.getCode(), 209792);
  tStatus2 timed;
  // A timeout of 0 ms leaves no time for the next update, which is not yet due after the late
  // return, so the wait times out.
  u32 ms = 0;
  u8 bytes[4];
  std::memcpy(bytes, &ms, 4);
  nQVMRL100::tFixedSizeControlParameterBlock in(bytes, 4);
  control(kTiming, 401, timed, &in);
  EXPECT_EQ(timed.getCode(), -200010);
}

// On the real clock a wait, told by the board when its next update falls due, returns at each
// update in turn.
TEST_F(AOChain, OnTheRealClockWaitsForTheNextUpdateReturnAtEachInTurn) {
  nQVPAL100::tScopedClock real(nQVPAL100::realClock());
  makeBoard(kPCI7432T);
  build({.updates = 0, .buffer = 100, .regeneration = 1}, false);  // 1 kHz
  tStatus2 status;
  start(status);
  control(kTiming, 400, status);
  // Read after the first wait and used as the base, because on the real clock more than one update
  // may have passed by now.
  const u32 first = timingControl(267, status);
  for (u32 k = 1; k <= 5; ++k) {
    tStatus2 wait;
    control(kTiming, 400, wait);
    EXPECT_TRUE(wait.getCode() == 0 || wait.getCode() == 209792) << wait.getCode();  // late under load
    // At least k further updates must lie behind k further waits. It is a lower bound, since a
    // delayed thread can find more.
    EXPECT_GE(timingControl(267, status), first + k);
  }
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(AOChain, ASampleClockWithoutBufferLatchesOneWritePerUpdate) {
  makeBoard(kPCI7432T);
  build({.updates = 0, .buffered = false});
  tStatus2 status;
  EXPECT_EQ(write({11, 12}, status), 2u);
  EXPECT_EQ(write({21, 22}, status), 2u);  // replaces the first before the update
  // One update falls into this millisecond, at 100 ns, and latches 21 and 22; the next is due 100
  // ns after it ends.
  clock.advance(1 * kMs);
  EXPECT_EQ(write({31, 32}, status), 2u);
  // Update 2 takes the third write. The updates after it find the latch empty and write nothing,
  // which is why the log ends at two entries.
  clock.advance(3 * kMs);
  ASSERT_EQ(status.getCode(), 0);
  std::vector<u64> updates;
  EXPECT_EQ(logOf(0, &updates), (std::vector<u16>{21, 31}));
  EXPECT_EQ(updates, (std::vector<u64>{1, 2}));
  EXPECT_EQ(logOf(1), (std::vector<u16>{22, 32}));
  EXPECT_TRUE(board->updateEngineState().running);  // an empty latch holds the DACs
}

TEST_F(AOChain, StopUncommitAndASecondRunLeaveNothingBehind) {
  makeBoard(kPCI7566T);
  for (u32 run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // Both runs use the same board, and the log outlives the runtime; without this the second run
    // would count 100 codes instead of 50.
    board->clearDACLog();
    build({.updates = 50, .buffer = 50});
    clock.advance(100 * kMs);
    EXPECT_EQ(logOf(0).size(), 50u);
    tStatus2 status;
    // Control 3 goes to the four primitives that start() sent a 2, and control 4 below to the six
    // that got a 1 at the commit. Timing leads both lists, so updates end before their source
    // goes.
    for (u32 p : {kTiming, kFIFO, kUser, kKernel}) control(p, 3, status);
    for (u32 p : {kTiming, kFIFO, kDAC0, kDAC1, kUser, kKernel}) control(p, 4, status);
    EXPECT_EQ(status.getCode(), 0);
    end();
    // Checked in each run: a handler left on the board by the first would reach into a runtime
    // that no longer exists.
    EXPECT_FALSE(board->hasUpdateInterruptHandler());
  }
}
}  // namespace
