/*
 * Drives a device's caldacs through three bag primitives, one for AI and one for each of the two
 * AO channels, all held in one runtime. open adds the bags, reserves and commits the runtime and
 * starts them; selectCaldac then picks the stream of the bag that holds a caldac and write sends
 * values down it, while the code methods send a control code to one or more bags. started_ guards
 * write and the code methods: before a successful open and after close they raise
 * kStatusNoRuntime.
 */
#include "qvtnru/calibration/tSerialDACRuntimeManager.h"

#include "framework/mrl/runtimeStatus.h"
#include "qvtnru/calibration/calibrationRuntime.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"

namespace nQVTNR100 {
namespace {
const nQVPAL100::tString& aiBag() { return primitiveKindName(kKindAICalDacs); }
const nQVPAL100::tString& ao0Bag() { return primitiveKindName(kKindAOChan0CalDacs); }
const nQVPAL100::tString& ao1Bag() { return primitiveKindName(kKindAOChan1CalDacs); }

// Runs one step on a fresh status and merges the outcome into the caller's, so that a step of
// close still runs after an earlier one has failed.
template <class F>
void onOwnStatus(nQVMDBG100::tStatus2& status, F&& step) {
  nQVMDBG100::tStatus2 local;
  step(local);
  status.merge(local);
}
}  // namespace

// helper_ takes runtime_ and changeList_, so both must stay declared ahead of it in the class. A
// null host name counts as empty, and the copy in host_ is what renewRuntime builds from later.
tSerialDACRuntimeManager::tSerialDACRuntimeManager(const char* hostName, const nQVORB100::tGUID& device,
                                                   nQVMDBG100::tStatus2& status)
    : runtime_(nQVMRL110::tRuntimeFactory::createRuntime(hostName ? hostName : "", status)),
      changeList_(nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status)),
      device_(device),
      host_(hostName ? hostName : ""),
      helper_(runtime_, changeList_, device, hostName, status) {
  if (host_.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

tSerialDACRuntimeManager::~tSerialDACRuntimeManager() {
  nQVMDBG100::tStatus2 local;
  close(local);
  nQVMDBG100::tStatus2 ignored;
  // close returns at once when there is no runtime, which can leave a change list behind; it is
  // released here.
  if (changeList_) nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, ignored);
  if (runtime_) nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, ignored);
}

// Numbers 20 to 33 belong to AI, 34 to 45 to AO channel 0, and 46 upwards to AO channel 1 with no
// upper limit: 33 gives the AI bag, 36 that of channel 0, 47 that of channel 1.
const char* tSerialDACRuntimeManager::bagOf(i32 caldac) {
  if (caldac > 45) return ao1Bag().c_str();
  if (caldac > 33) return ao0Bag().c_str();
  if (caldac >= 20) return aiBag().c_str();
  return nullptr;
}

// What close destroyed (or the constructor could not make), made again.
void tSerialDACRuntimeManager::renewRuntime(nQVMDBG100::tStatus2& status) {
  if (!runtime_) runtime_ = nQVMRL110::tRuntimeFactory::createRuntime(host_.c_str(), status);
  if (!changeList_) changeList_ = nQVMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  helper_.useRuntime(runtime_, changeList_);
  // The old bags' streams went with them: the next selection fetches the new bag's.
  currentCaldac_ = kInitialCaldac;
  selectedBag_.clear();
  writer_ = nullptr;
}

void tSerialDACRuntimeManager::open(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!runtime_ || !changeList_) renewRuntime(status);
  for (const nQVPAL100::tString* bag : {&aiBag(), &ao0Bag(), &ao1Bag()}) helper_.addBag(bag->c_str(), status);
  if (status.isFatal() || !runtime_ || !changeList_) return;
  runtime_->apply(*changeList_, status);
  changeList_->clear(status);
  runtime_->reserve(status);
  runtime_->commit(status);
  // A reservation conflict is cleared and raised again under this class's own code, so the caller
  // gets kStatusReservedElsewhereCal in its place.
  if (status.getCode() == nQVMRL100::kStatusResourceReserved) {
    status.clear();
    QVTNR_RAISE(status, kStatusReservedElsewhereCal);
  }
  if (status.isFatal()) return;
  for (const nQVPAL100::tString* bag : {&aiBag(), &ao0Bag(), &ao1Bag()})
    runtime_->control({helper_.getBagPrimitiveID(bag->c_str()), kBagStart}, nullptr, nullptr, status);
  // Set only once all three starts have left the status non-fatal; until then write and the bag
  // codes are refused.
  if (status.isNotFatal()) started_ = 1;
}

