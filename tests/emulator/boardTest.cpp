/*
 * Checks an emulated board from both sides: accesses go in through mapped register windows, the
 * device tree or the register and strobe helpers, and the effects are read back from the board
 * object as latched codes, FIFO contents, logs and counters. Creating a board enters it in the
 * device tree under its device number, and the helpers find it by that number, so the board has to
 * exist before they are built and outlive them. Fault and error injection cover the paths a
 * healthy board would not take.
 */
#include "emulator/tBoard.h"

#include <gtest/gtest.h>

#include <vector>

#include "emulator/tCalibrationCircuit.h"
#include "framework/pal/busAccess.h"
#include "framework/pal/iDeviceTree.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "framework/zrk/tZRKHelper.h"

using namespace nTarnEmu;
using nQVMDBG100::tStatus2;
using nQVZRK200::tMemMappedZRK;
using nQVZRK200::tZRKHelper;

namespace {
// EXPECT is used because a fatal ASSERT cannot be placed in a function that returns a value. After
// a failure the caller therefore receives null along with the recorded error.
std::unique_ptr<tBoard> makeBoard(const tBoardOptions& options) {
  std::string error;
  auto board = tBoard::create(options, error);
  EXPECT_NE(board, nullptr) << error;
  return board;
}

// The board's register window as the platform maps it.
struct tMapped {
  // Keeps a reference to the board, so it must be declared after the board: locals are destroyed
  // in reverse order, and the window is then unmapped before its board goes.
  explicit tMapped(tBoard& b, u32 window = 0) : board(b) {
    i32 code = 0;
    mapping = board.bus().map(window, 0, 0, 0, &code);
    EXPECT_NE(mapping, nullptr);
  }
  ~tMapped() { board.bus().unmap(&mapping, nullptr); }
  nQVPAL100::tBusAddress at(u32 offset) const { return mapping->base + offset; }
  tBoard& board;
  nQVPAL100::tBusMapping* mapping;
};
}  // namespace

TEST(BoardModel, ParametersByProductID) {
  struct tCase {
    u32 productID;
    const char* model;
    u32 aiChannels, adcBits, dacCount, dacBits;
  };
  const tCase cases[] = {
      {0x18B0, "PCI-7432T", 16, 16, 2, 16},
      {0x2890, "PCI-7566T", 16, 16, 2, 16},
      {0x2C80, "PCI-7565T", 16, 16, 2, 12},
      {0x1350, "PCI-7351T", 64, 12, 2, 12},
      {0x28B0, "PCI-7523", 16, 16, 0, 0},
      {0x0329, "QUBX-2730", 8, 16, 0, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.model);
    const tBoardModel* m = findBoardModel(c.productID);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->modelName, c.model);
    // Both lookups must yield the same table entry, so the pointers are compared and not just the
    // contents.
    EXPECT_EQ(findBoardModelByName(c.model), m);
    EXPECT_EQ(m->aiChannelCount, c.aiChannels);
    EXPECT_EQ(m->adcBits, c.adcBits);
    EXPECT_EQ(m->dacCount, c.dacCount);
    EXPECT_EQ(m->dacBits, c.dacBits);
  }
  EXPECT_EQ(findBoardModel(0x1234), nullptr);
  EXPECT_EQ(findBoardModelByName("PCI-0000"), nullptr);
}

