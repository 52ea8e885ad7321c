/*
 * Holds a driver runtime for one board's analog input and takes finite blocks of samples with it.
 * The constructor opens the runtime, describes a chain of primitives in a change list, and applies
 * and commits it. Configuring a channel or scan then rewrites the settings records and notes them
 * in the change list; readRaw applies that list, starts the chain, reads the stream and stops the
 * chain again. The records and primitive IDs outlive a close, so the next configuration can open a
 * new runtime on them. Whether data moves by DMA or by interrupt is decided once, from the board
 * descriptor.
 */
#include "qvtnru/calibration/tAIRuntimeManager.h"

#include <cstdio>

#include "framework/pal/tSSGUID.h"
#include "framework/streams/iBufferInputStream.h"
#include "framework/vxsl/tArrayWriter2.h"
#include "qvtnru/calibration/calibrationRuntime.h"
#include "qvtnru/calibration/kZeroInterval.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"

namespace nQVTNR100 {
namespace {
constexpr const char* kSource = "source/qvmfxr/cal/managers/tAIRuntimeManager";
constexpr i32 kStatusStreamTimeout = -200010;
constexpr i32 kStatusStreamOverTransfer = -200361;
constexpr i32 kStatusReadFailed = -201188;
constexpr i32 kWarningReadTimeout = 200010;
constexpr u32 kFinitePrimitives = 1000;

using tManager = tAIRuntimeManager;
// The order in which the primitive IDs are asked for.
constexpr tManager::ePrimitive kIDOrder[] = {
    tManager::kScanningFrontEnd, tManager::kTimingController, tManager::kADC,
    tManager::kDeviceFIFO,       tManager::kSubsystem,        tManager::kUserModeStream,
    tManager::kKernelModeStream, tManager::kDMATap,           tManager::kTransferCoordinator,
    tManager::kAIDMATap,         tManager::kInterruptTap,     tManager::kNetworkProxy,
    tManager::kNetworkDispatcher};

// One control of the start or stop of an acquisition.
struct tStep {
  tManager::ePrimitive primitive;
  u32 code;
  u32 stage;  // start: the stage reached; stop: the stage whose row it is
  // Left out when the board transfers by interrupt.
  bool dmaOnly;
  i32 line;  // stop: the source line a code it raises carries
};
// The stages rise with the rows, so the last one recorded tells how far a start got. With
// interrupt transfer stages 3, 4, 8 and 9 are passed over, and the later ones are still reached.
constexpr tStep kStartSteps[] = {
    {tManager::kSubsystem, 1, 2, false, 0},          {tManager::kDMATap, 1, 3, true, 0},
    {tManager::kTransferCoordinator, 1, 4, true, 0}, {tManager::kUserModeStream, 1, 5, false, 0},
    {tManager::kUserModeStream, 2, 6, false, 0},     {tManager::kSubsystem, 4100, 7, false, 0},
    {tManager::kTransferCoordinator, 2, 8, true, 0}, {tManager::kDMATap, 2, 9, true, 0},
    {tManager::kSubsystem, 2, 10, false, 0},
};
// The start table backwards: each row addresses the same primitive as the start row of its stage.
// Code 3 answers code 2, 4 answers 1, and 4101 answers 4100. A new start step needs its
// counterpart here, at the mirrored place.
constexpr tStep kStopSteps[] = {
    {tManager::kSubsystem, 3, 10, false, 1050},         {tManager::kDMATap, 3, 9, true, 1061},
    {tManager::kTransferCoordinator, 3, 8, true, 1073}, {tManager::kSubsystem, 4101, 7, false, 1083},
    {tManager::kUserModeStream, 3, 6, false, 1093},     {tManager::kUserModeStream, 4, 5, false, 1103},
    {tManager::kTransferCoordinator, 4, 4, true, 1114}, {tManager::kDMATap, 4, 3, true, 1126},
    {tManager::kSubsystem, 4, 2, false, 1136},
};

// Gives the step a fresh status, so that an error from one step is not seen by the next, and
// merges the outcome into the caller's status afterwards. The teardown in close depends on this to
// go through its remaining steps after a failure.
template <class F>
void onOwnStatus(nQVMDBG100::tStatus2& status, F&& step) {
  nQVMDBG100::tStatus2 local;
  step(local);
  status.merge(local);
}
}  // namespace

tAIRuntimeManager::tAIRuntimeManager(const nQVMRL120::tDriverProxy& proxy, const tBoardDescriptor* board,
                                     nQVMDBG100::tStatus2& status)
    : board_(board), user_(kUserEnvironment, 0, status), kernel_(kKernelEnvironment, 0, status) {
  // The fill value marks an ID that has not been asked for. It makes the IDs equal to one another,
  // which open tests for, and close passes over entries that still hold it.
  for (u32& id : ids_) id = 0xFFFFFFFF;
  if (!board_ || !board_->ai) {
    QVTNR_RAISE(status, kStatusNotHeld);
    return;
  }
  // Interrupt transfer is used exactly when the descriptor's DMA flag is 0. The choice settles
  // which tap joins the chain and which start and stop rows are run.
  interruptTransfer_ = board_->ai->transfers->dmaFlag == 0 ? 1 : 0;
  if (status.isFatal()) return;
  device_ = proxy.getDeviceGUID(status);
  if (!host_.assign(proxy.getHostName(status))) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  // The duplicate belongs to this object and is deleted in the destructor; the caller's proxy is
  // used only during construction.
  proxy_ = proxy.duplicate(status);
  if (proxy_ && status.isNotFatal()) open(status);
}

tAIRuntimeManager::~tAIRuntimeManager() {
  nQVMDBG100::tStatus2 local;
  // The runtime is closed before the change list and the proxy are released. Each call has a fresh
  // status, so an error in close is not passed on to the destruction of the change list.
  if (runtime_) close(local);
  nQVMDBG100::tStatus2 ignored;
  if (changeList_) nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, ignored);
  delete proxy_;
}

