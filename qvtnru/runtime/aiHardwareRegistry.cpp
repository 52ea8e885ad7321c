/*
 * Shares one hardware record per device number among its users by reference counting. An
 * acquisition looks the device up under the registry's lock and either raises the count or builds
 * the record and inserts it with a count of 1; a release lowers the count and destroys the record
 * at 0. The registry lives in a static slot, so calls made before initialisation or after teardown
 * find it not live and return without touching it. Failure to open the lock is remembered and
 * reported by each later acquisition or release that reaches the lock.
 */
#include "qvtnru/runtime/aiHardwareRegistry.h"

#include "framework/pal/iDeviceTree.h"
#include "framework/pal/sync.h"
#include "framework/pal/tDeviceNode.h"
#include "framework/pal/tVector.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/runtime/tAIHardwareHolder.h"
#include "qvtnru/runtime/tAISubsystem.h"
#include "qvtnru/support/moduleState.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/tPlatformObject.h"
#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNP100 {
using nQVMDBG100::tStatus2;

namespace {
struct tEntry {
  u32 device;
  tAIDeviceRecord* record;
  u32 count;
};

struct tRegistry {
  nQVPAL100::tVector<tEntry> entries;  // ordered by device number
  nQVPAL100::iSync* lock = nullptr;
  i32 lockStatus = 0;  // the result of opening the lock

  // A linear search; the size of the vector means that the device has no entry.
  std::size_t find(u32 device) const {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].device == device) return i;
    return entries.size();
  }
  // Inserts before the first entry whose device number is not smaller: with devices 2, 5 and 9,
  // device 7 goes to index 2. False means that the insertion failed and the caller still owns the
  // record.
  bool insert(const tEntry& e) {
    std::size_t at = 0;
    while (at < entries.size() && entries[at].device < e.device) ++at;
    return entries.insert(at, e);
  }
};

constinit nQVTNR100::tStaticSlot<tRegistry> gRegistry;

void destroyRecord(tAIDeviceRecord*& record) {
  if (!record) return;
  // The subsystem goes first because it was constructed with a reference to the holder.
  nQVTNR100::deletePlatformObject(record->subsystem);
  nQVTNR100::deletePlatformObject(record->holder);
  nQVTNR100::deletePlatformObject(record);
}

// Null means that the record itself could not be created. A later failure returns a partly filled
// record with the error in status, so the caller must judge by status and destroy what it
// received.
tAIDeviceRecord* createRecord(u32 deviceNumber, const nQVORB100::tGUID& device, tStatus2& status) {
  tAIDeviceRecord* record = nQVTNR100::newPlatformObject<tAIDeviceRecord>(status);
  if (!record) return nullptr;
  nQVPAL100::iDeviceTree* tree = nQVPAL100::iDeviceTree::getDeviceTree();
  if (!tree) {
    QVTNR_RAISE(status, nQVPAL100::kStatusDeviceNotFound);
    return record;
  }
  i32 code = 0;
  nQVPAL100::tDeviceNode* node = tree->getDeviceNode(deviceNumber, &code);
  status.setCode(code);
  if (!node) return record;
  const u32 productID = node->getAttribute(nQVPAL100::tDeviceNode::kAttributeProductID, &code);
  status.setCode(code);
  record->board = nQVTNR100::findBoard(productID, status);
  if (!record->board) return record;
  record->holder = nQVTNR100::newPlatformObject<tAIHardwareHolder>(status, node, device, status);
  // The holder is dereferenced here, so this runs only if its construction left no fatal error.
  if (status.isNotFatal()) record->subsystem = nQVTNR100::newPlatformObject<tAISubsystem>(status, record->board, *record->holder, status);
  return record;
}

bool lock(tRegistry& r, tStatus2& status) {
  if (!r.lock) {
    // Without a lock the caller gets the remembered error, or -50004 if no negative code was
    // stored.
    status.setCode(r.lockStatus < 0 ? r.lockStatus : -50004);
    return false;
  }
  i32 code = 0;
  r.lock->acquire(&code);
  status.setCode(code);
  // Zero and positive codes count as acquired; the caller must then release the lock on every
  // path.
  return code >= 0;
}
}  // namespace

