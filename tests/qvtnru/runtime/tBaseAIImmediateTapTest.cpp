// The FIFO tap: its configuration from the companion, the read routines, waiters, timeouts, error
// flags, keep-up reports and the finite end.
#include "qvtnru/runtime/tBaseAIImmediateTap.h"

#include <atomic>
#include <thread>

#include "framework/mrl/tStatus2DescriptionDeviceGUID.h"
#include "framework/pal/event.h"
#include "framework/pal/kernelTransport.h"
#include "framework/pal/tProcessUtility.h"
#include "qvtnru/runtime/tAITimingControllerPrimitive.h"
#include "qvtnru/runtime/tBaseAIADC.h"
#include "qvtnru/runtime/tBaseAIDeviceFIFO.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "tests/qvtnru/runtime/aiHardware.h"

using nQVMDBG100::tStatus2;
using nQVTNP100::tBaseAIImmediateTap;
using eRoutine = nQVTNP100::tBaseAIImmediateTap::eRoutine;
using nTarnEmu::tListener;
using nTarnEmu::tTapSettings;

namespace {
// A read given this timeout has no time limit. With waiter kind 0 it does not wait at all and
// returns an incomplete scan without an error.
constexpr u32 kForever = 0xFFFFFFFF;

// Settings without a convert: the tests fill the FIFO themselves.
tTapSettings polled(std::vector<u32> counts, u32 waiter = 1) {
  // Fields not set here keep the defaults of tTapSettings, so a test changes only what it is
  // about. Waiter kind 2 is the one for tests that block on the event, and 0 for those that must
  // give up at once.
  tTapSettings s;
  s.convertBeforeRead = 0;
  s.waiterKind = waiter;
  s.counts = std::move(counts);
  return s;
}

// Most tests use the subsystem's own tap through run() and readOne(). Those that only configure
// build a fresh tap, which leaves the subsystem uncommitted.
class ImmediateTap : public nTestSupport::AIHardware {
 protected:
  tBaseAIImmediateTap& tap() { return *subsystem().getTap(); }
  // A second tap over the subsystem's primitives.
  std::unique_ptr<tBaseAIImmediateTap> freshTap(tStatus2& status) {
    // The new tap shares the ADC, timing controller and FIFO with the subsystem's tap. The
    // caller's status also takes errors of the construction.
    nQVTNP100::tAISubsystem& s = subsystem();
    return std::make_unique<tBaseAIImmediateTap>(&board->bus(), &board->deviceGUID(), s.getADC(),
                                                 s.getTimingController(), s.getFIFO(), record->board->ai, status);
  }

