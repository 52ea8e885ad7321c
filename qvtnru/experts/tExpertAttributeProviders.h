#pragma once
// Attribute providers over experts that answer lookups themselves: an expert builds one on its
// stack, hands it to a capability initializer and drops it. Both lookups forward unchanged.
#include "framework/mel/iAttributeProvider.h"
#include "framework/mel/iChannelExpert.h"
#include "framework/mel/iTimingExpert.h"

namespace nQVTNX100 {
template <class tExpert>
class tForwardingAttributeProvider : public nQVMEL200::iAttributeProvider {
 public:
  explicit tForwardingAttributeProvider(tExpert* expert) : expert_(expert) {}
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override {
    return expert_->getAttribute(id, argument, status);
  }
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override {
    return expert_->getAttribute(id, status);
  }

 private:
  tExpert* expert_;
};

// Over a device expert's own attribute-provider interface.
class tDeviceExpertAttributeProvider : public tForwardingAttributeProvider<nQVMEL200::iAttributeProvider> {
 public:
  using tForwardingAttributeProvider::tForwardingAttributeProvider;
};

// Over a channel expert, whose lookup goes on along its chain.
class tChannelExpertAttributeProvider : public tForwardingAttributeProvider<nQVMEL200::iChannelExpert> {
 public:
  using tForwardingAttributeProvider::tForwardingAttributeProvider;
};

// Over a timing expert (the library's timing experts answer the three-argument lookup with null).
class tTimingExpertAttributeProvider : public tForwardingAttributeProvider<nQVMEL200::iTimingExpert> {
 public:
  using tForwardingAttributeProvider::tForwardingAttributeProvider;
};
}  // namespace nQVTNX100
