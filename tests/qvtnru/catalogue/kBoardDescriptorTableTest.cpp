/*
 * Checks the board table against a second, hand-written table of expected values and tests the
 * lookup by product ID. Each expected row becomes one parameterized test, which finds the board
 * through findBoard, requires the entry at the same position in kBoardDescriptorTable and then
 * compares the fields of its sub-records. Separate tests cover rules over the whole table, such as
 * unique product IDs. The last group fixes what findBoard does with its status argument: an
 * unknown ID stores an error, an incoming error stops the search, and an incoming warning doesn't.
 */
#include "qvtnru/catalogue/kBoardDescriptorTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/qvtnru/catalogue/catalogueTestRows.h"

using namespace nCatalogueTest;

namespace {
// One expected board, flattened from several sub-records. A zero in dacBits or triggerBits means
// that the whole sub-record must be null, not that it holds a zero.
struct tRow {
  const char* model;
  u32 productID;
  u32 interfaceKind;
  u32 adcBits;
  // Chooses between the two ADC kinds that the test knows; false expects kADCKindOther.
  bool cs5101a;
  u32 aiChannels;
  u32 dacBits;  // 0: no analog output
  u32 fifoDepth;
  u32 convertPeriod1;
  u32 convertPeriod2;
  u32 triggerBits;  // 0: no analog trigger
  // Written without its namespace; the test puts `nQVTNR100::` in front before comparing.
  const char* calibrator;
  u32 eepromKind;
  const char* registrar;
  const char* pinoutTopic;
};

#define PCI "nQVTNR100::tPCIRoutableRegistrar"
#define PXI "nQVTNR100::tPXIRoutableRegistrar"
#define NOSYNK "nQVTNR100::tNoSYNKRoutableRegistrar"
#define KS "nQVKSD100::n38xx::tPXIRoutableRegistrar"
// Relies on the joining of adjacent string literals, so the argument must itself be a literal:
// T("7525") gives `Device_Pinouts::7525_Pinout.html`. Topics that don't fit this pattern, such as
// those of PXI-3820 and QUBX-2730, are written out in full.
#define T(x) "Device_Pinouts::" x "_Pinout.html"

// The order is part of the test, because entry i is compared with kBoardDescriptorTable[i]. Other
// tests count rows from 1, so their row 34 is entry 33 here. The fixed size refuses surplus
// entries at compile time, but missing ones would be filled with zeros.
const tRow kRows[kBoardCount] = {
    {"BenchPod-7525", 0x70FA, 4, 16, false, 16, 16, 8192, 100, 100, 0, "t7524Calibrator", 5, NOSYNK, T("7525")},
    {"BenchPod-7525 (BNC)", 0x7173, 4, 16, false, 16, 16, 8192, 100, 100, 0, "t7524Calibrator", 5, NOSYNK,
     T("7525BNC")},
    {"BenchPod-7525 (Mass Termination)", 0x7172, 4, 16, false, 16, 16, 8192, 100, 100, 0, "t7524Calibrator", 5,
     NOSYNK, T("7525MASS")},
    {"BenchPod-7526", 0x70FB, 4, 16, false, 16, 16, 8192, 100, 100, 0, "t7524Calibrator", 5, NOSYNK, T("7526")},
    {"KLT-7610T", 0x1930, 2, 12, false, 16, 12, 1024, 40, 80, 8, "tT2Calibrator", 0, PCI, T("7610T")},
    {"PCI-7523", 0x28B0, 2, 16, false, 16, 0, 1024, 100, 100, 0, "tT10lc16BitNoAoCalibrator", 4, NOSYNK, T("7523")},
    {"PCI-7524", 0x28C0, 2, 16, false, 16, 16, 1024, 100, 100, 0, "t7524Calibrator", 5, NOSYNK, T("7524")},
    {"PCI-7483T", 0x2A60, 2, 12, false, 16, 0, 1024, 100, 100, 0, "tT10lc12BitNoAoCalibrator", 4, PCI, T("7483T")},
    {"PCI-7484T", 0x2A70, 2, 12, false, 16, 12, 1024, 100, 100, 0, "tT10lc12BitCalibrator", 4, PCI, T("7484T")},
    {"PCI-7485T", 0x2A80, 2, 12, false, 16, 12, 1024, 100, 100, 0, "tT10lc12BitCalibrator", 4, PCI, T("7485T")},
    {"PCI-7561T", 0x1330, 2, 16, true, 64, 16, 1024, 200, 200, 12, "t756xCalibrator", 3, PCI, T("7561T")},
    {"PCI-7562T", 0x1270, 2, 16, true, 16, 0, 1024, 200, 200, 12, "t756xNoAoCalibrator", 3, PCI, T("7562T")},
    {"PCI-7563T", 0x1340, 2, 16, true, 64, 0, 1024, 200, 200, 12, "t756xNoAoCalibrator", 3, PCI, T("7563T")},
    {"PCI-7564T", 0x2CA0, 2, 16, false, 16, 0, 1024, 100, 100, 0, "tT10lc16BitNoAoCalibrator", 4, PCI, T("7564T")},
    {"PCI-7565T", 0x2C80, 2, 16, false, 16, 12, 1024, 100, 100, 0, "tT10lc16BitCalibrator", 4, PCI, T("7565T")},
    {"PCI-7566T", 0x2890, 2, 16, false, 16, 16, 1024, 100, 100, 0, "tT10lcAddedAoCalibrator", 5, PCI, T("7566T")},
    {"PCI-7432T", 0x18B0, 2, 16, false, 16, 16, 1024, 60, 60, 12, "tXT3Calibrator", 1, PCI, T("7432T")},
    {"PCI-7351T", 0x1350, 2, 12, false, 64, 12, 1024, 16, 20, 8, "tT2Calibrator", 0, PCI, T("7351T")},
    {"PCI-MFX-16T-1", 0x1180, 2, 12, false, 16, 12, 1024, 16, 20, 8, "tT2Calibrator", 0, PCI, T("16T-1-7350T")},
    {"PCI-MFX-16T-4", 0x1190, 2, 12, false, 16, 12, 1024, 40, 80, 8, "tT2Calibrator", 0, PCI, T("16T-4-7610T")},
    {"PCI-MFX-16XT-10", 0x1170, 2, 16, true, 16, 16, 1024, 200, 200, 12, "t756xCalibrator", 3, PCI,
     T("16T-10-7560T")},
    {"PCI-MFX-16XT-50", 0x0162, 2, 16, true, 16, 12, 4096, 1000, 1000, 0, "tXT50Calibrator", 2, PCI, T("7521T")},
    {"PXI-3800", 0x24B0, 3, 16, false, 16, 0, 1024, 60, 100, 0, "tKSCalibrator", 4, KS, T("3800")},
    {"PXI-3804", 0x7050, 3, 16, false, 16, 0, 1024, 60, 100, 0, "tKSCalibrator", 4, KS, T("3804")},
    {"PXI-3820", 0x704F, 3, 16, false, 16, 0, 1024, 60, 100, 0, "tKSCalibrator", 4, KS,
     "Device_Pinouts::3820_Pinout_Front.html"},
    {"PXI-3824", 0x7142, 3, 16, false, 16, 0, 1024, 60, 100, 0, "tKSCalibrator", 4, KS,
     "Device_Pinouts::3824_Pinout_Front.html"},
    {"PXI-7485T", 0x2AB0, 3, 12, false, 16, 12, 1024, 100, 100, 0, "tT10lc12BitCalibrator", 4, PXI, T("7485T")},
    {"PXI-7560T", 0x11D0, 3, 16, true, 16, 16, 1024, 200, 200, 12, "t756xCalibrator", 3, PXI, T("7560T")},
    {"PXI-7561T", 0x1580, 3, 16, true, 64, 16, 1024, 200, 200, 12, "t756xCalibrator", 3, PXI, T("7561T")},
    {"PXI-7610T", 0x11C0, 3, 12, false, 16, 12, 1024, 40, 80, 8, "tT2Calibrator", 0, PXI, T("7610T")},
    {"PXI-7432T", 0x18C0, 3, 16, false, 16, 16, 1024, 60, 60, 12, "tXT3Calibrator", 1, PXI, T("7432T")},
    {"PXI-7350T", 0x11B0, 3, 12, false, 16, 12, 1024, 16, 20, 8, "tT2Calibrator", 0, PXI, T("7350T")},
    {"PXI-7351T", 0x15B0, 3, 12, false, 64, 12, 1024, 16, 20, 8, "tT2Calibrator", 0, PXI, T("7351T")},
    {"QUBX-2730", 0x0329, 4, 16, false, 8, 0, 8192, 100, 100, 0, "tQUBX2730Calibrator", 4,
     "nQVTNR100::tNoSYNKWithOBRRoutableRegistrar", "Device_Pinouts::2730.html"},
    {"SlotCard-7484T", 0x075E, 5, 12, false, 16, 12, 4096, 100, 100, 0, "tT10lc12BitCalibrator", 4, NOSYNK,
     T("7484T")},
    {"SlotCard-7566T", 0x0245, 5, 16, false, 16, 16, 2048, 100, 100, 0, "tT10lcAddedAoCalibrator", 5, NOSYNK,
     T("7566T")},
    {"SlotCard-7692T", 0x02C4, 5, 12, false, 16, 12, 16384, 40, 40, 8, "tT2noAOCalibrator", 10, NOSYNK, T("7692T")},
};

class BoardRow : public testing::TestWithParam<int> {};
}  // namespace