bool tAIRuntimeManager::isRemote(nQVMDBG100::tStatus2& status) const { return !isLocalHost(host_.c_str(), status); }

u32 tAIRuntimeManager::sampleWidth() const { return board_->ai->fifo->sampleWidthBytes; }

void tAIRuntimeManager::open(nQVMDBG100::tStatus2& status) {
  // A runtime already held is left as it is; close has to drop it before a new one can be built.
  if (status.isFatal() || runtime_) return;
  // The position matters: the records below take their identifier by index, with 5 for the DMA tap
  // and 6 for the interrupt tap.
  const nQVMRL100::tGeneralIdentifier identifiers[] = {
      {device_, primitiveKindName(kKindAIScanningFrontEnd).c_str(), 0, status},
      {device_, primitiveKindName(kKindAITimingController).c_str(), 0, status},
      {device_, primitiveKindName(kKindAIADC).c_str(), 0, status},
      {device_, primitiveKindName(kKindAIDeviceFIFO).c_str(), 0, status},
      {device_, primitiveKindName(kKindAISubsystem).c_str(), 0, status},
      {device_, primitiveKindName(kKindAIDMATap).c_str(), 0, status},
      {device_, primitiveKindName(kKindAIInterruptTap).c_str(), 0, status},
  };
  runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(host_.c_str(), status);
  if (status.isFatal()) return;
  // Equal IDs mean that the constructor's fill value is still in place. When the manager is opened
  // again after a close the IDs differ, so they are kept and given to the new runtime.
  if (ids_[kScanningFrontEnd] == ids_[kTimingController]) {
    if (!runtime_) {
      raiseAtLine(status, kStatusNoRuntime, kSource, 740);
      return;
    }
    for (ePrimitive p : kIDOrder) ids_[p] = runtime_->newPrimitiveID(status);
  }
  // A list left from an earlier open may still hold changes meant for the runtime that is gone, so
  // it is replaced and not reused.
  if (changeList_) nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, status);
  changeList_ = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  if (status.isFatal()) return;

  frontEnd_.setRuntimePrimitiveID(ids_[kScanningFrontEnd], status);
  frontEnd_.identifier = identifiers[0];
  timing_.setRuntimePrimitiveID(ids_[kTimingController], status);
  timing_.identifier = identifiers[1];
  timing_.value24 = 0;
  timing_.value25 = -1;
  adc_.setRuntimePrimitiveID(ids_[kADC], status);
  adc_.identifier = identifiers[2];
  fifo_.setRuntimePrimitiveID(ids_[kDeviceFIFO], status);
  fifo_.identifier = identifiers[3];
  subsystem_.setRuntimePrimitiveID(ids_[kSubsystem], status);
  subsystem_.identifier = identifiers[4];
  userStream_.setRuntimePrimitiveID(ids_[kUserModeStream], status);
  userStream_.setKernelPrimitiveID(ids_[kKernelModeStream], status);
  kernelStream_.setRuntimePrimitiveID(ids_[kKernelModeStream], status);
  // Every record has its ID, also those of the transfer the board does not use.
  interruptTap_.setRuntimePrimitiveID(ids_[kInterruptTap], status);
  aiDMATap_.setRuntimePrimitiveID(ids_[kAIDMATap], status);
  dmaTap_.setRuntimePrimitiveID(ids_[kDMATap], status);
  coordinator_.setRuntimePrimitiveID(ids_[kTransferCoordinator], status);
  networkProxy_.setRuntimePrimitiveID(ids_[kNetworkProxy], status);
  networkDispatcher_.setRuntimePrimitiveID(ids_[kNetworkDispatcher], status);
  configureNetwork(status);
  // Only the tap in use is linked up. The interrupt tap names the device FIFO and the kernel
  // stream directly. With DMA, the AI DMA tap names the FIFO, the DMA tap and the transfer
  // coordinator, and it is the coordinator that names the kernel stream.
  if (interruptTransfer_) {
    interruptTap_.identifier = identifiers[6];
    interruptTap_.runtimeBufferStreamKernelModePrimitiveID = ids_[kKernelModeStream];
    interruptTap_.runtimeDeviceFIFOPrimitiveID = ids_[kDeviceFIFO];
  } else {
    aiDMATap_.identifier = identifiers[5];
    aiDMATap_.runtimeDMATapPrimitiveID = ids_[kDMATap];
    aiDMATap_.runtimeDeviceFIFOPrimitiveID = ids_[kDeviceFIFO];
    aiDMATap_.runtimeDMATransferCoordinatorPrimitiveID = ids_[kTransferCoordinator];
    coordinator_.setRuntimeBufferStreamKernelModePrimitiveID(ids_[kKernelModeStream], status);
  }
  configureStreams(status);
  addChain(status);

  // The additions go to the runtime as one list, which is then emptied so that later modifications
  // start from a clean list. Reserve and commit follow at once because configureEntries expects a
  // committed runtime.
  runtime_->apply(*changeList_, status);
  changeList_->clear(status);
  runtime_->reserve(status);
  runtime_->commit(status);
  replaceReservationConflict(status, kSource, 288);
}

