#pragma once
// A board calibrator: which caldacs a group of board models has, in which order they are searched,
// with which measurement and under which EEPROM constant each result is stored. The calibration
// manager creates one by the class name in the board's calibration record, initializes it with its
// six collaborators and calls selfCalibrate or externalCalibrate; the other operations are the
// steps those two call, so that a derived class replaces a step by overriding it.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"
#include "qvtnru/calibration/iAIRuntimeManager.h"
#include "qvtnru/calibration/iAORuntimeManager.h"
#include "qvtnru/calibration/iCaldacRuntimeManager.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
class tEEPROMRuntimeManager;
class tDACCalibrator;

class iZRKBoardCalibrator : public nQVORB100::tObject {
  QV_INTERFACE(nQVTNR100::iZRKBoardCalibrator)
 public:
  // Keeps the six pointers (borrowed, never tested for null); the status is not used.
  virtual void initialize(tEEPROMRuntimeManager* eeprom, iCaldacRuntimeManager* caldacs, iAIRuntimeManager* ai,
                          iAORuntimeManager* ao, tDACCalibrator* context, const tBoardDescriptor* board,
                          nQVMDBG100::tStatus2& status) = 0;
  // Against the onboard reference (EEPROM mode 14693).
  virtual void selfCalibrate(nQVMDBG100::tStatus2& status) = 0;
  // Against the user's reference of `referenceVolts` (EEPROM mode 14694).
  virtual void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) = 0;
  virtual void calibrateAIUnipolar(f64 target, nQVMDBG100::tStatus2& status) = 0;
  virtual void calibrateAIBipolar(f64 target, nQVMDBG100::tStatus2& status) = 0;
  virtual void calibrateAOUnipolar(nQVMDBG100::tStatus2& status) = 0;
  virtual void calibrateAOBipolar(nQVMDBG100::tStatus2& status) = 0;
  // Constant 9 after an external calibration.
  virtual void storeReference(nQVMDBG100::tStatus2& status) = 0;
  // The AI code a voltage gives on the gain-1 range.
  virtual f64 voltsToCode(f64 volts) = 0;
};
}  // namespace nQVTNR100