TEST_P(BoardRow, IsFoundByItsProductIDWithItsKeyValues) {
  const tRow& e = kRows[GetParam()];
  nQVMDBG100::tStatus2 status;
  const tBoardDescriptor* board = findBoard(e.productID, status);
  // Comparing pointers checks two things at once: that the search finds this ID, and that the
  // board has the expected position. It has to be an ASSERT, since the rest of the test reads
  // through the pointer.
  ASSERT_EQ(board, kBoardDescriptorTable[GetParam()]) << "table order";
  EXPECT_EQ(status.getCode(), 0);

  EXPECT_STREQ(board->modelName, e.model);
  // KLT-7610T is the one board whose short name differs from its model name; it drops the prefix.
  EXPECT_STREQ(board->shortModelName, std::string(e.model) == "KLT-7610T" ? "7610T" : e.model);
  EXPECT_STREQ(board->pinoutHelpTopic, e.pinoutTopic);
  EXPECT_EQ(board->timingChipTag, kTimingChipTagZRK);
  // Checks the bytes as they lie in memory, which the integer comparison above can't show, because
  // the order of bytes in an integer depends on the platform.
  EXPECT_EQ(0, std::memcmp(&board->timingChipTag, " zrk", 4));
  EXPECT_EQ(board->familyTag, kFamilyTagTN);
  EXPECT_EQ(board->secondFamilyTag, kFamilyTagTN);
  EXPECT_EQ(board->subfamilyTag, 0u);
  EXPECT_EQ(board->interface->kind, e.interfaceKind);

  const tBoardAIDescriptor& ai = *board->ai;
  EXPECT_EQ(ai.converterCount, 1u);
  EXPECT_EQ(ai.converter->adc->resolutionBits, e.adcBits);
  EXPECT_EQ(ai.converter->adc->resolutionBits2, e.adcBits);
  EXPECT_EQ(ai.converter->adc->kind, e.cs5101a ? kADCKindCS5101A : kADCKindOther);
  EXPECT_EQ(ai.converter->convertPeriodOneChannel, e.convertPeriod1);
  EXPECT_EQ(ai.converter->convertPeriodSeveralChannels, e.convertPeriod2);
  EXPECT_EQ(ai.fifo->depth, e.fifoDepth);
  // A board without an analog trigger has no trigger record at all, so the threshold bits may be
  // read only after the null check.
  if (e.triggerBits) {
    ASSERT_NE(ai.analogTrigger, nullptr);
    EXPECT_EQ(ai.analogTrigger->thresholdBits, e.triggerBits);
  } else {
    EXPECT_EQ(ai.analogTrigger, nullptr);
  }
  EXPECT_EQ(listLength(board->channels->aiChannels), e.aiChannels);

  if (e.dacBits) {
    ASSERT_NE(board->ao, nullptr);
    EXPECT_EQ(board->ao->channelCount, 2u);
    EXPECT_EQ(board->ao->dacBits, e.dacBits);
  } else {
    EXPECT_EQ(board->ao, nullptr);
    // The output record and the output channel list must be absent together; code that tests one
    // of them can rely on the other.
    EXPECT_EQ(board->channels->aoChannels, nullptr);
  }
  EXPECT_EQ(std::string(board->calibration->calibratorClass), std::string("nQVTNR100::") + e.calibrator);
  EXPECT_EQ(board->eeprom->layoutKind, e.eepromKind);
  EXPECT_STREQ(board->channels->routableRegistrar, e.registrar);
}

