#pragma once
// What a runtime keeps of one primitive, handed to its supervisor as the context of attach: the
// primitive's ID, environment and runtime, the device resources the supervisor claims for it, and
// the software-action stream of a supervisor that posts actions to its stream (an AO writer's
// is-done event).
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tDeviceResourceRegistry.h"
#include "framework/pal/tVector.h"
#include "framework/streams/tSoftwareActionStream.h"

namespace nQVMRL110 {
class QV_FRAMEWORK_API tPrimitiveContext : public virtual nQVORB100::tObject,
                                          public virtual iSoftwareActionStreamWritable {
 public:
  QV_INTERFACE(nQVMRL110::tPrimitiveContext)
  tPrimitiveContext(iRuntime& runtime, u32 primitiveID, const nQVMRL100::tEnvironmentID& environment)
      : runtime_(runtime), primitiveID_(primitiveID), environment_(environment) {}
  ~tPrimitiveContext() override { releaseDeviceResources(); }

  iRuntime& getRuntime() const { return runtime_; }
  u32 getPrimitiveID() const { return primitiveID_; }
  const nQVMRL100::tEnvironmentID& getEnvironment() const { return environment_; }
  void setEnvironment(const nQVMRL100::tEnvironmentID& environment) { environment_ = environment; }

  // Claims the resource for the primitive's runtime until the primitive is uncommitted or removed;
  // -88708 when another runtime holds it. Supervisors claim in their commit.
  void claimDeviceResource(const nQVMRL100::tGeneralIdentifier& resource, nQVMDBG100::tStatus2& status);
  void releaseDeviceResources();
  void registerSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) override {
    actions_.registerSoftwareAction(action, status);
  }
  void deregisterSoftwareAction(u32 action, nQVMDBG100::tStatus2& status) override {
    actions_.deregisterSoftwareAction(action, status);
  }
  void postSoftwareAction(const tSoftwareAction& action, nQVMDBG100::tStatus2& status) override {
    actions_.postSoftwareAction(action, status);
  }
  const tSoftwareActionStream& getSoftwareActionStream() const { return actions_; }

  // The runtime's record of the primitive: its supervisor (owned by the runtime) and state.
  nQVMRL100::iPrimitiveSupervisor* supervisor = nullptr;
  u32 state = kStateNotReserved;
  // The flag that came with the settings change being applied (0 before any change).
  u32 changeFlag = 0;

 private:
  iRuntime& runtime_;
  u32 primitiveID_;
  nQVMRL100::tEnvironmentID environment_;
  nQVPAL100::tVector<nQVMRL100::tGeneralIdentifier> claims_;
  tSoftwareActionStream actions_;
};
}  // namespace nQVMRL110