void tAIRuntimeManager::configureNetwork(nQVMDBG100::tStatus2& status) {
  // A new GUID for each open keeps the dispatcher name apart from that of other managers. Its text
  // takes 36 characters and a terminator, 37 bytes in all, which fits the 40 of the buffer.
  const nQVORB100::tGUID g = nQVPAL100::tSSGUID::generateGUID(status);
  char name[40];
  std::snprintf(name, sizeof(name), "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.data1, g.data2, g.data3,
                g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6], g.data4[7]);
  // Both ends of the network link get the same dispatcher name, host and sample width, so that
  // they agree. The records are filled for a local host too, but addChain then leaves them out.
  for (nQVMSRL100::tNetworkProxyPrimitiveSettings* s : {&networkProxy_, &networkDispatcher_}) {
    s->setDispatcherName(name, status);
    s->setHostName(host_.c_str(), status);
    s->setRawDataWidth(sampleWidth(), status);
  }
  networkDispatcher_.setRuntimeLinkedStreamPrimitiveID(ids_[kUserModeStream], status);
}

void tAIRuntimeManager::configureStreams(nQVMDBG100::tStatus2& status) {
  nQVPAL100::tString dispatcher;
  if (!buildPipelineName(dispatcher, "nQVTNR100::tAIRuntimeManager::", nullptr, device_))
    raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 771);
  // Ties a field to its value, so that the table below can be written in one loop. The writes are
  // guarded by the status: once it is fatal, the fields keep what they held before.
  struct tPosition {
    i32& field;
    i32 value;
  };
  const tPosition timing[] = {
      {timing_.value3, 3},   {timing_.value7, 0},   {timing_.value8, -1},  {timing_.value9, 1},   {timing_.value14, 0},
      {timing_.value15, -1}, {timing_.value16, -1}, {timing_.value17, -1}, {timing_.value18, 19}, {timing_.value19, -1},
      {timing_.value20, -1}, {timing_.value21, -1}, {timing_.value22, 0},  {timing_.value23, -1}, {timing_.value31, 0},
      {timing_.value32, -1}, {timing_.value33, -1}, {timing_.value34, -1}, {timing_.value35, 2},
  };
  if (status.isNotFatal()) timing_.value2 = 1;
  for (const tPosition& p : timing)
    if (status.isNotFatal()) p.field = p.value;
  if (status.isNotFatal()) timing_.value10 = 20;
  if (status.isNotFatal()) timing_.value11 = 2;
  if (status.isNotFatal()) timing_.value26 = 500;
  if (status.isNotFatal()) timing_.value40 = 0;
  if (status.isNotFatal()) fifo_.value1 = 0;
  if (status.isNotFatal()) fifo_.value2 = 0;
  if (status.isNotFatal()) fifo_.value4 = 2;

  userStream_.setAccessorDeployment(1, status);
  userStream_.setMirrorBufferSizeInSampleAggregates(0, status);
  userStream_.setSampleAggregateSizeInBytes(sampleWidth(), status);
  userStream_.setIsContinuous(0, status);
  userStream_.setIsOverwritingInMainBufferAllowed(0, status);
  userStream_.setPreReferenceTriggerSampleAggregates(0, status);
  // Provisional figures: the chain is first committed with 1000 aggregates of one sample each, and
  // configureTiming puts in the real scan size before a read.
  userStream_.setTotalSampleAggregatesToAcquire(kFinitePrimitives, status);
  userStream_.setMainBufferSizeInSampleAggregates(kFinitePrimitives, status);
  userStream_.setIsDAQEventMessagingEnabled(0, status);
  kernelStream_.setAccessorDeployment(1, status);

  // DMA replaces the deployment of 1 set above with 3 in both streams, and gives both the same
  // buffer updater dispatcher.
  if (!interruptTransfer_) {
    userStream_.setAccessorDeployment(3, status);
    userStream_.setBufferUpdaterDispatcherName(dispatcher.c_str(), status);
    kernelStream_.setAccessorDeployment(3, status);
    kernelStream_.setBufferUpdaterDispatcherName(dispatcher.c_str(), status);

    coordinator_.setPageLockedBufferSizeInSampleAggregates(kFinitePrimitives, status);
    coordinator_.setDeviceGUID(device_, status);
    coordinator_.setIsContinuous(0, status);
    coordinator_.setRuntimeDMATapPrimitiveID(ids_[kDMATap], status);
    coordinator_.setSampleAggregateSizeInBytes(sampleWidth(), status);
    coordinator_.setIsOverTransferInPageLockedBufferAllowed(0, status);
    coordinator_.setObserveSampleAggregatesTransferredEvents(0, status);
    coordinator_.setObserveTransferCompleteEvents(0, status);
    coordinator_.setObserveErrorEvents(1, status);
    coordinator_.setObservePauseEvents(1, status);
    coordinator_.setBufferCoordinatorToUse(5, status);

    dmaConfiguration_.set32BitAttribute(0, 1, status);
    if (board_->interface->kind == kHostInterfacePod)
      dmaConfiguration_.set32BitAttribute(6, board_->ai->fifo->stream->dmaAttribute6, status);
    dmaConfiguration_.setEnumeratedAttribute(0, 0, status);
    dmaTap_.setDeviceGUID(device_, status);
    dmaTap_.setConfigParamBlock(dmaConfiguration_, status);
    // Tells whether one transfer unit is wider than a sample: a 4 byte unit with 2 byte samples
    // gives 1, and with 4 byte samples it gives 0.
    if (status.isNotFatal())
      aiDMATap_.value5 = board_->ai->fifo->transferUnitBytes > board_->ai->fifo->sampleWidthBytes ? 1 : 0;
  }
  configured_ = 1;
}