TEST(Board, CreationRejectsWhatIsNotABoard) {
  // One unknown product, and two known ones with a single field pushed past what creation accepts:
  // a third DAC and a 17-bit DAC. Each must give null and also an error text.
  tBoardOptions unknown = tBoardOptions::forProduct(0x1234);
  tBoardOptions threeDACs = tBoardOptions::forProduct(0x18B0);
  threeDACs.model.dacCount = 3;
  tBoardOptions wideDAC = tBoardOptions::forProduct(0x18B0);
  wideDAC.model.dacBits = 17;
  for (const tBoardOptions* o : {&unknown, &threeDACs, &wideDAC}) {
    std::string error;
    EXPECT_EQ(tBoard::create(*o, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  // This board has to stay alive for the next check, since it is what holds device number 5; the
  // second request fails although its product is valid.
  auto first = makeBoard(tBoardOptions::forProduct(0x18B0, 5));
  std::string error;
  EXPECT_EQ(tBoard::create(tBoardOptions::forProduct(0x2890, 5), error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Board, EntersItsNodeAndWithdrawsIt) {
  i32 code = 0;
  {
    auto board = makeBoard(tBoardOptions::forProduct(0x2890, 3));
    nQVPAL100::tDeviceNode* node = nQVPAL100::iDeviceTree::getDeviceTree()->getDeviceNode(3, &code);
    ASSERT_EQ(node, &board->node());
    EXPECT_EQ(node->getAttribute(nQVPAL100::tDeviceNode::kAttributeDeviceNumber, &code), 3u);
    EXPECT_EQ(node->getAttribute(nQVPAL100::tDeviceNode::kAttributeProductID, &code), 0x2890u);
    EXPECT_EQ(nQVPAL100::iDeviceTree::getDeviceTree()->findDeviceNode(board->deviceGUID()), node);
    EXPECT_EQ(board->bus().getAttribute(1, &code), 3u);
    EXPECT_EQ(code, 0);
  }
  // The inner scope has ended and destroyed the board, and its node must have left the tree with
  // it.
  EXPECT_EQ(nQVPAL100::iDeviceTree::getDeviceTree()->getDeviceNode(3, &code), nullptr);
}

TEST(Board, FaultsTakeAwayTheNodeOrTheBus) {
  auto board = makeBoard(tBoardOptions::forProduct(0x18B0, 4));
  nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree();
  i32 code = 0;
  board->setFault(tFault::kNoDeviceNode, true);
  EXPECT_EQ(tree->getDeviceNode(4, &code), nullptr);
  board->setFault(tFault::kNoDeviceNode, false);
  code = 0;
  // Lifting the fault brings back the same node object, not a new one.
  EXPECT_EQ(tree->getDeviceNode(4, &code), &board->node());

  board->setFault(tFault::kNoBus, true);
  EXPECT_EQ(board->node().getBus(&code), nullptr);
  board->setFault(tFault::kNoBus, false);
  nQVPAL100::tBus* bus = board->node().getBus(&code);
  EXPECT_EQ(bus, &board->bus());
  // A bus obtained from getBus is handed back here. The call made under the fault returned null,
  // so it left nothing to release.
  board->node().releaseBus(&bus, 0);
}

TEST(Board, DACRegistersLatchAndLogInOrder) {
  tBoardOptions options = tBoardOptions::forProduct(0x18B0);
  // One millivolt of offset on DAC 1. It shows in aoVoltage(1), where 0xC000 is -5 V before the
  // offset, but not in the logged or latched codes.
  options.dacErrors[1] = {0.0, 0.001};
  auto board = makeBoard(options);
  tMapped regs(*board);
  std::vector<tDACWrite> hooked;
  // The hook holds a reference to the vector, so the vector must be there for every DAC write made
  // while the hook is set. It sees the same writes as the log, in the same order.
  board->setDACWriteHook([&](const tDACWrite& w) { hooked.push_back(w); });

  nQVPAL100::busWrite16(regs.at(0x18), 0x4000);
  nQVPAL100::busWrite16(regs.at(0x1A), 0xC000);
  nQVPAL100::busWrite16(regs.at(0x18), 0x0001);
  const std::vector<tDACWrite> expected = {{0, 0x4000}, {1, 0xC000}, {0, 0x0001}};
  EXPECT_EQ(board->dacLog(), expected);
  EXPECT_EQ(hooked, expected);
  EXPECT_EQ(board->dacCode(0), 0x0001);
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1A)), 0xC000);
  EXPECT_NEAR(board->aoVoltage(1), -5.0 + 0.001, 1e-12);

  board->clearDACLog();
  EXPECT_TRUE(board->dacLog().empty());
  EXPECT_EQ(board->dacCode(1), 0xC000);  // clearing the log keeps the latched codes
}

TEST(Board, DACLogStopsAtItsLimitWhileTheDACsStillLatch) {
  tBoardOptions options = tBoardOptions::forProduct(0x18B0);
  options.dacLogLimit = 2;
  auto board = makeBoard(options);
  tMapped regs(*board);
  for (u16 code : {1, 2, 3}) nQVPAL100::busWrite16(regs.at(0x18), code);
  // The third write is past the limit of 2: it is counted as unlogged, yet its code 3 is the one
  // the DAC holds.
  EXPECT_EQ(board->dacLog().size(), 2u);
  EXPECT_EQ(board->unloggedDACWrites(), 1u);
  EXPECT_EQ(board->dacCode(0), 3);
}

TEST(Board, BoardWithoutAnalogOutputHasNoDACs) {
  auto board = makeBoard(tBoardOptions::forProduct(0x28B0));
  tMapped regs(*board);
  nQVPAL100::busWrite16(regs.at(0x18), 0x1234);
  EXPECT_TRUE(board->dacLog().empty());
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x18)), 0x1234);  // plain storage
}

