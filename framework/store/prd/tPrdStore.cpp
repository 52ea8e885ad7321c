/*
 * Finds, creates, lists and deletes rows of the objects table and gives callers tPrdObject handles
 * for them. Each method that touches the database holds its lock across the existence check and
 * the statement that depends on it, so no other thread can change the row in between. Writes go to
 * the database as they are made; saveChanges only advances a counter that getChangeCount reads.
 */
#include "framework/store/prd/tPrdStore.h"

#include <new>

#include "framework/store/prd/tPrdObject.h"

namespace nPRD {
namespace {
using tDb = tPrdDatabase;
using tGuard = std::lock_guard<std::recursive_mutex>;
}  // namespace

tPrdStore* tPrdStore::create(tPrdDatabase* db) { return new (std::nothrow) tPrdStore(db); }

u32 tPrdStore::release() {
  const u32 left = refs_.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT tPrdStore::getObjectByGUID(const nQVORB100::tGUID& guid, IprdObject** object) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  tGuard g(db_->lock());
  const HRESULT hr = db_->objectExists(guid);
  if (failed(hr)) return hr;
  *object = tPrdObject::create(db_, guid);
  return *object ? kS_OK : kE_OUTOFMEMORY;
}

HRESULT tPrdStore::getCapabilityByCLSID(IprdObject* device, const nQVORB100::tGUID& clsid, IprdObject** capability) {
  if (!device || !capability) return kE_POINTER;
  *capability = nullptr;
  nQVORB100::tGUID owner;
  // The device supplies its own GUID, so a deleted device fails here instead of looking like one
  // without the capability.
  HRESULT hr = device->getObjectGUID(&owner);
  if (failed(hr)) return hr;
  tGuard g(db_->lock());
  std::vector<nQVORB100::tGUID> found;
  // The join is needed because a relation row holds only GUIDs, while the class to match is the
  // related object's kind. For a device made by addDevice, asking for
  // kDeviceStorageCapabilityCLSID finds the capability created there; a class with no match gives
  // kS_FALSE and null.
  hr = db_->exec(
      "SELECT r.related FROM relations r JOIN objects o ON o.guid = r.related"
      " WHERE r.object = ? AND r.id = ? AND o.kind = ? ORDER BY r.rowid LIMIT 1",
      {tDb::guid(owner), tDb::integer(kRelationCapabilities), tDb::guid(clsid)},
      [&](const tDb::tRow& r) { found.push_back(r.guid(0)); });
  if (failed(hr)) return hr;
  if (found.empty()) return kS_FALSE;
  *capability = tPrdObject::create(db_, found[0]);
  return *capability ? kS_OK : kE_OUTOFMEMORY;
}

HRESULT tPrdStore::createObject(const nQVORB100::tGUID& guid, const nQVORB100::tGUID& kind, IprdObject** object) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  tGuard g(db_->lock());
  // A null GUID asks for a generated one; the caller can read it from the new object with
  // getObjectGUID.
  const nQVORB100::tGUID id = guid.isNull() ? db_->generateGUID() : guid;
  HRESULT hr = db_->objectExists(id);
  if (succeeded(hr)) return kE_INVALIDARG;
  // Only kE_NOTFOUND lets the insert go ahead: an existing GUID is refused above, and a database
  // error is passed on.
  if (hr != kE_NOTFOUND) return hr;
  hr = db_->exec("INSERT INTO objects VALUES (?, ?)", {tDb::guid(id), tDb::guid(kind)});
  if (failed(hr)) return hr;
  *object = tPrdObject::create(db_, id);
  return *object ? kS_OK : kE_OUTOFMEMORY;
}

HRESULT tPrdStore::deleteObject(const nQVORB100::tGUID& guid) {
  tGuard g(db_->lock());
  // A DELETE that matches no row still succeeds in SQLite, so this check is what reports an
  // unknown GUID.
  const HRESULT hr = db_->objectExists(guid);
  if (failed(hr)) return hr;
  return db_->exec("DELETE FROM objects WHERE guid = ?", {tDb::guid(guid)});
}

HRESULT tPrdStore::listObjectsOfKind(const nQVORB100::tGUID& kind, u32 capacity, IprdObject** array, u32* count) {
  if (!count || (capacity && !array)) return kE_POINTER;
  tGuard g(db_->lock());
  std::vector<nQVORB100::tGUID> guids;
  const HRESULT hr = db_->exec("SELECT guid FROM objects WHERE kind = ? ORDER BY rowid", {tDb::guid(kind)},
                               [&](const tDb::tRow& r) { guids.push_back(r.guid(0)); });
  if (failed(hr)) return hr;
  return tPrdObject::handOut(db_, guids, capacity, array, count);
}

HRESULT tPrdStore::saveChanges(u32 flags, IprdStorage** saved) {
  if (flags != 0) return kE_INVALIDARG;
  if (saved) *saved = nullptr;
  tGuard g(db_->lock());
  const HRESULT hr = db_->exec("UPDATE counters SET value = value + 1 WHERE name = 'changes'", {});
  if (failed(hr)) return hr;
  if (saved) {
    // The caller gets this same store back, not a copy, and must release the added reference.
    addRef();
    *saved = this;
  }
  return kS_OK;
}

HRESULT tPrdStore::getChangeCount(u32* count) {
  if (!count) return kE_POINTER;
  tGuard g(db_->lock());
  return db_->exec("SELECT value FROM counters WHERE name = 'changes'", {},
                   [&](const tDb::tRow& r) { *count = static_cast<u32>(r.integer(0)); });
}
}  // namespace nPRD
