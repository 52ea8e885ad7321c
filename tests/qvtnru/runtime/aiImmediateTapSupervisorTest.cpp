// The on-demand tap supervisors: lifecycle, control, time stamps, errors and cancel.
#include <thread>

#include "framework/pal/event.h"
#include "framework/streams/tInputStreamReader.h"
#include "qvtnru/runtime/tAIDeviceFIFO.h"
#include "qvtnru/runtime/tAIImmediateDMATapSupervisor.h"
#include "qvtnru/runtime/tAIImmediateTapSupervisor.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "tests/qvtnru/runtime/aiHardware.h"

using nQVMDBG100::tStatus2;
using nQVPAL100::tSSTimeAbsolute;
using nQVTNR100::tAIImmediateDMATapSupervisor;
using nQVTNR100::tAIImmediateTapSettings;
using nQVTNR100::tAIImmediateTapSupervisor;

namespace {
constexpr u32 kForever = 0xFFFFFFFF;
constexpr u64 kMillisecond = 0x4189374BC6A7F0ull;  // 0.001 s in 64.64, truncated

// Joins both halves into one 128-bit number, so that adding an interval carries from the fraction
// into the whole seconds.
unsigned __int128 wide(const tSSTimeAbsolute& t) { return (static_cast<unsigned __int128>(t.high) << 64) | t.low; }

class Supervisor : public nTestSupport::AIHardware {
 protected:
  void SetUp() override {
    AIHardware::SetUp();
    // Two channels with a range of 10 V, so a scan is two samples. In signed 16-bit codes 1.25 V
    // reads 1.25 / 10 * 32768 = 4096, and -5 V reads -16384, the values the tests expect.
    frontEnd().setScanList({{0, 10.0}, {1, 10.0}});
    board->setInputVoltage(0, 1.25);
    board->setInputVoltage(1, -5.0);
    tStatus2 status;
    settings.identifier = nQVMRL100::tGeneralIdentifier(board->deviceGUID(), "AIImmediateTap", 0, status);
    // The low word comes first: the fraction of a second goes into the low half, and the whole
    // seconds are 0.
    settings.sampleInterval = {kMillisecond, 0};
    nTarnEmu::tTapSettings tap;
    tap.counts = {2};
    device->setTapSettings(tap);
  }
  // Attached, reserved, committed, started and controlled to run.
  template <class S>
  void bringUp(S& s, tStatus2& status) {
    // The order matters: control is refused before a commit. All steps share one status, so a test
    // need only check it once at the end.
    s.attach(&settings, nullptr, status);
    s.reserve(status);
    s.commit(status);
    s.start(status);
    s.control(1, nullptr, nullptr, status);
  }
  template <class S>
  void takeDown(S& s, tStatus2& status) {
    // Undoes bringUp step by step without a control call of its own, so stop and uncommit must
    // also cope with a supervisor that is still controlled to run.
    s.stop(status);
    s.uncommit(status);
    s.unreserve(status);
    s.finish(status);
  }
  tSSTimeAbsolute now() { return clock.absoluteTime(); }

  // Attached by address. Tests that need other values change it before they call attach.
  tAIImmediateTapSettings settings;
};
}  // namespace

