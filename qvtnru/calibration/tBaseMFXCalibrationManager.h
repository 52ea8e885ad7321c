#pragma once
// The common part of the calibration managers that run in the device's own process: `attach`
// identifies the board through the driver proxy and hands it to the derived class, and the data
// collector starts an external calibration from a calibration context.
#include "framework/cal/iCalibrationDataCollector.h"
#include "framework/cal/iCalibrationManager.h"
#include "framework/mrl/tDriverProxy.h"
#include "framework/orb/tGUID.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusNotOffered = -50150;
inline constexpr i32 kStatusCalibrationNotOffered = -200445;
inline constexpr i32 kExternalCalibrationKind = 14830;
inline constexpr i32 kStatusSessionAlreadyOpen = -224628;
inline constexpr i32 kStatusWrongSessionToken = -200112;
inline constexpr i32 kStatusPasswordTooLong = -200109;
inline constexpr u32 kMaximumTextLength = 5;

class tBaseMFXCalibrationManager : public virtual nQVCAL110::iCalibrationManager,
                                   public virtual nQVCAL110::iCalibrationDataCollector {
 public:
  QV_INTERFACE(nQVTNR100::tBaseMFXCalibrationManager)
  ~tBaseMFXCalibrationManager() override = default;

  // Called by attach once the board is known (null after -223747; the status then holds it).
  virtual void initialize(const nQVORB100::tGUID& device, const tBoardDescriptor* board,
                          nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) = 0;
  // One external calibration against the reference the user applies, in volts.
  virtual void externalCalibrate(f64 referenceVolts, nQVMDBG100::tStatus2& status) = 0;

  void attach(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) override;
  // The root object for the data collector's class; null for any other.
  nQVORB100::tObject* getInterface(const nQVORB100::tClassID* requested, nQVMDBG100::tStatus2& status) override;

  // The data collector: only calibrateWithContext calibrates; the rest answer -50150.
  void beginDataCollection(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) override;
  void collectData(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) override;
  void getCollectedData(nQVCAL100::tCalibrationContext& data, nQVMDBG100::tStatus2& status) override;
  void calibrateWithContext(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) override;
  void abortDataCollection(nQVMDBG100::tStatus2& status) override;
  void endDataCollection(const nQVCAL100::tCalibrationContext& context, nQVMDBG100::tStatus2& status) override;
  void getRequiredData(nQVCAL100::tCalibrationContext& needed, nQVMDBG100::tStatus2& status) override;

 protected:
  const tBoardDescriptor* attachedBoard() const { return board_; }

 private:
  const tBoardDescriptor* board_ = nullptr;
};
}  // namespace nQVTNR100
