// On-demand analog input through the loaded library, as the framework drives it: the tap
// supervisors created by name, reading an emulated board's FIFO or its companion's DMA ring; and the
// demo steps that do the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tKernelCompanion.h"
#include "framework/host/tAIReadRoad.h"
#include "framework/mrl/tStatus2DescriptionDeviceGUID.h"
#include "framework/os/loader.h"
#include "framework/pal/clock.h"
#include "framework/pal/kernelTransport.h"

using nQVMDBG100::tStatus2;
using nQVPAL100::tSSTimeAbsolute;
using nTarnEmu::tListener;
using nQVMHST100::kAIImmediateDMATapSupervisorClass;
using nQVMHST100::kAIImmediateTapSupervisorClass;
using nQVMHST100::tAIReadRoad;

namespace {
constexpr u32 kForever = 0xFFFFFFFF;
// 2^64 / 1000 is 18446744073709551.616, rounded up to a whole count. It is all fraction, so it
// goes into the low word with a high word of 0.
constexpr u64 kMillisecond = 0x4189374BC6A7F0ull;  // 0.001 s in 64.64

// Joins the two words so that sums carry from the fraction into the seconds and whole times
// compare as one number.
unsigned __int128 wide(const tSSTimeAbsolute& t) { return (static_cast<unsigned __int128>(t.high) << 64) | t.low; }

struct tBoardCase {
  const char* model;
  u32 productID;
};
// GoogleTest finds this by its name and prints the model in a failure instead of the bytes of the
// struct.
void PrintTo(const tBoardCase& c, std::ostream* os) { *os << c.model; }
constexpr tBoardCase kBoards[] = {{"PCI-7432T", 0x18B0}, {"PCI-7562T", 0x1270}, {"PCI-7351T", 0x1350}};

// Owns one emulated board, its companion and the roads a test opens. A test changes `fields` and
// the device's settings first and then calls road() or running(), because the supervisor is
// created and brought up there.
class AIReadBase : public testing::Test {
 protected:
  static constexpr u32 kDevice = 21;

  void SetUp() override {
    // The virtual clock is installed first and released last, so the library, the board and the
    // supervisors see no other time.
    use_ = std::make_unique<nQVPAL100::tScopedClock>(clock);
    library_ = nQVOS::loadLibrary(QV_LIBRARY_PATH);
    ASSERT_NE(library_, nullptr);
    std::string error;
    board = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(productID(), kDevice), error);
    ASSERT_NE(board, nullptr) << error;
    companion = std::make_unique<nTarnEmu::tKernelCompanion>();
    device = &companion->addBoard(*board);
    board->aiFrontEnd().setScanList(kScanList);
    board->setInputVoltage(0, 1.5);
    board->setInputVoltage(1, -3.0);
    nTarnEmu::tTapSettings tap;
    tap.counts = {3};
    device->setTapSettings(tap);
    // The identifier carries the board's GUID, so it can be made only once the board exists.
    fields.identifier = nQVMRL100::tGeneralIdentifier(board->deviceGUID(), "AIImmediateTap", 0, scratch_);
  }
  void TearDown() override {
    roads_.clear();  // the supervisors go first; the library's teardown then finds the boards still there
    if (library_) nQVOS::freeLibrary(library_);
    // TearDown also runs when an assertion ended SetUp early. The companion is made only after the
    // board was checked, so a companion here implies a board to remove.
    if (companion) companion->removeBoard(*board);
    companion.reset();
    board.reset();
    use_.reset();
  }
  // SetUp calls this rather than the constructor, so an override in a derived fixture takes
  // effect.
  virtual u32 productID() const { return 0x18B0; }

  // Creates the supervisor without bringing it up, for tests that need the earlier states. The
  // reference stays valid when further roads are added, because the vector holds pointers and only
  // those move.
  tAIReadRoad& road(const char* supervisorClass) {
    tStatus2 status;
    roads_.push_back(std::make_unique<tAIReadRoad>(supervisorClass, fields, status));
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_NE(roads_.back()->supervisor(), nullptr);
    return *roads_.back();
  }
  // A failed bring-up is recorded but does not end the test; the road is returned either way.
  tAIReadRoad& running(const char* supervisorClass) {
    tAIReadRoad& r = road(supervisorClass);
    tStatus2 status;
    r.bringUp(status);
    EXPECT_EQ(status.getCode(), 0) << status.getFile() << ":" << status.getLine();
    return r;
  }
  // Takes a position in the scan list, not a channel, and converts the input as it is now. A test
  // that changes the voltage has to ask before the next change.
  u16 expected(u32 entry) const { return board->aiFrontEnd().codeOf(kScanList[entry]); }
  // A status without a description of this type gives false, so the error table can also require
  // that none is there.
  static bool describesDevice(const tStatus2& status, const nQVORB100::tGUID& device) {
    auto* d = nQVORB100::castTo<nQVMRL110::tStatus2DescriptionDeviceGUID>(status.getDescription());
    return d && d->getDeviceGUID() == device;
  }

