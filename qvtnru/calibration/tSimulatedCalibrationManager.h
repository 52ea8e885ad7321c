#pragma once
// The calibration manager of a simulated device: answers every calibration operation without
// hardware or EEPROM. It keeps one session token, checks the length of a new password and refuses
// the calibrations that the board's calibration record does not offer.
#include "framework/pal/tBasicString.h"
#include "qvtnru/calibration/tBaseMFXCalibrationManager.h"

namespace nQVTNR100 {

class tSimulatedCalibrationManager : public virtual tBaseMFXCalibrationManager {
 public:
  QV_CLASS(nQVTNR100::tSimulatedCalibrationManager)
  tSimulatedCalibrationManager() = default;
  ~tSimulatedCalibrationManager() override;

  void initialize(const nQVORB100::tGUID& device, const tBoardDescriptor* board, nQVMRL120::tDriverProxy& proxy,
                  nQVMDBG100::tStatus2& status) override;
  void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) override;

  void openSession(const nQVPAL100::tWString& password, u32& token, nQVMDBG100::tStatus2& status) override;
  void closeSession(u32 cancel, u32& token, nQVMDBG100::tStatus2& status) override;
  nQVPAL100::tSSTimeAbsolute getCalibrationTime(u32 external, nQVMDBG100::tStatus2& status) override;
  f64 getCalibrationTemperature(u32 external, nQVMDBG100::tStatus2& status) override;
  void changePassword(const nQVPAL100::tWString& oldPassword, const nQVPAL100::tWString& newPassword,
                      nQVMDBG100::tStatus2& status) override;
  nQVPAL100::tWString readTextRecord(nQVMDBG100::tStatus2& status) override;
  void writeTextRecord(const nQVPAL100::tWString& text, nQVMDBG100::tStatus2& status) override;
  u32 getMaximumTextLength(nQVMDBG100::tStatus2& status) override;
  u32 isSelfCalibrationSupported(nQVMDBG100::tStatus2& status) override;
  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  u32 getCalibrationDescriptorWord(nQVMDBG100::tStatus2& status) override;
  void restoreExternalCalibration(nQVMDBG100::tStatus2& status) override;

  tSimulatedCalibrationManager(const tSimulatedCalibrationManager&) = delete;
  tSimulatedCalibrationManager& operator=(const tSimulatedCalibrationManager&) = delete;

 private:
  // Both false without a board (product not in the catalogue).
  bool externalOffered() const;
  bool selfOffered() const;

  const tBoardDescriptor* board_ = nullptr;
  nQVPAL100::tString host_;
  nQVORB100::tGUID device_{};
  u32 token_ = 0;
};
}  // namespace nQVTNR100
