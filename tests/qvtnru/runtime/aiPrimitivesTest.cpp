// The ADC, FIFO and timing-controller primitives against an emulated board and its companion.
#include <cstring>

#include "framework/pal/tProcessUtility.h"
#include "framework/zrk/tMemMappedZRK.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/tAIADC_CS5101A.h"
#include "qvtnru/runtime/tAIDeviceFIFO.h"
#include "qvtnru/runtime/tAIHardwareHolder.h"
#include "qvtnru/runtime/tAITimingControllerPrimitive.h"
#include "qvtnru/runtime/tKernelExchange.h"
#include "tests/qvtnru/runtime/aiHardware.h"

using nQVMDBG100::tStatus2;
using nQVTNP100::tAIADC_CS5101A;
using nQVTNP100::tAITimingControllerPrimitive;
using nQVZRK200::tMemMappedZRK;
using nTarnEmu::tListener;

namespace {
using AIPrimitives = nTestSupport::AIHardware;

class CS5101A : public nTestSupport::AIHardware {
 protected:
  CS5101A() : AIHardware(nTestSupport::kPCI7562T) {}
  // The cast is unchecked and holds only because this fixture's product carries that converter;
  // the first CS5101A test checks the record's kind.
  tAIADC_CS5101A& adc() { return *static_cast<tAIADC_CS5101A*>(subsystem().getADC()); }
  u32 resetStrobes() const {
    u32 n = 0;
    // Counts the strobes that have bit 3 set, alone or with others: 8 and 9 count, 1 and 4 do not.
    for (u32 s : board->strobeLog()) n += (s & 8u) ? 1 : 0;
    return n;
  }
};
}  // namespace

TEST_F(AIPrimitives, ADCFlagsComeFromTheAIStatusAndTheErrorIsAcknowledged) {
  nQVTNP100::tBaseAIADC& adc = *subsystem().getADC();
  tStatus2 status;
  EXPECT_FALSE(adc.readErrorFlag(status));
  board->injectADCError();
  EXPECT_TRUE(adc.readErrorFlag(status));
  // The flag stays set after being read; only the acknowledge clears it.
  adc.acknowledgeError(status);
  EXPECT_FALSE(adc.readErrorFlag(status));
  EXPECT_EQ(status.getCode(), 0);

  // Sets the error again, so that the false below can only come from the failed status and not
  // from a clear flag.
  board->injectADCError();
  tStatus2 failed;
  failed.setCode(-1);
  EXPECT_FALSE(adc.readErrorFlag(failed));  // nothing read under an error
}

TEST_F(AIPrimitives, FIFOReadsInOrderAndReportsItsFlags) {
  nQVTNP100::tBaseAIDeviceFIFO& fifo = *subsystem().getFIFO();
  tStatus2 status;
  // Filled with 9, so that samples the FIFO really delivered can be told from untouched entries.
  u16 out[4] = {9, 9, 9, 9};
  EXPECT_EQ(fifo.readSamples(out, 0, status), 0u);  // count 0 reads nothing
  EXPECT_TRUE(fifo.readEmptyFlag(status));
  EXPECT_FALSE(fifo.isNotEmpty(status));

  fillFIFO({0x1111, 0x2222, 0x3333});
  EXPECT_TRUE(fifo.isNotEmpty(status));
  EXPECT_EQ(fifo.readSamples(out, 2, status), 2u);
  EXPECT_EQ(out[0], 0x1111);
  EXPECT_EQ(out[1], 0x2222);
  // Three samples went in and two were read, so 0x3333 is still queued when the overflow part
  // begins.
  EXPECT_EQ(board->fifoCount(), 1u);

  // The <= pushes depth + 1 samples, on top of the one left over, so the FIFO must overflow
  // whatever depth the model has.
  for (u32 i = 0; i <= board->model().aiFIFODepth; ++i) board->pushFIFOSample(1);
  EXPECT_TRUE(fifo.readOverflowFlag(status));
  // Clear has two effects, both checked: it empties the FIFO and it resets the overflow flag,
  // which reading the flag does not.
  fifo.clear(status);
  EXPECT_FALSE(fifo.readOverflowFlag(status));
  EXPECT_EQ(board->fifoCount(), 0u);
  EXPECT_EQ(status.getCode(), 0);

  tStatus2 failed;
  failed.setCode(-1);
  // The FIFO was just cleared, so true is the answer to the error and not to data. The read that
  // follows still delivers nothing.
  EXPECT_TRUE(fifo.isNotEmpty(failed));
  EXPECT_EQ(fifo.readSample(out, failed), 0u);
}

