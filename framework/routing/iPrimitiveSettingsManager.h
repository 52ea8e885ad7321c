#pragma once
// The task's registry of primitive settings: it numbers the task's primitives and hands their
// settings, each with the class name of the supervisor that is to run it, to the task's runtime.
// The inline names are the same operations as the experts of analog output call them.
#include "framework/mrl/tControlOperation.h"
#include "framework/mrl/tEnvironmentID.h"
#include "framework/mrl/tFixedSizeControlParameterBlock.h"
#include "framework/mrl/tPrimitiveSettings.h"
#include "framework/pal/tBasicString.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API iPrimitiveSettingsManager : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVMRU220::iPrimitiveSettingsManager)
  ~iPrimitiveSettingsManager() override = default;

  // A new runtime primitive ID; 0xFFFFFFFF under an error.
  virtual u32 allocatePrimitiveID(nQVMDBG100::tStatus2& status) = 0;
  // Gives an ID back; the primitive it names, if any, stays with the runtime.
  virtual void freePrimitiveID(u32 primitiveID, nQVMDBG100::tStatus2& status) = 0;
  // Hands a record (under the runtime primitive ID it carries) to the runtime, to be run by an
  // instance of `supervisorClassName`.
  virtual void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                    const nQVPAL100::tString& supervisorClassName,
                                    const nQVMRL100::tEnvironmentID& environment, nQVMDBG100::tStatus2& status) = 0;
  virtual void removePrimitiveSettings(const u32& primitiveID, const nQVMRL100::tEnvironmentID& environment,
                                       nQVMDBG100::tStatus2& status) = 0;
  // New contents for a record handed over before; `change` goes with them to its supervisor.
  virtual void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                       const nQVMRL100::tEnvironmentID& environment, u32 change,
                                       nQVMDBG100::tStatus2& status) = 0;
  // One control to the running primitive of an ID; either block may be null.
  virtual void sendControl(const nQVMRL100::tControlOperation& operation,
                           nQVMRL100::tFixedSizeControlParameterBlock* input,
                           nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) = 0;
  // Non-zero while controls can reach the task's running primitives; 0 under an error.
  virtual u32 getControlState(nQVMDBG100::tStatus2&) { return 0; }
  // 0 when the task's runtimes run in this process, 1 for a device on a remote host.
  virtual u32 getManagerKind(nQVMDBG100::tStatus2&) { return 0; }
  // The identifier of the task's device; empty when the manager knows no device.
  virtual void getDeviceName(nQVPAL100::tWString& name, nQVMDBG100::tStatus2& status) {
    if (status.isNotFatal()) name.clear();
  }

  u32 newHandle(nQVMDBG100::tStatus2& status) { return allocatePrimitiveID(status); }
  void releaseHandle(u32 handle, nQVMDBG100::tStatus2& status) { freePrimitiveID(handle, status); }
  void addSettings(const nQVMRL100::iPrimitiveSettings& settings, const nQVPAL100::tString& supervisorClassName,
                   const nQVMRL100::tEnvironmentID& environment, nQVMDBG100::tStatus2& status) {
    addPrimitiveSettings(settings, supervisorClassName, environment, status);
  }
  void removeSettings(const u32& handle, const nQVMRL100::tEnvironmentID& environment,
                      nQVMDBG100::tStatus2& status) {
    removePrimitiveSettings(handle, environment, status);
  }
  void updateSettings(const nQVMRL100::iPrimitiveSettings& settings, const nQVMRL100::tEnvironmentID& environment,
                      u32 flag, nQVMDBG100::tStatus2& status) {
    changePrimitiveSettings(settings, environment, flag, status);
  }
};
}  // namespace nQVMRU220