  // Reserves the tap and commits and starts the subsystem with the companion answering `settings`.
  void run(const tTapSettings& settings, tStatus2& status) {
    // The settings must be in place first, because the tap asks the companion for them in the
    // steps below.
    device->setTapSettings(settings);
    tap().reserve(status);
    subsystem().commit(status);
    subsystem().start(status);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the lines after a
  // failed run() still execute.
  void run(const tTapSettings& settings) {
    tStatus2 status;
    run(settings, status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // Going down as far as uncommit makes the tap fetch its configuration again, so this also
  // applies settings changed since run().
  void restart() {
    tStatus2 status;
    subsystem().stop(status);
    subsystem().uncommit(status);
    subsystem().commit(status);
    subsystem().start(status);
    ASSERT_EQ(status.getCode(), 0);
  }
  // One read of one scan; the bytes of the scan.
  u32 readOne(tStatus2& status, u32 timeout = kForever, u32* complete = nullptr) {
    // Bytes and complete scans are separate results. One sample of a three-sample scan gives 2
    // bytes and 0 complete scans.
    u32 bytes = 0;
    const u32 n = tap().read(buffer, sizeof buffer, 1, status, &bytes, timeout);
    if (complete) *complete = n;
    return bytes;
  }
  static bool hasDeviceDescription(const tStatus2& status, const nQVORB100::tGUID& device) {
    // A description of another class, or none, counts as a mismatch instead of being dereferenced.
    auto* d = nQVORB100::castTo<nQVMRL110::tStatus2DescriptionDeviceGUID>(status.getDescription());
    return d && d->getDeviceGUID() == device;
  }

  // Holds 64 samples, or 128 bytes, which limits the largest scan readOne() can take.
  u16 buffer[64] = {};
};
}  // namespace

TEST_F(ImmediateTap, RoutineFollowsTheConvertKeepUpAndDrainFlags) {
  struct tCase {
    u32 convert, keepUp, drain;
    eRoutine routine;
  };
  const tCase cases[] = {
      {0, 0, 0, eRoutine::kA}, {0, 1, 0, eRoutine::kB}, {0, 0, 1, eRoutine::kC}, {0, 1, 1, eRoutine::kD},
      {1, 0, 0, eRoutine::kG}, {1, 1, 0, eRoutine::kH}, {1, 0, 1, eRoutine::kF}, {1, 1, 1, eRoutine::kE},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(static_cast<u32>(c.routine));
    tStatus2 status;
    std::unique_ptr<tBaseAIImmediateTap> made = freshTap(status);
    tBaseAIImmediateTap& fresh = *made;
    // An unconfigured tap already reports kG, so for the case {1, 0, 0} the routine alone proves
    // nothing. The state check after configure() shows that the configuration really ran.
    EXPECT_EQ(fresh.getRoutine(), eRoutine::kG);
    tTapSettings s;
    s.convertBeforeRead = c.convert;
    s.keepUpCheck = c.keepUp;
    s.drainToNewest = c.drain;
    device->setTapSettings(s);
    fresh.reserve(status);
    fresh.configure(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(fresh.getState(), tBaseAIImmediateTap::kStateConfigured);
    EXPECT_EQ(fresh.getRoutine(), c.routine);
  }
}

TEST_F(ImmediateTap, ConfigurationExchangesTheBlocksAndReplacesTheCounts) {
  // Waiter kind 2 needs the event, which is why a third tap operation appears among the calls
  // below.
  tTapSettings s = polled({2, 3}, 2);
  s.timeout = 250;
  s.timeUnit = 3;
  run(s);
  EXPECT_EQ(tap().getWaiterKind(), 2u);
  EXPECT_EQ(tap().getTimeout().kind, nQVTNP100::tTapTimeout::kTimed);
  const auto calls = device->calls();
  // An ASSERT, because the lines below index the four calls.
  ASSERT_EQ(calls.size(), 4u);  // count, configuration, event (tap), convert mode (timing controller)
  const u64 pid = nQVPAL100::tProcessUtility::getCurrentProcessId();
  EXPECT_EQ(calls[0].op, 1u);
  // The count request opens with the process id as a 64-bit value. In the two requests after it,
  // offset 8 holds the value under test: the number of counts in 32 bits, then the event handle in
  // 64 bits.
  EXPECT_EQ(calls[0].request.size(), 16u);
  EXPECT_EQ(nQVTNP100::getU64(calls[0].request.data()), pid);
  EXPECT_EQ(calls[1].op, 2u);
  EXPECT_EQ(nQVTNP100::getU32(calls[1].request.data() + 8), 2u);  // N
  EXPECT_EQ(calls[2].op, 3u);
  EXPECT_EQ(nQVTNP100::getU64(calls[2].request.data() + 8), device->tapEventHandle());
  EXPECT_NE(device->tapEventHandle(), 0u);
  EXPECT_EQ(calls[3].listener, tListener::kTimingController);
  // The exchange must close what it opened: no endpoint or socket stays behind while the tap runs.
  EXPECT_EQ(nQVPAL100::kernelEndpointCount(), 0u);
  EXPECT_EQ(nQVPAL100::kernelSocketCount(), 0u);

  // The counts are used in turn starting from the last: b, a, b, a.
  fillFIFO({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  tStatus2 status;
  // With counts {2, 3} the reads take 3, 2, 3 and 2 samples of two bytes each, which uses up the
  // ten samples exactly.
  for (u32 bytes : {6u, 4u, 6u, 4u}) EXPECT_EQ(readOne(status), bytes);
  EXPECT_EQ(status.getCode(), 0);

  // Configured again, the tap reads only the new counts.
  device->setTapSettings(polled({1, 4}));
  // The turn starts again from the last new count: 4 samples give 8 bytes, then 1 gives 2. A
  // leftover count of 3 would show as 6 bytes.
  restart();
  EXPECT_EQ((std::vector<u32>{tap().getCounts().begin(), tap().getCounts().end()}), (std::vector<u32>{1, 4}));
  fillFIFO({1, 2, 3, 4, 5});
  EXPECT_EQ(readOne(status), 8u);
  EXPECT_EQ(readOne(status), 2u);
}

TEST_F(ImmediateTap, EmptyCountListConfiguresButTheReadFailsCleanly) {
  run(polled({}));
  EXPECT_EQ(tap().getState(), tBaseAIImmediateTap::kStateRunning);
  fillFIFO({1, 2});
  tStatus2 status;
  // Starting from 9 shows that the read really stores 0 here.
  u32 complete = 9;
  EXPECT_EQ(readOne(status, kForever, &complete), 0u);
  EXPECT_EQ(complete, 0u);
  EXPECT_EQ(status.getCode(), tBaseAIImmediateTap::kStatusNoCounts);
  // The failure comes before any sample is taken, so both are still in the FIFO.
  EXPECT_EQ(board->fifoCount(), 2u);
}

// The companion's block names a time unit the platform's table lacks: its timeout converts nothing
// and stays unarmed, and the reads go on.
TEST_F(ImmediateTap, ATimeUnitOutsideThePlatformsTableLeavesTheTimeoutUnarmed) {
  tTapSettings s = polled({1});
  s.timeout = 250;
  s.timeUnit = 10;
  run(s);
  // The kind stays timed although nothing is armed, so the kind alone does not tell whether a time
  // limit is in force.
  EXPECT_EQ(tap().getTimeout().kind, nQVTNP100::tTapTimeout::kTimed);
  EXPECT_FALSE(tap().getTimeout().stopwatch.isArmed());
  fillFIFO({7});
  tStatus2 status;
  EXPECT_EQ(readOne(status), 2u);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(ImmediateTap, ScanLargerThanTheBufferFailsWithoutReading) {
  run(polled({40}));
  fillFIFO({1, 2, 3});
  tStatus2 status;
  u32 bytes = 0;
  // The scan needs 80 bytes and the size passed is 40. Since the count is also 40, a check that
  // mixed up samples and bytes would let it through.
  EXPECT_EQ(tap().read(buffer, 40, 1, status, &bytes, kForever), 0u);
  EXPECT_EQ(status.getCode(), tBaseAIImmediateTap::kStatusBufferTooSmall);
  EXPECT_EQ(board->fifoCount(), 3u);
}

// A scan of n samples ready in the FIFO takes a status read before each sample and the error-flag
// reads after the scan; only the keep-up test reads the status once more.
TEST_F(ImmediateTap, AScanReadsTheStatusOnlyAsItsRoutineMust) {
  struct tCase {
    u32 keepUp;
    u32 samples;
    u64 statusReads;
  };
  // The expected number is the samples plus two error-flag reads, plus one for keep-up: 1 + 2 = 3,
  // 4 + 2 = 6 and 4 + 2 + 1 = 7.
  for (const tCase& c : {tCase{0, 1, 3}, tCase{0, 4, 6}, tCase{1, 4, 7}}) {
    SCOPED_TRACE(c.samples + 10 * c.keepUp);
    tTapSettings s = polled({c.samples});
    s.keepUpCheck = c.keepUp;
    run(s);
    for (u32 i = 0; i < c.samples; ++i) board->pushFIFOSample(static_cast<u16>(i));
    // At a cost of 1 ns per status read, the time slept on the virtual clock equals the number of
    // reads. The cost is set only around the read being measured.
    frontEnd().setStatusReadNanoseconds(1);
    const u64 before = clock.sleptNanoseconds();
    tStatus2 status;
    EXPECT_EQ(readOne(status), 2 * c.samples);
    EXPECT_EQ(clock.sleptNanoseconds() - before, c.statusReads);
    frontEnd().setStatusReadNanoseconds(0);
    tStatus2 own;
    subsystem().stop(own);
    subsystem().uncommit(own);
  }
}

TEST_F(ImmediateTap, WaiterNoneWithoutTimeoutFailsAndWithAnInfiniteOneReturnsIncomplete) {
  // The scan wants three samples and finds one. Both reads hand over that sample as 2 bytes with
  // no complete scan, and only the timeout decides whether this is an error.
  run(polled({3}, 0));
  fillFIFO({1});
  tStatus2 status;
  u32 complete = 9;
  EXPECT_EQ(readOne(status, 0, &complete), 2u);
  EXPECT_EQ(complete, 0u);
  EXPECT_EQ(status.getCode(), tBaseAIImmediateTap::kStatusTimeout);
  EXPECT_STREQ(status.getFile(), "source/qvmfxp/ai/tBaseAIImmediateTap");
  EXPECT_EQ(status.getLine(), 1546);
  EXPECT_TRUE(hasDeviceDescription(status, board->deviceGUID()));

  tStatus2 infinite;
  fillFIFO({2});
  EXPECT_EQ(readOne(infinite, kForever, &complete), 2u);
  EXPECT_EQ(complete, 0u);
  EXPECT_EQ(infinite.getCode(), 0);
}

TEST_F(ImmediateTap, StartBeginsANewScanAfterAnIncompleteRead) {
  run(polled({3}, 0));
  fillFIFO({0x11});
  tStatus2 status;
  u32 complete = 9;
  readOne(status, kForever, &complete);
  EXPECT_EQ(complete, 0u);
  restart();
  fillFIFO({0x21, 0x22, 0x23});
  // If the sample taken before the restart still counted, two more would complete the scan and the
  // read would give 4 bytes instead of 6.
  EXPECT_EQ(readOne(status, kForever, &complete), 6u);
  EXPECT_EQ(complete, 1u);
  EXPECT_EQ(buffer[0], 0x21);
  EXPECT_EQ(buffer[2], 0x23);
}

TEST_F(ImmediateTap, ConvertBeforeReadDeliversTheScanListsCodes) {
  frontEnd().setScanList({{0, 10.0}, {nTarnEmu::kChannelReference, 10.0}, {nTarnEmu::kChannelGround, 10.0}});
  board->setInputVoltage(0, -2.5);
  tTapSettings s;
  // With a count of 1, the three scans requested below take one sample each and step through the
  // three scan list entries.
  s.counts = {1};
  run(s);
  tStatus2 status;
  u32 bytes = 0;
  EXPECT_EQ(tap().read(buffer, sizeof buffer, 3, status, &bytes, kForever), 3u);
  EXPECT_EQ(status.getCode(), 0);
  // Codes are signed 16-bit values over a range of 10 V: -2.5 / 10 * 32768 = -8192, and 5 / 10 *
  // 32768 = 16384.
  EXPECT_EQ(static_cast<i16>(buffer[0]), -8192);
  EXPECT_EQ(static_cast<i16>(buffer[1]), 16384);  // the 5 V reference
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(tap().getScansRead(), 3u);
}

TEST_F(ImmediateTap, ErrorFlagsRaiseWithTheDeviceDescription) {
  struct tCase {
    bool adcError;
    i32 code;
    i32 line;
  };
  const tCase cases[] = {{true, -200019, 1475}, {false, -200010, 1478}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.code);
    run(polled({2}));
    if (c.adcError) {
      board->injectADCError();
    } else {
      // The bound is inclusive on purpose: one sample more than the depth is what makes the FIFO
      // overflow.
      for (u32 i = 0; i <= board->model().aiFIFODepth; ++i) board->pushFIFOSample(0);
    }
    tStatus2 status;
    // In the ADC error case the FIFO is empty and the timeout is infinite, so the read returns
    // only because the error flag ends the wait.
    readOne(status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_TRUE(hasDeviceDescription(status, board->deviceGUID()));
    // Both the ADC error and the FIFO must be cleared, or the next case would start with the flags
    // of this one. A new status keeps the raised error out of the clean-up.
    tStatus2 clean;
    subsystem().getADC()->acknowledgeError(clean);
    subsystem().getFIFO()->clear(clean);
    subsystem().stop(clean);
    subsystem().uncommit(clean);
  }
}

TEST_F(ImmediateTap, KeepUpIsReportedAfterTheGraceAndNeverOverAWarning) {
  struct tCase {
    u32 reportKind;
    i32 code;
  };
  // Report kind 1 gives the positive code, a warning, and kind 0 the negative one, an error.
  for (const tCase& c : {tCase{1, 209800}, tCase{0, -209800}}) {
    SCOPED_TRACE(c.code);
    tTapSettings s = polled({1});
    s.keepUpCheck = 1;
    s.keepUpGrace = 2;
    s.keepUpReportKind = c.reportKind;
    run(s);
    // Eight samples outlast the five reads of one sample each, so every read leaves some behind
    // and finds the tap late.
    fillFIFO({1, 2, 3, 4, 5, 6, 7, 8});
    for (u32 i = 0; i < 3; ++i) {
      tStatus2 status;
      readOne(status);
      EXPECT_EQ(status.getCode(), 0) << "read " << i;  // reads 1 to g + 1
    }
    tStatus2 warned;
    // The fourth read is past the grace and would report, but the warning already in the status
    // must survive. The fifth, with a new status, shows the report.
    warned.setCode(1);
    readOne(warned);
    EXPECT_EQ(warned.getCode(), 1);
    tStatus2 status;
    readOne(status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_FALSE(status.hasImplementationObject());  // set directly
    tStatus2 clean;
    subsystem().stop(clean);
    subsystem().uncommit(clean);
    subsystem().getFIFO()->clear(clean);
  }
}

TEST_F(ImmediateTap, DrainReturnsTheNewestScanAndCountsTheFIFOInBytes) {
  tTapSettings s = polled({1});
  s.drainToNewest = 1;
  s.keepUpCheck = 1;
  s.keepUpGrace = 0;
  s.keepUpReportKind = 1;
  run(s);
  EXPECT_EQ(tap().getRoutine(), eRoutine::kD);
  tStatus2 status;
  fillFIFO({5});
  readOne(status);  // within the grace
  EXPECT_EQ(buffer[0], 5);
  EXPECT_EQ(status.getCode(), 0);
  // A full FIFO drains without exceeding it.
  for (u32 i = 0; i < board->model().aiFIFODepth; ++i) board->pushFIFOSample(static_cast<u16>(i));
  // Each scan is one sample, so the drain passes over all the older ones and delivers only the
  // last value pushed, depth - 1, as 2 bytes.
  EXPECT_EQ(readOne(status), 2u);
  EXPECT_EQ(buffer[0], board->model().aiFIFODepth - 1);
  EXPECT_EQ(status.getCode(), 209800);  // more than one pass
}

// Counts of 0 take no sample: a drain ends after a round of the count list that took none, instead
// of passing over a FIFO that never empties for ever.
TEST_F(ImmediateTap, DrainWithCountsOfZeroEnds) {
  struct tCase {
    std::vector<u32> counts;
    u32 keepUp, bytes, newest, left;
  };
  const tCase cases[] = {{{0}, 0, 0, 0, 2}, {{0}, 1, 0, 0, 2}, {{0, 0, 0}, 0, 0, 0, 2}, {{0, 1}, 0, 2, 8, 0}};
  // For {0, 1} the turn starts at the last count: 1 takes 7, 0 takes none, 1 takes 8 and the FIFO
  // is empty. A single 0 does not end the drain; a full round without a sample does.
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counts.size() << " counts, keep-up " << c.keepUp);
    tTapSettings s = polled(c.counts);
    s.drainToNewest = 1;
    s.keepUpCheck = c.keepUp;
    run(s);
    fillFIFO({7, 8});
    // Cleared so that an expected newest value of 0 means the read left the buffer alone.
    buffer[0] = 0;
    tStatus2 status;
    EXPECT_EQ(readOne(status), c.bytes);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(buffer[0], c.newest);
    EXPECT_EQ(board->fifoCount(), c.left);
    tStatus2 clean;
    subsystem().stop(clean);
    subsystem().uncommit(clean);
    subsystem().getFIFO()->clear(clean);
  }
}

TEST_F(ImmediateTap, FiniteAcquisitionEndsUntilTheNextStart) {
  device->setTimingReply({3, 2, 2});
  run(polled({1}));
  fillFIFO({1, 2, 3});
  tStatus2 status;
  // Of the five scans asked for, two are delivered without an error. Only the next read, made
  // after the end, fails.
  EXPECT_EQ(tap().read(buffer, sizeof buffer, 5, status, nullptr, kForever), 2u);  // stops at the limit
  EXPECT_TRUE(tap().hasEnded());
  readOne(status);
  EXPECT_EQ(status.getCode(), -200278);
  EXPECT_EQ(status.getLine(), 1922);
  EXPECT_TRUE(hasDeviceDescription(status, board->deviceGUID()));
  restart();
  tStatus2 again;
  // Nothing fills the FIFO again: this read gets the third sample left by the ended run, so the
  // restart must keep it.
  EXPECT_EQ(readOne(again), 2u);
  EXPECT_EQ(again.getCode(), 0);
}

TEST_F(ImmediateTap, ConfigureFailsCleanly) {
  struct tCase {
    const char* what;
    std::function<void()> fault;
    i32 code;
  };
  const tCase cases[] = {
      {"missing listener", [&] { device->setListenerMissing(tListener::kImmediateTap, true); }, -50004},
      {"count op", [&] { device->setOperationError(tListener::kImmediateTap, 1, -50777); }, -50777},
      {"configuration op", [&] { device->setOperationError(tListener::kImmediateTap, 2, -50778); }, -50778},
      {"waiter kind above 3", [&] { device->setTapSettings(polled({1}, 4)); }, -50150},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 status;
    std::unique_ptr<tBaseAIImmediateTap> made = freshTap(status);
    tBaseAIImmediateTap& fresh = *made;
    device->setTapSettings(polled({1}));
    // The fault comes after the default settings because the last case replaces them.
    c.fault();
    fresh.reserve(status);
    fresh.configure(status);
    EXPECT_EQ(status.getCode(), c.code);
    // A failed configure() must leave the tap as reserve() left it, with no waiter and no open
    // endpoint.
    EXPECT_EQ(fresh.getState(), tBaseAIImmediateTap::kStateReserved);
    EXPECT_EQ(fresh.getWaiter(), nullptr);
    EXPECT_EQ(nQVPAL100::kernelEndpointCount(), 0u);
    // The faults sit in the shared device, so they are undone before the next case. The settings
    // need no undoing, as each case sets them.
    device->setListenerMissing(tListener::kImmediateTap, false);
    device->setOperationError(tListener::kImmediateTap, 1, 0);
    device->setOperationError(tListener::kImmediateTap, 2, 0);
  }
}

TEST_F(ImmediateTap, BlockingWaiterWithoutAnEventHandleSendsNoEventOp) {
  nQVPAL100::eventExportZeroHandles(true);
  run(polled({1}, 2));
  // Switched back before the check. Even if run() fails its ASSERT, this line is reached and later
  // events get handles again.
  nQVPAL100::eventExportZeroHandles(false);
  for (const auto& call : device->calls()) EXPECT_NE(call.op, 3u);
}

TEST_F(ImmediateTap, BlockingWaitEndsWithTheTimeoutInVirtualTime) {
  run(polled({2}, 2));
  const u64 start = clock.nowNanoseconds();
  tStatus2 status;
  readOne(status, 40);
  EXPECT_EQ(status.getCode(), -200474);
  // 40 ms are 40,000,000 ns. The FIFO stays empty, so only the timeout can end the wait, and it
  // may end late but not early.
  EXPECT_GE(clock.nowNanoseconds() - start, 40000000ull);
  EXPECT_TRUE(hasDeviceDescription(status, board->deviceGUID()));
}

TEST_F(ImmediateTap, ConcurrencyBlockedReadWakesForSamplesAndForACancel) {
  run(polled({2}, 2));
  // The companion signals the tap's event for every sample that lands in the FIFO.
  std::thread producer([&] { fillFIFO({7, 8}); });
  tStatus2 status;
  u32 complete = 0;
  readOne(status, kForever, &complete);
  producer.join();
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(complete, 1u);

  std::atomic<bool> done{false};
  tStatus2 blocked;
  std::thread reader([&] {
    readOne(blocked, kForever, &complete);
    done.store(true);
  });
  // Nothing makes the reader block before this call, so a cancel that comes before the wait must
  // end the read too.
  tap().cancel();
  // The join comes before the checks because the reader thread writes `blocked` and `complete`,
  // which are not atomic.
  reader.join();
  EXPECT_TRUE(done.load());
  // A cancelled read is not an error: the status stays 0 and only the missing complete scan tells
  // the caller.
  EXPECT_EQ(blocked.getCode(), 0);
  EXPECT_EQ(complete, 0u);
}