TEST_F(AIPrimitives, FIFOConstructionStagesTheFIFOModeBitsCleared) {
  tStatus2 status;
  // Going through subsystem() comes first on purpose: it fills the record that the second half of
  // the expression uses.
  tMemMappedZRK* zrk = subsystem().getFIFO() ? record->holder->getZRKRegisters() : nullptr;
  ASSERT_NE(zrk, nullptr);
  // Starts with all bits set, so that the bits the constructor clears stand out.
  zrk->setSoftCopy(tMemMappedZRK::kAIFIFOConfigRegister, 0xFFFF, status);
  nQVTNP100::tAIDeviceFIFO fifo(record->board->ai->fifo, *record->holder, status);
  // 0xFFFF & ~0x00C0 = 0xFF3F: bits 6 and 7 are cleared, and the other bits of the shared register
  // keep their value.
  EXPECT_EQ(zrk->getSoftCopy(tMemMappedZRK::kAIFIFOConfigRegister), 0xFF3F);
  // The dirty mark records that the soft copy is ahead of the chip, which has seen no write yet.
  EXPECT_TRUE(zrk->isDirty(tMemMappedZRK::kAIFIFOConfigRegister));
  EXPECT_TRUE(fifo.isValid());
  EXPECT_TRUE(board->zrkWriteLog().empty());  // staged, not written
}

TEST_F(AIPrimitives, ConvertModeFromTheCompanionSelectsTheConvert) {
  struct tCase {
    u32 mode;
    std::vector<u32> strobes;
    u32 conversions;
  };
  // Modes 1 and 3 strobe 1 and mode 2 strobes 4, with one conversion each. Mode 4 strobes nothing,
  // so convert must succeed without converting.
  const tCase cases[] = {{1, {1}, 1}, {2, {4}, 1}, {3, {1}, 1}, {4, {}, 0}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.mode);
    tStatus2 status;
    tMemMappedZRK* zrk = subsystem().getTimingController() ? record->holder->getZRKRegisters() : nullptr;
    // A new primitive for each mode, because a primitive keeps its convert function from one
    // commit to the next and could hide a mode that selects none.
    tAITimingControllerPrimitive timing(record->board, zrk->getBus(), zrk, record->holder->getZRKHelper(), status);
    device->setTimingReply({c.mode, 2, 40});
    // The log and the conversion count keep growing over the cases, so only what is added after
    // this point is compared.
    const std::vector<u32> before = board->strobeLog();
    const u64 conversions = board->conversionCount();
    timing.commit(status);
    ASSERT_EQ(status.getCode(), 0);
    EXPECT_EQ(timing.getState(), 2u);
    EXPECT_EQ(timing.getConvertMode(), c.mode);
    EXPECT_EQ(timing.getFiniteModeSelector(), 2u);
    EXPECT_EQ(timing.getScanLimit(), 40u);
    timing.convert(status);
    std::vector<u32> strobes = board->strobeLog();
    strobes.erase(strobes.begin(), strobes.begin() + static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(strobes, c.strobes);
    EXPECT_EQ(board->conversionCount() - conversions, c.conversions);
  }
}

