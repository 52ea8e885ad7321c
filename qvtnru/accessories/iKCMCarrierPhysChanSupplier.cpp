/*
 * Records the physical channels of a carrier's modules in a cache keyed by module GUID. Each
 * addModuleChannels walks its model's slot ranges through a tKCMCarrierSlots, which resolves a
 * slot to a GUID and a store object; getChannelObjects lists the channel objects related to it,
 * and getModuleChannelInfos turns them into records. The models differ in their slot ranges, and
 * one of them also pairs stacked modules with the slots below. One status runs through all steps:
 * after a fatal error the slot loops may go on, but nothing more is cached.
 */
#include "qvtnru/accessories/iKCMCarrierPhysChanSupplier.h"

#include <vector>

#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr i32 kAO0UsageTypes[] = {1100010322, 1100010134};
constexpr i32 kCtr0UsageTypes[] = {1400010179, 1400010256, 1400010359, 1400010267, 1400010289, 1400010125,
                                   1400010360, 1400010361, 1400010362, 1400010363, 1500010062, 1500010064,
                                   1500010063, 1500010269, 1500010119, 1500010268};

void raiseMemoryFull(nQVMDBG100::tStatus2& status) {
  // An error already in the status is kept, so the first cause is the one reported.
  if (status.isNotFatal()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

// The one channel an AIFT41 offers in an output or counter slot, made from its first channel object;
// none when the module has no channel object.
void syntheticChannel(const nPRD::IprdObjectEZPtr& module, const char16_t* name,
                      nQVMHWCF100::tPhysicalChannelInfoList& out, nQVMDBG100::tStatus2& status) {
  tStoreObjectList objects;
  getChannelObjects(module, nQVMHWCF100::kKindKCMChannel, objects, status);
  if (status.isFatal() || objects.empty()) return;
  // The first channel object serves as a template; its name, usage types and GUID are replaced
  // below before the record is stored.
  nQVMHWCF100::tPhysicalChannelInfo channel(objects[0], status);
  if (status.isFatal()) return;
  // The first letter of the name picks the usage types: "ao0" gets the two output types, "ctr0"
  // the sixteen counter types.
  const bool output = name[0] == u'a';
  const i32* first = output ? kAO0UsageTypes : kCtr0UsageTypes;
  const std::size_t count = output ? std::size(kAO0UsageTypes) : std::size(kCtr0UsageTypes);
  nQVMHWCF100::tValueList types;
  types.assign(first, first + count);
  channel.setPRDPhysicalChannel(nQVORB100::tGUID{});
  // The list reports a failed assign through its mark, not an exception, so the mark is tested
  // before the types are used.
  if (types.failed() || !channel.setName(name) || !channel.setUsageTypes(types) ||
      !nQVMHWCF100::appendCopy(out, channel) || out.failed())
    raiseMemoryFull(status);
}
}  // namespace

void tKCMModuleChannelCache::insert(const nQVORB100::tGUID& module, const tList& channels) {
  try {
    map_.reserve(map_.size() + 1);
    // try_emplace leaves an existing entry untouched and reports added as false, so the check
    // below concerns new copies only.
    auto [at, added] = map_.try_emplace(module, channels);
    // A copy that lost a value is not kept: a later request builds the module's entry again.
    if (added && (nQVMHWCF100::anyFailed(at->second) || at->second.size() != channels.size())) {
      map_.erase(at);
      failed_ = true;
    }
  } catch (...) {
    failed_ = true;
  }
}

const tKCMModuleChannelCache::tList* tKCMModuleChannelCache::find(const nQVORB100::tGUID& module) const {
  const auto at = map_.find(module);
  return at == map_.end() ? nullptr : &at->second;
}

void getChannelObjects(const nPRD::IprdObjectEZPtr& object, const nQVORB100::tGUID& kind, tStoreObjectList& out,
                       nQVMDBG100::tStatus2& status) {
  // A missing object is an error here, unlike an object without related objects, which gives an
  // empty list.
  if (!object) {
    if (status.isNotFatal()) QVTNR_RAISE(status, kStatusStoreObjectMissing);
    return;
  }
  if (status.isFatal()) return;
  out.clear();
  u32 count = 0;
  // The first call passes no array and only asks for the count; the second call fills an array of
  // that size.
  if (!storeCall(object->listRelatedObjects(nQVMHWCF100::kRelationModuleObjects, 0, nullptr, &count), status) ||
      count == 0)
    return;
  std::vector<nPRD::IprdObject*, nQVPAL100::tAllocator<nPRD::IprdObject*>> array;
  try {
    // Null entries let the loop below skip places the store did not fill.
    array.assign(count, nullptr);
  } catch (...) {
    return raiseMemoryFull(status);
  }
  u32 returned = 0;
  const nPRD::HRESULT hr = object->listRelatedObjects(nQVMHWCF100::kRelationModuleObjects, count, array.data(), &returned);
  // The store may answer more than it handed out: walk only the array.
  const u32 walked = nPRD::succeeded(hr) && returned < count ? returned : count;
  if (storeCall(hr, status)) out.reserve(walked);
  // The loop does not stop on a fatal status: the remaining pointers must still pass to a smart
  // pointer, and only the kind test is skipped.
  for (u32 i = 0; i < walked; ++i) {
    nPRD::IprdObjectEZPtr item = nPRD::IprdObjectEZPtr::adopt(array[i]);
    if (item && status.isNotFatal() && isOfKind(item, kind, 0xFFFFFFFF, status)) out.push_back(item);
  }
  if (out.failed()) raiseMemoryFull(status);
}

void getModuleChannelInfos(const nPRD::IprdObjectEZPtr& module, nQVMHWCF100::tPhysicalChannelInfoList& out,
                           nQVMDBG100::tStatus2& status) {
  tStoreObjectList objects;
  getChannelObjects(module, nQVMHWCF100::kKindKCMChannel, objects, status);
  if (status.isFatal()) return;
  out.clear();
  out.reserve(objects.size());
  for (const nPRD::IprdObjectEZPtr& object : objects) {
    nQVMHWCF100::tPhysicalChannelInfo channel(object, status);
    // Leaves out with the records made so far, so a caller must check the status before using the
    // list.
    if (status.isFatal()) return;
    if (!nQVMHWCF100::appendCopy(out, channel)) return raiseMemoryFull(status);
  }
  if (out.failed()) raiseMemoryFull(status);
}

tKCMCarrierSlots::tKCMCarrierSlots(nQVMHWCF100::tMHWConfiguration& configuration, const nQVORB100::tGUID& guid,
                                   tKCMModuleChannelCache& cache, nQVMDBG100::tStatus2& s)
    : config(configuration), carrier(guid), status(s), cache_(cache) {
  kcm = config.getKCMConfiguration(status);
  store = config.getStorage(status);
}

bool tKCMCarrierSlots::module(u32 slot, nQVORB100::tGUID& guid, nPRD::IprdObjectEZPtr& object) {
  // kcm can be null after construction; this test lets callers of module() rely on it once the
  // result is true.
  if (status.isFatal() || !kcm) return false;
  guid = kcm->getKCMModuleGUID(carrier, slot, status);
  object = storeObject(store.get(), guid, status);
  // The guid and object are filled in even when the result is false, so they count only after
  // true.
  return isModule(object, status) && status.isNotFatal();
}

void tKCMCarrierSlots::insert(const nQVORB100::tGUID& module, const nQVMHWCF100::tPhysicalChannelInfoList& channels) {
  if (status.isFatal()) return;
  cache_.insert(module, channels);
  if (cache_.failed()) {
    // The mark is cleared once it has become a status error; left set, it would make the next
    // insert into this cache fail too.
    cache_.clearFailed();
    raiseMemoryFull(status);
  }
}

void tKCMCarrierSlots::addEntry(const nQVORB100::tGUID& module, const nPRD::IprdObjectEZPtr& channelsOf) {
  nQVMHWCF100::tPhysicalChannelInfoList channels;
  // A failure here may leave a partial list, which insert then refuses because the status is
  // fatal. A module without channel objects gets an entry with an empty list.
  getModuleChannelInfos(channelsOf, channels, status);
  insert(module, channels);
}

void tKCMCarrierSlots::addEmptyEntry(const nQVORB100::tGUID& module) { insert(module, {}); }

void tKCMCarrierSlots::addOwnEntries(u32 first, u32 last) {
  for (u32 u = first; u <= last; ++u) {
    nQVORB100::tGUID guid;
    nPRD::IprdObjectEZPtr object;
    if (module(u, guid, object)) addEntry(guid, object);
  }
}

void tKCMCarrierSlots::addOutputSlots(u32 first, u32 last, const char16_t* synthetic) {
  for (u32 u = first; u <= last; ++u) {
    nQVORB100::tGUID guid;
    nPRD::IprdObjectEZPtr object;
    if (!module(u, guid, object)) continue;
    // Only an AIFT41 gets the synthetic channel in these slots; other modules are entered with
    // their own channels.
    if (storeU32(object, nQVMHWCF100::kPropertyProductNumber, status) != kModuleAIFT41) {
      addEntry(guid, object);
      continue;
    }
    nQVMHWCF100::tPhysicalChannelInfoList channels;
    syntheticChannel(object, synthetic, channels, status);
    insert(guid, channels);
  }
}

void tKS5645PhysChanSupplier::addModuleChannels(nQVMHWCF100::tMHWConfiguration& config,
                                                const nQVORB100::tGUID& carrier, tKCMModuleChannelCache& cache,
                                                nQVMDBG100::tStatus2& status) {
  tKCMCarrierSlots slots(config, carrier, cache, status);
  // Indexed by lower slot: a stacked module in slot 11 marks index 3. Slots 8 to 15 must therefore
  // be walked before slots 0 to 7, which read the marks.
  bool marked[8] = {};
  nQVMHWCF100::tDeviceConfiguration* devices = config.getDeviceConfiguration(status);
  for (u32 u = 8; u <= 15 && devices; ++u) {
    nQVORB100::tGUID upper;
    nPRD::IprdObjectEZPtr object;
    if (!slots.module(u, upper, object)) continue;
    // module() returned true, so slots.kcm is not null here.
    const u32 capabilities = moduleCapabilities(*slots.kcm, object, status);
    if (status.isFatal()) continue;
    if ((capabilities & kStackedModule) == 0) {
      slots.addEntry(upper, object);
      continue;
    }
    marked[u - 8] = true;
    u32 upperType = 0, lowerType = 0;
    devices->getProductNumber(upper, upperType, status);
    const nQVORB100::tGUID lower = status.isFatal() ? nQVORB100::tGUID{} : slots.kcm->getKCMModuleGUID(carrier, u - 8, status);
    devices->getProductNumber(lower, lowerType, status);
    if (status.isFatal()) continue;
    // In these cases the upper module's entry takes the channels of the module below. With a
    // stacked AIFT41 in slot 10, its GUID gets the channels of slot 2, and slot 2 gets an empty
    // entry later. Other stacked modules keep their own channels.
    if (upperType == kModuleAIFT41 || isLP4X(upperType) || lowerType == kModuleFV41) {
      nPRD::IprdObjectEZPtr lowerObject = storeObject(slots.store.get(), lower, status);
      if (isModule(lowerObject, status)) slots.addEntry(upper, lowerObject);
    } else {
      slots.addEntry(upper, object);
    }
  }
  for (u32 u = 0; u <= 7; ++u) {
    nQVORB100::tGUID guid;
    nPRD::IprdObjectEZPtr object;
    if (!slots.module(u, guid, object)) continue;
    // The empty entry makes find() return an empty list for the covered module instead of null,
    // which would mean that it was never recorded.
    if (marked[u])
      slots.addEmptyEntry(guid);
    else
      slots.addEntry(guid, object);
  }
  // Slots 16 and 17 are output slots and 18 and 19 counter slots; the name passed also decides the
  // usage types.
  slots.addOutputSlots(16, 17, u"ao0");
  slots.addOutputSlots(18, 19, u"ctr0");
}

void tKS5650PhysChanSupplier::addModuleChannels(nQVMHWCF100::tMHWConfiguration& config,
                                                const nQVORB100::tGUID& carrier, tKCMModuleChannelCache& cache,
                                                nQVMDBG100::tStatus2& status) {
  tKCMCarrierSlots slots(config, carrier, cache, status);
  // No stacking is considered for this model: slots 0 to 7 give their own channels, and slots 8
  // and 9 are output slots.
  slots.addOwnEntries(0, 7);
  slots.addOutputSlots(8, 9, u"ao0");
}

void tKCM68PhysChanSupplier::addModuleChannels(nQVMHWCF100::tMHWConfiguration& config,
                                               const nQVORB100::tGUID& carrier, tKCMModuleChannelCache& cache,
                                               nQVMDBG100::tStatus2& status) {
  tKCMCarrierSlots slots(config, carrier, cache, status);
  // Four plain slots, with neither stacked modules nor a synthetic channel.
  slots.addOwnEntries(0, 3);
}
}  // namespace nQVTNX100
