/*
 * Measures the mean code of the onboard sensor and turns it into degrees Celsius. Set-up comes
 * first, through the constructor or setUp: it stores the board and scalar pointers and a duplicate
 * of the driver proxy. A measurement uses that duplicate to open a short-lived AI manager, then
 * passes the mean through the scalar and the linear law.
 */
#include "qvtnru/calibration/tLM50CalibrationTemperature.h"

#include "qvtnru/calibration/calibrationRuntimes.h"
#include "qvtnru/calibration/temperatureSensor.h"
#include "qvtnru/device/tTNCalibrationTemperatureDataScalar.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
using nQVMDBG100::tStatus2;

namespace {
constexpr f64 kVoltsAtZeroCelsius = 0.5;
constexpr f64 kCelsiusPerVolt = 100.0;
}  // namespace

tLM50CalibrationTemperature::tLM50CalibrationTemperature(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                                                         const iCalibrationTemperatureDataScalar* scalar, u32 simulated,
                                                         tStatus2& status) {
  setUp(proxy, board, scalar, simulated, status);
}

tLM50CalibrationTemperature::~tLM50CalibrationTemperature() { delete proxy_; }

void tLM50CalibrationTemperature::setUp(nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                                        const iCalibrationTemperatureDataScalar* scalar, u32 simulated,
                                        tStatus2& status) {
  if (status.isFatal()) return;
  board_ = board;
  scalar_ = scalar;
  simulated_ = simulated;
  device_ = proxy.getDeviceGUID(status);
  if (!host_.assign(proxy.getHostName(status))) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  // The previous duplicate is released first, so a repeated set-up does not leak it.
  delete proxy_;
  proxy_ = proxy.duplicate(status);
}

f64 tLM50CalibrationTemperature::getTemperature(tStatus2& status) {
  // A simulated device gives 0.0 without an error, unlike a missing board or another sensor kind.
  if (status.isFatal() || simulated_) return 0.0;
  if (!board_ || !proxy_ || !board_->calibration || board_->calibration->temperatureSensorKind != kTemperatureSensorLM50) {
    QVTNR_RAISE(status, kStatusNoReadableTemperature);
    return 0.0;
  }
  const f64 mean = measureMeanCode(status);
  const tTNCalibrationTemperatureDataScalar own(board_);
  const f64 volts = (scalar_ ? *scalar_ : static_cast<const iCalibrationTemperatureDataScalar&>(own)).scale(mean);
  // A reading of 0.75 V gives (0.75 - 0.5) * 100 = 25 degrees.
  return (volts - kVoltsAtZeroCelsius) * kCelsiusPerVolt;
}

f64 tLM50CalibrationTemperature::measureMeanCode(tStatus2& status) {
  iAIRuntimeManager* ai = calibrationRuntimes().newAIManager(*proxy_, board_, status);
  if (!ai) return 0.0;
  const tBoardAIConverter& converter = *board_->ai->converter;
  // Codes of up to 16 bits take two bytes a sample and wider ones four.
  const u32 sampleSize = converter.adc->resolutionBits <= 16 ? 2 : 4;
  ai->setSampleSize(sampleSize, status);
  u32 read = 0;
  const f64 sum = sumTemperatureSamples(*ai, converter.frontEnd->defaultInputRange, converter.convertPeriodOneChannel,
                                        sampleSize, read, status);
  if (read != kTemperatureSensorSamples && status.isNotFatal()) QVTNR_RAISE(status, kStatusNoReadableTemperature);
  // Closing has a status of its own, so an error from the sampling does not hold it back.
  tStatus2 closing;
  ai->close(closing);
  status.merge(closing);
  delete ai;
  return read ? sum / read : 0.0;
}
}  // namespace nQVTNR100
