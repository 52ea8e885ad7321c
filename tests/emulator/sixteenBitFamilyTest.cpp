// The analog model of the 16-bit family: an onboard reference whose constant 9 and self-calibration
// target stay clear of the clipping edge, caldacs 20 and 24 whose steps are finer than one LSB of
// the readings they trim and whose ranges cover the factory errors, the external-calibration
// terminals on 300 and 301, and a linearity caldac that moves the MSB-carry step through zero.
#include <gtest/gtest.h>

#include <memory>

#include "emulator/sixteenBitFamily.h"
#include "emulator/tAIFrontEnd.h"
#include "emulator/tBoard.h"
#include "emulator/tCalibrationCircuit.h"
#include "emulator/tEEPROMImage.h"

using namespace nTarnEmu;

namespace {
constexpr u32 kFamily[] = {0x70FA, 0x7173, 0x7172, 0x70FB, 0x28C0, 0x2C80, 0x2890, 0x0245,
                           0x28B0, 0x2CA0, 0x24B0, 0x7050, 0x704F, 0x7142, 0x0329};

// Each board with a device number of its own, so that several can live at once.
std::unique_ptr<tBoard> boardFor(u32 productID) {
  static u32 deviceNumber = 40;
  std::string error;
  auto board = tBoard::create(tBoardOptions::forProduct(productID, ++deviceNumber), error);
  EXPECT_NE(board, nullptr) << error;
  return board;
}

const tCalibrationScanEntry kReference{kInputReference, kInputAIGround, 5.0, false};
const tCalibrationScanEntry kGround{kInputAIGround, kInputAIGround, 5.0, false};

TEST(SixteenBitFamily, TheReferenceAndItsConstantLeaveRoomBelowTheClippingEdge) {
  for (u32 id : kFamily) {
    SCOPED_TRACE(id);
    auto board = boardFor(id);
    EXPECT_DOUBLE_EQ(board->calibration().inputVolts(kInputReference), 4.99);
    const tEEPROMContents contents = tEEPROMContents::forBoard(board->model());
    const i16 constant = referenceConstant(contents.referenceVolts, contents.encoding);
    EXPECT_EQ(constant, -16777);
    const f64 target = constant / 256.0 + 32768.0;
    // The target within 0.01 code of the reference's reading, and 65 codes below the edge.
    EXPECT_NEAR(target, board->calibration().idealCode(kReference), 0.01);
    EXPECT_GT(32767.0 - target, 60.0);
  }
  // Other boards keep the front end's reference.
  EXPECT_DOUBLE_EQ(boardFor(0x18B0)->calibration().inputVolts(kInputReference), tAIFrontEnd::kDefaultReferenceVolts);
}

TEST(SixteenBitFamily, GainAndPostgainStepsAreFinerThanOneLSBAndCoverTheFactoryErrors) {
  auto board = boardFor(0x2C80);
  tCalibrationCircuit& circuit = board->calibration();
  circuit.applyFactoryErrors();
  auto codeAt = [&](u32 caldac, u16 code, const tCalibrationScanEntry& entry) {
    circuit.setCaldac(caldac, code);
    const f64 value = circuit.idealCode(entry) - (entry == kReference ? circuit.idealCode(kGround) : 0.0);
    circuit.setCaldac(caldac, 128);
    return value;
  };
  const f64 referenceIdeal = 4.99 * 6553.6;
  EXPECT_LT(codeAt(20, 129, kReference) - codeAt(20, 128, kReference), 1.0);
  EXPECT_LT(codeAt(20, 0, kReference), referenceIdeal);
  EXPECT_GT(codeAt(20, 255, kReference), referenceIdeal);
  EXPECT_LT(codeAt(24, 129, kGround) - codeAt(24, 128, kGround), 1.0);
  EXPECT_LT(codeAt(24, 0, kGround), 0.0);
  EXPECT_GT(codeAt(24, 255, kGround), 0.0);
  // Elsewhere the common steps stand.
  auto other = boardFor(0x18B0);
  other->calibration().setCaldac(24, 129);
  EXPECT_NEAR(other->calibration().idealCode(kGround), tCalibrationCircuit::kAIPostgainCoarse * 3276.8, 1e-9);
}

TEST(SixteenBitFamily, InputsOfTheAOLoopbacksOrTheExternalCalibrationTerminals) {
  struct tCase {
    u32 productID;
    bool terminals;
  } cases[] = {{0x24B0, true}, {0x0329, true}, {0x28B0, false}, {0x2C80, false}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.productID);
    EXPECT_EQ(hasExternalCalibrationTerminals(c.productID), c.terminals);
    auto board = boardFor(c.productID);
    board->calibration().setExternalCalibrationVolts(7.0, 0.5);
    const f64 positive = board->calibration().inputVolts(kInputAOLoopback1);
    const f64 negative = board->calibration().inputVolts(kInputAOLoopback0);
    EXPECT_DOUBLE_EQ(positive, c.terminals ? 7.0 : board->aoVoltage(1));
    EXPECT_DOUBLE_EQ(negative, c.terminals ? 0.5 : board->aoVoltage(0));
  }
}

TEST(SixteenBitFamily, TheLinearityCaldacMovesTheCarryStepThroughZero) {
  // Codes -1 and 0 either side of the MSB carry, 12-bit and 16-bit DACs.
  for (u32 id : {0x2C80u, 0x2890u}) {
    SCOPED_TRACE(id);
    auto board = boardFor(id);
    tCalibrationCircuit& circuit = board->calibration();
    circuit.applyFactoryErrors();
    auto carryStep = [&](u16 linearity) {
      circuit.setCaldac(36, linearity);
      return circuit.aoVolts(0, 0xFFFF, {}) - circuit.aoVolts(0, 0, {});
    };
    EXPECT_LT(carryStep(0), 0.0);
    EXPECT_GT(carryStep(255), 0.0);
  }
}
}  // namespace
