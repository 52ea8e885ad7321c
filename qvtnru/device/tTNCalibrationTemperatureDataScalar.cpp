#include "qvtnru/device/tTNCalibrationTemperatureDataScalar.h"

#include "framework/pal/memory.h"

namespace nQVTNR100 {
f64 tTNCalibrationTemperatureDataScalar::scale(f64 code) const {
  if (code == 0.0) return 0.0;
  const tBoardADCDescriptor* adc =
      board_ && board_->ai && board_->ai->converter ? board_->ai->converter->adc : nullptr;
  if (!adc || adc->resolutionBits >= 32) return 0.0;
  const u32 codes = u32(1) << adc->resolutionBits;
  return 20.0 / codes * code;
}

void* tTNCalibrationTemperatureDataScalar::operator new(std::size_t size) noexcept {
  return nQVPAL100::memAllocate(size, nullptr);
}
void tTNCalibrationTemperatureDataScalar::operator delete(void* p) noexcept { nQVPAL100::memFree(p); }
}  // namespace nQVTNR100