void tAIRuntimeManager::addChain(nQVMDBG100::tStatus2& status) {
  // Supervisor classes of the board's own AI primitives come from its descriptor and are picked by
  // index; the streams, the DMA tap and the coordinator name their own.
  const char* const* classes = board_->ai->supervisorClasses;
  const nQVMRL100::tEnvironmentID network(kUserEnvironment, kNetworkProxyValue, status);
  changeList_->add(frontEnd_, classes[kAIScanningFrontEndSupervisor], kernel_, status);
  changeList_->add(timing_, classes[kAITimingControllerSupervisor], kernel_, status);
  changeList_->add(adc_, classes[kAIADCSupervisor], kernel_, status);
  changeList_->add(fifo_, classes[kAIDeviceFIFOSupervisor], kernel_, status);
  changeList_->add(subsystem_, classes[kAISubsystemSupervisor], kernel_, status);
  changeList_->add(userStream_, userStream_.getSupervisorClassName(), user_, status);
  changeList_->add(kernelStream_, kernelStream_.getSupervisorClassName(), kernel_, status);
  if (interruptTransfer_) {
    changeList_->add(interruptTap_, classes[kAIInterruptTapSupervisor], kernel_, status);
  } else {
    changeList_->add(dmaTap_, dmaTap_.getSupervisorClassName(), kernel_, status);
    changeList_->add(coordinator_, coordinator_.getSupervisorClassName(), kernel_, status);
    changeList_->add(aiDMATap_, classes[kAIDMATapSupervisor], kernel_, status);
  }
  // The network pair joins the chain only for a remote host. The dispatcher runs in the user
  // environment beside the stream it serves, while the proxy gets an environment of its own.
  if (isRemote(status)) {
    changeList_->add(
        networkDispatcher_,
        nQVMSRL100::tNetworkProxyPrimitiveSettings::getBufferInputStreamNetworkDispatcherPrimitiveSupervisorClassName(),
        user_, status);
    changeList_->add(
        networkProxy_,
        nQVMSRL100::tNetworkProxyPrimitiveSettings::getBufferInputStreamNetworkProxyPrimitiveSupervisorClassName(),
        network, status);
  }
}