// Range leaves out its upper end, so the parameters run from 0 to kBoardCount - 1. The suffix adds
// one, which makes `row34` in a test report the same board as row(34) in the other tests.
INSTANTIATE_TEST_SUITE_P(Catalogue, BoardRow, testing::Range(0, int(kBoardCount)),
                         [](const testing::TestParamInfo<int>& info) { return "row" + std::to_string(info.param + 1); });

TEST(Catalogue, ProductIDsAreUnique) {
  std::set<u32> ids;
  // insert() reports false in `second` when the ID is already in the set. A duplicate would matter
  // because a lookup by ID returns a single board.
  for (const tBoardDescriptor* board : kBoardDescriptorTable) EXPECT_TRUE(ids.insert(board->productID).second);
}

TEST(Catalogue, BoardsWithoutAnalogOutputNameNoAoCalibrators) {
  for (const tBoardDescriptor* board : kBoardDescriptorTable) {
    // Only boards without outputs are tested, not the reverse. Row 37 has outputs and a calibrator
    // called `tT2noAOCalibrator`; it is skipped here, and the case-sensitive search for `NoAo`
    // wouldn't match that name anyway.
    if (board->ao) continue;
    const std::string calibrator(board->calibration->calibratorClass);
    EXPECT_TRUE(calibrator.find("NoAo") != std::string::npos || calibrator == "nQVTNR100::tKSCalibrator" ||
                calibrator == "nQVTNR100::tQUBX2730Calibrator")
        << board->modelName;
  }
}

