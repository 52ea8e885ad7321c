#pragma once
// Supplies the calibration of an analog-trigger circuit's threshold codes. A board would name its
// implementation in its calibration record; the analog-trigger sub-expert creates it by that name.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tObject.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
class iAnalogTriggerCalibrationDataRetriever : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNX100::iAnalogTriggerCalibrationDataRetriever)
  ~iAnalogTriggerCalibrationDataRetriever() override = default;

  // Ties the retriever to its device: the device storage (a new reference the retriever takes
  // over) and the board record.
  virtual void attach(nPRD::tPrdRef<nPRD::IprdObject> deviceStorage, const nQVTNR100::tBoardDescriptor* board,
                      nQVMDBG100::tStatus2& status) = 0;
  // Gain and offset (volts) of one threshold: `highThreshold` 1 for the upper threshold, 0 for the
  // lower.
  virtual f64 getGain(u64 calibrationKey, u32 selector, u32 highThreshold, nQVMDBG100::tStatus2& status) = 0;
  virtual f64 getOffset(u64 calibrationKey, u32 selector, u32 highThreshold, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVTNX100