void tAIRuntimeManager::close(nQVMDBG100::tStatus2& status) {
  if (status.isFatal() || !runtime_) return;
  u32 state = 0;
  onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { state = runtime_->getState(local); });
  // The runtime is walked back one state at a time: a committed one is uncommitted and then
  // unreserved, a reserved one or one without primitives is only unreserved, and one not reserved
  // goes straight to removal. In another state the method returns and runtime_ stays set.
  if (state == nQVMRL110::kStateCommitted) {
    onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->uncommit(local); });
    onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->unreserve(local); });
  } else if (state == nQVMRL110::kStateReserved || state == nQVMRL110::kStateNoPrimitives) {
    onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->unreserve(local); });
  } else if (state != nQVMRL110::kStateNotReserved) {
    return;
  }
  // The entries of ids_ are not reset after the removal, because open uses them again for the next
  // runtime.
  for (ePrimitive p : kIDOrder)
    if (ids_[p] != 0xFFFFFFFF)
      onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->removePrimitive(ids_[p], local); });
  onOwnStatus(status,
              [&](nQVMDBG100::tStatus2& local) { nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, local); });
  // The null pointer is what allows open to build a new runtime.
  runtime_ = nullptr;
}

void tAIRuntimeManager::configureChannel(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord,
                                         u32 divisor, u32 samples, nQVMDBG100::tStatus2& status, u32 entryWord7,
                                         u32 channel, u32 entryWord9) {
  if (status.isFatal()) return;
  // A single channel is treated as a scan list of one, so both public forms share
  // configureEntries.
  nQVPAL100::tVector<u32> channels;
  if (!channels.push_back(channel)) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  configureEntries(firstInput, secondInput, range, scanWord, divisor, samples, channels, 1, status, entryWord7,
                   entryWord9);
}

