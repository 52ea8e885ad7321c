#pragma once
// The process-wide cache of driver parameters: its lock, the provider it asks, and a map of
// parameters by key text. Start-up builds it and unload tears it down.
#include "framework/dbg/tStatus2.h"
#include "framework/os/tCriticalSection.h"
#include "qvtnru/support/iGlobalDriverParametersDataProvider.h"

namespace nQVMRTB100 {
// Parameters ordered by key; each entry owns a copy of its key's text.
class tDriverParametersMap {
 public:
  // Allocates the head; failing that, the map stays unusable and marked.
  void create();
  // Frees every entry and the head.
  void destroy();
  // Inserts or replaces; false (and marked) when an entry cannot be allocated.
  bool insert(const char16_t* key, u32 value);
  bool find(const char16_t* key, u32* value) const;
  u32 count() const { return count_; }
  bool failed() const { return failed_; }
  bool hasHead() const { return head_ != nullptr; }

 private:
  struct tEntry {
    tEntry* next;
    char16_t* key;
    u32 value;
  };
  tEntry* head_ = nullptr;  // sentinel; the entries follow it in key order
  u32 count_ = 0;
  bool failed_ = false;
};

struct tDriverParametersCache {
  nQVMDBG100::tStatus2 creationStatus;
  nQVOS::tCriticalSection lock;
  bool lockInitialized = false;
  const iGlobalDriverParametersDataProvider* provider = nullptr;
  tDriverParametersMap entries;

  void setUp(const iGlobalDriverParametersDataProvider* source);
  void tearDown();
};

// The process-wide cache, on the registry provider; built by start-up.
tDriverParametersCache& driverParametersCache();
void setUpDriverParametersCache();
void tearDownDriverParametersCache();
}  // namespace nQVMRTB100