void tSerialDACRuntimeManager::selectCaldac(i32 caldac, nQVMDBG100::tStatus2& status, u32, u32) {
  // The initial number 9 lies in no bag, so the first selection of a caldac from 20 up passes this
  // test and goes on to fetch its stream.
  if (status.isFatal() || caldac == currentCaldac_) return;
  nQVPAL100::tString bag;
  const char* name = bagOf(caldac);
  if (!name) {
    QVTNR_RAISE(status, kStatusOutOfRange);
  } else if (!bag.assign(name)) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }
  // The stream is fetched only when the bag changes: going from caldac 22 to 23 keeps the AI
  // stream, going on to 36 fetches that of AO channel 0.
  if (!(bag == selectedBag_)) {
    writer_ = helper_.getBagStream(bag.c_str(), status);
    selectedBag_ = bag;
    if (selectedBag_.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }
  currentCaldac_ = caldac;
}

void tSerialDACRuntimeManager::write(u32 value, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!started_) {
    QVTNR_RAISE(status, kStatusNoRuntime);
    return;
  }
  // The value travels with the number of the selected caldac, so selectCaldac has to come before
  // the first write.
  if (writer_) writer_->write(1, 0, &value, &currentCaldac_, status);
}

// Finds the bag's primitive by name and sends it the code without parameter blocks. It does not
// test started_ or runtime_; its callers do that first.
void tSerialDACRuntimeManager::sendToBag(const nQVPAL100::tString& bag, u32 code, nQVMDBG100::tStatus2& status) {
  runtime_->control({helper_.getBagPrimitiveID(bag.c_str()), code}, nullptr, nullptr, status);
}

void tSerialDACRuntimeManager::sendToAIBag(u32 code, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!started_) {
    QVTNR_RAISE(status, kStatusNoRuntime);
    return;
  }
  sendToBag(aiBag(), code, status);
}

void tSerialDACRuntimeManager::sendToAOBags(u32 code, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (!started_) {
    QVTNR_RAISE(status, kStatusNoRuntime);
    return;
  }
  sendToBag(ao0Bag(), code, status);
  sendToBag(ao1Bag(), code, status);
}

void tSerialDACRuntimeManager::sendCode301ToAIBag(nQVMDBG100::tStatus2& status) { sendToAIBag(kBagPreset, status); }
void tSerialDACRuntimeManager::sendCode301ToAOBags(nQVMDBG100::tStatus2& status) { sendToAOBags(kBagPreset, status); }
void tSerialDACRuntimeManager::sendCode300ToAIBag(nQVMDBG100::tStatus2& status) { sendToAIBag(kBagReload, status); }
void tSerialDACRuntimeManager::sendCode300ToAOBags(nQVMDBG100::tStatus2& status) { sendToAOBags(kBagReload, status); }

// The AI bag comes first; if its code leaves the status fatal, the AO bags are not sent theirs.
void tSerialDACRuntimeManager::sendCode301ToAllBags(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  iCaldacRuntimeManager& self = *this;
  self.sendCode301ToAIBag(status);
  self.sendCode301ToAOBags(status);
}

void tSerialDACRuntimeManager::sendCode300ToAllBags(nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  iCaldacRuntimeManager& self = *this;
  self.sendCode300ToAIBag(status);
  self.sendCode300ToAOBags(status);
}

void tSerialDACRuntimeManager::close(nQVMDBG100::tStatus2& status) {
  // A status that is already fatal on entry leaves the runtime standing. The destructor passes a
  // fresh status, so its call is not stopped by an earlier error.
  if (status.isFatal() || !runtime_) return;
  if (started_) {
    u32 state = 0;
    onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { state = runtime_->getState(local); });
    if (state != nQVMRL110::kStateNoPrimitives)
      for (const nQVPAL100::tString* bag : {&aiBag(), &ao0Bag(), &ao1Bag()})
        onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { sendToBag(*bag, kBagStop, local); });
  }
  u32 state = 0;
  onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { state = runtime_->getState(local); });
  // The state is read once, after the stops, and decides how far there is to unwind: a committed
  // runtime is uncommitted, unreserved and emptied of its bags, a reserved one skips the uncommit,
  // one not reserved only loses its bags, and in any other state it goes straight to destruction.
  const bool committed = state == nQVMRL110::kStateCommitted;
  const bool reserved = committed || state == nQVMRL110::kStateReserved || state == nQVMRL110::kStateNoPrimitives;
  if (committed) onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->uncommit(local); });
  if (reserved) onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { runtime_->unreserve(local); });
  if (reserved || state == nQVMRL110::kStateNotReserved)
    onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) { helper_.removeAll(local); });
  onOwnStatus(status,
              [&](nQVMDBG100::tStatus2& local) { nQVMRL110::tRuntimeFactory::destroyRuntime(runtime_, local); });
  onOwnStatus(status, [&](nQVMDBG100::tStatus2& local) {
    if (changeList_) nQVMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changeList_, local);
  });
  // helper_ was handed the runtime and change list destroyed above, so it has to let go of them
  // before a later open supplies new ones.
  helper_.forgetRuntime();
  started_ = 0;
  writer_ = nullptr;
}
}  // namespace nQVTNR100