tAIDeviceRecord* acquireAIHardware(u32 deviceNumber, const nQVORB100::tGUID& device, tStatus2& status) {
  if (status.isFatal() || !gRegistry.live()) return nullptr;
  tRegistry& r = gRegistry.get();
  if (!lock(r, status)) return nullptr;
  const std::size_t at = r.find(deviceNumber);
  if (at < r.entries.size()) {
    // The GUID plays no part here: it is used only when the first acquisition creates the record.
    ++r.entries[at].count;
    tAIDeviceRecord* record = r.entries[at].record;
    r.lock->release(nullptr);
    return record;
  }
  // Creation stays under the lock, so a second thread asking for the same device waits and then
  // shares this record instead of building another.
  tAIDeviceRecord* record = createRecord(deviceNumber, device, status);
  bool inserted = false;
  if (status.isNotFatal()) {
    inserted = r.insert({deviceNumber, record, 1});
    if (!inserted) {
      // The entries are as they were before the call: the next call starts afresh.
      r.entries.clearFailed();
      QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    }
  }
  if (status.isNotFatal()) {
    r.lock->release(nullptr);
    return record;
  }
  // Only the entry this call made is taken back out.
  if (inserted) r.entries.erase(r.find(deviceNumber));
  // The failed record is in no entry at this point, so nobody else can hold it.
  destroyRecord(record);
  r.lock->release(nullptr);
  return nullptr;
}

void releaseAIHardware(u32 deviceNumber, tStatus2& status) {
  // A fatal incoming status also returns here, with the count unchanged.
  if (status.isFatal() || !gRegistry.live()) return;
  tRegistry& r = gRegistry.get();
  if (!lock(r, status)) return;
  const std::size_t at = r.find(deviceNumber);
  // The count is lowered only if the device was found: 2 becomes 1 and the record stays, 1 becomes
  // 0 and it is destroyed.
  if (at < r.entries.size() && --r.entries[at].count == 0) {
    tAIDeviceRecord* record = r.entries[at].record;
    destroyRecord(record);
    r.entries.erase(at);
  }
  r.lock->release(nullptr);
}

void initializeAIHardwareRegistry() {
  tRegistry& r = gRegistry.construct();
  i32& moduleStatus = nQVTNR100::moduleStatusWord();
  // An earlier module failure is kept as the lock's result, and no lock is opened.
  if (moduleStatus < 0) {
    r.lockStatus = moduleStatus;
    return;
  }
  r.lock = nQVPAL100::syncOpen(nQVPAL100::iSync::tParam{}, &moduleStatus);
  if (!r.lock) r.lockStatus = moduleStatus < 0 ? moduleStatus : -50004;
}

void tearDownAIHardwareRegistry() {
  if (!gRegistry.live()) return;
  tRegistry& r = gRegistry.get();
  if (r.lock) nQVPAL100::syncClose(r.lock, nullptr);
  r.lock = nullptr;
  // The entries hold plain pointers, so the records must be destroyed here, whatever their counts,
  // before the slot destroys the vector.
  for (tEntry& e : r.entries) destroyRecord(e.record);
  gRegistry.destroy();
}

u32 aiHardwareReferenceCount(u32 deviceNumber) {
  if (!gRegistry.live()) return 0;
  tRegistry& r = gRegistry.get();
  nQVPAL100::tSyncGuard guard(r.lock);
  const std::size_t at = r.find(deviceNumber);
  // An unknown device gives 0, as does a registry that is not live.
  return at < r.entries.size() ? r.entries[at].count : 0;
}

u32 aiHardwareRecordCount() {
  if (!gRegistry.live()) return 0;
  tRegistry& r = gRegistry.get();
  nQVPAL100::tSyncGuard guard(r.lock);
  return static_cast<u32>(r.entries.size());
}
}  // namespace nQVTNP100