TEST(Board, FIFODataReadPopsInOrderAndStatusTracksIt) {
  tBoardOptions options = tBoardOptions::forProduct(0x18B0);
  // Two places are enough to reach overflow with the third push, whose sample 33 is refused and
  // never turns up in the reads below.
  options.model.aiFIFODepth = 2;
  auto board = makeBoard(options);
  tMapped regs(*board);
  tStatus2 status;
  tMemMappedZRK zrk(board->deviceNumber(), 0, status);
  ASSERT_EQ(status.getCode(), 0);

  EXPECT_TRUE(zrk.readAIStatus(status) & tMemMappedZRK::kAIStatusFIFOEmpty);
  EXPECT_TRUE(board->pushFIFOSample(11));
  EXPECT_TRUE(board->pushFIFOSample(22));
  EXPECT_FALSE(board->pushFIFOSample(33));
  const u16 full = zrk.readAIStatus(status);
  EXPECT_FALSE(full & tMemMappedZRK::kAIStatusFIFOEmpty);
  EXPECT_TRUE(full & tMemMappedZRK::kAIStatusFIFOOverflow);

  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 11);
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 22);
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 0);  // empty
  EXPECT_TRUE(zrk.readAIStatus(status) & tMemMappedZRK::kAIStatusFIFOEmpty);

  tZRKHelper helper(&zrk);
  board->pushFIFOSample(44);
  // Sample 44 is in the FIFO at this point; the strobe discards it without a read, and the
  // overflow flag must be down afterwards.
  helper.strobeSync(tZRKHelper::kStrobeAIFIFOClear, status);
  EXPECT_EQ(board->fifoCount(), 0u);
  EXPECT_FALSE(zrk.getAIStatus() & tMemMappedZRK::kAIStatusFIFOOverflow);
}

// A repeated read of the FIFO data register pops a run in order, round the ring's end, and reads 0
// past what the FIFO held; the count register follows. Elsewhere it reads the register each time.
TEST(Board, ARepeatedFIFOReadPopsARunInOneAccess) {
  tBoardOptions options = tBoardOptions::forProduct(0x18B0);
  options.model.aiFIFODepth = 4;
  auto board = makeBoard(options);
  tMapped regs(*board);
  tMapped chip(*board, 1);
  for (u16 v : {1, 2, 3}) board->pushFIFOSample(v);
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 1);
  for (u16 v : {4, 5, 6}) board->pushFIFOSample(v);  // 2 .. 5 held, 6 overflows; the ring wraps
  EXPECT_EQ(nQVPAL100::busRead16(chip.at(tMemMappedZRK::kAIFIFOCountOffset)), 4);
  // Filled with 9 so that the two zeros at the end are shown to be written by the access itself
  // and not left over from before.
  u16 run[6] = {9, 9, 9, 9, 9, 9};
  nQVPAL100::busReadRepeated16(regs.at(0x1C), run, 6);
  EXPECT_EQ(std::vector<u16>(run, run + 6), (std::vector<u16>{2, 3, 4, 5, 0, 0}));
  EXPECT_EQ(board->fifoCount(), 0u);
  EXPECT_EQ(nQVPAL100::busRead16(chip.at(tMemMappedZRK::kAIFIFOCountOffset)), 0);
  // An ordinary register has nothing to pop, so both reads of the run return the stored 77.
  nQVPAL100::busWrite16(regs.at(0x10), 77);
  nQVPAL100::busReadRepeated16(regs.at(0x10), run, 2);
  EXPECT_EQ(run[0], 77);
  EXPECT_EQ(run[1], 77);
  // Taken as a difference because the count may already hold accesses from elsewhere. A run of
  // three counts as three stray accesses, and its elements read as all ones.
  const u64 stray = nQVPAL100::busStrayAccessCount();
  nQVPAL100::busReadRepeated16(regs.at(0x41), run, 3);
  EXPECT_EQ(nQVPAL100::busStrayAccessCount(), stray + 3);
  EXPECT_EQ(run[2], 0xFFFF);
}

