#pragma once
// The calibration manager of a device whose driver runs on another host: a proxy that, for each
// operation it offers, places a tRemotingCalibrationManagerSupervisor primitive on the device's host
// through a runtime for that host, sends it one control code with its blocks, reads the answer and
// takes the primitive down again. Sessions, passwords and restoring the external calibration are
// not offered remotely (-50256). Concurrent calls on one manager are not supported.
#include "framework/cal/iCalibrationManager.h"
#include "framework/mrl/iRuntime.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSettings.h"
#include "qvtnru/device/iRemoteManagerClass.h"

namespace nQVTNR100 {
class tRemotingCalibrationManager : public virtual nQVCAL110::iCalibrationManager,
                                    public virtual iRemoteManagerClass {
 public:
  QV_CLASS(nQVTNR100::tRemotingCalibrationManager)
  tRemotingCalibrationManager() = default;
  ~tRemotingCalibrationManager() override;
  tRemotingCalibrationManager(const tRemotingCalibrationManager&) = delete;
  tRemotingCalibrationManager& operator=(const tRemotingCalibrationManager&) = delete;

  // Reads the product ID (control code 11), the device GUID and the host from the proxy, and makes
  // the runtime for that host, the change list and the supervisor's primitive ID.
  void attach(nQVMRL120::tDriverProxy& proxy, nQVMDBG100::tStatus2& status) override;
  // Null for every class.
  nQVORB100::tObject* getInterface(const nQVORB100::tClassID* requested, nQVMDBG100::tStatus2& status) override;
  // The class of the manager that the device's host is to create.
  void setRemoteManagerClass(const char* className, nQVMDBG100::tStatus2& status) override;

  // Each remote operation fails with -50150 on a local host (null, empty, "localhost" or
  // "127.0.0.1") and sends nothing; the results on failure are those given.
  void openSession(const nQVPAL100::tWString& password, u32& token, nQVMDBG100::tStatus2& status) override;
  void closeSession(u32 cancel, u32& token, nQVMDBG100::tStatus2& status) override;
  nQVPAL100::tSSTimeAbsolute getCalibrationTime(u32 external, nQVMDBG100::tStatus2& status) override;  // time 0
  f64 getCalibrationTemperature(u32 external, nQVMDBG100::tStatus2& status) override;                // -1.0
  void changePassword(const nQVPAL100::tWString& oldPassword, const nQVPAL100::tWString& newPassword,
                      nQVMDBG100::tStatus2& status) override;
  nQVPAL100::tWString readTextRecord(nQVMDBG100::tStatus2& status) override;  // empty
  void writeTextRecord(const nQVPAL100::tWString& text, nQVMDBG100::tStatus2& status) override;
  u32 getMaximumTextLength(nQVMDBG100::tStatus2& status) override;          // 0xFFFFFFFF
  u32 isSelfCalibrationSupported(nQVMDBG100::tStatus2& status) override;    // 0
  // A remote -200157 (a caldac search could not bracket its target) is reported as -200545.
  void selfCalibrate(nQVMDBG100::tStatus2& status) override;
  u32 getCalibrationDescriptorWord(nQVMDBG100::tStatus2& status) override;  // 0xFFFFFFFF
  void restoreExternalCalibration(nQVMDBG100::tStatus2& status) override;

 private:
  using tBlock = nQVMRL100::tFixedSizeControlParameterBlock;
  // Connect, send the code with its blocks, disconnect. Disconnect follows every connect that left
  // no error, whatever the control answered.
  void remote(u32 code, tBlock* input, tBlock* output, nQVMDBG100::tStatus2& status);
  // A code whose answer is one u32 (`failed` when it could not be had).
  u32 askU32(u32 code, u32 failed, nQVMDBG100::tStatus2& status);
  void connect(nQVMDBG100::tStatus2& status);
  void disconnect(nQVMDBG100::tStatus2& status);
  void notOffered(nQVMDBG100::tStatus2& status);

  u32 productId_ = 0xFFFF;
  nQVORB100::tGUID device_{};
  nQVPAL100::tString managerClass_;
  nQVPAL100::tString host_;
  tRemotingCalibrationManagerSettings settings_;
  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* changeList_ = nullptr;
  u32 primitiveId_ = 0xFFFFFFFF;
  u32 primitiveAdded_ = 0;
};
}  // namespace nQVTNR100