TEST_F(AIPrimitives, TimingControllerExchangeSendsTheProcessIDAndKeepsThePresetWithoutAListener) {
  tAITimingControllerPrimitive& timing = *subsystem().getTimingController();
  tStatus2 status;
  // Convert mode, finite mode selector and scan limit, in that order. They differ from the preset,
  // so the second commit shows whether old values are left over.
  device->setTimingReply({3, 2, 99});
  timing.commit(status);
  const auto calls = device->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].listener, tListener::kTimingController);
  EXPECT_EQ(calls[0].op, 1u);
  ASSERT_EQ(calls[0].request.size(), 8u);
  // The request is just the 64-bit process ID, which accounts for its 8 bytes.
  EXPECT_EQ(nQVTNP100::getU64(calls[0].request.data()), nQVPAL100::tProcessUtility::getCurrentProcessId());

  device->setListenerMissing(tListener::kTimingController, true);
  // A missing listener is no error: commit succeeds and falls back to the preset 0, 1 and 0
  // instead of keeping 3, 2 and 99.
  timing.commit(status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(timing.getConvertMode(), 0u);
  EXPECT_EQ(timing.getFiniteModeSelector(), 1u);
  EXPECT_EQ(timing.getScanLimit(), 0u);
  EXPECT_TRUE(timing.hasConvertFunction());  // mode 0 keeps the function mode 3 chose
  // The endpoint opened for the exchange must be closed on this path too.
  EXPECT_EQ(nQVPAL100::kernelEndpointCount(), 0u);

  device->setListenerMissing(tListener::kTimingController, false);
  device->setOperationError(tListener::kTimingController, 1, -50999);
  timing.commit(status);
  EXPECT_EQ(status.getCode(), -50999);
  // Unlike a missing listener, an error from the listener fails the commit and takes the primitive
  // from committed back to state 1.
  EXPECT_EQ(timing.getState(), 1u);
}

TEST_F(AIPrimitives, PolarityWritesBothBitsOfTheAIConfigurationRegister) {
  tAITimingControllerPrimitive& timing = *subsystem().getTimingController();
  struct tCase {
    u16 p;
    u16 bits;
    bool written;
  };
  // The rows build on each other. The first 1 sets both bits, the second finds them set and writes
  // nothing, 2 clears them, and 0 changes nothing.
  const tCase cases[] = {{1, 0xC000, true}, {1, 0xC000, false}, {2, 0, true}, {0, 0, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.p);
    const size_t before = board->zrkWriteLog().size();
    tStatus2 status;
    timing.setPolarity(c.p, status);
    EXPECT_EQ(board->zrkRegister(tMemMappedZRK::kAIConfigRegister) & 0xC000, c.bits);
    std::vector<nTarnEmu::tIndirectWrite> writes = board->zrkWriteLog();
    writes.erase(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(before));
    // Each call writes 16 and then 256 to register 72, even if the configuration in register 13
    // stays as it is; a changed configuration is written between the two.
    std::vector<nTarnEmu::tIndirectWrite> expected = {{72, 16}};
    if (c.written) expected.push_back({13, c.bits});
    expected.push_back({72, 256});
    EXPECT_EQ(writes, expected);
  }
  // The 2 in the third row cleared both bits and the 0 after it left them clear, so the board ends
  // up bipolar.
  EXPECT_FALSE(board->isUnipolar());
}

