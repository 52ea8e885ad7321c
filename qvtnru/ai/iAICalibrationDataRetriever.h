#pragma once
// Supplies the scaling coefficients of an AI channel's calibration. The AI device expert creates
// one per device by the class name the board's calibration record gives and hands it to every
// AI channel expert, which writes gain, offset and the offset-adjusted flag before each
// appendCoefficients.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/orb/tObject.h"
#include "framework/pal/tVector.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
class iAICalibrationDataRetriever : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNX100::iAICalibrationDataRetriever)
  ~iAICalibrationDataRetriever() override = default;

  // Ties the retriever to its device: the device storage (a reference the retriever takes over
  // and releases) and the board record.
  virtual void attach(nPRD::tPrdRef<nPRD::IprdObject> deviceStorage, const nQVTNR100::tBoardDescriptor* board,
                      nQVMDBG100::tStatus2& status) = 0;
  // Appends the channel's coefficients, lowest order first, after what `coefficients` holds. The
  // key is the channel's calibration key (its selected interval), the name its physical channel.
  virtual void appendCoefficients(nQVPAL100::tVector<f64>& coefficients, u64 calibrationKey, u32 mode,
                                  nQVTVXS100::tCaseInsensitiveBasicString physicalChannelName,
                                  nQVMDBG100::tStatus2& status) = 0;

  // Written by the channel expert: the linear and constant coefficients of its scaling, and
  // whether the offset was adjusted.
  f64 gain = 0.0;
  f64 offset = 0.0;
  u32 offsetAdjusted = 0;
};
}  // namespace nQVTNX100
