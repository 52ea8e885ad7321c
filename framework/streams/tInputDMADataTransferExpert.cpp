/*
 * Turns acquisition parameters into four linked primitive records: a DMA tap, a transfer
 * coordinator, a kernel-mode stream and a user-mode stream. After initialize has supplied the
 * settings manager and the setters have stored the parameters, prepareTransfer chooses the buffer
 * size, fills and publishes the records and readies the terminal. The control operation methods
 * then queue codes 1 to 4 for commit, start, stop and uncommit. A flag set on publishing gates
 * those methods, getTerminals and releaseTransfer. Primitive IDs outlive a release, so a later
 * preparation uses the same ones.
 */
#include "framework/streams/tInputDMADataTransferExpert.h"

#include <cstdio>

#include "framework/orb/tClass.h"
#include "framework/streams/getDefaultContinuousBufferSize.h"
#include "framework/streams/publishStreamRecords.h"
#include "framework/streams/tStreamFlavorFactory.h"

namespace nQVLMSDX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr i32 kStatusNoManager = -50004;
constexpr i32 kStatusTooLarge = -50175;
// The smallest buffer, and the continuous buffer for an unknown rate, in samples per channel.
constexpr u64 kSmallestBuffer = 34;
constexpr u64 kBufferForUnknownRate = 10000;
// The streams are fed by the coordinator, through the dispatcher named after the device.
constexpr u32 kCoordinatorAccessor = 3;
constexpr u32 kBufferCoordinator = 5;

void raise(tStatus2& status, i32 code) {
  status._allocateImplementationObject(code, "qvlmsu", "framework/streams/tInputDMADataTransferExpert", 0);
}
}  // namespace

tInputDMADataTransferExpert::~tInputDMADataTransferExpert() {
  tStatus2 dropped;
  nQVMSEL200::tStreamFlavorFactory::destroyStreamFlavor(flavor_, dropped);
  if (!manager_) return;
  for (u32 id : ids_)
    if (id != 0xFFFFFFFF) {
      // A fresh status for each ID, so one failed release does not keep the next from being tried.
      tStatus2 local;
      manager_->releaseHandle(id, local);
    }
}

void tInputDMADataTransferExpert::initialize(nQVORB100::tObject* owner, tStatus2& status) {
  if (status.isFatal()) return;
  // An owner of another class leaves no manager, and prepareTransfer then gives -50004.
  manager_ = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);
  if (!manager_) status.setCode(nQVORB100::kStatusWrongClass);
}

// These setters only store, and only while the status is not fatal. Values are not judged here;
// the limits are checked in prepareTransfer, once all of them are known.
#define QV_DMA_SETTER(name, type, member)                                      \
  void tInputDMADataTransferExpert::name(type value, tStatus2& status) {       \
    if (status.isNotFatal()) member = value;                                   \
  }
QV_DMA_SETTER(setTransferRequestFlag, u32, requestFlag_)
QV_DMA_SETTER(setDevice, const nQVORB100::tGUID&, device_)
QV_DMA_SETTER(setScanSizeInBytes, u32, scanBytes_)
QV_DMA_SETTER(setContinuous, u32, continuous_)
QV_DMA_SETTER(setPretriggerSamples, u64, pretrigger_)
QV_DMA_SETTER(setSamplesPerChannel, u64, samplesPerChannel_)
QV_DMA_SETTER(setTransferCondition, u32, condition_)
QV_DMA_SETTER(setBufferReadKind, const u32&, readKind_)
QV_DMA_SETTER(setTransferBlockSize, u32, blockSize_)
QV_DMA_SETTER(setTransferBlockSizeUsed, u32, blockSizeUsed_)
QV_DMA_SETTER(setOverwriteAllowed, u32, overwrite_)
QV_DMA_SETTER(setEngineMode, u32, engineMode_)
#undef QV_DMA_SETTER

