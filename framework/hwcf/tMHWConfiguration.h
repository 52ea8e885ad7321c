#pragma once
// A session with the hardware configuration of a host, through which device questions are asked.
#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/hwcf/tKCMConfiguration.h"
#include "framework/pal/tBasicString.h"
#include "framework/store/IprdStorage.h"
#include "framework/store/tPrdRef.h"

namespace nQVMHWCF100 {
class QV_FRAMEWORK_API tMHWConfiguration {
 public:
  // A new session for `host` (wide; empty for this host); null under an error or when it cannot
  // allocate (-50352). `flags` is reserved and 0.
  static tMHWConfiguration* initialize(const nQVPAL100::tWString& host, u32 flags, nQVMDBG100::tStatus2& status);
  // A session for this host over a configuration store (null: the one the process uses).
  static tMHWConfiguration* initialize(nPRD::IprdStorage* store, nQVMDBG100::tStatus2& status);
  // Ends the session and frees it; a null session is ignored.
  static void finalize(tMHWConfiguration* configuration, nQVMDBG100::tStatus2& status);

  // The device configuration of the session; null under an error.
  tDeviceConfiguration* getDeviceConfiguration(nQVMDBG100::tStatus2& status);
  // The carriers and modules of the configuration; null under an error.
  tKCMConfiguration* getKCMConfiguration(nQVMDBG100::tStatus2& status);
  // The session's configuration store (a new reference; null when the session has none or under an
  // error).
  nPRD::tPrdRef<nPRD::IprdStorage> getStorage(nQVMDBG100::tStatus2& status);
  const nQVPAL100::tWString& getHost() const { return host_; }
  // The session follows changes of the configuration store from now on. The device table is
  // shared and live, so every session sees them; the session records that it asked to.
  void enablePRDChangeDetection(nQVMDBG100::tStatus2& status) {
    if (status.isNotFatal()) changeDetection_ = true;
  }
  bool isPRDChangeDetectionEnabled() const { return changeDetection_; }

  // 1 when `device` (an object of the configuration store) has a capability of kind `clsid`, its
  // reference (the caller's to release) in *capability; 0 when it has none. A null device raises
  // -50004; a failing store raises its code.
  static u32 getCapabilityByCLSID(nPRD::IprdObject* device, const nQVORB100::tGUID& clsid,
                                  nPRD::IprdObject** capability, nQVMDBG100::tStatus2& status);

  static void* operator new(std::size_t size) noexcept { return nQVPAL100::memAllocate(size, nullptr); }
  static void operator delete(void* p) noexcept { nQVPAL100::memFree(p); }

 private:
  tMHWConfiguration() = default;
  nQVPAL100::tWString host_;
  tDeviceConfiguration devices_;
  nPRD::tPrdRef<nPRD::IprdStorage> store_;
  tKCMConfiguration kcm_;
  bool changeDetection_ = false;
};
}  // namespace nQVMHWCF100
