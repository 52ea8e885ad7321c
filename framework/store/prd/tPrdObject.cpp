/*
 * Turns calls on an object handle into SQL statements on the objects, property and relations
 * tables, keyed by the handle's GUID. A handle keeps no row data, so two handles on one GUID see
 * each other's writes, and a handle may outlive its row. Setters therefore check objectExists
 * before writing, under the same hold of the database lock. That lock is recursive, which lets
 * these methods call one another and run inside an open transaction.
 */
#include "framework/store/prd/tPrdObject.h"

#include <cstring>
#include <new>
#include <utility>

#include "framework/store/prd/tPrdStore.h"

namespace nPRD {
namespace {
using tDb = tPrdDatabase;
using tGuard = std::lock_guard<std::recursive_mutex>;
}  // namespace

tPrdObject* tPrdObject::create(tPrdDatabase* db, const nQVORB100::tGUID& guid) {
  return new (std::nothrow) tPrdObject(db, guid);
}

// Creates at most `capacity` handles but reports the full number, so a caller can ask with
// capacity 0, size its array and ask again. With 5 GUIDs and capacity 2, two entries are filled
// and *count becomes 5. Each entry carries one reference that the caller must release.
HRESULT tPrdObject::handOut(tPrdDatabase* db, const std::vector<nQVORB100::tGUID>& guids, u32 capacity,
                            IprdObject** array, u32* count) {
  const u32 n = static_cast<u32>(guids.size());
  const u32 given = capacity < n ? capacity : n;
  for (u32 i = 0; i < given; ++i) {
    array[i] = create(db, guids[i]);
    // If the third allocation fails, entries 1 and 0 are released and set to null, so the caller
    // owns nothing; *count is left unwritten.
    if (!array[i]) {
      while (i-- > 0) std::exchange(array[i], nullptr)->release();
      return kE_OUTOFMEMORY;
    }
  }
  *count = n;
  return kS_OK;
}

u32 tPrdObject::release() {
  // fetch_sub returns the count before the subtraction, hence the extra 1. The result is kept in a
  // local because refs_ must not be read once the object is deleted.
  const u32 left = refs_.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT tPrdObject::getObjectGUID(nQVORB100::tGUID* guid) {
  if (!guid) return kE_POINTER;
  tGuard g(db_->lock());
  // The GUID is known without a query; the check makes a handle whose object was deleted answer
  // kE_NOTFOUND and leave *guid untouched.
  const HRESULT hr = db_->objectExists(guid_);
  if (succeeded(hr)) *guid = guid_;
  return hr;
}

HRESULT tPrdObject::getAssociatedObject(IprdObject** object) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  const HRESULT hr = getRelatedObject(kRelationAssociated, object);
  // Having no associated object is an ordinary answer here: kS_FALSE with *object null. Other
  // failures pass through unchanged.
  return hr == kE_NOTFOUND ? kS_FALSE : hr;
}

HRESULT tPrdObject::getStorage(IprdStorage** store) {
  if (!store) return kE_POINTER;
  *store = tPrdStore::create(db_);
  return *store ? kS_OK : kE_OUTOFMEMORY;
}

HRESULT tPrdObject::queryKind(u32 mode, const nQVORB100::tGUID& kind, u32* answer) {
  if (!answer) return kE_POINTER;
  if (mode != kQueryIsKind) return kE_INVALIDARG;
  tGuard g(db_->lock());
  bool found = false;
  nQVORB100::tGUID own;
  // exec succeeds even when no row matches, so `found` is what tells a deleted object from one of
  // another kind.
  const HRESULT hr = db_->exec("SELECT kind FROM objects WHERE guid = ?", {tDb::guid(guid_)}, [&](const tDb::tRow& r) {
    found = true;
    own = r.guid(0);
  });
  if (failed(hr)) return hr;
  if (!found) return kE_NOTFOUND;
  *answer = own == kind ? 1 : 0;
  return kS_OK;
}

HRESULT tPrdObject::getU32Property(u32 id, u32* value) {
  if (!value) return kE_POINTER;
  tGuard g(db_->lock());
  // A property row exists only while its object does: no row answers not-found either way.
  bool found = false;
  const HRESULT hr = db_->exec("SELECT value FROM u32Properties WHERE object = ? AND id = ?",
                               {tDb::guid(guid_), tDb::integer(id)}, [&](const tDb::tRow& r) {
                                 found = true;
                                 *value = static_cast<u32>(r.integer(0));
                               });
  if (failed(hr)) return hr;
  return found ? kS_OK : kE_NOTFOUND;
}

HRESULT tPrdObject::setU32Property(u32 id, u32 value) {
  tGuard g(db_->lock());
  const HRESULT hr = db_->objectExists(guid_);
  if (failed(hr)) return hr;
  // The value is widened to 64 bits without a sign, so 4294967295 is stored as that number and
  // getU32Property's cast gives it back.
  return db_->exec("INSERT OR REPLACE INTO u32Properties VALUES (?, ?, ?)",
                   {tDb::guid(guid_), tDb::integer(id), tDb::integer(value)});
}

HRESULT tPrdObject::getTextProperty(u32 id, u32 capacity, char16_t* buffer, u32* length) {
  if (!length || (capacity && !buffer)) return kE_POINTER;
  tGuard g(db_->lock());
  // As for 32-bit properties, no row answers not-found.
  bool found = false;
  std::u16string text;
  const HRESULT hr = db_->exec("SELECT value FROM textProperties WHERE object = ? AND id = ?",
                               {tDb::guid(guid_), tDb::integer(id)}, [&](const tDb::tRow& r) {
                                 found = true;
                                 text = r.text(0);
                               });
  if (failed(hr)) return hr;
  if (!found) return kE_NOTFOUND;
  *length = static_cast<u32>(text.size());
  if (capacity == 0) return kS_OK;
  // *length leaves out the terminator, but the buffer must hold it. For "abc", *length is 3:
  // capacity 0 returns just the length, 3 fails with kE_BUFFERTOOSMALL, and 4 succeeds. Nothing is
  // written to the buffer unless the whole text fits.
  if (text.size() + 1 > capacity) return kE_BUFFERTOOSMALL;
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return kS_OK;
}

HRESULT tPrdObject::setTextProperty(u32 id, const char16_t* text) {
  if (!text) return kE_POINTER;
  tGuard g(db_->lock());
  const HRESULT hr = db_->objectExists(guid_);
  if (failed(hr)) return hr;
  return db_->exec("INSERT OR REPLACE INTO textProperties VALUES (?, ?, ?)",
                   {tDb::guid(guid_), tDb::integer(id), tDb::text(text)});
}

HRESULT tPrdObject::getRelatedObject(u32 id, IprdObject** object) {
  if (!object) return kE_POINTER;
  *object = nullptr;
  IprdObject* first = nullptr;
  u32 count = 0;
  // Capacity 1 creates a handle for the first relation alone; count may be larger, and the rest
  // are ignored.
  const HRESULT hr = listRelatedObjects(id, 1, &first, &count);
  if (failed(hr)) return hr;
  if (count == 0) return kE_NOTFOUND;
  *object = first;
  return kS_OK;
}

// Rows come in rowid order, and callers depend on it: addKCMModule treats the position in this
// list as the slot number.
HRESULT tPrdObject::listRelatedObjects(u32 id, u32 capacity, IprdObject** array, u32* count) {
  if (!count || (capacity && !array)) return kE_POINTER;
  tGuard g(db_->lock());
  std::vector<nQVORB100::tGUID> related;
  HRESULT hr =
      db_->exec("SELECT related FROM relations WHERE object = ? AND id = ? ORDER BY rowid",
                {tDb::guid(guid_), tDb::integer(id)}, [&](const tDb::tRow& r) { related.push_back(r.guid(0)); });
  // Relations exist only while their object does; none asks whether the object is there.
  if (succeeded(hr) && related.empty()) hr = db_->objectExists(guid_);
  if (failed(hr)) return hr;
  return handOut(db_, related, capacity, array, count);
}

HRESULT tPrdObject::relate(u32 id, IprdObject* object, bool replace) {
  nQVORB100::tGUID other;
  if (object) {
    // Asked before this database's lock is taken, since the call goes through the interface and
    // may lock for itself. The other object could be deleted in between, so its existence is
    // checked again below, in this object's database.
    const HRESULT hr = object->getObjectGUID(&other);
    if (failed(hr)) return hr;
  }
  tGuard g(db_->lock());
  HRESULT hr = db_->objectExists(guid_);
  if (succeeded(hr) && object) hr = db_->objectExists(other);
  if (failed(hr)) return hr;
  // The savepoint makes delete and insert one change: if the insert fails, the old relations come
  // back. It also nests inside a transaction the caller has open.
  hr = db_->exec("SAVEPOINT relate", {});
  if (succeeded(hr) && replace)
    hr = db_->exec("DELETE FROM relations WHERE object = ? AND id = ?", {tDb::guid(guid_), tDb::integer(id)});
  if (succeeded(hr) && object)
    hr = db_->exec("INSERT INTO relations VALUES (?, ?, ?)", {tDb::guid(guid_), tDb::integer(id), tDb::guid(other)});
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow on both
  // paths.
  if (failed(hr)) db_->exec("ROLLBACK TO relate", {});
  db_->exec("RELEASE relate", {});
  return hr;
}

// A null object is allowed and just clears the relation, since relate then deletes without
// inserting.
HRESULT tPrdObject::setRelatedObject(u32 id, IprdObject* object) { return relate(id, object, true); }

HRESULT tPrdObject::addRelatedObject(u32 id, IprdObject* object) {
  if (!object) return kE_POINTER;
  return relate(id, object, false);
}
}  // namespace nPRD
