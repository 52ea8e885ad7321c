#pragma once
// The framework's calibration data collector: how the framework runs an external calibration of a
// device from a calibration context. A calibration manager that offers it answers for its class in
// getInterface. Only calibrateWithContext calibrates; the data-collection operations are for
// collectors that gather readings for the framework, and a manager that gathers none answers them
// with -50150.
#include "framework/cal/tCalibrationContext.h"
#include "framework/orb/tObject.h"

namespace nQVCAL110 {
class QV_FRAMEWORK_API iCalibrationDataCollector : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVCAL110::iCalibrationDataCollector)
  ~iCalibrationDataCollector() override = default;

  // In slot order.
  // Begins collecting readings for the calibration that `context` describes.
  virtual void beginDataCollection(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) = 0;
  // As nQVCAL110::iCalibrationManager::getInterface.
  virtual nQVORB100::tObject* getInterface(const nQVORB100::tClassID* requested, nQVMDBG100::tStatus2& status) = 0;
  // Takes one reading under the conditions `context` gives.
  virtual void collectData(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) = 0;
  // The readings collected so far, into `data`.
  virtual void getCollectedData(nQVCAL100::tCalibrationContext& data, nQVMDBG100::tStatus2& status) = 0;
  // One calibration as `context` describes it (for a calibration manager: an external calibration
  // against the reference voltage of attribute 8960 when attribute 8962 names the board's
  // calibration manager and attribute 10757 is 14830).
  virtual void calibrateWithContext(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) = 0;
  // Drops the readings collected so far.
  virtual void abortDataCollection(nQVMDBG100::tStatus2& status) = 0;
  // Ends the collection begun by beginDataCollection.
  virtual void endDataCollection(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) = 0;
  // What the collector still needs for the calibration, into `needed`.
  virtual void getRequiredData(nQVCAL100::tCalibrationContext& needed, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVCAL110
