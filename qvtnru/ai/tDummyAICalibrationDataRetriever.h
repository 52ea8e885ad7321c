#pragma once
// The calibration-data retriever of every board of the catalogue: it holds no calibration data of
// its own and hands back the nominal coefficients the channel expert placed in it.
#include "framework/orb/tClass.h"
#include "qvtnru/ai/iAICalibrationDataRetriever.h"

namespace nQVTNX100 {
class tDummyAICalibrationDataRetriever : public virtual iAICalibrationDataRetriever {
 public:
  QV_CLASS(nQVTNX100::tDummyAICalibrationDataRetriever)
  tDummyAICalibrationDataRetriever() = default;
  ~tDummyAICalibrationDataRetriever() override = default;

  // Keeps the first board it is given (-50150 when the first attach has none, unless an error is
  // already held) and reads the device flag from the storage: 1 when property 0x58C00025 is
  // non-zero; 0 when it is zero, cannot be read or the status holds an error. It runs under an
  // error too, and always releases the storage.
  void attach(nPRD::tPrdRef<nPRD::IprdObject> deviceStorage, const nQVTNR100::tBoardDescriptor* board,
              nQVMDBG100::tStatus2& status) override;
  // Appends offset, then gain; nothing under an error. Key and mode are not used.
  void appendCoefficients(nQVPAL100::tVector<f64>& coefficients, u64 calibrationKey, u32 mode,
                          nQVTVXS100::tCaseInsensitiveBasicString physicalChannelName,
                          nQVMDBG100::tStatus2& status) override;

  const nQVTNR100::tBoardDescriptor* getBoard() const { return board_; }
  u32 getDeviceFlag() const { return deviceFlag_; }

 private:
  const nQVTNR100::tBoardDescriptor* board_ = nullptr;
  u32 deviceFlag_ = 1;
};
}  // namespace nQVTNX100
