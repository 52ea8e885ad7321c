#pragma once
// How an AO channel obtains the calibration of its DAC: gain and offset from volts to DAC codes, and
// the coefficients of the calibration polynomial. The caller fills the three data fields first.
#include "framework/orb/tObject.h"
#include "framework/pal/tVector.h"
#include "framework/store/IprdStorage.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
class iAOCalibrationDataRetriever : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNX100::iAOCalibrationDataRetriever)
  ~iAOCalibrationDataRetriever() override = default;

  // Gives access to the device; the retriever owns the storage reference.
  virtual void attach(nPRD::tPrdRef<nPRD::IprdObject> deviceStorage, const nQVTNR100::tBoardDescriptor* board,
                      nQVMDBG100::tStatus2& status) = 0;
  // DAC codes.
  virtual f64 getOffset(nQVMDBG100::tStatus2& status) = 0;
  // DAC codes per volt.
  virtual f64 getGain(nQVMDBG100::tStatus2& status) = 0;
  // The polynomial's coefficients, lowest order first, for the reference-source code and DAC.
  virtual void appendCoefficients(nQVPAL100::tVector<f64>& coefficients, u32 referenceSourceCode, u32 dacIndex,
                                  nQVMDBG100::tStatus2& status) = 0;

  f64 nominalGain = 0.0;    // DAC codes per volt
  f64 nominalOffset = 0.0;  // DAC codes
  f64 offsetValue = 0.0;    // the channel's offset attribute 8789
};
}  // namespace nQVTNX100