TEST(Board, ConvertStrobesMeasureTheSelectedInput) {
  tBoardOptions options = tBoardOptions::forProduct(0x18B0);
  options.adcErrors = {0.0, 0.00030517578125};  // one code high
  auto board = makeBoard(options);
  board->setInputVoltage(2, 5.0);
  board->selectInputChannel(2);
  tStatus2 status;
  tMemMappedZRK zrk(board->deviceNumber(), 0, status);
  tZRKHelper helper(&zrk);
  helper.aiStrobeConvertSync(status);
  // The alternate strobe converts as well: it adds a sample to the FIFO and appears in the strobe
  // log as 0x4 beside the ordinary 0x1.
  helper.strobe(tZRKHelper::kStrobeAIConvertAlternate, status);
  EXPECT_EQ(board->conversionCount(), 2u);

  // Bits 14 and 15 of register 13 make the codes unipolar.
  zrk.writeRegister(tMemMappedZRK::kAIConfigRegister, 0xC000, status);
  helper.aiStrobeConvertSync(status);
  tMapped regs(*board);
  // The first two samples were converted before the switch to unipolar and keep their bipolar
  // codes, so polarity acts at conversion and not at the read.
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 0x4001);
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 0x4001);
  // A unipolar code is half as wide as a bipolar one, 10 / 65536 V against 10 / 32768 V, so the
  // same offset now adds two codes: 0x8000 + 2.
  EXPECT_EQ(nQVPAL100::busRead16(regs.at(0x1C)), 0x8002);
  const std::vector<tIndirectWrite> log = {{13, 0xC000}};
  // The register write is the sole entry here although three strobes were sent; strobes go to
  // their own log.
  EXPECT_EQ(board->zrkWriteLog(), log);
  EXPECT_EQ(board->strobeLog(), (std::vector<u32>{0x1, 0x4, 0x1}));
  // A long run empties the logs it does not read.
  board->calibration().setCaldac(33, 7);
  board->clearLogs();
  EXPECT_TRUE(board->zrkWriteLog().empty());
  EXPECT_TRUE(board->strobeLog().empty());
  EXPECT_TRUE(board->calibration().caldacLog().empty());
  EXPECT_EQ(board->calibration().caldacCode(33), 7u);  // what was written stays
}

TEST(Board, ADCErrorStaysUntilAcknowledged) {
  auto board = makeBoard(tBoardOptions::forProduct(0x18B0));
  tStatus2 status;
  tMemMappedZRK zrk(board->deviceNumber(), 0, status);
  board->injectADCError();
  EXPECT_TRUE(zrk.readAIStatus(status) & tMemMappedZRK::kAIStatusADCError);
  // The second read shows that reading the status does not clear the error; it takes the
  // acknowledge write.
  EXPECT_TRUE(zrk.readAIStatus(status) & tMemMappedZRK::kAIStatusADCError);
  zrk.writeAIStatus(tMemMappedZRK::kAcknowledgeADCError, status);
  EXPECT_FALSE(zrk.readAIStatus(status) & tMemMappedZRK::kAIStatusADCError);
}

TEST(Board, ADCResetReportsDoneAfterItsDelay) {
  auto board = makeBoard(tBoardOptions::forProduct(0x1330));
  tStatus2 status;
  tMemMappedZRK zrk(board->deviceNumber(), 0, status);
  tZRKHelper helper(&zrk);
  // Each call is one status read, and the reset delay is counted in such reads, so adding or
  // dropping a call shifts the results below. With a delay of 2, two reads report not done and the
  // third reports done.
  const auto done = [&] { return (zrk.readAIStatus(status) & tMemMappedZRK::kAIStatusADCResetDone) != 0; };
  EXPECT_TRUE(done());
  board->setADCResetDelay(2);
  helper.strobe(tZRKHelper::kStrobeADCReset, status);
  EXPECT_FALSE(done());
  EXPECT_FALSE(done());
  EXPECT_TRUE(done());
  board->setADCResetDelay(tBoard::kNeverDone);
  helper.strobe(tZRKHelper::kStrobeADCReset, status);
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(done());
}

namespace {
// An operation that makes a register access of its own while the bus is running it. If the bus
// shut out accesses from inside the operation, the write would not reach DAC 0.
class tWriteInside : public nQVPAL100::iBusAtomicOperation {
 public:
  explicit tWriteInside(nQVPAL100::tBusAddress a) : address(a) {}
  i32 run() override {
    nQVPAL100::busWrite16(address, 0x7777);
    return 0;
  }
  nQVPAL100::tBusAddress address;
};
}  // namespace

TEST(Board, AtomicOperationsKeepTheirOwnAccess) {
  auto board = makeBoard(tBoardOptions::forProduct(0x18B0));
  tMapped regs(*board);
  tWriteInside op(regs.at(0x18));
  i32 code = 0;
  board->bus().runAtomicOperation(op, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(board->dacCode(0), 0x7777);
}
