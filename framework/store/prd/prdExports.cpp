// The exports of prd.dll.
#include "framework/store/prd/tPrdDatabase.h"
#include "framework/store/prd/tPrdStore.h"

#define PRD_EXPORT extern "C" __attribute__((visibility("default")))

PRD_EXPORT nPRD::HRESULT prdInitialize(u32 flags) {
  if (flags != 0) return nPRD::kE_INVALIDARG;
  return nPRD::tPrdDatabase::initialize();
}

// Gives back the latest prdInitialize; kS_FALSE when none is outstanding.
PRD_EXPORT nPRD::HRESULT prdFinalize() { return nPRD::tPrdDatabase::finalize(); }

PRD_EXPORT nPRD::HRESULT prdGetConfiguration(u64, u32, nPRD::IprdStorage** object) {
  if (!object) return nPRD::kE_POINTER;
  *object = nullptr;
  nPRD::HRESULT hr;
  // acquire sets hr on each path, so it needs no starting value.
  nPRD::tPrdDatabase* db = nPRD::tPrdDatabase::acquire(hr);
  if (!db) return hr;
  *object = nPRD::tPrdStore::create(db);
  // With no other holder the count runs 1 after acquire, 2 with the store, 1 here.
  db->release();  // the store holds its own reference
  return *object ? nPRD::kS_OK : nPRD::kE_OUTOFMEMORY;
}