TEST_F(Supervisor, ConvertBeforeReadStampsEachReadWithTheClockAndNoInterval) {
  tAIImmediateTapSupervisor s;
  tStatus2 status;
  bringUp(s, status);
  ASSERT_EQ(status.getCode(), 0);
  // Control 1 takes the tracker beyond the running state that start reaches, to level 50.
  EXPECT_EQ(s.getTracker().getState(), nQVMRTB100::kStateLevel50);
  nQVMSRL100::tInputStreamReader reader(*s.getStream(status), 64, status);
  for (u32 i = 0; i < 2; ++i) {
    clock.advance(5000000);
    // The virtual clock stands still between this line and the read, so the stamp can be compared
    // for equality instead of within a tolerance.
    const tSSTimeAbsolute expected = now();
    EXPECT_EQ(reader.read(1, kForever, true, status), 1u);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(static_cast<i16>(reader.samples()[0]), 4096);
    EXPECT_EQ(static_cast<i16>(reader.samples()[1]), -16384);
    EXPECT_EQ(reader.timestamps().getStartTime(), expected);
    // With a conversion made for each read, the scans have no fixed spacing, so the interval is
    // zero although the settings ask for 1 ms.
    EXPECT_EQ(reader.timestamps().getSampleInterval(), tSSTimeAbsolute{});
  }
  takeDown(s, status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(Supervisor, WithoutConvertBeforeReadTheStartAdvancesByTheScansDelivered) {
  settings.convertBeforeRead = 0;
  tAIImmediateTapSupervisor s;
  tStatus2 status;
  bringUp(s, status);
  nQVMSRL100::tInputStreamReader reader(*s.getStream(status), 64, status);
  const tSSTimeAbsolute first = now();
  EXPECT_EQ(reader.read(3, kForever, true, status), 3u);
  EXPECT_EQ(reader.timestamps().getStartTime(), first);
  EXPECT_EQ(reader.timestamps().getSampleInterval(), (tSSTimeAbsolute{kMillisecond, 0}));
  // Moves the clock by 777 ms to show that it no longer matters: the second start is the first
  // plus three intervals, 3 ms, for the three scans already delivered.
  clock.advance(777000000);
  EXPECT_EQ(reader.read(2, kForever, true, status), 2u);
  EXPECT_TRUE(wide(reader.timestamps().getStartTime()) == wide(first) + 3 * static_cast<unsigned __int128>(kMillisecond));
  EXPECT_EQ(status.getCode(), 0);
  // A read without a sink stamps nothing and leaves the next start where it was.
  EXPECT_EQ(reader.read(1, kForever, false, status), 1u);
  EXPECT_FALSE(reader.timestamps().hasStartTime());
  takeDown(s, status);
}

TEST_F(Supervisor, ErrorsOfTheSupervisor) {
  struct tCase {
    const char* what;
    std::function<void(tAIImmediateTapSupervisor&, tStatus2&)> run;
    i32 code;
    i32 line;
  };
  // Each entry brings the supervisor just as far as its error needs and names the code and the
  // line that the status must record. The order counts, because the last entry changes the
  // fixture's settings.
  const tCase cases[] = {
      {"settings of another class",
       [](tAIImmediateTapSupervisor& s, tStatus2& st) { s.applySettings(nullptr, st); }, -89000, 0},
      {"control before commit",
       [&](tAIImmediateTapSupervisor& s, tStatus2& st) {
         s.attach(&settings, nullptr, st);
         s.control(1, nullptr, nullptr, st);
       },
       -50004, 219},
      {"control not offered",
       [&](tAIImmediateTapSupervisor& s, tStatus2& st) {
         s.attach(&settings, nullptr, st);
         s.commit(st);
         s.control(2, nullptr, nullptr, st);
       },
       -50256, 242},
      {"scaled read",
       [](tAIImmediateTapSupervisor& s, tStatus2& st) { s.readScaled(1, 0, nullptr, 0, nullptr, st); }, -200455,
       318},
      {"device without a number",
       [&](tAIImmediateTapSupervisor& s, tStatus2& st) {
         // Building the identifier has its own status, so that only an error from the supervisor
         // can reach the one being checked.
         tStatus2 scratch;
         // A GUID that belongs to no emulated board. The identifier can be built, and the error
         // only appears when commit looks for the device.
         settings.identifier = nQVMRL100::tGeneralIdentifier(nQVORB100::tGUID{0x1234}, "AIImmediateTap", 0, scratch);
         s.attach(&settings, nullptr, st);
         s.commit(st);
       },
       -50002, 70},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tAIImmediateTapSupervisor s;
    tStatus2 status;
    c.run(s, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(status.getLine(), c.line);
    // Cleanup gets a new status, since the case has left an error in the other one. After it the
    // tap must be gone, whether or not the commit had reached the hardware.
    tStatus2 own;
    s.uncommit(own);
    EXPECT_EQ(s.getTap(), nullptr);
  }
  EXPECT_EQ(nQVTNP100::aiHardwareRecordCount(), 0u);
}

TEST_F(Supervisor, FinishWalksBackDownAndUncommitReleasesTheHardware) {
  tAIImmediateTapSupervisor a;
  tAIImmediateTapSupervisor b;
  tStatus2 status;
  // The first supervisor is only committed. Its reference keeps the shared record, and with it the
  // tap pointer used below, alive after the second has let go.
  a.attach(&settings, nullptr, status);
  a.commit(status);
  bringUp(b, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(nQVTNP100::aiHardwareReferenceCount(kDevice), 2u);
  EXPECT_EQ(b.getDeviceNumber(), kDevice);
  nQVTNP100::tBaseAIImmediateTap* tap = b.getTap();
  ASSERT_EQ(tap, a.getTap());
  EXPECT_EQ(tap->getState(), nQVTNP100::tBaseAIImmediateTap::kStateRunning);

  b.finish(status);  // from level 50: control 4 stops and uncommits the hardware
  EXPECT_EQ(status.getCode(), 0);
  // The tracker and the hardware part here: finish takes the supervisor down one level to running,
  // while the tap is already back to reserved. The takeDown below walks the remaining levels.
  EXPECT_EQ(b.getTracker().getState(), nQVMRTB100::kStateRunning);
  EXPECT_EQ(tap->getState(), nQVTNP100::tBaseAIImmediateTap::kStateReserved);
  EXPECT_EQ(a.getDeviceRecord()->subsystem->getFIFO()->getState(), 1);
  takeDown(b, status);
  // Drops the last reference, which removes the record and unmaps both windows.
  a.uncommit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(nQVTNP100::aiHardwareRecordCount(), 0u);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_F(Supervisor, TemplateWithoutHardwareHasNoTap) {
  // The base template used directly. Its commit succeeds without providing a tap, so control fails
  // with the same -50004 as a control before commit.
  nQVTNR100::tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateTap> s;
  tStatus2 status;
  s.attach(&settings, nullptr, status);
  s.commit(status);
  EXPECT_EQ(status.getCode(), 0);
  s.control(1, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -50004);
}

TEST_F(Supervisor, ConcurrencyAbortEndsABlockedReadWithoutAnError) {
  nTarnEmu::tTapSettings tap;
  // The tap must wait for data instead of converting on each read; otherwise the read in the
  // thread would return with a scan and never block.
  tap.convertBeforeRead = 0;
  tap.waiterKind = 2;
  tap.counts = {2};
  device->setTapSettings(tap);
  tAIImmediateTapSupervisor s;
  tStatus2 status;
  bringUp(s, status);
  ASSERT_EQ(status.getCode(), 0);
  nQVMSRL100::tInputStreamReader reader(*s.getStream(status), 64, status);
  tStatus2 readStatus;
  // Starts at a value the read cannot return for one scan, so that the 0 checked below must have
  // been written by it.
  u32 delivered = 9;
  // The wait has no limit and no data arrives, so only the abort can end this read.
  std::thread blocked([&] { delivered = reader.read(1, kForever, true, readStatus); });
  tStatus2 abortStatus;
  // Nothing orders this call against the read, so the result must be the same whether the abort
  // comes before or during the wait.
  s.abort(abortStatus);
  // The thread writes the count and the read status; both may only be looked at once it has ended.
  blocked.join();
  EXPECT_EQ(delivered, 0u);
  EXPECT_EQ(readStatus.getCode(), 0);
  EXPECT_FALSE(reader.timestamps().hasStartTime());
  takeDown(s, status);
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(Supervisor, DMASupervisorReadsTheRingAndGivesItBackOnEveryPath) {
  nTarnEmu::tRingSettings ring;
  // Selects waiting by event, so that the check on open events at the end has something to prove.
  ring.waitByEvent = 1;
  device->setRingSettings(ring);
  settings.convertBeforeRead = 0;
  tAIImmediateDMATapSupervisor s;
  tStatus2 status;
  bringUp(s, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(s.getTap(), nullptr);
  EXPECT_EQ(s.getTap()->getState(), 5u);
  // Puts three scans into the ring before the first read. The two reads below, of 2 and 1 scans,
  // can therefore use a wait of 0.
  device->ring()->step(3);
  nQVMSRL100::tInputStreamReader reader(*s.getStream(status), 64, status);
  const tSSTimeAbsolute first = now();
  EXPECT_EQ(reader.read(2, 0, true, status), 2u);
  EXPECT_EQ(reader.timestamps().getStartTime(), first);
  // Samples are interleaved by scan: index 2 is scan 1 * 2 channels + channel 0, so it must read
  // 1.25 V again.
  EXPECT_EQ(static_cast<i16>(reader.samples()[2]), 4096);
  EXPECT_EQ(reader.read(1, 0, true, status), 1u);
  // Two scans were delivered before, so this read starts two intervals after the first, as with
  // the supervisor that has no ring.
  EXPECT_TRUE(wide(reader.timestamps().getStartTime()) == wide(first) + 2 * static_cast<unsigned __int128>(kMillisecond));
  EXPECT_EQ(status.getCode(), 0);

  s.control(1, nullptr, nullptr, status);  // opens again: the first ring goes back first
  // One ring and not two: opening a second without returning the first would leave the first with
  // no owner.
  EXPECT_EQ(device->openRingCount(), 1u);
  s.stop(status);
  s.uncommit(status);  // without control 4
  EXPECT_EQ(status.getCode(), 0);
  // Uncommit alone has to return the ring and close the event, since no control 4 came before it.
  EXPECT_EQ(s.getTap(), nullptr);
  EXPECT_EQ(device->openRingCount(), 0u);
  EXPECT_EQ(nQVPAL100::eventOpenCount(), 0u);
}
