#pragma once
// The board temperature from the onboard LM50 sensor: 1000 samples of its internal channel, the
// mean code turned into volts by the device's data scalar and into degrees Celsius by the sensor's
// law (10 mV per degree, 500 mV at 0 degrees). Created by name, it is set up for its device through
// the set-up interface the device client casts it to.
#include "framework/cal/iCalibrationTemperature.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/orb/tClass.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/device/iCalibrationTemperatureDataScalar.h"
#include "qvtnru/device/iCalibrationTemperatureSetUp.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusNoReadableTemperature = -200338;
inline constexpr u32 kTemperatureSensorLM50 = 2;

class tLM50CalibrationTemperature : public virtual nQVCAL100::iCalibrationTemperature,
                                    public virtual iCalibrationTemperatureSetUp {
 public:
  QV_CLASS(nQVTNR100::tLM50CalibrationTemperature)
  // Without a device (the registered create function): measures nothing.
  tLM50CalibrationTemperature() = default;
  // Keeps a duplicate of `proxy`; the scalar stays its owner's.
  tLM50CalibrationTemperature(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                              const iCalibrationTemperatureDataScalar* scalar, u32 simulated,
                              nQVMDBG100::tStatus2& status);
  ~tLM50CalibrationTemperature() override;
  tLM50CalibrationTemperature(const tLM50CalibrationTemperature&) = delete;
  tLM50CalibrationTemperature& operator=(const tLM50CalibrationTemperature&) = delete;

  // What the constructor does, for an object created by name (the device client sets it up so).
  void setUp(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
             const iCalibrationTemperatureDataScalar* scalar, u32 simulated, nQVMDBG100::tStatus2& status) override;

  // Degrees Celsius; 0.0 whenever nothing is measured.
  f64 getTemperature(nQVMDBG100::tStatus2& status) override;

 private:
  f64 measureMeanCode(nQVMDBG100::tStatus2& status);

  nQVORB100::tGUID device_{};
  const tBoardDescriptor* board_ = nullptr;
  nQVPAL100::tString host_;
  const iCalibrationTemperatureDataScalar* scalar_ = nullptr;
  u32 simulated_ = 0;
  nQVMRL120::tDriverProxy* proxy_ = nullptr;
};
}  // namespace nQVTNR100
