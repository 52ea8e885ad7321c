// The DMA tap over the companion's ring: opening and closing, reads in order and of the newest scan,
// overruns, waits, timeouts, the companion's error flag and the ring's bounds.
#include "qvtnru/runtime/tAIImmediateDMATap.h"

#include <atomic>
#include <thread>

#include "framework/pal/event.h"
#include "framework/pal/kernelTransport.h"
#include "framework/pal/tProcessUtility.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "tests/qvtnru/runtime/aiHardware.h"

using nQVMDBG100::tStatus2;
using nQVTNP100::tAIImmediateDMATap;
using nTarnEmu::tListener;
using nTarnEmu::tRingSettings;

namespace {
constexpr u32 kForever = 0xFFFFFFFF;

class DMATap : public nTestSupport::AIHardware {
 protected:
  void SetUp() override {
    AIHardware::SetUp();
    frontEnd().setScanList({{0, 10.0}, {1, 10.0}});
    tap.setDeviceGUID(board->deviceGUID());
  }
  void TearDown() override {
    tStatus2 own;
    tap.closeRing(own);
    AIHardware::TearDown();
  }
  void open(const tRingSettings& settings) {
    device->setRingSettings(settings);
    tStatus2 status;
    tap.openRing(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(tap.resetCursors(), 2ull * settings.slots);
  }
  nTarnEmu::tDMARing& ring() { return *device->ring(); }
  u32 readScans(u32 n, tStatus2& status, u32 timeout = 0) {
    u32 bytes = 0;
    return tap.readScans(buffer, sizeof buffer, n, status, &bytes, timeout);
  }

  tAIImmediateDMATap tap;
  u16 buffer[32] = {};
};

tRingSettings newest(u32 keepUp = 0) {
  tRingSettings s;
  s.readMode = 1;
  s.keepUpCheck = keepUp;
  s.keepUpReportKind = 1;
  return s;
}
}  // namespace

TEST_F(DMATap, OpenAndCloseExchangeTheRingWithTheCompanion) {
  tRingSettings s;
  s.waitByEvent = 1;
  open(s);
  EXPECT_EQ(tap.getState(), 4u);
  EXPECT_TRUE(tap.hasEvent());
  EXPECT_EQ(tap.getRingAddress(), ring().address());
  EXPECT_NE(ring().event(), 0u);
  const u64 address = tap.getRingAddress();
  const u32 token = tap.getRingToken();
  tStatus2 status;
  tap.closeRing(status);
  EXPECT_EQ(tap.getState(), 3u);
  EXPECT_FALSE(tap.hasEvent());
  EXPECT_EQ(device->openRingCount(), 0u);
  const auto calls = device->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, 1u);
  EXPECT_EQ(calls[1].op, 3u);
  EXPECT_EQ(calls[2].op, 2u);
  for (const auto& c : calls) {
    ASSERT_EQ(c.request.size(), 24u);
    EXPECT_EQ(nQVTNP100::getU64(c.request.data()), nQVPAL100::tProcessUtility::getCurrentProcessId());
  }
  EXPECT_EQ(nQVTNP100::getU64(calls[2].request.data() + 8), address);
  EXPECT_EQ(nQVTNP100::getU32(calls[2].request.data() + 16), token);
  EXPECT_EQ(nQVPAL100::kernelEndpointCount(), 0u);
  EXPECT_EQ(nQVPAL100::eventOpenCount(), 0u);
}

TEST_F(DMATap, InOrderReadsDeliverEachScanAndFreeItsSlot) {
  open(tRingSettings{});
  board->setInputVoltage(0, 5.0);
  board->setInputVoltage(1, -1.25);
  tStatus2 status;
  EXPECT_EQ(readScans(1, status), 0u);  // timeout 0 and nothing there
  EXPECT_EQ(status.getCode(), -200474);
  EXPECT_EQ(status.getLine(), 267);

  tStatus2 ok;
  ring().step(3);
  EXPECT_EQ(readScans(2, ok), 2u);
  EXPECT_EQ(ok.getCode(), 0);
  EXPECT_EQ(static_cast<i16>(buffer[0]), 16384);
  EXPECT_EQ(static_cast<i16>(buffer[1]), -4096);
  EXPECT_TRUE(ring().isFree(0));
  EXPECT_TRUE(ring().isFree(1));
  EXPECT_FALSE(ring().isFree(2));
  // Stops after the scan that did not come.
  EXPECT_EQ(readScans(3, ok), 1u);
  EXPECT_EQ(ok.getCode(), -200474);
}

TEST_F(DMATap, NewestModeTakesTheLastCompleteScanAndReportsFallingBehind) {
  open(newest(1));
  tStatus2 status;
  ring().step(1);
  EXPECT_EQ(readScans(1, status), 1u);  // the first read is within the grace
  EXPECT_EQ(status.getCode(), 0);
  board->setInputVoltage(0, 2.5);
  ring().step(1);
  board->setInputVoltage(0, 7.5);
  ring().step(1);  // slots 1 and 2 complete, the read position at 1
  EXPECT_EQ(readScans(1, status), 1u);
  EXPECT_EQ(static_cast<i16>(buffer[0]), 24576);  // slot 2
  for (u32 slot = 0; slot < 3; ++slot) EXPECT_TRUE(ring().isFree(slot)) << slot;
  EXPECT_EQ(status.getCode(), 209800);
  EXPECT_FALSE(status.hasImplementationObject());
}

