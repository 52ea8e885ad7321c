#pragma once
// A terminal or connector block cabled to a connector of an emulated board. It carries the product
// ID that the host enters into the configuration store with its connection, and, on the blocks that
// have one, a cold-junction sensor wired to one channel of its connector: an IC sensor on the
// terminal and BNC blocks (volts = degrees / 100), a thermistor in a divider on the KCM-68.
#include <memory>
#include <optional>
#include <string>

#include "emulator/tConnectorAttachment.h"

namespace nTarnEmu {
class tBoard;

enum class tColdJunctionSensor : u32 { kNone, kIC, kThermistor };

struct tAccessoryModel {
  u32 productID;
  const char* modelName;
  tColdJunctionSensor sensor;
  u32 sensorChannel;  // on its connector, from the connector's first channel
};

// The accessory models the emulator knows; null for another product ID.
const tAccessoryModel* findAccessoryModel(u32 productID);

// The KCM-68's thermistor: Steinhart-Hart coefficients, its divider resistor and excitation.
struct tThermistorDivider {
  f64 a = 0.0012873851, b = 0.00023575235, c = 9.497806e-08;
  f64 resistor = 4870.0;
  f64 excitation = 5.0;
};
// The thermistor's resistance at `degrees` Celsius, and the divider's output over the thermistor.
f64 thermistorResistance(const tThermistorDivider& t, f64 degrees);
f64 thermistorVolts(const tThermistorDivider& t, f64 degrees);
// The temperature the coefficients read back from the divider's output.
f64 thermistorDegrees(const tThermistorDivider& t, f64 volts);

class tAccessory final : public tConnectorAttachment {
 public:
  // Null with a reason when no emulated accessory has the product ID.
  static std::unique_ptr<tAccessory> create(u32 productID, std::string& error, f64 degrees = 25.0);

  const tAccessoryModel& model() const { return *model_; }
  u32 productID() const { return model_->productID; }
  // The board channel of the cold-junction sensor (16 per connector before it); none without one.
  std::optional<u32> sensorChannel() const;
  // The sensor's temperature, a setting; the sensor's output at that temperature.
  f64 temperature() const { return degrees_; }
  void setTemperature(f64 degrees) { degrees_ = degrees; }
  f64 sensorVolts() const;
  // Puts the sensor's output on its board channel (nothing without a sensor or before cabling).
  void driveSensor(tBoard& board) const;

 private:
  tAccessory(const tAccessoryModel& model, f64 degrees) : model_(&model), degrees_(degrees) {}

  const tAccessoryModel* model_;
  f64 degrees_;
};
}  // namespace nTarnEmu
