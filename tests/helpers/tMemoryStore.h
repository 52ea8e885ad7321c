#pragma once
// An in-memory configuration store of the object's own for its lifetime (a database no other store
// of the process opens), registered and loaded as the framework loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "framework/os/registry.h"
#include "framework/store/prdSetup.h"

namespace nTestSupport {
class tMemoryStore {
 public:
  tMemoryStore() {
    nQVOS::regClear();
    EXPECT_TRUE(nPRD::registerStore(QV_STORE_DIR, nPRD::privateMemoryDatabase().c_str()));
    prd_ = dlopen(QV_STORE_DIR "prd.dll", RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(prd_, nullptr);
    auto get = prd_ ? reinterpret_cast<nPRD::tPrdGetConfiguration>(dlsym(prd_, "prdGetConfiguration")) : nullptr;
    EXPECT_TRUE(get && get(0, 64, store.out()) == nPRD::kS_OK);
  }
  ~tMemoryStore() {
    store.reset();
    if (prd_) dlclose(prd_);
    nQVOS::regClear();
  }
  tMemoryStore(const tMemoryStore&) = delete;
  tMemoryStore& operator=(const tMemoryStore&) = delete;

  nPRD::tPrdRef<nPRD::IprdStorage> store;

 private:
  void* prd_ = nullptr;
};
}  // namespace nTestSupport
