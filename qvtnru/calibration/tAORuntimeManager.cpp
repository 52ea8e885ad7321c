/*
 * Drives the DACs of one device through a single shared runtime. Configuring a channel creates its
 * record on first use, queues its primitives in the channel's own change list, and takes the
 * runtime through apply, reserve and commit before the DAC is started. Codes then travel through
 * the channel's output stream, so a channel has to be configured before it is written; a write to
 * one without a record does nothing. The manager state records how far the runtime has come, and
 * teardown reads it to undo the steps in reverse.
 */
#include "qvtnru/calibration/tAORuntimeManager.h"

#include <cstdio>

#include "framework/mrl/runtimeStatus.h"
#include "qvtnru/calibration/calibrationRuntime.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSource = "source/qvmfxr/cal/managers/tAORuntimeManager";
enum eControl : u32 { kStart = 1, kStop = 4, kGroundReferenceOn = 257, kGroundReferenceOff = 258 };

// Runs `step` on a status of its own and merges it into `status`.
template <class F>
void onOwnStatus(nQVMDBG100::tStatus2& status, F&& step) {
  // The fresh status lets a cleanup step run even when the caller's status is already fatal, so
  // one failed step does not hold back the ones after it.
  nQVMDBG100::tStatus2 local;
  step(local);
  status.merge(local);
}
}  // namespace

tAORuntimeManager::tAORuntimeManager(const char* hostName, const nQVORB100::tGUID& device,
                                     const tBoardDescriptor* board, nQVMDBG100::tStatus2& status)
    : device_(device),
      board_(board),
      host_(hostName ? hostName : ""),
      user_(kUserEnvironment, 0, status),
      kernel_(kKernelEnvironment, 0, status) {
  if (host_.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(host_.c_str(), status);
  // One slot per DAC, null until that channel is first configured. Without an AO descriptor the
  // list stays empty, and configureChannel then finds every channel number out of range.
  if (board_ && board_->ao && !channels_.resize(board_->ao->dacChannelCount, nullptr))
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  if (status.isNotFatal()) state_ = kReady;
}

tAORuntimeManager::~tAORuntimeManager() {
  nQVMDBG100::tStatus2 local;
  // Has to come before the records are freed, because teardown reads the primitive IDs from them.
  stopAll(local);
  for (tChannel* c : channels_) {
    if (!c) continue;
    nQVMDBG100::tStatus2 ignored;
    if (c->changeList) nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(c->changeList, ignored);
    delete c;
  }
  nQVMDBG100::tStatus2 ignored;
  if (groundReferenceChanges_)
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(groundReferenceChanges_, ignored);
  if (runtime_) nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, ignored);
}

nQVMSRL100::iOutputStreamPrimitiveSupervisor* tAORuntimeManager::castToOutputStreamSupervisor(
    nQVMRL100::iPrimitiveSupervisor* supervisor, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  auto* stream = nQVORB100::castTo<nQVMSRL100::iOutputStreamPrimitiveSupervisor>(supervisor);
  if (!stream) status.setCode(kStatusProxyMissing);
  return stream;
}

u32 tAORuntimeManager::getChannelState(u32 channel) const {
  return channel < channels_.size() && channels_[channel] ? channels_[channel]->state : 0;
}

bool tAORuntimeManager::hasGroundReference() const { return board_ && board_->ao && board_->ao->groundReferenceFlag; }

const char* tAORuntimeManager::aoClass(u32 entry) const { return board_->ao->supervisorClasses[entry]; }

void tAORuntimeManager::raiseState(u32 state) {
  // The state only moves up here. When a second channel passes through kApplied (2) while the
  // manager is at kStarted (5), it stays at 5.
  if (state_ < state) state_ = state;
}

void tAORuntimeManager::configureChannel(u32 channel, u32 word2, u32 word3, u32 word4, u32 word5, u32 groundReference,
                                         nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_) {
    raiseAtLine(status, kStatusNotCreated, kSource, 115);
    return;
  }
  if (channel >= channels_.size()) {
    QVTNR_RAISE(status, kStatusOutOfRange);
    return;
  }
  // Runs ahead of the first channel on boards with a ground reference. The ready flag stays 0
  // after a failure, so the next configuration tries again.
  if (!groundReferenceReady_ && hasGroundReference()) setUpGroundReference(status);
  tChannel* c = channels_[channel];
  if (!c) {
    c = createChannel(channel, status);
    if (status.isFatal()) return;
  }
  // Stores a word only while the status is good, so after a failed ground-reference setup an
  // existing channel keeps its previous settings.
  auto set = [&](i32& field, u32 value) {
    if (status.isNotFatal()) field = static_cast<i32>(value);
  };
  set(c->dac.value2, word2);
  set(c->dac.value3, word3);
  set(c->dac.value4, word4);
  set(c->dac.value5, word5);
  // A running DAC is stopped and its primitive modified in place; in any other state the primitive
  // is added to the list. startChannel starts it again in both cases.
  if (c->state == kStarted) {
    runtime_->control({c->dacID, kStop}, nullptr, nullptr, status);
    c->changeList->modify(c->dac, kernel_, 0, status);
  } else {
    c->changeList->add(c->dac, aoClass(kAODACSupervisor), kernel_, status);
  }
  // The pipeline is built once; its stream is fetched by the first write.
  if (!c->stream && c->dispatcherID == 0xFFFFFFFF) buildPipeline(channel, *c, status);
  startChannel(c, status);
  // Both sides are reduced to true or false, so a control goes out only on a real change: a
  // request of 5 while the reference is on sends nothing.
  if ((groundReference != 0) != (groundReferenceOn_ != 0) && hasGroundReference()) {
    runtime_->control({groundReferenceID_, groundReference ? kGroundReferenceOn : kGroundReferenceOff}, nullptr,
                      nullptr, status);
    groundReferenceOn_ = groundReference ? 1 : 0;
  }
}

