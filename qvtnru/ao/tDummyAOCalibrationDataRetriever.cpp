/*
 * Gives an identity calibration: attach ignores its arguments, and appendCoefficients adds the
 * constant term before the linear one, behind whatever the vector already holds.
 */
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"

namespace nQVTNX100 {
void tDummyAOCalibrationDataRetriever::attach(nPRD::tPrdRef<nPRD::IprdObject>, const nQVTNR100::tBoardDescriptor*,
                                              nQVMDBG100::tStatus2&) {}

void tDummyAOCalibrationDataRetriever::appendCoefficients(nQVPAL100::tVector<f64>& coefficients, u32, u32,
                                                          nQVMDBG100::tStatus2&) {
  coefficients.push_back(0.0);
  coefficients.push_back(1.0);
}
}  // namespace nQVTNX100
