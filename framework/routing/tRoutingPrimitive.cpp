/*
 * Keeps one routing primitive registered with its settings manager. publish allocates an ID and
 * adds the settings the first time, then passes changes while published_ holds; withdraw, which
 * the destructor also calls, undoes both steps.
 */
#include "framework/routing/tRoutingPrimitive.h"

#include "framework/hwcf/tDeviceConfiguration.h"

namespace nQVMRU220 {
namespace {
constexpr i32 kStatusNotInitialized = -50004;
}  // namespace

tRoutingPrimitive::tRoutingPrimitive() {
  nQVMDBG100::tStatus2 local;
  environment_ = nQVMRL100::tEnvironmentID(kEnvironment, 0, local);
}

tRoutingPrimitive::~tRoutingPrimitive() {
  nQVMDBG100::tStatus2 dropped;
  withdraw(dropped);
}

void tRoutingPrimitive::publish(tRoutingSettings& settings, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!manager_) {
    QV_RAISE(status, kStatusNotInitialized, "qvmru", nullptr);
    return;
  }
  // A route that moved to another device is served by that device's registrar.
  if (published_ && settings.device != device_) withdraw(status);
  // False after the withdraw above, so a route that changed device goes through the first
  // hand-over below under a newly allocated ID.
  if (published_) {
    settings.setRuntimePrimitiveID(id_, status);
    manager_->changePrimitiveSettings(settings, environment_, 0, status);
    return;
  }
  nQVPAL100::tString registrar;
  nQVMHWCF100::tDeviceConfiguration().getRoutableRegistrar(settings.device, registrar, status);
  if (status.isFatal()) return;
  id_ = manager_->allocatePrimitiveID(status);
  settings.setRuntimePrimitiveID(id_, status);
  manager_->addPrimitiveSettings(settings, registrar, environment_, status);
  if (status.isFatal()) {
    // status is already fatal here, so the ID is given back under a status of its own and the
    // first error stays the one reported.
    nQVMDBG100::tStatus2 local;
    if (id_ != nQVMRL100::kNoPrimitiveID) manager_->freePrimitiveID(id_, local);
    id_ = nQVMRL100::kNoPrimitiveID;
    return;
  }
  device_ = settings.device;
  published_ = true;
}

void tRoutingPrimitive::withdraw(nQVMDBG100::tStatus2& status) {
  if (!published_ || !manager_) return;
  // Given up in every case: a settings record the runtime refused to remove is not retried.
  nQVMDBG100::tStatus2 local;
  // The record is removed while its ID is still allocated. Freeing gets a fresh status, so a
  // failed removal does not hold it back; both results are then merged for the caller.
  manager_->removePrimitiveSettings(id_, environment_, local);
  nQVMDBG100::tStatus2 freeing;
  manager_->freePrimitiveID(id_, freeing);
  local.merge(freeing);
  status.merge(local);
  id_ = nQVMRL100::kNoPrimitiveID;
  published_ = false;
}
}  // namespace nQVMRU220
