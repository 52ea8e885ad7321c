/*
 * Turns a product ID into an emulated terminal block, and the block's temperature setting into a
 * voltage on a board channel. A created accessory points into the constant model table;
 * driveSensor takes the channel and the volts worked out from that entry and needs the block to be
 * cabled first. The thermistor functions keep no state: thermistorVolts models the sensor and
 * thermistorDegrees inverts it.
 */
#include "emulator/tAccessory.h"

#include <cmath>

#include "emulator/tBoard.h"

namespace nTarnEmu {
namespace {
constexpr f64 kKelvin = 273.15;
constexpr u32 kChannelsPerConnector = 16;

constexpr tAccessoryModel kModels[] = {
    {0x044A, "HPB-68", tColdJunctionSensor::kIC, 0},
    {0x76B4, "HPB-68E", tColdJunctionSensor::kIC, 0},
    {0x044C, "HPB-100", tColdJunctionSensor::kIC, 0},
    {0x0493, "TKX-68Q", tColdJunctionSensor::kIC, 0},
    {0x04E7, "BNC-5420", tColdJunctionSensor::kIC, 0},
    {0x71C8, "KCM-68", tColdJunctionSensor::kThermistor, 7},
    {0x0454, "JB-68RW", tColdJunctionSensor::kNone, 0},
    {0x0492, "TKX-68", tColdJunctionSensor::kNone, 0},
    {0x04D8, "BNC-5410", tColdJunctionSensor::kNone, 0},
};
}  // namespace

const tAccessoryModel* findAccessoryModel(u32 productID) {
  for (const tAccessoryModel& m : kModels)
    if (m.productID == productID) return &m;
  return nullptr;
}

f64 thermistorResistance(const tThermistorDivider& t, f64 degrees) {
  // 1/T = a + b x + c x^3 with x = ln R: the cubic's one real root (Cardano).
  const f64 y = (t.a - 1.0 / (degrees + kKelvin)) / t.c;
  // With b and c positive beta is positive too, so the square root below is real. At 25 degrees
  // the default coefficients give about 5000 ohms.
  const f64 beta = t.b / (3.0 * t.c);
  const f64 root = std::sqrt(beta * beta * beta + y * y / 4.0);
  const f64 x = std::cbrt(root - y / 2.0) - std::cbrt(root + y / 2.0);
  return std::exp(x);
}

f64 thermistorVolts(const tThermistorDivider& t, f64 degrees) {
  const f64 r = thermistorResistance(t, degrees);
  // Those 5000 ohms give 5 * 5000 / 9870, about 2.53 V; a warmer thermistor has less resistance
  // and gives less.
  return t.excitation * r / (r + t.resistor);
}

f64 thermistorDegrees(const tThermistorDivider& t, f64 volts) {
  // The volts must lie strictly between 0 and the excitation, or the logarithm below has no finite
  // value.
  const f64 r = t.resistor * volts / (t.excitation - volts);
  const f64 x = std::log(r);
  return 1.0 / (t.a + t.b * x + t.c * x * x * x) - kKelvin;
}

std::unique_ptr<tAccessory> tAccessory::create(u32 productID, std::string& error, f64 degrees) {
  const tAccessoryModel* model = findAccessoryModel(productID);
  if (!model) {
    error = "no emulated accessory has the product ID " + std::to_string(productID);
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<tAccessory>(new tAccessory(*model, degrees));
}

std::optional<u32> tAccessory::sensorChannel() const {
  if (model_->sensor == tColdJunctionSensor::kNone) return std::nullopt;
  // A KCM-68 on connector 1 has its sensor on channel 1 * 16 + 7 = 23.
  return connector() * kChannelsPerConnector + model_->sensorChannel;
}

f64 tAccessory::sensorVolts() const {
  switch (model_->sensor) {
    case tColdJunctionSensor::kIC: return degrees_ / 100.0;
    case tColdJunctionSensor::kThermistor: return thermistorVolts(tThermistorDivider{}, degrees_);
    default: return 0.0;
  }
}

void tAccessory::driveSensor(tBoard& board) const {
  const std::optional<u32> channel = sensorChannel();
  // setTemperature only stores its value, so a new temperature needs another call to reach the
  // board.
  if (channel && this->board() == &board) board.setInputVoltage(*channel, sensorVolts());
}
}  // namespace nTarnEmu
