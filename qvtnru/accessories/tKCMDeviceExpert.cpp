/*
 * Builds and runs two-link channel chains: the delegate creates the expert of the channel behind
 * the module, and a KCM channel expert is configured in front of it and adopted into the own list.
 * initialize must come before any creation, because its owner and storage are handed to each new
 * expert. prepare then sends settings down the chains, and commit brings the settled values back
 * up.
 */
#include "qvtnru/accessories/tKCMDeviceExpert.h"

#include "qvtnru/accessories/tKCMAIChannelExpert.h"
#include "qvtnru/accessories/tKCMAOChannelExpert.h"
#include "qvtnru/support/caseInsensitive.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMDeviceExpert";
constexpr i32 kLineNotSupported = 175;
constexpr i32 kLineRemoval = 283;
// One list for all module types. A name that passes can still fail in configure with -200170, for
// example "ai1" on a module whose rows do not include it.
constexpr const char16_t* kModuleChannels[] = {u"ai0", u"ai1", u"ao0", u"cjtemp", u"di0", u"do0"};

bool isModuleChannel(const nQVMEL200::tPhysicalChannelConfiguration& configuration) {
  // Only the first name counts, the same one configure later looks up.
  const auto& names = configuration.getPhysicalChannelNameVtrRef();
  if (names.empty()) return false;
  for (const char16_t* name : kModuleChannels)
    if (nQVTNR100::equalsCaseInsensitive(name, names.begin()->view())) return true;
  return false;
}

template <class T>
tKCMChannelExpert* newChannelExpert(tStatus2& status) {
  auto* expert = new T();
  if (!expert) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  return expert;
}
}  // namespace

tKCMDeviceExpert::tKCMDeviceExpert() : tDelegatingDeviceExpert(kSource) {}

// The subclasses differ in this step alone: createChannelExpert calls it virtually and treats each
// result as a tKCMChannelExpert.
tKCMChannelExpert* tKCMDeviceExpert::createChannelExpertObject(tStatus2& status) {
  return newChannelExpert<tKCMAIChannelExpert>(status);
}
tKCMChannelExpert* tKCMAODeviceExpert::createChannelExpertObject(tStatus2& status) {
  return newChannelExpert<tKCMAOChannelExpert>(status);
}
tKCMChannelExpert* tKCMLP4XfirstStageAIDeviceExpert::createChannelExpertObject(tStatus2& status) {
  return newChannelExpert<tKCMLP4XfirstStageAIChannelExpert>(status);
}

void tKCMDeviceExpert::initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> storage,
                                  tStatus2& status) {
  if (status.isFatal()) return;
  owner_ = owner;
  keepStorage(storage);
}

nQVMEL200::iChannelExpert* tKCMDeviceExpert::createChannelExpert(
    const tWideString& name, const nQVMEL200::tPhysicalChannelConfigurationItr& configuration, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The end test has to come first, as there is no configuration to refer to at the end.
  if (configuration.isEnd() || !isModuleChannel(configuration.getPhysicalChannelConfigurationRef())) {
    nQVTNR100::raiseAtLine(status, kStatusChannelNotSupported, kSource, kLineNotSupported);
    return nullptr;
  }
  // The channel behind is created first because configure needs it as the next link. If this
  // fails, no own expert exists yet and there is nothing to undo.
  nQVMEL200::iChannelExpert* next = createDelegateChannelExpert(name, configuration, status);
  if (status.isFatal()) return nullptr;
  tKCMChannelExpert* expert = createChannelExpertObject(status);
  if (expert && status.isNotFatal()) {
    // The product ID serves as the module type in the table lookups. If reading it fails,
    // configure still runs but returns early on the error.
    const u32 moduleType = nQVTNR100::getDeviceU32Property(storage_, nQVTNR100::kPropertyProductID, status);
    expert->configure(owner_, storage_, next, name, configuration.getPhysicalChannelConfigurationRef(), moduleType,
                      status);
  }
  if (status.isFatal()) {
    if (expert) destroy(expert);
    if (delegate_) {
      // Removal gets a fresh status, so the error that caused the rollback stays the one reported
      // and does not stand in the way of the removal.
      tStatus2 dropped;
      delegate_->removeChannelExpert(name, dropped);
    }
    return nullptr;
  }
  // adopt removes the channel behind again when the list cannot grow.
  return adopt(expert, next, name, status);
}

void tKCMDeviceExpert::removeChannelExpert(const tWideString& name, tStatus2& status) {
  if (nQVMEL200::iDeviceExpert* delegate = requireDelegate(status)) delegate->removeChannelExpert(name, status);
  // When the delegate is absent or its removal fails, the own expert stays in the list.
  if (status.isFatal()) return;
  if (destroyChannelExpert(name)) reportFailedAppend(kLineRemoval, status);
}

void tKCMDeviceExpert::prepare(tStatus2& status) {
  if (status.isFatal()) return;
  // The loop does not stop at an error, so each remaining expert is still called with the failing
  // status and has to check it itself. The same holds for commit.
  for (u32 i = 0; i < channelExpertCount(); ++i) kcmChannelExpertAt(i)->applyToNextExpert(status);
}

void tKCMDeviceExpert::commit(tStatus2& status) {
  if (status.isFatal()) return;
  for (u32 i = 0; i < channelExpertCount(); ++i) kcmChannelExpertAt(i)->readBackFromNextExpert(status);
}

nQVMEL200::iAttribute* tKCMDeviceExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  return delegateAttribute(id, argument, status);
}

nQVMEL200::iAttribute* tKCMDeviceExpert::getAttribute(u32 id, tStatus2& status) { return delegateAttribute(id, status); }
}  // namespace nQVTNX100