  // Three entries make a scan of three samples, which is why the tap's counts are {3} and why scan
  // n starts at sample 3 * n.
  const std::vector<nTarnEmu::tScanEntry> kScanList = {{0, 10.0}, {1, 5.0}, {nTarnEmu::kChannelReference, 10.0}};
  nQVPAL100::tVirtualClock clock;
  std::unique_ptr<nTarnEmu::tBoard> board;
  std::unique_ptr<nTarnEmu::tKernelCompanion> companion;
  // Points into the companion and is not owned; it is of no use once the companion is reset.
  nTarnEmu::tCompanionDevice* device = nullptr;
  nQVMHST100::tAIImmediateTapFields fields;

 private:
  std::unique_ptr<nQVPAL100::tScopedClock> use_;
  nQVOS::tModule* library_ = nullptr;
  std::vector<std::unique_ptr<tAIReadRoad>> roads_;
  tStatus2 scratch_;
};

// On each of the three boards.
class AIRead : public AIReadBase, public testing::WithParamInterface<tBoardCase> {
 protected:
  u32 productID() const override { return GetParam().productID; }
};

// On the 16-bit board.
using AIReadPCI7432T = AIReadBase;

// A read that fails: the fault is made before the supervisor runs (FIFO) or once its ring is open.
struct tReadError {
  const char* what;
  // Chooses the supervisor class as well as the moment of the fault.
  bool ring;
  void (*fault)(nTarnEmu::tBoard& board, nTarnEmu::tCompanionDevice& device);
  u32 timeout;
  i32 code;
  // Whether the status must name the board by its GUID; where false, the test requires that it
  // does not.
  bool described;
};
void PrintTo(const tReadError& c, std::ostream* os) { *os << c.what; }
class AIReadError : public AIReadBase, public testing::WithParamInterface<tReadError> {};

const tReadError kReadErrors[] = {
    {"FIFOOverflow", false,
     [](nTarnEmu::tBoard& b, nTarnEmu::tCompanionDevice&) {
       // The bound is inclusive, so one sample more than the depth is pushed: a FIFO of 512 would
       // get 513.
       for (u32 i = 0; i <= b.model().aiFIFODepth; ++i) b.pushFIFOSample(0);
     },
     kForever, -200010, true},
    {"ADCError", false, [](nTarnEmu::tBoard& b, nTarnEmu::tCompanionDevice&) { b.injectADCError(); }, kForever,
     -200019, true},
    {"Timeout", false,
     [](nTarnEmu::tBoard&, nTarnEmu::tCompanionDevice& d) {
       // A fresh settings object, so the counts have to be given again. With these settings the
       // read waits for a scan that does not come, until its timeout of 20 runs out.
       nTarnEmu::tTapSettings blocking;
       blocking.convertBeforeRead = 0;
       blocking.waiterKind = 2;
       blocking.counts = {3};
       d.setTapSettings(blocking);
     },
     20, -200474, true},
    {"FullRing", true, [](nTarnEmu::tBoard&, nTarnEmu::tCompanionDevice& d) { d.ring()->fill(); }, 0, -200714, false},
    {"CompanionError", true,
     [](nTarnEmu::tBoard&, nTarnEmu::tCompanionDevice& d) { d.ring()->setError(true, -50123); }, kForever, -50123,
     false},
};
}  // namespace

// Test names may hold only letters, digits and underscores, so the first four characters go:
// "PCI-7432T" becomes "7432T".
INSTANTIATE_TEST_SUITE_P(Boards, AIRead, testing::ValuesIn(kBoards),
                         [](const auto& info) { return std::string(info.param.model).substr(4); });

