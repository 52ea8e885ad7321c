#pragma once
// The EEPROM runtime manager: one EEPROM supervisor primitive of the framework in a runtime of its
// own, and one operation per EEPROM request. Users build one, open it in a mode, start it, issue
// requests and stop it; the destructor stops a manager that is still open.
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tEnvironmentID.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "qvtnru/runtime/tTarnSeriesEEPROMSettings.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNR100 {
inline constexpr u32 kEEPROMModeOrdinary = 14693;
inline constexpr u32 kEEPROMModeExternalCalibration = 14694;
inline constexpr const char* kEEPROMSupervisorClass = "nQVTNR100::tTarnSeriesEEPROMSupervisor";
inline constexpr i32 kStatusReservedElsewhere = -200324;
inline constexpr i32 kStatusEEPROMNotStarted = -223748;

enum eEEPROMRequest : u32 {
  kEEPROMStart = 1,
  kEEPROMStop = 4,
  kRequestWriteByte = 256,
  kRequestReadByte = 257,
  kRequestWriteInfoField = 258,
  kRequestReadInfoField = 259,
  kRequestReadCalibrationConstant = 261,
  kRequestWritePassword = 262,
  kRequestReadPassword = 263,
  kRequestReadAlternatePassword = 264,
  kRequestWriteTextRecord = 265,
  kRequestReadTextRecord = 266,
  kRequestWriteCalibrationConstant = 267,
  kRequestRecordRun = 268,  // bare, sent by the calibration manager
  kRequestReadSelfCalibrationTime = 269,
  kRequestWriteSelfCalibrationTime = 270,
  kRequestReadExternalCalibrationTime = 271,
  kRequestWriteExternalCalibrationTime = 272,
  kRequestLoadExternalCalibration = 273,  // bare, sent by the initializer and the calibration manager
  kRequestUpgradeLayout = 274,            // bare, sent by the layout upgrade
};
inline constexpr u32 kEEPROMRecordSize = 10;  // five 16-bit units, low byte first

// EEPROM indexes the library gives a meaning.
inline constexpr u32 kInfoFieldOldYear = 3;
inline constexpr u32 kInfoFieldOldMonth = 4;
inline constexpr u32 kInfoFieldOldDay = 5;
inline constexpr u32 kInfoFieldLayoutLevel = 7;
inline constexpr u32 kInfoFieldADCBits = 13;
inline constexpr u32 kInfoFieldExternalTemperature = 40;
inline constexpr u32 kInfoFieldSelfTemperature = 41;
inline constexpr u32 kCurrentLayoutLevel = 11;
inline constexpr u32 kConstantReference = 9;
inline constexpr u32 kConstantOldTemperature = 10;

class tEEPROMRuntimeManager : public tPlatformObject {
 public:
  // Copies the three values; -50352 when the host name or the environment cannot be stored.
  tEEPROMRuntimeManager(const char* hostName, const nQVORB100::tGUID& device, u32 productID,
                        nQVMDBG100::tStatus2& status);
  ~tEEPROMRuntimeManager();
  tEEPROMRuntimeManager(const tEEPROMRuntimeManager&) = delete;
  tEEPROMRuntimeManager& operator=(const tEEPROMRuntimeManager&) = delete;

  void open(u32 mode, nQVMDBG100::tStatus2& status);
  void start(nQVMDBG100::tStatus2& status);
  void stop(nQVMDBG100::tStatus2& status);
  void setMode(u32 mode, nQVMDBG100::tStatus2& status);

  // The requests. Reads answer 0 under an incoming error (nothing is sent) and after a failed
  // request; readCalibrationConstant answers -1 after a failed request. Records are copied into the
  // caller's buffer only on success.
  void writeByte(u32 address, u8 value, nQVMDBG100::tStatus2& status);
  u8 readByte(u32 address, nQVMDBG100::tStatus2& status);  // the address is cut to 16 bits
  void writeInfoField(u32 index, u32 value, nQVMDBG100::tStatus2& status);
  u32 readInfoField(u32 index, nQVMDBG100::tStatus2& status);
  i32 readCalibrationConstant(u32 index, nQVMDBG100::tStatus2& status);
  void writeCalibrationConstant(u32 index, u16 value, nQVMDBG100::tStatus2& status);
  void writePassword(const u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  void readPassword(u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  void readAlternatePassword(u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  void writeTextRecord(const u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  void readTextRecord(u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  i64 readSelfCalibrationTime(nQVMDBG100::tStatus2& status);
  void writeSelfCalibrationTime(i64 seconds, nQVMDBG100::tStatus2& status);
  i64 readExternalCalibrationTime(nQVMDBG100::tStatus2& status);
  void writeExternalCalibrationTime(i64 seconds, nQVMDBG100::tStatus2& status);

  // The layout upgrade of a board whose information field 7 is below 11.
  void upgradeCalibrationFormat(nQVMDBG100::tStatus2& status);

  // What users that send the bare requests 268 and 273 use (see sendBareEEPROMRequest).
  nQVMRL110::iRuntime* getRuntime() const { return runtime_; }
  u32 getPrimitiveID() const { return primitiveID_; }
  bool isStarted() const { return started_ != 0; }
  u32 getCurrentMode() const { return currentMode_; }

 private:
  friend void sendBareEEPROMRequest(tEEPROMRuntimeManager& manager, u32 code, nQVMDBG100::tStatus2& status);
  void request(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status);
  u32 requestValue(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* input, u32 width, bool& ok,
                   nQVMDBG100::tStatus2& status);
  u32 readIndexed(u32 code, u32 index, bool& ok, nQVMDBG100::tStatus2& status);
  void readRecord(u32 code, u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  void writeRecord(u32 code, const u8 (&record)[kEEPROMRecordSize], nQVMDBG100::tStatus2& status);
  i64 readTime(u32 code, nQVMDBG100::tStatus2& status);
  void writeTime(u32 code, i64 seconds, nQVMDBG100::tStatus2& status);

  u32 productID_;
  u32 started_ = 0;
  nQVORB100::tGUID device_;
  nQVPAL100::tString hostName_;
  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changeList_ = nullptr;
  u32 primitiveID_ = nQVMRL100::kNoPrimitiveID;
  tTarnSeriesEEPROMSettings settings_;
  nQVMRL100::tEnvironmentID environment_;
  u32 currentMode_ = 0;
};

// A bare request (268, 273, 274: no blocks) through the manager's runtime and primitive; -223748
// when the manager is not open.
void sendBareEEPROMRequest(tEEPROMRuntimeManager& manager, u32 code, nQVMDBG100::tStatus2& status);
}  // namespace nQVTNR100
