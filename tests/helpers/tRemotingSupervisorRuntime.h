/*
 * The constructor does the whole set-up: it creates the runtime, fills the settings by reading
 * them from a hand-written byte stream, and applies them with the supervisor's class name through
 * a change list before reserving and committing. One status runs through all these steps, so the
 * test must check it before it relies on the runtime. The primitive ID drawn at the start ties the
 * parts together, as it is written into the settings and later addresses each control call.
 */
#pragma once
// A runtime on a host holding the loaded library's remoting calibration supervisor for one device,
// reserved and committed, to which a test sends the supervisor's control codes itself (also those
// the remoting proxy never sends).
#include "framework/host/brokerObjects.h"
#include "framework/mrl/deleteThroughClass.h"
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/iRuntimeChangeList.h"
#include "framework/orb/streamValues.h"
#include "framework/orb/tBufferObjectReader.h"
#include "framework/orb/tBufferObjectWriter.h"

namespace nTestSupport {
class tRemotingSupervisorRuntime {
 public:
  tRemotingSupervisorRuntime(const char* host, u32 product, const nQVORB100::tGUID& device, const char* managerClass,
                             nQVMDBG100::tStatus2& status)
      : runtime_(nQVMRL110::tRuntimeFactory::createRuntime(host, status)) {
    if (!runtime_) return;
    id_ = runtime_->newPrimitiveID(status);
    // The fields carry no names here, so their order and types must match what the settings'
    // readExternal takes: product, device GUID, manager class, primitive ID.
    nQVORB100::tBufferObjectWriter wire;
    wire.writeU32(product, status);
    nQVORB100::writeGUID(wire, device, status);
    nQVORB100::writeNarrowText(wire, nQVPAL100::tString(managerClass), status);
    wire.writeU32(id_, status);
    settings_ = nQVMHST100::newObjectAs<nQVMRL100::iPrimitiveSettings>("nQVTNR100::tRemotingCalibrationManagerSettings",
                                                                    status);
    // Returning early leaves the later pointers null, which the destructor allows for.
    if (!settings_) return;
    nQVORB100::tBufferObjectReader reader(wire.data(), wire.size());
    settings_->readExternal(reader, status);
    list_ = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    if (!list_) return;
    list_->add(*settings_, "nQVTNR100::tRemotingCalibrationManagerSupervisor", nQVMRL100::tEnvironmentID(1, 0, status),
               status);
    runtime_->apply(*list_, status);
    runtime_->reserve(status);
    runtime_->commit(status);
  }
  ~tRemotingSupervisorRuntime() {
    // A status of its own lets teardown run after a failed set-up and keeps its errors out of the
    // caller's status.
    nQVMDBG100::tStatus2 teardown;
    if (list_) nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(list_, teardown);
    if (runtime_) nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, teardown);
    // Settings go last because the list was given a reference to them and the runtime was given
    // the list.
    nQVMRL100::deleteThroughClass(settings_);
  }
  tRemotingSupervisorRuntime(const tRemotingSupervisorRuntime&) = delete;
  tRemotingSupervisorRuntime& operator=(const tRemotingSupervisorRuntime&) = delete;

  // A control code without blocks.
  void control(u32 code, nQVMDBG100::tStatus2& status) {
    // Without a runtime this does nothing and leaves `status` untouched, so a clean status alone
    // doesn't prove that the code was sent.
    if (runtime_) runtime_->control({id_, code}, nullptr, nullptr, status);
  }

 private:
  nQVMRL110::iRuntime* runtime_ = nullptr;
  nQVMRL100::iPrimitiveSettings* settings_ = nullptr;
  nQVMRL100::iRuntimeSpecificationChangeList* list_ = nullptr;
  u32 id_ = 0;
};
}  // namespace nTestSupport