TEST(ListenerNames, BusLocationInUpperCaseHexWithoutLeadingZeros) {
  struct tCase {
    std::array<u32, 3> location;
    const char* prefix;
  };
  // Zero must still print one digit, as 0x0. The row with 0xABCDEF12 has a part of the full eight
  // digits, and 0x100 shows that only leading zeros are dropped.
  const tCase cases[] = {{{0, 0, 0}, "0x0::0x0::0x0::"}, {{2, 0x1F, 0}, "0x2::0x1F::0x0::"},
                         {{0xABCDEF12, 1, 0x100}, "0xABCDEF12::0x1::0x100::"}};
  for (const tCase& c : cases) {
    nTarnEmu::tBoardOptions options = nTarnEmu::tBoardOptions::forProduct(nTestSupport::kPCI7432T, 31);
    options.busLocation = c.location;
    std::string error;
    auto board = nTarnEmu::tBoard::create(options, error);
    ASSERT_NE(board, nullptr) << error;
    char name[nQVTNP100::kListenerNameSize];
    tStatus2 status;
    nQVTNP100::buildBusListenerName(&board->bus(), nQVTNP100::kImmediateTapListener, name, status);
    EXPECT_EQ(std::string(name), std::string(c.prefix) + "tBaseAIImmediateTap::tLibSocketListener");
  }
}

TEST_F(CS5101A, BoardHasTheCS5101AConverter) {
  EXPECT_EQ(subsystem().getADC()->getRecord()->kind, nQVTNR100::kADCKindCS5101A);
  // The cast asks for the base type although the object is a derived converter, so it must accept
  // base classes and not just the exact class.
  EXPECT_NE(nQVTNP100::primitiveCast<nQVTNP100::tBaseAIADC>(subsystem().getADC()), nullptr);
}

TEST_F(CS5101A, ResetThatReportsDoneEndsTheWait) {
  board->setADCResetDelay(5);
  tStatus2 status;
  // With true the call waits for the reset itself, so nothing is pending when it returns.
  adc().beginReset(true, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_FALSE(adc().isResetPending());
  EXPECT_EQ(resetStrobes(), 1u);
}

TEST_F(CS5101A, ResetThatNeverReportsDoneTimesOutAfterThreeSeconds) {
  board->setADCResetDelay(nTarnEmu::tBoard::kNeverDone);
  // The status reads move the virtual clock, so the 3 s limit is reached after about 3000 reads
  // and without real waiting.
  frontEnd().setStatusReadNanoseconds(1000000);  // each status read takes 1 ms
  const u64 start = clock.nowNanoseconds();
  tStatus2 status;
  adc().beginReset(true, status);
  EXPECT_EQ(status.getCode(), -50152);
  EXPECT_STREQ(status.getFile(), "source/qvmfxp/zrk/tarnseries/ai/tAIADC_CS5101A");
  EXPECT_EQ(status.getLine(), 268);
  // The wait may not give up before 3 s, and may run over by less than 100 ms for the reads around
  // the limit.
  EXPECT_GE(clock.nowNanoseconds() - start, 3000000000ull);
  EXPECT_LT(clock.nowNanoseconds() - start, 3100000000ull);
  // A timeout also ends the pending state; otherwise the next reset would wait again for one that
  // never finishes.
  EXPECT_FALSE(adc().isResetPending());
}

TEST_F(CS5101A, SecondResetAndPrepareWaitForThePendingOne) {
  board->setADCResetDelay(nTarnEmu::tBoard::kNeverDone);
  frontEnd().setStatusReadNanoseconds(1000000);
  tStatus2 status;
  // With false the call only starts the reset and returns, so even a reset that never finishes
  // gives no error yet.
  adc().beginReset(false, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_TRUE(adc().isResetPending());
  adc().beginReset(false, status);  // waits for the first, which never finishes
  EXPECT_EQ(status.getCode(), -50152);
  // The count stays at 1: the second call failed while waiting for the first reset and sent no
  // strobe of its own.
  EXPECT_EQ(resetStrobes(), 1u);

  board->setADCResetDelay(3);
  tStatus2 again;
  // The timeout has cleared the old reset, so this one starts at once, and its short delay lets
  // prepare wait it out without an error.
  adc().beginReset(false, again);
  EXPECT_TRUE(adc().isResetPending());
  adc().prepare(again);
  EXPECT_EQ(again.getCode(), 0);
  EXPECT_FALSE(adc().isResetPending());
}
