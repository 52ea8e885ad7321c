/*
 * Declares each caldac bag and its stream pipeline as primitives in a borrowed change list, and
 * later finds the proxy's stream in the runtime. addBag draws three IDs, adds the bag's settings
 * and lets addPipeline add the dispatcher and the proxy; the record kept in bags_ ties the name to
 * those IDs. The user has to apply the change list before getBagStream, which looks the proxy up
 * in the runtime. removeAll takes the primitives out of the runtime, while useRuntime only drops
 * the records and switches to another one.
 */
#include "qvtnru/calibration/tCalDacStreamHelper.h"

#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/streams/tNetworkProxyPrimitiveSettings.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
#include "qvtnru/calibration/calibrationRuntime.h"
#include "qvtnru/calibration/tAORuntimeManager.h"
#include "qvtnru/runtime/tDacBagSettings.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSource = "source/qvmfxr/zrk/tarnseries/cal/managers/tCalDacStreamHelper";
}

tCalDacStreamHelper::tCalDacStreamHelper(nQVMRL110::iRuntime* runtime,
                                         nQVMRL100::iRuntimeSpecificationChangeList* changeList,
                                         const nQVORB100::tGUID& device, const char* hostName,
                                         nQVMDBG100::tStatus2& status)
    : runtime_(runtime), changeList_(changeList), device_(device), host_(hostName ? hostName : "") {
  if (!runtime_ && status.isNotFatal()) raiseAtLine(status, kStatusNotHeld, kSource, 51);
  // When both pointers are null the first check has already made the status fatal, so only one
  // error is raised.
  if (!changeList_ && status.isNotFatal()) raiseAtLine(status, kStatusNotHeld, kSource, 53);
  if (host_.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

tCalDacStreamHelper::~tCalDacStreamHelper() {
  // The records are owned here; the runtime, the change list and the streams are not.
  for (tBag* bag : bags_) delete bag;
}

void tCalDacStreamHelper::useRuntime(nQVMRL110::iRuntime* runtime,
                                     nQVMRL100::iRuntimeSpecificationChangeList* changeList) {
  // The records carry IDs and stream pointers of the previous runtime, which mean nothing in the
  // new one. The user has to call addBag again for each bag it still wants.
  for (tBag* bag : bags_) delete bag;
  bags_.clear();
  runtime_ = runtime;
  changeList_ = changeList;
}

bool tCalDacStreamHelper::pipelineName(nQVPAL100::tString& name, const char* bagName, const nQVORB100::tGUID& device) {
  return buildPipelineName(name, "nQVTNR100::tCalDacStreamHelper::", bagName, device);
}

tCalDacStreamHelper::tBag* tCalDacStreamHelper::find(const char* bagName) const {
  if (!bagName) return nullptr;
  // removeAll leaves records with an empty name; skipping them lets a removed bag be added again
  // under its old name with new IDs.
  for (tBag* bag : bags_)
    if (!bag->name.empty() && bag->name == bagName) return bag;
  return nullptr;
}

void tCalDacStreamHelper::addBag(const char* bagName, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_ || !changeList_) {
    QVTNR_RAISE(status, kStatusNotHeld);
    return;
  }
  nQVPAL100::tString pipeline;
  if (!pipelineName(pipeline, bagName, device_)) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 103);
    return;
  }
  // A repeated name ends here without an error, before new IDs are drawn or settings are added.
  if (find(bagName)) return;
  auto* bag = new tBag;
  if (!bag || !bag->name.assign(bagName)) {
    delete bag;
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 204);
    return;
  }
  // All three IDs are drawn before the settings are built, because the dispatcher's settings refer
  // to the bag by its ID.
  bag->bagID = runtime_->newPrimitiveID(status);
  bag->proxyID = runtime_->newPrimitiveID(status);
  bag->dispatcherID = runtime_->newPrimitiveID(status);

  tDacBagSettings settings;
  settings.setRuntimePrimitiveID(bag->bagID, status);
  settings.identifier = nQVMRL100::tGeneralIdentifier(device_, bagName, 0, status);
  const nQVMRL100::tEnvironmentID kernel(kKernelEnvironment, 0, status);
  changeList_->add(settings, kDacBagSupervisorClass, kernel, status);
  addPipeline(*bag, pipeline, status);

  if (!bags_.push_back(bag)) {
    delete bag;
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 204);
  }
}