tAORuntimeManager::tChannel* tAORuntimeManager::createChannel(u32 channel, nQVMDBG100::tStatus2& status) {
  auto* c = new tChannel;
  if (!c || c->proxy.failed() || c->dispatcher.failed()) {
    delete c;
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  // Stored before the remaining setup, so the destructor finds and frees the record even if a
  // later step fails.
  channels_[channel] = c;
  c->identifier = nQVMRL100::tGeneralIdentifier(device_, primitiveKindName(kKindAODAC).c_str(), channel, status);
  c->changeList = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  c->dacID = runtime_->newPrimitiveID(status);
  c->dac.setRuntimePrimitiveID(c->dacID, status);
  c->dac.identifier = c->identifier;
  c->state = 1;
  if (state_ == kNoRuntime) state_ = kReady;
  return c;
}

void tAORuntimeManager::buildPipeline(u32 channel, tChannel& c, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  char number[16];
  std::snprintf(number, sizeof(number), "%u", channel);
  nQVPAL100::tString name;
  // Both ends of the pipeline are given this same name below; the channel number and the device
  // are passed in to build it.
  if (!buildPipelineName(name, "nQVTNR100::tAORuntimeManager::", number, device_)) {
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 395);
    return;
  }
  // The local and the network pipeline use the same two ID fields, so writeCode can look up the
  // proxy without knowing which of them was built.
  c.dispatcherID = runtime_->newPrimitiveID(status);
  c.proxyID = runtime_->newPrimitiveID(status);
  if (!isLocalHost(host_.c_str(), status)) {
    c.networkProxy.setRuntimePrimitiveID(c.proxyID, status);
    c.networkDispatcher.setRuntimePrimitiveID(c.dispatcherID, status);
    c.networkDispatcher.setRuntimeLinkedStreamPrimitiveID(c.dacID, status);
    for (nQVMSRL100::tNetworkProxyPrimitiveSettings* s : {&c.networkProxy, &c.networkDispatcher}) {
      s->setHostName(host_.c_str(), status);
      // Each sample is one u16 code, which takes two bytes.
      s->setRawDataWidth(2, status);
      s->setDispatcherName(name.c_str(), status);
    }
    const nQVMRL100::tEnvironmentID network(kUserEnvironment, kNetworkProxyValue, status);
    c.changeList->add(
        c.networkDispatcher,
        nQVMSRL100::tNetworkProxyPrimitiveSettings::getOutputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
        kernel_, status);
    c.changeList->add(
        c.networkProxy,
        nQVMSRL100::tNetworkProxyPrimitiveSettings::getOutputStreamNetworkProxyPrimitiveSupervisorClassName(), network,
        status);
    return;
  }
  c.proxy.setRuntimePrimitiveID(c.proxyID, status);
  c.dispatcher.setRuntimePrimitiveID(c.dispatcherID, status);
  // The dispatcher sits in the kernel environment and is linked to the DAC; the proxy sits in the
  // user environment and is the end that writeCode takes the stream from.
  c.dispatcher.setRuntimeLinkedStreamPrimitiveID(c.dacID, status);
  c.proxy.setDispatcherName(name.c_str(), status);
  c.dispatcher.setDispatcherName(name.c_str(), status);
  c.changeList->add(
      c.dispatcher,
      nQVLMSRL100::tUserKernelProxyPrimitiveSettings::getOutputStreamDispatcherPrimitiveSupervisorClassName(), kernel_,
      status);
  c.changeList->add(c.proxy,
                    nQVLMSRL100::tUserKernelProxyPrimitiveSettings::getOutputStreamProxyPrimitiveSupervisorClassName(),
                    user_, status);
}

