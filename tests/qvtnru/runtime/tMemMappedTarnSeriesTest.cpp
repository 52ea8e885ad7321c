/*
 * Runs the register map against an emulated board from the fixture, which also supplies the device
 * number and the switches for platform faults. Each test constructs a map with a status, then
 * compares soft copies, dirty flags, group locks and FIFO reads with what the board recorded.
 * Construction takes locks, a mapping and a bus user, and destruction gives them back, so the
 * tests that count these put the map in an inner scope and look again after it. Errors come back
 * through the status object, which therefore has to be read after the constructor too.
 */
#include "qvtnru/runtime/tMemMappedTarnSeries.h"

#include <string_view>

#include "framework/pal/sync.h"
#include "tests/qvtnru/runtime/emulatedBoard.h"

using nQVMDBG100::tStatus2;
using nQVTNRLP100::tMemMappedTarnSeries;

namespace {
using RegisterMap = nTestSupport::EmulatedBoard;

// These registers start without a dirty flag and get none from a reset. The tests compare this
// list with isReadOnly for every index, so a change to the register set has to be made in both
// places.
constexpr u32 kReadOnly[] = {3, 10, 13, 18};

bool readOnly(u32 index) {
  for (u32 r : kReadOnly) {
    if (r == index) return true;
  }
  return false;
}
}  // namespace