void tCalDacStreamHelper::addPipeline(const tBag& bag, const nQVPAL100::tString& pipeline,
                                      nQVMDBG100::tStatus2& status) {
  const nQVMRL100::tEnvironmentID kernel(kKernelEnvironment, 0, status);
  // The host decides the kind of pipeline. Both kinds put the dispatcher in the kernel environment
  // with the bag and the proxy in a user environment.
  if (isLocalHost(host_.c_str(), status)) {
    nQVLMSRL100::tUserKernelProxyPrimitiveSettings proxy, dispatcher;
    proxy.setRuntimePrimitiveID(bag.proxyID, status);
    dispatcher.setRuntimePrimitiveID(bag.dispatcherID, status);
    // Only the dispatcher is linked to the bag. The proxy is tied to the dispatcher by the name
    // set on both below, so the two strings must stay the same.
    dispatcher.setRuntimeLinkedStreamPrimitiveID(bag.bagID, status);
    proxy.setDispatcherName(pipeline.c_str(), status);
    dispatcher.setDispatcherName(pipeline.c_str(), status);
    const nQVMRL100::tEnvironmentID user(kUserEnvironment, 0, status);
    changeList_->add(
        dispatcher,
        nQVLMSRL100::tUserKernelProxyPrimitiveSettings::getOutputStreamDispatcherPrimitiveSupervisorClassName(), kernel,
        status);
    changeList_->add(proxy,
                     nQVLMSRL100::tUserKernelProxyPrimitiveSettings::getOutputStreamProxyPrimitiveSupervisorClassName(),
                     user, status);
    return;
  }
  nQVMSRL100::tNetworkProxyPrimitiveSettings proxy, dispatcher;
  proxy.setRuntimePrimitiveID(bag.proxyID, status);
  dispatcher.setRuntimePrimitiveID(bag.dispatcherID, status);
  dispatcher.setRuntimeLinkedStreamPrimitiveID(bag.bagID, status);
  // Name, host and raw data width are set in one loop so that the two ends of the network pipeline
  // cannot come to differ.
  for (nQVMSRL100::tNetworkProxyPrimitiveSettings* s : {&proxy, &dispatcher}) {
    s->setDispatcherName(pipeline.c_str(), status);
    s->setHostName(host_.c_str(), status);
    s->setRawDataWidth(2, status);
  }
  // kNetworkProxyValue in place of 0 sets this environment apart from the one the local proxy
  // uses.
  const nQVMRL100::tEnvironmentID network(kUserEnvironment, kNetworkProxyValue, status);
  changeList_->add(
      dispatcher,
      nQVMSRL100::tNetworkProxyPrimitiveSettings::getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
      kernel, status);
  changeList_->add(
      proxy, nQVMSRL100::tNetworkProxyPrimitiveSettings::getOutputStreamNetworkProxyPrimitiveSupervisorClassName(),
      network, status);
}

nQVMSRL100::iOutputStream* tCalDacStreamHelper::getBagStream(const char* bagName, nQVMDBG100::tStatus2& status) {
  if (!runtime_ && status.isNotFatal()) raiseAtLine(status, kStatusNotHeld, kSource, 213);
  if (status.isFatal()) return nullptr;
  tBag* bag = find(bagName);
  if (!bag) {
    raiseAtLine(status, kStatusNotHeld, kSource, 228);
    return nullptr;
  }
  // The stream is looked up on first use and cached; a failed lookup leaves it null, so a later
  // call tries again.
  if (!bag->stream) {
    nQVMRL100::iPrimitiveSupervisor* supervisor = runtime_->getPrimitiveSupervisor(bag->proxyID, status);
    nQVMSRL100::iOutputStreamPrimitiveSupervisor* proxy =
        tAORuntimeManager::castToOutputStreamSupervisor(supervisor, status);
    if (proxy) bag->stream = proxy->getStream(status);
    // A lookup that yields no stream but reports no error still has to fail for the caller; an
    // error from the lookup itself is kept.
    if (!bag->stream && status.isNotFatal()) raiseAtLine(status, kStatusNotHeld, kSource, 249);
  }
  return bag->stream;
}

u32 tCalDacStreamHelper::getBagPrimitiveID(const char* bagName) const {
  const tBag* bag = find(bagName);
  return bag ? bag->bagID : 0xFFFFFFFF;
}

void tCalDacStreamHelper::removeAll(nQVMDBG100::tStatus2& status) {
  if (!runtime_ && status.isNotFatal()) raiseAtLine(status, kStatusNotHeld, kSource, 339);
  if (status.isFatal()) return;
  for (tBag* bag : bags_) {
    // 0xFFFFFFFF is the value an ID has before one is drawn, so there is nothing to remove for it.
    for (u32 id : {bag->bagID, bag->proxyID, bag->dispatcherID})
      if (id != 0xFFFFFFFF) runtime_->removePrimitive(id, status);
    // The cached stream came from the proxy just removed, so it must not be handed out again.
    bag->stream = nullptr;
    bag->name.clear();
  }
}
}  // namespace nQVTNR100
