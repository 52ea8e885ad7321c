#pragma once
// A configuration-store object whose property read answers a given HRESULT and value, and whose GUID
// query answers the GUID set on it (kE_FAIL until then); it counts its references and records the
// properties asked for. Every other operation fails.
#include <vector>

#include "framework/store/IprdStorage.h"

namespace nTestSupport {
class tFakeStoreObject final : public nPRD::IprdObject {
 public:
  tFakeStoreObject(nPRD::HRESULT hr, u32 value) : hr_(hr), value_(value) {}
  u32 addRef() override { return ++refs; }
  u32 release() override { return --refs; }
  nPRD::HRESULT getU32Property(u32 id, u32* value) override {
    lastID = id;
    asked.push_back(id);
    if (nPRD::succeeded(hr_)) *value = value_;
    return hr_;
  }
  nPRD::HRESULT getObjectGUID(nQVORB100::tGUID* guid) override {
    if (nPRD::succeeded(guidResult)) *guid = objectGUID;
    return guidResult;
  }
  void answer(nPRD::HRESULT hr, u32 value) {
    hr_ = hr;
    value_ = value;
  }
  nPRD::HRESULT getAssociatedObject(nPRD::IprdObject**) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getStorage(nPRD::IprdStorage**) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT queryKind(u32, const nQVORB100::tGUID&, u32*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getRelatedObject(u32, nPRD::IprdObject**) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT listRelatedObjects(u32, u32, nPRD::IprdObject**, u32*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setU32Property(u32, u32) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT getTextProperty(u32, u32, char16_t*, u32*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setTextProperty(u32, const char16_t*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT setRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }
  nPRD::HRESULT addRelatedObject(u32, nPRD::IprdObject*) override { return nPRD::kE_FAIL; }

  u32 refs = 0;
  u32 lastID = 0;
  std::vector<u32> asked;
  nQVORB100::tGUID objectGUID{};
  nPRD::HRESULT guidResult = nPRD::kE_FAIL;

 private:
  nPRD::HRESULT hr_;
  u32 value_;
};
}  // namespace nTestSupport