TEST_F(DMATap, AFullRingIsAnOverrunInBothModes) {
  struct tCase {
    u32 mode;
    i32 line;
  };
  for (const tCase& c : {tCase{0, 233}, tCase{1, 215}}) {
    SCOPED_TRACE(c.mode);
    tRingSettings s;
    s.readMode = c.mode;
    open(s);
    ring().fill();
    tStatus2 status;
    EXPECT_EQ(readScans(1, status), 0u);
    EXPECT_EQ(status.getCode(), -200714);
    EXPECT_EQ(status.getLine(), c.line);
    tStatus2 own;
    tap.closeRing(own);
  }
}

TEST_F(DMATap, CompanionErrorFlagEndsTheRead) {
  open(tRingSettings{});
  tStatus2 status;
  ring().setError(true, 0);
  EXPECT_EQ(readScans(1, status, kForever), 0u);
  EXPECT_EQ(status.getCode(), 0);  // a flag without a code ends the read without an error
  ring().setError(true, -50123);
  EXPECT_EQ(readScans(1, status, kForever), 0u);
  EXPECT_EQ(status.getCode(), -50123);
  EXPECT_EQ(status.getLine(), 253);
}

// The companion writes the ring's header words as a hostile one would.
void setHeaderWord(nTarnEmu::tDMARing& ring, nTarnEmu::tDMARing::tWord w, u32 value) {
  std::atomic_ref<u32>(*reinterpret_cast<u32*>(ring.address() + w)).store(value);
}

TEST_F(DMATap, OpenFailsCleanly) {
  struct tCase {
    const char* what;
    std::function<void()> fault;
    i32 code;
  };
  tRingSettings outside;
  outside.headerSlots = 1000;  // more slots than the mapping holds
  tRingSettings misaligned;
  misaligned.addressOffset = 1;  // inside the mapping, but no word there is aligned
  const tCase cases[] = {
      {"missing listener", [&] { device->setListenerMissing(tListener::kDMATap, true); }, -50004},
      {"open op", [&] { device->setOperationError(tListener::kDMATap, 1, -50888); }, -50888},
      {"slots outside the mapping", [&] { device->setRingSettings(outside); }, -50003},
      {"misaligned ring address", [&] { device->setRingSettings(misaligned); }, -50003},
      // 2 x S x P bytes is 2^64 + 4: a product in 64 bits wraps to a slot area that seems to fit.
      {"slot area beyond 64 bits",
       [&] {
         device->setRingOpenedHook([](nTarnEmu::tDMARing& r) {
           setHeaderWord(r, nTarnEmu::tDMARing::kSlotCount, 2147549185u);
           setHeaderWord(r, nTarnEmu::tDMARing::kSamplesPerSlot, 4294836226u);
         });
       },
       -50003},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    device->setRingSettings(tRingSettings{});
    c.fault();
    tStatus2 status;
    tap.openRing(status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(tap.getRingAddress(), 0u);
    EXPECT_EQ(device->openRingCount(), 0u);
    EXPECT_EQ(nQVPAL100::kernelEndpointCount(), 0u);
    EXPECT_EQ(readScans(1, status), 0u);
    device->setListenerMissing(tListener::kDMATap, false);
    device->setOperationError(tListener::kDMATap, 1, 0);
    device->setRingOpenedHook(nullptr);
  }
}

// The slot count and samples per slot are those the open checked: a companion that rewrites them
// afterwards moves no read outside the ring.
TEST_F(DMATap, TheRingIsReadAsItWasChecked) {
  open(tRingSettings{});
  setHeaderWord(ring(), nTarnEmu::tDMARing::kSlotCount, 1000);
  setHeaderWord(ring(), nTarnEmu::tDMARing::kSamplesPerSlot, 7);
  EXPECT_EQ(tap.resetCursors(), 8u);  // 4 slots of the 2 samples checked
  for (u32 k = 0; k < 6; ++k) {  // round the ring and on
    ring().step(1);
    tStatus2 status;
    u32 bytes = 0;
    ASSERT_EQ(tap.readScans(buffer, sizeof buffer, 1, status, &bytes, 0), 1u) << k;
    EXPECT_EQ(bytes, 4u);
    EXPECT_TRUE(ring().isFree(k % 4));
  }
}

TEST_F(DMATap, RingAndEventAreReleasedOnEveryPath) {
  tRingSettings s;
  s.waitByEvent = 1;
  device->setRingSettings(s);
  {
    tAIImmediateDMATap other;
    other.setDeviceGUID(board->deviceGUID());
    tStatus2 status;
    other.openRing(status);
    other.openRing(status);  // opens again: the first ring goes back
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(device->openRingCount(), 1u);
    other.setState(1);  // as an uncommit leaves it
  }
  EXPECT_EQ(device->openRingCount(), 0u);
  EXPECT_EQ(nQVPAL100::eventOpenCount(), 0u);
}

TEST_F(DMATap, ScanLargerThanTheBufferFails) {
  open(tRingSettings{});
  ring().step(1);
  tStatus2 status;
  u32 bytes = 0;
  EXPECT_EQ(tap.readScans(buffer, 3, 1, status, &bytes, 0), 0u);
  EXPECT_EQ(status.getCode(), -50003);
  EXPECT_FALSE(ring().isFree(0));
}

TEST_F(DMATap, ConcurrencyReadWaitsForTheCompanionByEventAndByYielding) {
  for (u32 byEvent : {1u, 0u}) {
    SCOPED_TRACE(byEvent);
    tRingSettings s;
    s.waitByEvent = byEvent;
    s.yieldWhileWaiting = 1;
    open(s);
    std::thread producer([&] { ring().step(1); });
    tStatus2 status;
    EXPECT_EQ(readScans(1, status, kForever), 1u);
    producer.join();
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(ring().isFree(0));
    tStatus2 own;
    tap.closeRing(own);
  }
}
