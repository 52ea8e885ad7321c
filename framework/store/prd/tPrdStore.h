/*
 * Declares the reference-counted store interface over one shared database. Several stores may use
 * the same tPrdDatabase, and they then share its data, lock and transactions.
 */
#pragma once
// The store: the configuration object that prdGetConfiguration hands out.
#include <atomic>

#include "framework/store/prd/tPrdDatabase.h"

namespace nPRD {
class tPrdStore final : public IprdStorage {
 public:
  // A new store object with one reference (null when it cannot be allocated).
  static tPrdStore* create(tPrdDatabase* db);

  u32 addRef() override { return refs_.fetch_add(1) + 1; }
  u32 release() override;

  HRESULT getObjectByGUID(const nQVORB100::tGUID& guid, IprdObject** object) override;
  HRESULT getCapabilityByCLSID(IprdObject* device, const nQVORB100::tGUID& clsid, IprdObject** capability) override;
  HRESULT createObject(const nQVORB100::tGUID& guid, const nQVORB100::tGUID& kind, IprdObject** object) override;
  HRESULT deleteObject(const nQVORB100::tGUID& guid) override;
  HRESULT listObjectsOfKind(const nQVORB100::tGUID& kind, u32 capacity, IprdObject** array, u32* count) override;
  HRESULT saveChanges(u32 flags, IprdStorage** saved) override;
  HRESULT getChangeCount(u32* count) override;
  // A successful begin keeps the database lock until the matching endTransaction, which must come
  // from the same thread; other threads' calls on this database wait meanwhile.
  HRESULT beginTransaction() override { return db_->beginTransaction(); }
  HRESULT endTransaction(bool keep) override { return db_->endTransaction(keep); }

 private:
  explicit tPrdStore(tPrdDatabase* db) : db_(db) { db_->addRef(); }
  ~tPrdStore() { db_->release(); }

  // Holds one reference, taken in the constructor and given back in the destructor, so the
  // database outlives this store.
  tPrdDatabase* db_;
  std::atomic<u32> refs_{1};
};
}  // namespace nPRD