// A failed search puts only the code into the status. File, line, description and implementation
// object stay empty, unlike an error raised with a component and a line as in the next test.
TEST(FindBoard, AbsentProductIDIsAPlainStore) {
  nQVMDBG100::tStatus2 status;
  EXPECT_EQ(findBoard(0x1234, status), nullptr);
  EXPECT_EQ(status.getCode(), -223747);
  EXPECT_FALSE(status.hasImplementationObject());
  EXPECT_STREQ(status.getFile(), "");
  EXPECT_EQ(status.getLine(), 0);
  EXPECT_EQ(status.getDescription(), nullptr);
}

TEST(FindBoard, IncomingErrorFindsNothingAndStays) {
  nQVMDBG100::tStatus2 status;
  QV_RAISE(status, -50004, "caller", nullptr);
  // Kept so that the end of the test can show that the original error is still there, not one
  // raised again elsewhere with the same code.
  const i32 line = status.getLine();
  // The ID exists in the table, so the null result can come only from the error already in the
  // status. The second call uses an absent ID to show that its own error doesn't replace the
  // first.
  EXPECT_EQ(findBoard(0x18C0, status), nullptr);  // PXI-7432T is there
  EXPECT_EQ(findBoard(0x1234, status), nullptr);
  EXPECT_EQ(status.getCode(), -50004);
  EXPECT_STREQ(status.getComponent(), "caller");
  EXPECT_EQ(status.getLine(), line);
}

// A positive code is a warning and must not stop the search. A successful search leaves it in
// place, while a failed one overwrites it.
TEST(FindBoard, IncomingWarningStillSearches) {
  nQVMDBG100::tStatus2 status;
  status.setCode(200013);
  EXPECT_EQ(findBoard(0x0162, status), &row(22));  // PCI-MFX-16XT-50
  EXPECT_EQ(status.getCode(), 200013);
  EXPECT_EQ(findBoard(0x1234, status), nullptr);
  EXPECT_EQ(status.getCode(), -223747);  // an error replaces the warning
}
