#pragma once
// The identity retriever: the nominal gain and offset back, and the polynomial 0 + 1x.
#include "framework/orb/tClass.h"
#include "qvtnru/ao/iAOCalibrationDataRetriever.h"

namespace nQVTNX100 {
class tDummyAOCalibrationDataRetriever : public iAOCalibrationDataRetriever {
 public:
  QV_CLASS(nQVTNX100::tDummyAOCalibrationDataRetriever)
  tDummyAOCalibrationDataRetriever() = default;
  ~tDummyAOCalibrationDataRetriever() override = default;

  // Keeps nothing: the storage reference is released on return.
  void attach(nPRD::tPrdRef<nPRD::IprdObject> deviceStorage, const nQVTNR100::tBoardDescriptor* board,
              nQVMDBG100::tStatus2& status) override;
  f64 getOffset(nQVMDBG100::tStatus2&) override { return nominalOffset; }
  f64 getGain(nQVMDBG100::tStatus2&) override { return nominalGain; }
  // Appends 0.0 and 1.0. An append that cannot get memory is lost and shows only in the vector's
  // allocation-failure flag; the status is not read or written.
  void appendCoefficients(nQVPAL100::tVector<f64>& coefficients, u32 referenceSourceCode, u32 dacIndex,
                          nQVMDBG100::tStatus2& status) override;
};
}  // namespace nQVTNX100