void tAIRuntimeManager::configureScan(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord,
                                      u32 divisor, u32 samples, const nQVPAL100::tVector<u32>& channels,
                                      nQVMDBG100::tStatus2& status, u32 entryWord7, u32 entryWord9) {
  if (status.isFatal()) return;
  configureEntries(firstInput, secondInput, range, scanWord, divisor, samples, channels,
                   static_cast<u32>(channels.size()), status, entryWord7, entryWord9);
}

void tAIRuntimeManager::configureEntries(u32 firstInput, u32 secondInput, const tExactInterval* range, u32 scanWord,
                                         u32 divisor, u32 samples, const nQVPAL100::tVector<u32>& channels,
                                         u32 bufferChannels, nQVMDBG100::tStatus2& status, u32 entryWord7,
                                         u32 entryWord9) {
  // After a close this opens the manager again, before the records are changed.
  if (!runtime_ || runtime_->getState(status) != nQVMRL110::kStateCommitted) open(status);
  if (!changeList_) {
    raiseAtLine(status, kStatusNoRuntime, kSource, 586);
    return;
  }
  // Each configuration replaces the scan list; without this the new channels would be added to
  // those of the previous one.
  frontEnd_.clearEntries(status);
  for (u32 channel : channels) {
    tAIScanningFrontEndSettings::tChannelEntry entry;
    entry.value1 = 1;
    entry.value2 = 0;
    entry.value3 = scanWord;
    // A null range, or a status that is already fatal, gives the zero interval, so the pointer is
    // followed only when it is set.
    entry.range = range && status.isNotFatal() ? *range : kZeroInterval;
    // The inputs are crossed over here: value5 takes the second and value6 the first.
    entry.value5 = static_cast<i32>(secondInput);
    entry.value6 = static_cast<i32>(firstInput);
    entry.value7 = static_cast<i32>(entryWord7);
    entry.channelNumber = channel;
    entry.value9 = entryWord9;
    entry.value12 = 4;
    entry.value16 = tExactValue{0, 0, 1};
    entry.value17 = 33;
    frontEnd_.addEntry(entry, status);
  }
  // This only notes the change; the runtime gets it when readRaw applies the list.
  changeList_->modify(frontEnd_, kernel_, 0, status);
  if (channels.size() > 0xFFFFFFFFu) {
    QVTNR_RAISE(status, kStatusCountTooLarge);
    return;
  }
  configureTiming(divisor, static_cast<u32>(channels.size()), samples, status);
  prepareBuffer(samples, bufferChannels, range, sampleWidth(), status);
}

