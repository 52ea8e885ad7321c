#pragma once
// An entry of the store written whole or not at all.
#include "framework/store/IprdStorage.h"

namespace nPRD {
// Runs `entry` (which answers an HRESULT) in one transaction of `store`: what it wrote is kept when it
// succeeds and undone when it fails. The entry's failure, else the commit's.
template <class F>
HRESULT inTransaction(IprdStorage& store, F&& entry) {
  HRESULT hr = store.beginTransaction();
  if (failed(hr)) return hr;
  hr = entry();
  const HRESULT ended = store.endTransaction(succeeded(hr));
  return failed(hr) ? hr : ended;
}
}  // namespace nPRD