void tAORuntimeManager::startChannel(tChannel* c, nQVMDBG100::tStatus2& status) {
  if (!c || status.isFatal()) return;
  runtime_->apply(*c->changeList, status);
  // Emptied after the apply, so that the channel's next configuration submits only its own
  // changes.
  c->changeList->clear(status);
  if (status.isNotFatal()) {
    c->state = kApplied;
    raiseState(kApplied);
  }
  // The runtime is shared, so an earlier channel or the ground reference may already have reserved
  // or committed it. Reserve and commit are therefore called only from the state each one expects.
  if (runtime_->getState(status) == nQVMRL110::kStateNotReserved) runtime_->reserve(status);
  if (status.isNotFatal()) {
    c->state = kReserved;
    raiseState(kReserved);
  }
  if (runtime_->getState(status) == nQVMRL110::kStateReserved) {
    runtime_->commit(status);
    replaceReservationConflict(status, kSource, 500);
  }
  if (status.isNotFatal()) {
    c->state = kCommitted;
    raiseState(kCommitted);
  }
  // Addresses this channel's DAC by its ID, so the other channels receive no control from here.
  runtime_->control({c->dacID, kStart}, nullptr, nullptr, status);
  if (status.isNotFatal()) {
    c->state = kStarted;
    state_ = kStarted;
  }
}

void tAORuntimeManager::setUpGroundReference(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // A list is present here only if an earlier attempt did not reach the ready flag; it is replaced
  // by a new one.
  if (groundReferenceChanges_)
    nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(groundReferenceChanges_, status);
  groundReferenceChanges_ = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  groundReferenceID_ = runtime_->newPrimitiveID(status);
  if (status.isFatal()) return;
  groundReference_.identifier =
      nQVMRL100::tGeneralIdentifier(device_, primitiveKindName(kKindAOGroundRef).c_str(), 0, status);
  // Matches the initial value of groundReferenceOn_, so the first request to switch the reference
  // on counts as a change.
  groundReference_.groundReference = 0;
  groundReference_.setRuntimePrimitiveID(groundReferenceID_, status);
  groundReferenceChanges_->add(groundReference_, aoClass(kAOGroundRefSupervisor), kernel_, status);
  runtime_->apply(*groundReferenceChanges_, status);
  runtime_->reserve(status);
  runtime_->commit(status);
  replaceReservationConflict(status, kSource, 554);
  runtime_->control({groundReferenceID_, kStart}, nullptr, nullptr, status);
  if (status.isNotFatal()) {
    // Set only when the whole sequence has succeeded, which keeps configureChannel from adding the
    // primitive a second time.
    groundReferenceReady_ = 1;
    state_ = kStarted;
  }
}

void tAORuntimeManager::writeCode(u32 channel, u16 code, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_) {
    raiseAtLine(status, kStatusNotCreated, kSource, 210);
    return;
  }
  tChannel* c = channel < channels_.size() ? channels_[channel] : nullptr;
  if (!c) return;
  // The stream is looked up through the proxy's supervisor once and then kept for later writes,
  // until teardown clears it.
  if (!c->stream) {
    nQVMRL100::iPrimitiveSupervisor* supervisor = runtime_->getPrimitiveSupervisor(c->proxyID, status);
    nQVMSRL100::iOutputStreamPrimitiveSupervisor* proxy = castToOutputStreamSupervisor(supervisor, status);
    if (proxy) c->stream = proxy->getStream(status);
    if (!c->stream) return;
  }
  c->stream->write(1, 0, &code, nullptr, status);
}

void tAORuntimeManager::stopAll(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_) {
    raiseAtLine(status, kStatusNotCreated, kSource, 255);
    return;
  }
  for (tChannel* c : channels_) {
    if (!c || c->state != kStarted) continue;
    runtime_->control({c->dacID, kStop}, nullptr, nullptr, status);
    // Lowered from kStarted, so another pass over the channels sends this DAC no second stop.
    c->state = kCommitted;
  }
  onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { teardown(local); });
}

void tAORuntimeManager::teardown(nQVMDBG100::tStatus2& status) {
  u32 runtimeState = 0;
  onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtimeState = runtime_->getState(local); });
  // A runtime without primitives is treated as merely reserved: with the state at 3, the
  // ground-reference stop and the uncommit below are skipped, while the unreserve still runs.
  if (runtimeState == nQVMRL110::kStateNoPrimitives) state_ = kReserved;
  if (state_ != kNoRuntime && state_ != kApplied) {
    // Each step runs only if the manager got that far. From kStarted (5) the reference is stopped,
    // then the runtime uncommitted and unreserved; from kCommitted (4) only the last two happen.
    if (state_ >= kStarted && hasGroundReference() && groundReferenceID_ != 0xFFFFFFFF)
      onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) {
        runtime_->control({groundReferenceID_, kStop}, nullptr, nullptr, local);
      });
    if (state_ >= kCommitted) onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->uncommit(local); });
    if (state_ >= kReserved) onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->unreserve(local); });
    for (tChannel* c : channels_) {
      if (!c) continue;
      // The pipeline ends go before the DAC that the dispatcher is linked to. An ID still at
      // 0xFFFFFFFF was never assigned and is passed over.
      for (u32 id : {c->proxyID, c->dispatcherID, c->dacID})
        if (id != 0xFFFFFFFF)
          onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->removePrimitive(id, local); });
      // The stream came from the proxy primitive removed above, so the pointer must not be used
      // any longer.
      c->stream = nullptr;
    }
    onOwnStatus(status,
                [&](nQVMDBG100::tStatus2& local) { nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, local); });
  }
  state_ = kNoRuntime;
}
}  // namespace nQVTNR100
