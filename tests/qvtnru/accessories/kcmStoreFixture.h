/*
 * Builds a configuration store in memory, puts a board into it and opens a configuration session
 * that reads the store through a counting wrapper. Tests add carriers and modules straight to the
 * inner store, so adding them leaves the wrapper's count alone. The GUIDs of the board and the
 * modules also get short labels, which turn the records of a mapping into plain strings that are
 * easy to compare. The session works on the wrapper and the wrapper holds a plain pointer to the
 * store, so teardown has to go in that order.
 */
#pragma once
// A configuration store (the framework's, in memory) with a board and carriers of modules, and a
// configuration session over it that counts the store calls it makes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "framework/hwcf/iParentPhysicalChannelMapper.h"
#include "framework/os/registry.h"
#include "framework/store/prdSetup.h"
#include "tests/helpers/reportText.h"
#include "tests/helpers/tStartedLibrary.h"

namespace nKCMTest {
using nQVMDBG100::tStatus2;
using nQVORB100::tGUID;

inline constexpr u32 kKS5645 = 1146;
inline constexpr u32 kKS5650 = 28926;
inline constexpr u32 kKCM68 = 29129;

// Carrier and slot share one number, so GUIDs stay distinct as long as slots are below 100:
// carrier 2, slot 3 gives 0xC0DE0000 + 203.
inline tGUID moduleGUID(u32 carrier, u32 slot) { return tGUID{0xC0DE0000 + carrier * 100 + slot, 7, 7, {7}}; }
inline tGUID carrierGUID(u32 carrier) { return tGUID{0xCA000000 + carrier, 8, 8, {8}}; }
inline const tGUID kBoard{0xB0A4D000, 9, 9, {9}};

// Forwards to the store and counts the lookups (every read of the configuration starts with one).
class tCountingStore final : public nPRD::IprdStorage {
 public:
  explicit tCountingStore(nPRD::IprdStorage* inner) : inner_(inner) {}
  // The fixture owns this object through a unique_ptr, so the reference count is a constant and
  // release() deletes nothing.
  u32 addRef() override { return 1; }
  u32 release() override { return 1; }
  nPRD::HRESULT getObjectByGUID(const tGUID& guid, nPRD::IprdObject** object) override {
    // Counted before forwarding, so a lookup that fails counts as well.
    ++lookups;
    return inner_->getObjectByGUID(guid, object);
  }
  // Left out of the count, since it starts from an object the caller already holds.
  nPRD::HRESULT getCapabilityByCLSID(nPRD::IprdObject* d, const tGUID& c, nPRD::IprdObject** o) override {
    return inner_->getCapabilityByCLSID(d, c, o);
  }
  nPRD::HRESULT createObject(const tGUID& g, const tGUID& k, nPRD::IprdObject** o) override {
    return inner_->createObject(g, k, o);
  }
  nPRD::HRESULT deleteObject(const tGUID& g) override { return inner_->deleteObject(g); }
  nPRD::HRESULT listObjectsOfKind(const tGUID& k, u32 n, nPRD::IprdObject** a, u32* c) override {
    ++lookups;
    return inner_->listObjectsOfKind(k, n, a, c);
  }
  nPRD::HRESULT saveChanges(u32 f, nPRD::IprdStorage** s) override { return inner_->saveChanges(f, s); }
  nPRD::HRESULT getChangeCount(u32* c) override { return inner_->getChangeCount(c); }
  nPRD::HRESULT beginTransaction() override { return inner_->beginTransaction(); }
  nPRD::HRESULT endTransaction(bool keep) override { return inner_->endTransaction(keep); }
  u32 lookups = 0;

 private:
  nPRD::IprdStorage* inner_;
};

struct tModule {
  u32 slot;
  u32 type;
  u32 capabilities = 0;
  std::vector<nPRD::tKCMChannelSetup> channels = {};
};

class KCMStore : public ::testing::Test {
 protected:
  void SetUp() override {
    nQVOS::regClear();
    ASSERT_TRUE(nPRD::registerStore(QV_STORE_DIR, nPRD::privateMemoryDatabase().c_str()));
    prd_ = dlopen(QV_STORE_DIR "prd.dll", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(prd_, nullptr);
    auto get = reinterpret_cast<nPRD::tPrdGetConfiguration>(dlsym(prd_, "prdGetConfiguration"));
    ASSERT_EQ(get(0, 64, store_.out()), nPRD::kS_OK);
    ASSERT_EQ(nPRD::addDevice(*store_.get(), kBoard, u"Dev1"), nPRD::kS_OK);
    counting_ = std::make_unique<tCountingStore>(store_.get());
    tStatus2 status;
    // The session gets the wrapper and not store_, so whatever it reads while initializing is
    // already in lookups when the test body starts.
    config_ = nQVMHWCF100::tMHWConfiguration::initialize(counting_.get(), status);
    ASSERT_NE(config_, nullptr);
    labels_[kBoard] = "dev";
  }
  // The session is finalized while the wrapper and the store still exist. The store reference is
  // dropped before dlclose, because the code that releases it lives in the loaded library.
  void TearDown() override {
    tStatus2 status;
    nQVMHWCF100::tMHWConfiguration::finalize(config_, status);
    store_.reset();
    if (prd_) dlclose(prd_);
  }

  // Carrier number `n` of `product` on connector `connector` with `slots` slots and its modules,
  // labelled "m<slot>" (carrier 0) or "c<n>m<slot>".
  void carrier(u32 n, u32 product, u32 connector, u32 slots, const std::vector<tModule>& modules) {
    ASSERT_EQ(nPRD::addKCMCarrier(*store_.get(), carrierGUID(n), product, connector, kBoard, u"SC1Mod", slots),
              nPRD::kS_OK);
    for (const tModule& m : modules) {
      ASSERT_EQ(nPRD::addKCMModule(*store_.get(), carrierGUID(n), m.slot, moduleGUID(n, m.slot), m.type,
                                   m.capabilities, m.channels),
                nPRD::kS_OK);
      labels_[moduleGUID(n, m.slot)] = (n ? "c" + std::to_string(n) : std::string()) + "m" + std::to_string(m.slot);
    }
  }

  std::string label(const tGUID& g) const {
    auto it = labels_.find(g);
    return it == labels_.end() ? "?" : it->second;
  }
  // Each record as "device name expert" (the expert left out when empty).
  std::vector<std::string> chain(const nQVMHWCF100::tMappedPhysicalChannelList& records, std::size_t from = 0) const {
    std::vector<std::string> out;
    for (std::size_t i = from; i < records.size(); ++i) {
      std::string s = label(records[i].device);
      for (const auto& name : records[i].channels) s += " " + nQVTest::narrow(name);
      if (!records[i].expertClass.empty()) s += " " + std::string(records[i].expertClass.view());
      out.push_back(s);
    }
    return out;
  }

  nPRD::tPrdRef<nPRD::IprdStorage> store_;
  std::unique_ptr<tCountingStore> counting_;
  nQVMHWCF100::tMHWConfiguration* config_ = nullptr;
  std::map<tGUID, std::string> labels_;
  nTestSupport::tStartedLibrary library_;

 private:
  void* prd_ = nullptr;
};
}  // namespace nKCMTest