void tAIRuntimeManager::configureTiming(u32 divisor, u32 channels, u32 samples, nQVMDBG100::tStatus2& status) {
  if (!changeList_) {
    raiseAtLine(status, kStatusNoRuntime, kSource, 629);
    return;
  }
  // The sample count is per channel: 2 channels with 1000 samples make 1000 scans to read and 2000
  // samples in total. readRaw uses the first as its read length and the second for the size of its
  // buffer.
  scansToRead_ = samples;
  totalSamples_ = channels * samples;
  // Only the remainder by 65536 is kept, so a divisor of 65535 passes unchanged and 65537 becomes
  // 1.
  if (status.isNotFatal()) timing_.value27 = divisor % 65536;
  // The scan limit is the number of scans plus an offset that belongs to the board's ADC.
  if (status.isNotFatal()) timing_.value41 = samples + board_->ai->converter->adc->scanLimitOffset;
  // One aggregate is a whole scan: 2 channels of 2 byte samples make 4 bytes. The stream counts
  // below are therefore in scans, not in single samples.
  userStream_.setSampleAggregateSizeInBytes(sampleWidth() * channels, status);
  userStream_.setTotalSampleAggregatesToAcquire(samples, status);
  userStream_.setMainBufferSizeInSampleAggregates(samples, status);
  if (interruptTransfer_) {
    interruptTap_.runtimeBufferStreamKernelModePrimitiveID = ids_[kKernelModeStream];
    changeList_->modify(interruptTap_, kernel_, 1, status);
  } else {
    dmaConfiguration_.set32BitAttribute(2, board_->ai->fifo->transferUnitBytes, status);
    dmaConfiguration_.set32BitAttribute(3, 4, status);
    dmaConfiguration_.set32BitAttribute(0, 1, status);
    if (board_->interface->kind == kHostInterfacePod) {
      // A divisor of 0 has no rate: the attribute says 0 rather than dividing by it.
      const f64 rate = divisor ? board_->timebase->masterTimebaseRate / divisor * sampleWidth() : 0.0;
      // With a timebase rate of 20000000, a divisor of 200 and 2 byte samples the value is 200000.
      // A rate of 2^32 or more is capped first, because converting it to u32 would be undefined.
      dmaConfiguration_.set32BitAttribute(0x30000, rate < 4294967296.0 ? static_cast<u32>(rate) : 0xFFFFFFFFu, status);
    }
    dmaTap_.setConfigParamBlock(dmaConfiguration_, status);
    // The coordinator gets the same aggregate size and count as the user stream, and its
    // page-locked buffer holds the whole acquisition.
    coordinator_.setSampleAggregateSizeInBytes(sampleWidth() * channels, status);
    coordinator_.setThresholdInSampleAggregates(0, status);
    coordinator_.setPageLockedBufferSizeInSampleAggregates(samples, status);
    coordinator_.setTotalSampleAggregatesToTransfer(samples, status);
    changeList_->modify(coordinator_, kernel_, 1, status);
    changeList_->modify(dmaTap_, kernel_, 1, status);
    changeList_->modify(aiDMATap_, kernel_, 1, status);
  }
  changeList_->modify(timing_, kernel_, 0, status);
  changeList_->modify(userStream_, user_, 1, status);
  // The accept calls come after the modify calls, so that the records are handed over with their
  // changes still unaccepted. They run for both kinds of transfer, also when the interrupt path
  // has left coordinator_ out of the list.
  userStream_.acceptChanges(status);
  kernelStream_.acceptChanges(status);
  coordinator_.acceptRuntimeBufferStreamKernelModePrimitiveID(status, 0);
  coordinator_.acceptSampleAggregateSizeInBytes(status, 0);
  coordinator_.acceptThresholdInSampleAggregates(status, 0);
  coordinator_.acceptPageLockedBufferSizeInSampleAggregates(status, 0);
  coordinator_.acceptTotalSampleAggregatesToTransfer(status, 0);
  coordinator_.acceptPageLockedBufferSizeInSampleAggregates(status, 0);
  coordinator_.acceptBufferCoordinatorToUse(status, 0);
  coordinator_.acceptDeviceGUID(status, 0);
  coordinator_.acceptIsContinuous(status, 0);
  coordinator_.acceptRuntimeDMATapPrimitiveID(status, 0);
  coordinator_.acceptSampleAggregateSizeInBytes(status, 0);
  coordinator_.acceptIsOverTransferInPageLockedBufferAllowed(status, 0);
  coordinator_.acceptObserveSampleAggregatesTransferredEvents(status, 0);
  coordinator_.acceptObserveTransferCompleteEvents(status, 0);
  coordinator_.acceptObserveErrorEvents(status, 0);
}

