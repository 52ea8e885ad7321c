/*
 * Links a module channel's expert to the expert behind it and resolves which module channel it
 * stands for. configure has to come first: it sets the link, the storage, and the index and row
 * that runModuleInitializer needs. Lookups by ID alone go through provider_ to the expert's own
 * attributes, then down the chain.
 */
#include "qvtnru/accessories/tKCMChannelExpert.h"

#include "framework/mel/iAttributeOwner.h"
#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/accessories/tKCMDataProvider.h"
#include "qvtnru/accessories/runChannelInitializer.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMChannelExpert";
}  // namespace

// The own provider has no attributes that take an argument, so this form goes straight to the next
// expert.
nQVMEL200::iAttribute* tKCMChannelExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  if (status.isFatal() || !next_) return nullptr;
  return next_->getAttribute(id, argument, status);
}

nQVMEL200::iAttribute* tKCMChannelExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal() || id == kHiddenAttributeID) return nullptr;
  if (nQVMEL200::iAttribute* own = provider_.getAttribute(id, status)) return own;
  return next_ ? next_->getAttribute(id, status) : nullptr;
}

void tKCMChannelExpert::configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage,
                                  nQVMEL200::iChannelExpert* next, const tWideString& name,
                                  const nQVMEL200::tPhysicalChannelConfiguration& configuration, u32 moduleType,
                                  tStatus2& status) {
  // An error kept from before this call stops configuration here, with no link made and no name
  // looked up.
  status.merge(constructionStatus_);
  if (status.isFatal()) return;
  tScalingChannelExpert::initialize(name, owner, next, status);
  storage_ = storage;
  moduleType_ = moduleType;
  const auto& names = configuration.getPhysicalChannelNameVtrRef();
  if (names.empty()) return nQVTNR100::raiseAtLine(status, kStatusStoreObjectMissing, kSource, 0);
  moduleChannelName_ = *names.begin();
  if (moduleChannelName_.failed()) return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  // A failed lookup returns -1, which the cast turns into 0xFFFFFFFF, the field's initial value.
  moduleChannelIndex_ = static_cast<u32>(tKCMDataProvider::getModuleChannelIndex(moduleType_, moduleChannelName_, status));
  // The row can be null without an error: type 1198 takes "ao0" as index 0 even when neither of
  // its rows carries that name.
  moduleChannelRow_ = tKCMDataProvider::findModuleChannelEntry(moduleType_, moduleChannelName_, status);
}

void tKCMChannelExpert::takeOwnership(nQVMEL200::tAttributeBase* const* attributes, u32 count,
                                      tStatus2& status) const {
  if (status.isFatal()) return;
  auto* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner_);
  for (u32 i = 0; i < count; ++i) attributes[i]->setOwner(attributeOwner);
}

void tKCMChannelExpert::runModuleInitializer(tStatus2& status) {
  if (status.isFatal() || !moduleChannelRow_) return;
  // The initializer gets provider_ rather than this expert, so it cannot reach attributes further
  // down the chain.
  runChannelInitializer(moduleChannelRow_->channelARIClass(), provider_, kSource, status);
}
}  // namespace nQVTNX100