TEST_P(AIRead, FIFOReadGivesTheScanStampedNowWithNoInterval) {
  fields.sampleInterval = {kMillisecond, 0};  // a convert before each read stamps dt 0 all the same
  tAIReadRoad& r = running(kAIImmediateTapSupervisorClass);
  for (u32 read = 0; read < 2; ++read) {
    // Moving the clock 3 ms before each read makes the two stamps differ, so a start time kept
    // from the first read would fail the second.
    clock.advance(3000000);
    tStatus2 status;
    // Taken just before the read and compared exactly, which works because the virtual clock does
    // not move during this read.
    const tSSTimeAbsolute now = clock.absoluteTime();
    ASSERT_EQ(r.read(1, kForever, status), 1u) << status.getFile() << ":" << status.getLine();
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(r.samples()[i], expected(i)) << i;
    EXPECT_EQ(r.timestamps()->getStartTime(), now);
    EXPECT_EQ(r.timestamps()->getSampleInterval(), tSSTimeAbsolute{});
  }
  tStatus2 status;
  r.takeDown(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_P(AIRead, WithoutConvertBeforeReadTheNextStartFollowsTheScansDelivered) {
  fields.convertBeforeRead = 0;
  fields.sampleInterval = {kMillisecond, 0};
  tAIReadRoad& r = running(kAIImmediateTapSupervisorClass);
  tStatus2 status;
  const tSSTimeAbsolute first = clock.absoluteTime();
  ASSERT_EQ(r.read(2, kForever, status), 2u);
  EXPECT_EQ(r.timestamps()->getStartTime(), first);
  clock.advance(250000000);  // not looked at
  ASSERT_EQ(r.read(1, kForever, status), 1u);
  // Two scans were delivered at 1 ms, so the third starts at first + 2 ms, although the clock has
  // moved on by 250 ms. The sum is made in 128 bits to match the stamp exactly.
  EXPECT_TRUE(wide(r.timestamps()->getStartTime()) == wide(first) + 2 * static_cast<unsigned __int128>(kMillisecond));
  EXPECT_EQ(r.timestamps()->getSampleInterval(), (tSSTimeAbsolute{kMillisecond, 0}));
  r.takeDown(status);
}

TEST_P(AIRead, DMAReadsInOrderAndTheNewestScan) {
  for (u32 mode : {0u, 1u}) {
    SCOPED_TRACE(mode);
    nTarnEmu::tRingSettings ring;
    // Mode 0 hands out the scans in the order they were produced, mode 1 the latest one. The
    // settings are in place before running() opens the ring.
    ring.readMode = mode;
    ring.slots = 8;
    device->setRingSettings(ring);
    tAIReadRoad& r = running(kAIImmediateDMATapSupervisorClass);
    std::vector<u16> produced;
    for (f64 v : {1.0, 2.0, 3.0}) {
      board->setInputVoltage(0, v);
      // Recorded while this voltage is still set; the step that follows puts a scan of the same
      // voltage into the ring.
      produced.push_back(expected(0));
      device->ring()->step(1);
    }
    tStatus2 status;
    if (mode == 0) {
      // The scans are already in the ring, so a timeout of 0 is enough.
      ASSERT_EQ(r.read(3, 0, status), 3u) << status.getFile() << ":" << status.getLine();
      // Channel 0 is the first of three samples in each scan, so the loop looks at samples 0, 3
      // and 6.
      for (u32 scan = 0; scan < 3; ++scan) EXPECT_EQ(r.samples()[3 * scan], produced[scan]);
    } else {
      ASSERT_EQ(r.read(1, 0, status), 1u) << status.getFile() << ":" << status.getLine();
      // The newest of the three scans is the one taken at 3.0 V; the two before it are passed
      // over.
      EXPECT_EQ(r.samples()[0], produced[2]);
      EXPECT_EQ(r.samples()[2], expected(2));
    }
    EXPECT_EQ(status.getCode(), 0);
    r.takeDown(status);
    EXPECT_EQ(device->openRingCount(), 0u);
  }
}

TEST_F(AIReadPCI7432T, KeepUpIsReportedAfterTheGraceOfTheRing) {
  for (u32 kind : {1u, 0u}) {
    SCOPED_TRACE(kind);
    nTarnEmu::tRingSettings ring;
    ring.readMode = 1;
    ring.keepUpCheck = 1;
    ring.keepUpGrace = 1;
    // Selects how the same condition is reported: 1 gives the warning 209800, 0 the error -209800.
    ring.keepUpReportKind = kind;
    device->setRingSettings(ring);
    tAIReadRoad& r = running(kAIImmediateDMATapSupervisorClass);
    for (u32 read = 0; read < 2; ++read) {  // the counter is within the grace: suppressed
      // Two scans are produced for each one read, so a scan is missed every time. With a grace of
      // 1 the first two reads still return code 0 and the third reports.
      device->ring()->step(2);
      tStatus2 status;
      EXPECT_EQ(r.read(1, 0, status), 1u);
      EXPECT_EQ(status.getCode(), 0) << read;
    }
    device->ring()->step(2);
    tStatus2 status;
    // The scan is delivered together with the report, even where that is an error.
    EXPECT_EQ(r.read(1, 0, status), 1u);
    EXPECT_EQ(status.getCode(), kind ? 209800 : -209800);
    tStatus2 down;
    r.takeDown(down);
  }
}

TEST_F(AIReadPCI7432T, FiniteAcquisitionEndsUntilTheNextStart) {
  // Set before the bring-up, which exchanges the timing. With this reply the acquisition gives two
  // scans, and the read after them returns none and -200278.
  device->setTimingReply({3, 2, 2});
  tAIReadRoad& r = running(kAIImmediateTapSupervisorClass);
  tStatus2 status;
  EXPECT_EQ(r.read(2, kForever, status), 2u);
  EXPECT_EQ(r.read(1, kForever, status), 0u);
  EXPECT_EQ(status.getCode(), -200278);
  EXPECT_TRUE(describesDevice(status, board->deviceGUID()));
  tStatus2 again;
  // Control 4 has to come before control 1: the pair ends the finished acquisition and starts
  // another, after which a read delivers again without a new bring-up.
  r.supervisor()->control(4, nullptr, nullptr, again);
  r.supervisor()->control(1, nullptr, nullptr, again);
  EXPECT_EQ(r.read(1, kForever, again), 1u);
  EXPECT_EQ(again.getCode(), 0);
  r.takeDown(again);
}

INSTANTIATE_TEST_SUITE_P(Faults, AIReadError, testing::ValuesIn(kReadErrors),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_P(AIReadError, ReadFailsWithItsCode) {
  const tReadError& c = GetParam();
  if (!c.ring) c.fault(*board, *device);
  tAIReadRoad& r = running(c.ring ? kAIImmediateDMATapSupervisorClass : kAIImmediateTapSupervisorClass);
  // The ring faults act through d.ring(), so running() must have opened the ring. The FIFO faults
  // come earlier, so that the settings of the timeout case are there at the bring-up.
  if (c.ring) c.fault(*board, *device);
  tStatus2 status;
  r.read(1, c.timeout, status);  // a scan read whole before the flag is seen still counts
  EXPECT_EQ(status.getCode(), c.code);
  EXPECT_EQ(describesDevice(status, board->deviceGUID()), c.described);
  tStatus2 down;
  r.takeDown(down);
  // A failed read must not keep the supervisor from being taken down without error.
  EXPECT_EQ(down.getCode(), 0);
}

TEST_F(AIReadPCI7432T, SupervisorErrors) {
  struct tCase {
    const char* what;
    void (*run)(tAIReadRoad& road, tStatus2& status);
    i32 code;
  };
  // Each case gets a road that is created but not brought up, and its function decides how far to
  // take it. The lambdas capture nothing, so they convert to plain function pointers.
  const tCase cases[] = {
      {"no device number", [](tAIReadRoad& r, tStatus2& st) { r.bringUp(st); }, -50002},
      {"control before commit",
       [](tAIReadRoad& r, tStatus2& st) { r.supervisor()->control(1, nullptr, nullptr, st); }, -50004},
      {"control not offered",
       [](tAIReadRoad& r, tStatus2& st) {
         r.bringUp(st);
         r.supervisor()->control(2, nullptr, nullptr, st);
       },
       -50256},
      {"scaled read",
       [](tAIReadRoad& r, tStatus2& st) { r.supervisor()->getStream(st)->readScaled(1, 0, nullptr, 0, nullptr, st); },
       -200455},
  };
  const nQVMRL100::tGeneralIdentifier here = fields.identifier;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    tStatus2 scratch;
    // Only the first case gets a GUID that belongs to no board on the companion; the others get
    // the real identifier back, since `fields` is kept from one turn to the next.
    fields.identifier = c.code == -50002
                            ? nQVMRL100::tGeneralIdentifier(nQVORB100::tGUID{0x77}, "AIImmediateTap", 0, scratch)
                            : here;
    tAIReadRoad& r = road(kAIImmediateTapSupervisorClass);
    tStatus2 status;
    c.run(r, status);
    EXPECT_EQ(status.getCode(), c.code);
    // The road may be only partly up, so the code of this teardown is not checked; what matters is
    // the mapping count after the loop.
    tStatus2 own;
    r.takeDown(own);
  }
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_F(AIReadPCI7432T, FinishWalksBackDownTheControlLevels) {
  tAIReadRoad& r = running(kAIImmediateDMATapSupervisorClass);
  // One ring is open before finish, so the count of 0 below is the work of finish alone and not of
  // takeDown.
  EXPECT_EQ(device->openRingCount(), 1u);
  tStatus2 status;
  r.supervisor()->finish(status);  // level 50: control 4 closes the ring
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(device->openRingCount(), 0u);
  r.takeDown(status);
}

TEST_F(AIReadPCI7432T, RegistryIsSharedByTwoSupervisors) {
  tAIReadRoad& a = running(kAIImmediateTapSupervisorClass);
  tAIReadRoad& b = road(kAIImmediateTapSupervisorClass);
  tStatus2 status;
  // Attaching without arguments is refused, yet the same supervisor can be brought up properly
  // afterwards.
  b.supervisor()->attach(nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), -89000);
  tStatus2 ok;
  b.bringUp(ok);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 2u);  // one hardware record for both
  a.takeDown(ok);
  // The mappings stay at 2 while the second supervisor is up and drop to 0 only when the last one
  // is taken down.
  EXPECT_EQ(board->bus().getLiveMappingCount(), 2u);
  b.takeDown(ok);
  EXPECT_EQ(ok.getCode(), 0);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
}

TEST_F(AIReadPCI7432T, FailingTimingExchangeRollsTheCommitBack) {
  // Makes one operation of the timing controller fail; setting the code 0 further down removes the
  // fault.
  device->setOperationError(tListener::kTimingController, 1, -50611);
  tAIReadRoad& r = road(kAIImmediateTapSupervisorClass);
  tStatus2 status;
  r.bringUp(status);
  EXPECT_EQ(status.getCode(), -50611);
  // The failed commit must have closed the endpoints it had opened.
  EXPECT_EQ(nQVPAL100::kernelEndpointCount(), 0u);
  device->setOperationError(tListener::kTimingController, 1, 0);
  // Empties the call list so that its front is the first call of the retry and not one of the
  // failed commit.
  device->clearCalls();
  tStatus2 again;
  // The retry uses the same supervisor and no second bringUp. That the tap is the first listener
  // called shows that its configuration was not kept from the failed attempt.
  r.supervisor()->control(1, nullptr, nullptr, again);  // configures the tap afresh
  EXPECT_EQ(again.getCode(), 0);
  EXPECT_EQ(device->calls().front().listener, tListener::kImmediateTap);
  EXPECT_EQ(r.read(1, kForever, again), 1u);
  r.takeDown(again);
  EXPECT_EQ(again.getCode(), 0);
}

TEST_F(AIReadPCI7432T, ConcurrencyBlockedFIFOReadIsCancelledFromAnotherThread) {
  nTarnEmu::tTapSettings blocking;
  blocking.convertBeforeRead = 0;
  blocking.waiterKind = 2;
  blocking.counts = {3};
  device->setTapSettings(blocking);
  tAIReadRoad& r = running(kAIImmediateTapSupervisorClass);
  tStatus2 readStatus;
  // Starts at a value that neither outcome of the read gives, so the 0 checked below must come
  // from the read.
  u32 delivered = 9;
  r.read(0, kForever, readStatus);  // makes the reader
  std::thread reader([&] { delivered = r.read(1, kForever, readStatus); });
  tStatus2 abortStatus;
  // Nothing makes the abort wait until the read has blocked, so the results below must hold
  // whichever comes first.
  r.supervisor()->abort(abortStatus);
  // The other thread writes `delivered` and `readStatus`, so they may be looked at only after the
  // join. The read has no time limit: an abort without effect would hang here.
  reader.join();
  EXPECT_EQ(delivered, 0u);
  // A cancelled read is no error: it returns no scans and code 0.
  EXPECT_EQ(readStatus.getCode(), 0);
  tStatus2 status;
  r.takeDown(status);
}

TEST(AIReadDemo, StepsReadTheFIFOAndTheRing) {
  const std::string command = std::string(QV_TRAVEX_PATH) + " demo";
  // Only the standard output comes through the pipe, and the exit code is not looked at; the test
  // rests on the printed text.
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) output += buf;
  pclose(p);
  // The volts fit 16-bit codes over ±10 V: 0x0CCD is 3277, and 3277 / 32768 * 10 is 1.0001; 0xE000
  // is -8192, which gives -2.5.
  EXPECT_NE(output.find("ok ai-read: PCI-7566T; scan 1: ai0 0x0CCD (1.0001 V) ai1 0xE000 (-2.5000 V)"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("dt 0.000000 s; through nQVTNR100::tAIImmediateTapSupervisor created by name"),
            std::string::npos);
  EXPECT_NE(output.find("ok ai-read-dma: PCI-7566T; scan 1:"), std::string::npos) << output;
  // The ring's scans carry an interval of 1 ms, where the on-demand FIFO read above prints 0.
  EXPECT_NE(output.find("dt 0.001000 s; through nQVTNR100::tAIImmediateDMATapSupervisor created by name"),
            std::string::npos);
}
