#pragma once
// The calibration manager of a board whose driver runs on this host. It keeps the calibration
// session (opened with the external-calibration password of the board EEPROM), reads and writes
// the stored times, temperatures, password and text record, and runs self- and external
// calibrations through a calibration stack built on first use: the EEPROM, AI, caldac and AO
// runtime managers, the measurement context and the board's calibrator.
#include "framework/pal/tBasicString.h"
#include "qvtnru/calibration/iZRKBoardCalibrator.h"
#include "qvtnru/calibration/tBaseMFXCalibrationManager.h"
#include "qvtnru/calibration/tDACCalibrator.h"
#include "qvtnru/device/tEEPROMRuntimeManager.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusPasswordNotAccepted = -200110;
inline constexpr i32 kStatusReferenceOutOfRange = -200153;
inline constexpr i32 kStatusNoTemperatureSensor = -200338;
inline constexpr i32 kStatusNoSelfCalibrationTime = -200541;
inline constexpr i32 kStatusNoSelfCalibrationTemperature = -200542;
inline constexpr i32 kStatusNoExternalCalibrationTime = -200543;
inline constexpr i32 kStatusNoExternalCalibrationTemperature = -200544;
inline constexpr i32 kStatusSelfCalibrationCannotBracket = -200545;
inline constexpr i32 kStatusExternalCalibrationCannotBracket = -200546;
inline constexpr i32 kWarningTextTruncated = 200013;
inline constexpr i32 kReportKeyReferenceLower = 179;
inline constexpr i32 kReportKeyReferenceUpper = 180;
inline constexpr u32 kLocalPasswordLength = 4;
inline constexpr u32 kRecordUnits = 5;
inline constexpr u32 kRunMarkerAddress = 382;
inline constexpr u8 kRunMarkerValue = 115;
inline constexpr u32 kRunFlagAddress = 383;

class tTarnSeriesCalibrationManager : public virtual tBaseMFXCalibrationManager {
 public:
  QV_CLASS(nQVTNR100::tTarnSeriesCalibrationManager)
  tTarnSeriesCalibrationManager() = default;
  // Tears the stack down; a run in progress is not recorded.
  ~tTarnSeriesCalibrationManager() override;
  tTarnSeriesCalibrationManager(const tTarnSeriesCalibrationManager&) = delete;
  tTarnSeriesCalibrationManager& operator=(const tTarnSeriesCalibrationManager&) = delete;

  void initialize(const nQVORB100::tGUID& device, const tBoardDescriptor* board, nQVMRL120::tDriverProxy& proxy,
                  nQVMDBG100::tStatus2& status) override;
  // Only inside an open session (-200112 without one).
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

  // What tests look at.
  bool hasStack() const { return ai_ || caldacs_ || ao_ || context_ || calibrator_; }
  bool hasEEPROMManager() const { return eeprom_ != nullptr; }
  bool isSessionOpen() const { return token_ != 0; }

 private:
  // -223747 when the manager has no board or no proxy (attach failed or never ran).
  bool ready(nQVMDBG100::tStatus2& status);
  void ensureEEPROM(nQVMDBG100::tStatus2& status);
  void openForReading(nQVMDBG100::tStatus2& status);
  void stopMerged(nQVMDBG100::tStatus2& status);
  bool checkPassword(const nQVPAL100::tWString& password, nQVMDBG100::tStatus2& status);
  void buildStack(nQVMDBG100::tStatus2& status);
  void tearDown(nQVMDBG100::tStatus2* status);
  void finishRun(u32 cancel, u32 sessionClose, nQVMDBG100::tStatus2& status);
  u32 boardTemperatureCode(nQVMDBG100::tStatus2& status);
  bool hasTemperatureSensor() const;
  void sendBare(u32 code, nQVMDBG100::tStatus2& status);

  const tBoardDescriptor* board_ = nullptr;
  iAIRuntimeManager* ai_ = nullptr;
  tEEPROMRuntimeManager* eeprom_ = nullptr;
  iCaldacRuntimeManager* caldacs_ = nullptr;
  iAORuntimeManager* ao_ = nullptr;
  iZRKBoardCalibrator* calibrator_ = nullptr;
  tDACCalibrator* context_ = nullptr;
  nQVORB100::tGUID device_{};
  u32 eepromReadOpen_ = 0;
  u32 externalRun_ = 0;
  nQVMRL120::tDriverProxy* proxy_ = nullptr;
  i32 controlCookie_ = 0;
  u32 control6Pending_ = 0;
  u32 lastRunSucceeded_ = 0;
  nQVPAL100::tString host_;
  u32 token_ = 0;
  u32 externalInSession_ = 0;
  u32 caldacsOpen_ = 0;  // a calibration run opened the caldac manager, and it is still open
};

// The 10-byte records of the password and the text: five UTF-16 units, low byte first.
void recordFromString(const nQVPAL100::tWString& text, u8 (&record)[kEEPROMRecordSize]);
// The units up to the first zero unit (at most five); -50352 when the string cannot be built.
nQVPAL100::tWString stringFromRecord(const u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
