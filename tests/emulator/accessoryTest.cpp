/*
 * Checks that an accessory cabled to an emulated board puts its temperature sensor's voltage on
 * the expected input channel, and that the voltage follows the temperature. Each row of the first
 * test builds a board, moves an accessory into it and has the sensor drive the board's input. The
 * second test needs no board: it works on the thermistor functions and on an accessory alone.
 */
#include "emulator/tAccessory.h"

#include <gtest/gtest.h>

#include "emulator/tBoard.h"

using namespace nTarnEmu;

namespace {
// EXPECT is used because ASSERT cannot appear in a function that returns a value.
std::unique_ptr<tBoard> makeBoard(u32 productID, u32 deviceNumber) {
  std::string error;
  auto board = tBoard::create(tBoardOptions::forProduct(productID, deviceNumber), error);
  EXPECT_NE(board, nullptr) << error;
  return board;
}

constexpr u32 kPCI7432T = 0x18B0;  // 16 inputs
constexpr u32 kPCI7351T = 0x1350;  // 64 inputs
constexpr u32 kHPB68 = 0x044A, kKCM68 = 0x71C8, kBNC5420 = 0x04E7, kJB68RW = 0x0454;
}  // namespace

TEST(Accessory, WiresItsColdJunctionSensorToAChannelOfItsConnector) {
  // Connector 1 adds 16 to the channel: kKCM68 uses 7 on connector 0 and 23 on connector 1.
  struct tCase {
    u32 board, accessory, connector;
    std::optional<u32> channel;
    f64 volts;
  } cases[] = {
      {kPCI7432T, kHPB68, 0, 0u, 0.25},
      {kPCI7432T, kBNC5420, 0, 0u, 0.25},
      {kPCI7351T, kHPB68, 1, 16u, 0.25},
      {kPCI7351T, kKCM68, 0, 7u, 2.533},
      {kPCI7351T, kKCM68, 1, 23u, 2.533},
      {kPCI7432T, kJB68RW, 0, std::nullopt, 0.0},
  };
  u32 device = 60;
  for (const tCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.accessory) + " on " + std::to_string(c.board) + "/" + std::to_string(c.connector));
    auto board = makeBoard(c.board, device++);
    std::string error;
    auto accessory = tAccessory::create(c.accessory, error);
    ASSERT_NE(accessory, nullptr) << error;
    // The unique_ptr is moved into cable below, so a plain pointer is kept for the checks.
    tAccessory* kept = accessory.get();
    ASSERT_TRUE(board->cable(c.connector, std::move(accessory), error)) << error;
    EXPECT_EQ(kept->productID(), c.accessory);
    EXPECT_EQ(kept->connector(), c.connector);
    EXPECT_EQ(kept->sensorChannel(), c.channel);
    EXPECT_NEAR(kept->sensorVolts(), c.volts, 0.01) << "at 25 degrees";
    kept->driveSensor(*board);
    if (c.channel) {
      EXPECT_DOUBLE_EQ(board->inputVoltage(*c.channel), kept->sensorVolts());
    }
  }
}

TEST(Accessory, TheThermistorReadsBackItsTemperatureAndTheSettingMoves) {
  const tThermistorDivider divider;
  EXPECT_NEAR(thermistorResistance(divider, 25.0), 5000.0, 5.0);
  for (f64 degrees : {0.0, 25.0, 60.0}) EXPECT_NEAR(thermistorDegrees(divider, thermistorVolts(divider, degrees)), degrees, 1e-6);
  std::string error;
  auto block = tAccessory::create(kHPB68, error, 31.0);
  ASSERT_NE(block, nullptr);
  // The sensor gives 10 mV per degree: 31.0 reads 0.31 V and -5.0 reads -0.05 V.
  EXPECT_DOUBLE_EQ(block->sensorVolts(), 0.31);
  block->setTemperature(-5.0);
  EXPECT_DOUBLE_EQ(block->sensorVolts(), -0.05);
  EXPECT_EQ(tAccessory::create(0x1234, error), nullptr);
  EXPECT_FALSE(error.empty());
}