TEST_F(RegisterMap, AfterConstructionWritableRegistersAreDirtyAndEverySoftCopyIsZero) {
  tStatus2 status;
  tMemMappedTarnSeries map(kDevice, 0, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_TRUE(map.isMapped());
  for (u32 i = 0; i < tMemMappedTarnSeries::kRegisterCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(map.getSoftCopy(i), 0);
    EXPECT_EQ(map.isDirty(i), !readOnly(i));
    EXPECT_EQ(tMemMappedTarnSeries::isReadOnly(i), readOnly(i));
    EXPECT_EQ(map.getRegister(i).owner, &map);
  }
  EXPECT_TRUE(board->dacLog().empty());  // nothing reaches the hardware
}

TEST_F(RegisterMap, GroupLocksGuardRegisters0And1And6) {
  // The count belongs to the process and not to one map, so the test compares it with its value
  // before construction.
  const u32 openBefore = nQVPAL100::syncOpenCount();
  {
    tStatus2 status;
    tMemMappedTarnSeries map(kDevice, 0, status);
    EXPECT_EQ(nQVPAL100::syncOpenCount(), openBefore + 3);
    // Lock k guards register guarded[k] and carries group k + 1: k = 2 is group 3 on register 6.
    const u32 guarded[] = {0, 1, 6};
    for (u32 k = 0; k < 3; ++k) {
      const auto& lock = map.getGroupLock(k);
      EXPECT_EQ(lock.groupID, k + 1);
      EXPECT_NE(lock.sync, nullptr);
      EXPECT_EQ(lock.reg, &map.getRegister(guarded[k]));
      // The link runs both ways, so a register can be used to reach its lock and a lock to reach
      // its register.
      EXPECT_EQ(map.getRegister(guarded[k]).lock, &lock);
    }
    // A register outside the groups has no lock, so code that takes a lock through a register must
    // expect null.
    for (u32 i : {2u, 3u, 5u, 7u, 18u}) EXPECT_EQ(map.getRegister(i).lock, nullptr);
    map.getGroupLock(2).sync->acquire(nullptr);
    map.getGroupLock(2).sync->release(nullptr);
  }
  EXPECT_EQ(nQVPAL100::syncOpenCount(), openBefore);
}

TEST_F(RegisterMap, LockThatCannotOpenStaysNull) {
  // The second open fails and the third succeeds again, so one failure neither ends construction
  // nor shifts the later locks to other slots.
  nQVPAL100::syncFailAfter(2);
  tStatus2 status;
  tMemMappedTarnSeries map(kDevice, 0, status);
  EXPECT_EQ(status.getCode(), 0);  // the locks are opened without a status
  EXPECT_NE(map.getGroupLock(0).sync, nullptr);
  EXPECT_EQ(map.getGroupLock(1).sync, nullptr);
  EXPECT_NE(map.getGroupLock(2).sync, nullptr);
}

TEST_F(RegisterMap, DirtyMarkerTakesTheLow25BitsOfTheIdentifier) {
  struct tCase {
    u32 id;
    i32 code;
    u32 marked;
  };
  // The mask is 0x1FFFFFF: 0x2000003 loses bit 25 and becomes 3, while 0x1FFFFFF keeps all its
  // bits and is far out of range. 18 is the last valid index and 19 the first rejected one.
  const tCase cases[] = {{18, 0, 18}, {3, 0, 3}, {0x2000000, 0, 0}, {0x2000003, 0, 3}, {19, -50003, 0}, {0x1FFFFFF, -50003, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << c.id);
    tStatus2 status;
    tMemMappedTarnSeries map(kDevice, 0, status);
    // Registers 3 and 18 are read-only and start without the flag, so there it can come from
    // markDirty alone, which does not refuse read-only registers.
    ASSERT_FALSE(map.isDirty(3));
    map.markDirty(c.id, status);
    EXPECT_EQ(status.getCode(), c.code);
    if (c.code == 0) {
      EXPECT_TRUE(map.isDirty(c.marked));
    } else {
      for (u32 r : kReadOnly) EXPECT_FALSE(map.isDirty(r));
      EXPECT_STREQ(status.getFile(), "objects/codegen/qvtnr/qvmfxrlp/zrk/tarnseries/tMemMappedTarnSeries.ipp");
      EXPECT_EQ(status.getLine(), 207);
    }
  }
}

TEST_F(RegisterMap, ResetClearsSoftCopiesAndMarksOnlyWritableRegisters) {
  tStatus2 status;
  tMemMappedTarnSeries map(kDevice, 0, status);
  map.setSoftCopy(1, 0x1FF, status);  // an 8-bit register keeps its width
  map.setSoftCopy(6, 0xBEEF, status);
  board->pushFIFOSample(0x1234);
  // Reading the FIFO is what fills soft copy 3; writing that copy through setSoftCopy is refused
  // below with -50150.
  EXPECT_EQ(map.readAIFIFOData(status), 0x1234);
  EXPECT_EQ(map.getSoftCopy(1), 0xFF);
  EXPECT_EQ(map.getSoftCopy(3), 0x1234);
  EXPECT_EQ(board->fifoCount(), 0u);  // the read took the sample

  map.setSoftCopy(3, 1, status);
  EXPECT_EQ(status.getCode(), -50150);
  status.clear();

  map.initialize(status);  // clears the dirty flags, then resets
  for (u32 i = 0; i < tMemMappedTarnSeries::kRegisterCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(map.getSoftCopy(i), 0);
    EXPECT_EQ(map.isDirty(i), !readOnly(i));
  }
}

TEST_F(RegisterMap, ReadsTheFIFODataRegisterOfItsOwnBoard) {
  std::string error;
  // The second board gets a different sample, so a read that went to the wrong board would show in
  // the value as well as in the FIFO count.
  auto other = nTarnEmu::tBoard::create(nTarnEmu::tBoardOptions::forProduct(0x2890, kDevice + 1), error);
  ASSERT_NE(other, nullptr);
  other->pushFIFOSample(0x2222);
  board->pushFIFOSample(0x1111);
  tStatus2 status;
  tMemMappedTarnSeries map(kDevice + 1, 0, status);
  EXPECT_EQ(map.readAIFIFOData(status), 0x2222);
  EXPECT_EQ(board->fifoCount(), 1u);

  tStatus2 failed;
  // With an error already set the read returns 0 and leaves the sample in the FIFO, so it is not
  // lost.
  failed.setCode(-50004);
  other->pushFIFOSample(0x3333);
  EXPECT_EQ(map.readAIFIFOData(failed), 0);
  EXPECT_EQ(other->fifoCount(), 1u);
}

TEST_F(RegisterMap, MissingDeviceTreeNodeOrBusIsReportedAndNothingIsMapped) {
  for (const tPlatformFault& c : kPlatformFaults) {
    SCOPED_TRACE(c.what);
    inject(c);
    // Taken anew for each fault and compared after the map is gone, so an access through a missing
    // mapping is caught in the destructor as well.
    const u64 strayBefore = nQVPAL100::busStrayAccessCount();
    tStatus2 status;
    {
      tMemMappedTarnSeries map(kDevice, 0, status);
      EXPECT_FALSE(map.isMapped());
      EXPECT_EQ(status.getCode(), -50002);
      EXPECT_STREQ(status.getComponent(), "qvtnru");
      if (std::string_view(c.what) == "no bus") {
        EXPECT_STREQ(status.getFile(), "objects/codegen/qvtnr/qvmfxrlp/zrk/tarnseries/tMemMappedTarnSeries");
        EXPECT_EQ(status.getLine(), 96);
      }
      EXPECT_EQ(board->node().getBusUserCount(), 0u);
    }
    EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
    EXPECT_EQ(nQVPAL100::busStrayAccessCount(), strayBefore);
    // All faults are injected into the same board, so each one has to be undone before the next.
    heal(c);
  }
}

TEST_F(RegisterMap, DestructionUnmapsAndReturnsTheBus) {
  {
    tStatus2 status;
    tMemMappedTarnSeries map(kDevice, 0, status);
    EXPECT_EQ(board->bus().getLiveMappingCount(), 1u);
    EXPECT_EQ(board->node().getBusUserCount(), 1u);
  }
  EXPECT_EQ(board->bus().getLiveMappingCount(), 0u);
  EXPECT_EQ(board->node().getBusUserCount(), 0u);
}

TEST_F(RegisterMap, IncomingErrorMapsNothing) {
  tStatus2 status;
  status.setCode(-50004);
  tMemMappedTarnSeries map(kDevice, 0, status);
  EXPECT_FALSE(map.isMapped());
  EXPECT_EQ(board->node().getBusUserCount(), 0u);
  EXPECT_EQ(status.getCode(), -50004);
}