u32 tAIRuntimeManager::readRaw(u8* buffer, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (!runtime_ || !changeList_) {
    raiseAtLine(status, kStatusNoRuntime, kSource, 361);
    return 0;
  }
  // Settings noted since the last read reach the runtime here, before the start. Emptying the list
  // keeps them from being applied a second time by the next read.
  runtime_->apply(*changeList_, status);
  changeList_->clear(status);
  replaceReservationConflict(status, kSource, 377);
  // Data from a remote host is read through the network proxy, that of a local one directly from
  // the user mode stream.
  const ePrimitive streamPrimitive = isRemote(status) ? kNetworkProxy : kUserModeStream;
  nQVMRL100::iPrimitiveSupervisor* supervisor = runtime_->getPrimitiveSupervisor(ids_[streamPrimitive], status);
  auto* streamSupervisor = nQVORB100::castTo<nQVMSRL100::iBufferInputStreamPrimitiveSupervisor>(supervisor);
  // A supervisor that is missing or of another kind becomes an error only if nothing failed
  // earlier, so the first cause is kept.
  if (!streamSupervisor && status.isNotFatal()) status.setCode(kStatusProxyMissing);
  nQVMSRL100::iBufferInputStream* stream = streamSupervisor ? streamSupervisor->getStream(status) : nullptr;
  // This is called on a fatal status as well, since it puts startStage_ back to 0 and the stop
  // below goes by that value.
  startAcquisition(status);
  u32 count = 0;
  if (status.isNotFatal() && stream) {
    // The caller's buffer must hold this many bytes: 2000 samples of 2 bytes need 4000.
    nQVVXSL100::tVirtualWriter2<nQVVXSL100::tArrayWriter2<u8>, u8> writer(buffer, sampleWidth() * totalSamples_);
    count = stream->read(0, scansToRead_, 0, 0, kReadTimeout, &writer, nullptr, status);
  }
  // Callers see one read error for both stream codes. The status is cleared first, so that the new
  // code is not raised on top of the old one.
  if (status.getCode() == kStatusStreamTimeout || status.getCode() == kStatusStreamOverTransfer) {
    status.clear();
    raiseAtLine(status, kStatusReadFailed, kSource, 435);
  }
  // The stop runs after a failed start or read too, on a status of its own, so that the stages
  // already started do not stay active. Its outcome is merged in afterwards.
  nQVMDBG100::tStatus2 local;
  stopAcquisition(local);
  status.merge(local);
  // When the full number of scans has arrived, the timeout warning no longer matters and is
  // dropped; with fewer scans it stays for the caller. The test follows the merge, so it also
  // covers a warning from the stop.
  if (count == scansToRead_ && status.getCode() == kWarningReadTimeout) status.clear();
  return count;
}

void tAIRuntimeManager::startAcquisition(nQVMDBG100::tStatus2& status) {
  if (!runtime_) {
    raiseAtLine(status, kStatusNoRuntime, kSource, 942);
    return;
  }
  // Reset first, so that a start that never began stops nothing of an earlier one.
  startStage_ = 0;
  if (status.isFatal()) return;
  // The loop does not break off on an error. The stage is recorded only while the status is not
  // fatal, so startStage_ stays at the last step that succeeded: with DMA, a failure at stage 6
  // leaves it at 5.
  for (const tStep& step : kStartSteps) {
    if (step.dmaOnly && interruptTransfer_) continue;
    runtime_->control({ids_[step.primitive], step.code}, nullptr, nullptr, status);
    if (status.isNotFatal()) startStage_ = step.stage;
    // The runtime is synchronized once, after the first subsystem control and before the transfer
    // and stream controls.
    if (step.stage == 2) runtime_->synchronize(status);
  }
}

void tAIRuntimeManager::stopAcquisition(nQVMDBG100::tStatus2& status) {
  if (!runtime_) {
    raiseAtLine(status, kStatusNoRuntime, kSource, 1035);
    return;
  }
  for (const tStep& step : kStopSteps) {
    // Only stages that were reached are stopped. After a start that got to 5, the rows 10 to 6 are
    // skipped and 5, 4, 3 and 2 are run, or just 5 and 2 with interrupt transfer.
    if (step.stage > startStage_ || (step.dmaOnly && interruptTransfer_)) continue;
    // Each control has its own status, so a stop that fails does not keep the later rows from
    // being tried.
    nQVMDBG100::tStatus2 local;
    runtime_->control({ids_[step.primitive], step.code}, nullptr, nullptr, local);
    raiseIfBeats(status, local, kSource, step.line);
  }
}

void tAIRuntimeManager::sendADCControl(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_) {
    raiseAtLine(status, kStatusNotCreated, kSource, 566);
    return;
  }
  // A runtime can be held while the IDs are still unset, if open returned right after creating it;
  // no control is sent to the fill value.
  if (ids_[kADC] == 0xFFFFFFFF) {
    raiseAtLine(status, kStatusNotCreated, kSource, 556);
    return;
  }
  // The control goes to the ADC at once and does not wait in the change list as the settings do.
  runtime_->control({ids_[kADC], kADCControl}, nullptr, nullptr, status);
}
}  // namespace nQVTNR100