void tInputDMADataTransferExpert::setSampleRate(f64 rate, tStatus2& status) {
  if (status.isFatal()) return;
  rate_ = rate;
  // The separate flag tells a rate that was given, even 0, from none at all.
  rateSet_ = true;
}

void tInputDMADataTransferExpert::setRequestedBufferSize(u64 samples, tStatus2& status) {
  if (status.isFatal()) return;
  requestedBuffer_ = samples;
  // With the flag, a requested size of 0 still counts as a request.
  bufferRequested_ = true;
}

void tInputDMADataTransferExpert::setConfiguration(const nQVLMSDR100::tDMAConfigParamBlock& block, tStatus2& status) {
  if (status.isFatal()) return;
  configuration_ = block;
  if (configuration_.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
}

void tInputDMADataTransferExpert::setDMAReadBehavior(u32 behavior, tStatus2& status) {
  // Goes straight into the user-mode record and has no member here, so prepareTransfer does not
  // set it again.
  user_.setBehavior(behavior, status);
}

void tInputDMADataTransferExpert::setDMASleepTime(u32 milliseconds, tStatus2& status) {
  user_.setSleepTime(milliseconds, status);
}

// A requested size is returned as it stands, even below the smallest buffer. Otherwise a finite 10
// samples become 34 and a finite 5000 stay 5000, while a continuous acquisition of 1000 samples
// with no rate gets 10000.
u64 tInputDMADataTransferExpert::chooseBufferSize() const {
  if (bufferRequested_) return requestedBuffer_;
  u64 size = samplesPerChannel_;
  if (continuous_) {
    // A local status, so that trouble in choosing a default for the rate does not fail the
    // preparation.
    tStatus2 local;
    const u64 byRate = rateSet_ ? nQVMSEL200::getDefaultContinuousBufferSize(rate_, local) : kBufferForUnknownRate;
    // The rate can only enlarge the buffer, never take it below the samples per channel.
    if (byRate > size) size = byRate;
  }
  return size < kSmallestBuffer ? kSmallestBuffer : size;
}

void tInputDMADataTransferExpert::allocateIDs(tStatus2& status) {
  // Only IDs still missing are fetched. A repeated preparation keeps its IDs, and one that failed
  // half way goes on with those it already got.
  for (u32& id : ids_)
    if (id == 0xFFFFFFFF && status.isNotFatal()) id = manager_->newHandle(status);
  dmaTap_.setRuntimePrimitiveID(ids_[kDMATap], status);
  coordinator_.setRuntimePrimitiveID(ids_[kCoordinator], status);
  user_.setRuntimePrimitiveID(ids_[kUserStream], status);
  kernel_.setRuntimePrimitiveID(ids_[kKernelStream], status);
}

void tInputDMADataTransferExpert::prepareTransfer(tStatus2& status) {
  if (status.isFatal()) return;
  if (!manager_) {
    raise(status, kStatusNoManager);
    return;
  }
  const u64 buffer = chooseBufferSize();
  // A continuous transfer has no end, so its total is 0, which the coordinator does not look at in
  // that mode.
  const u64 total = continuous_ ? 0 : samplesPerChannel_;
  // The records hold 32-bit counts, and the casts below would silently cut larger ones: 0xFFFFFFFF
  // passes, 0x100000000 gives -50175. This comes before any ID is taken.
  if (buffer > 0xFFFFFFFFu || total > 0xFFFFFFFFu || pretrigger_ > 0xFFFFFFFFu) {
    raise(status, kStatusTooLarge);
    return;
  }
  allocateIDs(status);
  // Made at the first preparation and used again by later ones; the destructor gives it up.
  if (!flavor_) flavor_ = nQVMSEL200::tStreamFlavorFactory::createBufferInputStreamFlavor(status);
  if (status.isFatal()) return;
  bufferSize_ = static_cast<u32>(buffer);

  // The name takes 49 characters, 13 of prefix and 36 of GUID, and so fits with its terminator.
  // Both stream records get the same text.
  char dispatcher[64];
  const nQVORB100::tGUID& g = device_;
  std::snprintf(dispatcher, sizeof(dispatcher), "nQVLMSDX100::%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                g.data1, g.data2, g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5],
                g.data4[6], g.data4[7]);
  dmaTap_.setDeviceGUID(device_, status);
  dmaTap_.setConfigParamBlock(configuration_, status);

  // The coordinator looks up both IDs at its commit, so they must be the ones the tap and
  // kernel-mode records are published under.
  coordinator_.setRuntimeBufferStreamKernelModePrimitiveID(ids_[kKernelStream], status);
  coordinator_.setRuntimeDMATapPrimitiveID(ids_[kDMATap], status);
  // One scan is one aggregate here and in the user-mode record, which is why samples per channel
  // can be passed on as aggregate counts without conversion.
  coordinator_.setSampleAggregateSizeInBytes(scanBytes_, status);
  // A block size counts only when its use was switched on; otherwise the threshold is 0.
  coordinator_.setThresholdInSampleAggregates(blockSizeUsed_ ? blockSize_ : 0, status);
  // The staging buffer gets as many aggregates as the stream's main buffer: 10000 scans of 4 bytes
  // take 40000 bytes.
  coordinator_.setPageLockedBufferSizeInSampleAggregates(bufferSize_, status);
  coordinator_.setTotalSampleAggregatesToTransfer(static_cast<u32>(total), status);
  coordinator_.setDeviceGUID(device_, status);
  coordinator_.setIsContinuous(continuous_, status);
  // The same flag also allows overwriting in the user-mode main buffer below. Without it, a finite
  // transfer past its total is refused by the coordinator.
  coordinator_.setIsOverTransferInPageLockedBufferAllowed(overwrite_, status);
  coordinator_.setObserveErrorEvents(1, status);
  coordinator_.setObservePauseEvents(1, status);
  coordinator_.setBufferCoordinatorToUse(kBufferCoordinator, status);

  user_.setKernelPrimitiveID(ids_[kKernelStream], status);
  user_.setMainBufferSizeInSampleAggregates(bufferSize_, status);
  user_.setMirrorBufferSizeInSampleAggregates(0, status);
  user_.setSampleAggregateSizeInBytes(scanBytes_, status);
  user_.setAccessorDeployment(kCoordinatorAccessor, status);
  user_.setBufferUpdaterDispatcherName(dispatcher, status);
  user_.setIsContinuous(continuous_, status);
  user_.setIsOverwritingInMainBufferAllowed(overwrite_, status);
  // Pretrigger samples apply to finite acquisitions only and are dropped for continuous ones.
  user_.setPreReferenceTriggerSampleAggregates(continuous_ ? 0 : static_cast<u32>(pretrigger_), status);
  user_.setTotalSampleAggregatesToAcquire(static_cast<u32>(total), status);
  // When no rate was given for this preparation, the record's rate is left alone.
  if (rateSet_) user_.setSampleAggregatesPerSecond(rate_, status);
  kernel_.setAccessorDeployment(kCoordinatorAccessor, status);
  kernel_.setBufferUpdaterDispatcherName(dispatcher, status);

  const nQVMRL100::tEnvironmentID user(kUserMode, 0, status);
  const nQVMRL100::tEnvironmentID kernel(kKernelMode, 0, status);
  const u32 links = user_.requiresModifiedLinks();
  // Only the user-mode stream goes to the user environment. The flag passed along tells whether an
  // earlier preparation has already published these records.
  publishStreamRecords(*manager_, {{user_, user}, {kernel_, kernel}, {dmaTap_, kernel}, {coordinator_, kernel}},
                       published_, links, status);
  // On failure the rate and the requested size stay set, so the preparation can be tried again
  // without giving them anew.
  if (status.isFatal()) return;
  published_ = true;
  // The rate and the requested size count for this preparation only.
  rateSet_ = false;
  bufferRequested_ = false;
  user_.acceptChanges(status);
  kernel_.acceptChanges(status);
  // The terminal is filled only after publishing, so it refers to a stream the manager already
  // has.
  terminal_.setEnvironment(user);
  terminal_.setRawDataWidth(scanBytes_);
  terminal_.setPrimitiveID(ids_[kUserStream]);
  if (auto* flavor = nQVORB100::castTo<nQVMSEL200::iBufferInputStreamFlavor>(flavor_))
    flavor->setBufferReadKind(readKind_, status);
  terminal_.setStreamFlavor(flavor_);
}

// Counted in samples per channel, as chosen by the last preparation that got past the limits and
// the allocation.
u32 tInputDMADataTransferExpert::getBufferSize(tStatus2& status) { return status.isFatal() ? 0 : bufferSize_; }
// Parameter A is the tap's primitive ID and parameter B, below, the coordinator's; a fatal status
// gives 0xFFFFFFFF for either.
u32 tInputDMADataTransferExpert::getTapParameterA(tStatus2& status) {
  return status.isFatal() ? 0xFFFFFFFF : ids_[kDMATap];
}
u32 tInputDMADataTransferExpert::getTapParameterB(tStatus2& status) {
  return status.isFatal() ? 0xFFFFFFFF : ids_[kCoordinator];
}
u32 tInputDMADataTransferExpert::getStreamPrimitiveID(tStatus2& status) {
  return status.isFatal() ? 0xFFFFFFFF : ids_[kUserStream];
}

void tInputDMADataTransferExpert::releaseTransfer(tStatus2& status) {
  if (status.isFatal() || !published_) return;
  const nQVMRL100::tEnvironmentID user(kUserMode, 0, status);
  const nQVMRL100::tEnvironmentID kernel(kKernelMode, 0, status);
  // Records are removed in the reverse of the order they were published in, each from the
  // environment it was published to.
  manager_->removeSettings(ids_[kCoordinator], kernel, status);
  manager_->removeSettings(ids_[kDMATap], kernel, status);
  manager_->removeSettings(ids_[kKernelStream], kernel, status);
  manager_->removeSettings(ids_[kUserStream], user, status);
  // If a removal fails the flag stays set, so the release can be called again.
  if (status.isNotFatal()) published_ = false;
}

// Queues one code for three primitives in the order given, and nothing before publishing. The
// kernel-mode stream is in none of the orders used below.
void tInputDMADataTransferExpert::addControls(const ePrimitive (&order)[3], u32 code,
                                              nQVMEL200::tControlOperationCollector& collector, tStatus2& status) {
  if (!published_) return;
  for (ePrimitive p : order)
    if (status.isNotFatal()) collector.add({ids_[p], code}, status);
}

void tInputDMADataTransferExpert::addCommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                                             tStatus2& status) {
  addControls({kDMATap, kCoordinator, kUserStream}, 1, collector, status);
}
void tInputDMADataTransferExpert::addStartControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                                            tStatus2& status) {
  // The receiving side starts first: the coordinator refuses blocks until it runs, so the tap must
  // come last.
  addControls({kUserStream, kCoordinator, kDMATap}, 2, collector, status);
}
void tInputDMADataTransferExpert::addStopControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                                           tStatus2& status) {
  // The source stops first, so no block reaches a coordinator that has already stopped.
  addControls({kDMATap, kCoordinator, kUserStream}, 3, collector, status);
}
void tInputDMADataTransferExpert::addUncommitControlOperations(nQVMEL200::tControlOperationCollector& collector,
                                                               tStatus2& status) {
  // Releases in the reverse of the commit order.
  addControls({kUserStream, kCoordinator, kDMATap}, 4, collector, status);
}

void tInputDMADataTransferExpert::getTerminals(nQVMSEL200::tTerminalCollector& collector, u32& provided,
                                               tStatus2& status) {
  // With nothing published, provided keeps the value the caller gave it.
  if (status.isFatal() || !published_) return;
  const nQVMSEL200::tTerminal* terminal = &terminal_;
  collector.add(terminal, status);
  provided = 1;
}
}  // namespace nQVLMSDX100
