#pragma once
// The framework's calibration manager of a device, as the device client hands it out, and whoever
// builds, keeps and releases it.
//
// Every operation takes the status last and does nothing (answering the value given) when the
// status already holds an error, unless the implementing class says otherwise. `external` is 0 for
// self-calibration data and non-zero for external-calibration data. Passwords and texts are UTF-16.
#include "framework/mrl/tDriverProxy.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tSSTimeAbsolute.h"

namespace nQVCAL100 {
class QV_FRAMEWORK_API iCalibrationManager : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVCAL100::iCalibrationManager)
  ~iCalibrationManager() override = default;

  // Binds the manager to the device of `proxy`; called once, right after the manager is created.
  // The manager keeps no reference to `proxy` (it duplicates what it needs).
  virtual void attach(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) = 0;

  // The twelve calibration operations, in slot order.
  // A calibration session, opened with the external-calibration password: `token` receives the
  // session's token, which closeSession takes back (and sets to 0). cancel non-zero discards the
  // session's calibration, 0 records it.
  virtual void openSession(const nQVPAL100::tWString& password, u32& token, nQVMDBG100::tStatus2& status) = 0;
  virtual void closeSession(u32 cancel, u32& token, nQVMDBG100::tStatus2& status) = 0;
  // When the last calibration of that kind ran: whole seconds in `high`, fraction 0 (time 0: none).
  virtual nQVPAL100::tSSTimeAbsolute getCalibrationTime(u32 external, nQVMDBG100::tStatus2& status) = 0;
  // The board's temperature at that calibration, in degrees Celsius.
  virtual f64 getCalibrationTemperature(u32 external, nQVMDBG100::tStatus2& status) = 0;
  virtual void changePassword(const nQVPAL100::tWString& oldPassword, const nQVPAL100::tWString& newPassword,
                              nQVMDBG100::tStatus2& status) = 0;
  // A short text kept with the calibration data (at most getMaximumTextLength units).
  virtual nQVPAL100::tWString readTextRecord(nQVMDBG100::tStatus2& status) = 0;
  virtual void writeTextRecord(const nQVPAL100::tWString& text, nQVMDBG100::tStatus2& status) = 0;
  virtual u32 getMaximumTextLength(nQVMDBG100::tStatus2& status) = 0;
  // Non-zero when selfCalibrate is offered.
  virtual u32 isSelfCalibrationSupported(nQVMDBG100::tStatus2& status) = 0;
  // One self-calibration against the onboard reference.
  virtual void selfCalibrate(nQVMDBG100::tStatus2& status) = 0;
  // The board's calibration descriptor word.
  virtual u32 getCalibrationDescriptorWord(nQVMDBG100::tStatus2& status) = 0;
  // Makes the last external calibration the one in use.
  virtual void restoreExternalCalibration(nQVMDBG100::tStatus2& status) = 0;
};

// Whoever builds, keeps and releases a device's calibration manager (the device client).
class QV_FRAMEWORK_API iCalibrationManagerBroker : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVCAL100::iCalibrationManagerBroker)
  ~iCalibrationManagerBroker() override = default;
  // The device's manager, built and attached on first request; null under an error.
  virtual iCalibrationManager* getCalibrationManager(nQVMDBG100::tStatus2& status) = 0;
  // Destroys the manager; the next request builds a new one.
  virtual void releaseCalibrationManager() = 0;
};
}  // namespace nQVCAL100

namespace nQVCAL110 {
// The manager with its further interfaces.
class QV_FRAMEWORK_API iCalibrationManager : public virtual nQVCAL100::iCalibrationManager {
 public:
  QV_INTERFACE(nQVCAL110::iCalibrationManager)
  ~iCalibrationManager() override = default;
  // The manager's object that offers the interface of class `requested` (compared by class ID),
  // or null when it offers none.
  virtual nQVORB100::tObject* getInterface(const nQVORB100::tClassID* requested, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVCAL110
