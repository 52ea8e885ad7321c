/*
 * Manages channel experts that sit on top of those a delegate device expert creates. A derived
 * class gets the lower expert from createDelegateChannelExpert, builds its own and passes both to
 * adopt; if building fails, it calls undoDelegateChannelExpert so that the delegate keeps no
 * orphan. The list owns the upper experts, while the delegate is only pointed to and must be set
 * before channels are created.
 */
#include "qvtnru/accessories/tDelegatingDeviceExpert.h"

#include "qvtnru/accessories/kcmStore.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;

tDelegatingDeviceExpert::~tDelegatingDeviceExpert() {
  for (tChannelExpert* expert : channelExperts_) destroy(expert);
}

void tDelegatingDeviceExpert::destroy(tChannelExpert* expert) { delete static_cast<nQVORB100::tObject*>(expert); }

void tDelegatingDeviceExpert::setAccessoryDeviceExpert(nQVMEL200::iDeviceExpert* expert, tStatus2& status) {
  // Only the pointer changes: channel experts already created stay linked to those of the former
  // delegate.
  if (status.isNotFatal()) delegate_ = expert;
}

void tDelegatingDeviceExpert::addObserver(nQVMEL200::iDeviceExpert* observer, tStatus2& status) {
  if (status.isFatal()) return;
  if (!observers_.push_back(observer)) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, source_, 0);
}

void tDelegatingDeviceExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isNotFatal() && delegate_) delegate_->exportUserDesiredValues(writer, status);
}

// The delegate is returned even when the status already holds an error, so callers test the status
// themselves.
nQVMEL200::iDeviceExpert* tDelegatingDeviceExpert::requireDelegate(tStatus2& status) const {
  if (!delegate_) nQVTNR100::raiseAtLine(status, kStatusStoreObjectMissing, source_, 0);
  return delegate_;
}

nQVMEL200::iAttribute* tDelegatingDeviceExpert::delegateAttribute(u32 id, u32 argument, tStatus2& status) const {
  // Leaving early keeps a missing delegate from being raised on top of an earlier error.
  if (status.isFatal()) return nullptr;
  nQVMEL200::iDeviceExpert* delegate = requireDelegate(status);
  return delegate ? delegate->getAttribute(id, argument, status) : nullptr;
}

nQVMEL200::iAttribute* tDelegatingDeviceExpert::delegateAttribute(u32 id, tStatus2& status) const {
  if (status.isFatal()) return nullptr;
  nQVMEL200::iDeviceExpert* delegate = requireDelegate(status);
  return delegate ? delegate->getAttribute(id, status) : nullptr;
}

nQVMEL200::iChannelExpert* tDelegatingDeviceExpert::createDelegateChannelExpert(
    const tWideString& name, const nQVMEL200::tPhysicalChannelConfigurationItr& configuration, tStatus2& status) const {
  nQVMEL200::iDeviceExpert* delegate = requireDelegate(status);
  nQVMEL200::tPhysicalChannelConfigurationItr* parent = configuration.getParentPhysicalChannelConfigurationItr(status);
  nQVMEL200::iChannelExpert* next = nullptr;
  // Without a parent position the result is null, and if no error was set, the caller gets that
  // null with no error; adopt accepts it as `next`.
  if (delegate && parent && status.isNotFatal()) next = delegate->createChannelExpert(name, *parent, status);
  // The parent iterator belongs to this method and is freed on success and failure alike; deleting
  // null does nothing.
  delete parent;
  return status.isFatal() ? nullptr : next;
}

void tDelegatingDeviceExpert::undoDelegateChannelExpert(const tWideString& name, tStatus2& status) const {
  if (!delegate_) return;
  // The caller's status usually holds the error that led here, and a removal may return at once on
  // a fatal status, as tConnectionExpert's does. A fresh status lets the removal run.
  tStatus2 removal;
  delegate_->removeChannelExpert(name, removal);
  status.merge(removal);
}

nQVMEL200::iChannelExpert* tDelegatingDeviceExpert::adopt(tChannelExpert* expert, nQVMEL200::iChannelExpert* next,
                                                          const tWideString& name, tStatus2& status) {
  if (!channelExperts_.push_back(expert)) {
    destroy(expert);
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, source_, 0);
    undoDelegateChannelExpert(name, status);
    return nullptr;
  }
  // The link is made only after the append has succeeded, so the lower expert never points to an
  // upper one destroyed above.
  if (next) next->setParentExpert(expert);
  return expert;
}

bool tDelegatingDeviceExpert::destroyChannelExpert(const tWideString& name) {
  for (std::size_t i = 0; i < channelExperts_.size(); ++i) {
    tChannelExpert* expert = channelExperts_.begin()[static_cast<std::ptrdiff_t>(i)];
    if (expert->getName() == name) {
      // The pointer leaves the list before the object is destroyed, so the destructor cannot
      // delete it a second time.
      channelExperts_.erase(i);
      destroy(expert);
      return true;
    }
  }
  return false;
}

void tDelegatingDeviceExpert::reportFailedAppend(i32 line, tStatus2& status) const {
  if (channelExperts_.failed()) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, source_, line);
}
}  // namespace nQVTNX100
