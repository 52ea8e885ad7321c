#pragma once
// A store object: its GUID in the store's database; every operation reads or writes the database.
#include <atomic>
#include <vector>

#include "framework/store/prd/tPrdDatabase.h"

namespace nPRD {
class tPrdObject final : public IprdObject {
 public:
  // A new object with one reference (null when it cannot be allocated).
  static tPrdObject* create(tPrdDatabase* db, const nQVORB100::tGUID& guid);
  // Objects for `guids` into `array` (up to `capacity`); *count := the number of GUIDs.
  static HRESULT handOut(tPrdDatabase* db, const std::vector<nQVORB100::tGUID>& guids, u32 capacity,
                         IprdObject** array, u32* count);

  u32 addRef() override { return refs_.fetch_add(1) + 1; }
  u32 release() override;

  HRESULT getObjectGUID(nQVORB100::tGUID* guid) override;
  HRESULT getAssociatedObject(IprdObject** object) override;
  HRESULT queryKind(u32 mode, const nQVORB100::tGUID& kind, u32* answer) override;
  HRESULT getU32Property(u32 id, u32* value) override;
  HRESULT getRelatedObject(u32 id, IprdObject** object) override;
  HRESULT listRelatedObjects(u32 id, u32 capacity, IprdObject** array, u32* count) override;
  HRESULT setU32Property(u32 id, u32 value) override;
  HRESULT getTextProperty(u32 id, u32 capacity, char16_t* buffer, u32* length) override;
  HRESULT setTextProperty(u32 id, const char16_t* text) override;
  HRESULT setRelatedObject(u32 id, IprdObject* object) override;
  HRESULT addRelatedObject(u32 id, IprdObject* object) override;
  HRESULT getStorage(IprdStorage** store) override;

 private:
  tPrdObject(tPrdDatabase* db, const nQVORB100::tGUID& guid) : db_(db), guid_(guid) { db_->addRef(); }
  ~tPrdObject() { db_->release(); }
  HRESULT relate(u32 id, IprdObject* object, bool replace);

  tPrdDatabase* db_;
  nQVORB100::tGUID guid_;
  std::atomic<u32> refs_{1};
};
}  // namespace nPRD
