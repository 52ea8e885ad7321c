/*
 * Drives the analog output writer against an emulated board and compares the DAC writes the board
 * logs with the codes sent. A multi-code write looks at an abort flag between codes, while a
 * single store goes straight to the register. Failures are reported through the status, and the
 * tests also check that a failed creation leaves no bus user behind.
 */
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"

#include <thread>

#include "framework/pal/memory.h"
#include "tests/qvtnru/runtime/emulatedBoard.h"

using nQVMDBG100::tStatus2;
using nQVTNP100::tAO7xxxMemoryMappedWriter;
using nTarnEmu::tDACWrite;

namespace {
using AOWriter = nTestSupport::EmulatedBoard;
constexpr u32 kDACs = 2;
}  // namespace

TEST_F(AOWriter, EachDACWritesItsOwnRegister) {
  for (u32 dac : {0u, 1u}) {
    SCOPED_TRACE(dac);
    // The log is emptied for each DAC so that it holds just the one write checked below.
    board->clearDACLog();
    tStatus2 status;
    tAO7xxxMemoryMappedWriter writer(kDevice, dac, kDACs, status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_TRUE(writer.getState().isState1());
    // The registers are two bytes apart, one 16-bit word per DAC: 0x18 + 2 x 1 = 0x1A.
    EXPECT_EQ(static_cast<u32>(writer.getDataRegister()), dac == 0 ? 0x18u : 0x1Au);
    // Signed codes reach the register in two's complement, so -2 is logged as 0xFFFE.
    writer.store(-2);
    EXPECT_EQ(board->dacLog(), (std::vector<tDACWrite>{{dac, 0xFFFE}}));
  }
}

TEST_F(AOWriter, MultiCodeWriteStoresInOrder) {
  tStatus2 status;
  tAO7xxxMemoryMappedWriter writer(kDevice, 1, kDACs, status);
  const i16 codes[] = {0x4000, -0x4000, 0, 0x7FFF};
  EXPECT_EQ(writer.write(codes, 4, status), 4u);
  EXPECT_EQ(status.getCode(), 0);
  const std::vector<tDACWrite> expected = {{1, 0x4000}, {1, 0xC000}, {1, 0x0000}, {1, 0x7FFF}};
  EXPECT_EQ(board->dacLog(), expected);
  // The output holds the last code: 32767 of 32768 steps of 10 V, about 9.9997 V.
  EXPECT_NEAR(board->aoVoltage(1), 10.0 * 32767 / 32768, 1e-12);
}

TEST_F(AOWriter, AbortedWriteStoresNothingRaisesAndAnswersTheCount) {
  tStatus2 status;
  tAO7xxxMemoryMappedWriter writer(kDevice, 0, kDACs, status);
  writer.abort();
  const i16 codes[] = {1, 2, 3};
  // An aborted write still returns the requested count, so callers must read the status to learn
  // that codes were not stored.
  EXPECT_EQ(writer.write(codes, 3, status), 3u);
  EXPECT_EQ(status.getCode(), -88709);
  EXPECT_STREQ(status.getComponent(), "qvtnru");
  EXPECT_TRUE(board->dacLog().empty());

  writer.store(9);  // a single code does not consult the abort flag
  EXPECT_EQ(board->dacLog(), (std::vector<tDACWrite>{{0, 9}}));

  // The flag stays set until it is cleared here; neither the failed write nor the store resets it.
  writer.clearAbort();
  tStatus2 again;
  EXPECT_EQ(writer.write(codes, 3, again), 3u);
  EXPECT_EQ(again.getCode(), 0);
  // One code from the single store plus three from this write.
  EXPECT_EQ(board->dacLog().size(), 4u);
}

TEST_F(AOWriter, AbortDuringTheLoopStopsAtTheNextCode) {
  tStatus2 status;
  tAO7xxxMemoryMappedWriter writer(kDevice, 0, kDACs, status);
  // The abort arrives while the second code is being stored.
  board->setDACWriteHook([&](const tDACWrite& w) {
    // The hook runs inside the store of code 2, so that code is still logged and the flag is seen
    // before code 3.
    if (w.code == 2) writer.abort();
  });
  const i16 codes[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(writer.write(codes, 5, status), 5u);
  EXPECT_EQ(status.getCode(), -88709);
  EXPECT_EQ(board->dacLog(), (std::vector<tDACWrite>{{0, 1}, {0, 2}}));
}

TEST_F(AOWriter, AbortFromAnotherThreadEndsALongWrite) {
  tStatus2 status;
  tAO7xxxMemoryMappedWriter writer(kDevice, 0, kDACs, status);
  // About a million codes keep the loop busy long enough for the other thread to abort it midway.
  std::vector<i16> codes(1u << 20, 1);
  std::atomic<bool> started{false};
  board->setDACWriteHook([&](const tDACWrite&) { started.store(true); });
  // The thread waits for the first store, so the abort lands during the write and not before it.
  std::thread aborter([&] {
    while (!started.load()) std::this_thread::yield();
    writer.abort();
  });
  EXPECT_EQ(writer.write(codes.data(), static_cast<u32>(codes.size()), status), codes.size());
  aborter.join();
  EXPECT_EQ(status.getCode(), -88709);
  EXPECT_LT(board->dacLog().size(), codes.size());
}

TEST_F(AOWriter, WriteUnderAnErrorDoesNothing) {
  tStatus2 status;
  tAO7xxxMemoryMappedWriter writer(kDevice, 0, kDACs, status);
  status.setCode(-50004);
  const i16 codes[] = {1, 2};
  // Returns 0 here, unlike an abort, which returns the full count.
  EXPECT_EQ(writer.write(codes, 2, status), 0u);
  EXPECT_TRUE(board->dacLog().empty());
}

TEST_F(AOWriter, DACNumberBeyondTheBoardsDACsIsRejected) {
  // The stray access count is compared with this starting value, so earlier accesses do not
  // matter.
  const u64 strayBefore = nQVPAL100::busStrayAccessCount();
  tStatus2 status;
  // With two DACs the valid numbers are 0 and 1, so 2 is the first one rejected.
  tAO7xxxMemoryMappedWriter* writer = tAO7xxxMemoryMappedWriter::create(kDevice, 2, kDACs, status);
  EXPECT_EQ(writer, nullptr);
  EXPECT_EQ(status.getCode(), -50003);
  EXPECT_EQ(board->node().getBusUserCount(), 0u);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
  board->pushFIFOSample(5);  // the register past the DACs is the FIFO's, and stays untouched
  EXPECT_EQ(board->fifoCount(), 1u);
  EXPECT_EQ(nQVPAL100::busStrayAccessCount(), strayBefore);

  tStatus2 none;
  EXPECT_EQ(tAO7xxxMemoryMappedWriter::create(kDevice, 0, 0, none), nullptr);  // a board without DACs
  EXPECT_EQ(none.getCode(), -50003);
}

TEST_F(AOWriter, MissingDeviceTreeNodeOrBusIsAnError) {
  for (const tPlatformFault& c : kPlatformFaults) {
    SCOPED_TRACE(c.what);
    inject(c);
    tStatus2 status;
    {
      // The inner scope destroys the writer before the bus user count is checked. Direct
      // construction leaves an unmapped object in its error state, whereas create returns null.
      tAO7xxxMemoryMappedWriter writer(kDevice, 0, kDACs, status);
      EXPECT_EQ(status.getCode(), -50002);
      EXPECT_TRUE(writer.getState().isState5());
      EXPECT_FALSE(writer.isMapped());
    }
    tStatus2 viaCreate;
    EXPECT_EQ(tAO7xxxMemoryMappedWriter::create(kDevice, 0, kDACs, viaCreate), nullptr);
    EXPECT_EQ(viaCreate.getCode(), -50002);
    EXPECT_EQ(board->node().getBusUserCount(), 0u);
    // The fault is undone before the next one is injected, so each is tested alone.
    heal(c);
  }
  EXPECT_TRUE(board->dacLog().empty());
}

TEST_F(AOWriter, CreatedWriterLivesOnThePlatformAllocatorAndReturnsTheWindow) {
  tStatus2 status;
  nQVPAL100::memFailAfter(1);
  EXPECT_EQ(tAO7xxxMemoryMappedWriter::create(kDevice, 0, kDACs, status), nullptr);
  nQVPAL100::memClearFault();
  EXPECT_EQ(status.getCode(), -50352);

  tStatus2 ok;
  tAO7xxxMemoryMappedWriter* writer = tAO7xxxMemoryMappedWriter::create(kDevice, 1, kDACs, ok);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 1u);
  writer->store(3);
  // Goes through destroy to match create, and gives back both the mapping and the bus user.
  tAO7xxxMemoryMappedWriter::destroy(writer);
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
  EXPECT_EQ(board->node().getBusUserCount(), 0u);
  // The DAC keeps its last code after the writer is gone.
  EXPECT_EQ(board->dacCode(1), 3);
}
