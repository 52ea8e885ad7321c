#pragma once
// The primitive that a remoting calibration manager places on the host that owns a device. On
// commit it creates the calibration manager the settings name (only the local and the simulated
// Tarn Series managers) and attaches it to a driver proxy for the device; each control code 502 to
// 513 then calls one operation of that manager, its arguments and result moving through the
// parameter blocks. The manager lives from commit to uncommit.
#include "framework/cal/iCalibrationManager.h"
#include "framework/mrl/iPrimitiveSupervisor.h"
#include "framework/mrl/tDriverProxy.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSettings.h"
#include "qvtnru/support/tSupStateTracker.h"

namespace nQVTNR100 {
class tRemotingCalibrationManagerSupervisor : public virtual nQVMRL100::iPrimitiveSupervisor {
 public:
  QV_CLASS(nQVTNR100::tRemotingCalibrationManagerSupervisor)
  tRemotingCalibrationManagerSupervisor() = default;
  ~tRemotingCalibrationManagerSupervisor() override;
  tRemotingCalibrationManagerSupervisor(const tRemotingCalibrationManagerSupervisor&) = delete;
  tRemotingCalibrationManagerSupervisor& operator=(const tRemotingCalibrationManagerSupervisor&) = delete;

  void attach(const nQVMRL100::iPrimitiveSettings* settings, nQVORB100::tObject* context,
              nQVMDBG100::tStatus2& status) override;
  // -89000 for settings of another class.
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void reserve(nQVMDBG100::tStatus2& status) override;
  // A manager class other than the two offered is refused with -89000 before anything is created.
  void commit(nQVMDBG100::tStatus2& status) override;
  void start(nQVMDBG100::tStatus2& status) override;
  void stop(nQVMDBG100::tStatus2& status) override;
  void uncommit(nQVMDBG100::tStatus2& status) override;
  void unreserve(nQVMDBG100::tStatus2& status) override;
  // Codes 502, 503 and 505 to 510 and 513; -50004 before commit, -50256 for any other code.
  void control(u32 code, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  // A control in progress runs to its end.
  void abort(nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override;

  const nQVMRTB100::tSupStateTracker& tracker() const { return tracker_; }
  nQVCAL110::iCalibrationManager* manager() const { return manager_; }

 private:
  using tBlock = nQVMRL100::tFixedSizeControlParameterBlock;
  using tCode = void (tRemotingCalibrationManagerSupervisor::*)(tBlock*, tBlock*, nQVMDBG100::tStatus2&);
  static const tCode kCodes[];
  void serve(tCode code, tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);

  void getCalibrationTime(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void getCalibrationTemperature(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void notServed(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void readTextRecord(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void getMaximumTextLength(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void isSelfCalibrationSupported(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void selfCalibrate(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void getCalibrationDescriptorWord(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void restoreExternalCalibration(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  void writeTextRecord(tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  // Writes one u32 answer of the manager to the output block.
  void answerU32(u32 (nQVCAL100::iCalibrationManager::*operation)(nQVMDBG100::tStatus2&), tBlock* output,
                 nQVMDBG100::tStatus2& status);
  // Reads the external flag of codes 502 and 503; false when the code's work ends there.
  bool readExternalFlag(tBlock* input, tBlock* output, u32& external, nQVMDBG100::tStatus2& status);
  void deleteManager(nQVMDBG100::tStatus2& status);

  nQVORB100::tObject* attachContext_ = nullptr;
  tRemotingCalibrationManagerSettings settings_;
  nQVCAL110::iCalibrationManager* manager_ = nullptr;
  nQVMRTB100::tSupStateTracker tracker_;
  nQVMRL120::tDriverProxy* driverProxy_ = nullptr;
};
}  // namespace nQVTNR100
