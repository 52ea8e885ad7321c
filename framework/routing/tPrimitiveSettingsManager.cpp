/*
 * Forwards settings changes and controls to the runtime, and holds back controls for primitives
 * that are not committed yet. sendControl decides from the lists of held, published and committed
 * ids whether to deliver or queue. Queued controls go out in their original order once the
 * primitive is committed, either by its own commit control or by runtimeCommitted. Additions to
 * the id lists mostly reserve storage first, so that an action the runtime has accepted can still
 * be recorded.
 */
#include "framework/routing/tPrimitiveSettingsManager.h"

#include "framework/hwcf/tDeviceConfiguration.h"
#include "framework/routing/routingStatus.h"

namespace nQVMRU220 {
using nQVMDBG100::tStatus2;

u32 tPrimitiveSettingsManager::allocatePrimitiveID(tStatus2& status) {
  if (status.isFatal()) return nQVMRL100::kNoPrimitiveID;
  // Reserved before the runtime issues an id, so an issued id is never lost for lack of memory.
  if (!heldIDs_.reserve(heldIDs_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nQVMRL100::kNoPrimitiveID;
  }
  const u32 id = runtime_.newPrimitiveID(status);
  if (status.isNotFatal()) heldIDs_.push_back(id);  // storage reserved above
  return status.isNotFatal() ? id : nQVMRL100::kNoPrimitiveID;
}

// An id this manager does not hold is ignored. Controls still queued for a freed id are dropped
// without being sent.
void tPrimitiveSettingsManager::freePrimitiveID(u32 primitiveID, tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < heldIDs_.size(); ++i) {
    if (heldIDs_[i] != primitiveID) continue;
    heldIDs_.erase(i);
    // Walking backwards keeps an erase from shifting elements not yet visited.
    for (std::size_t j = held_.size(); j-- > 0;)
      if (held_[j].operation.primitiveID == primitiveID) held_.erase(j);
    return;
  }
}

bool tPrimitiveSettingsManager::holdsPrimitiveID(u32 primitiveID) const {
  for (const u32 id : heldIDs_)
    if (id == primitiveID) return true;
  return false;
}

void tPrimitiveSettingsManager::applyChange(tStatus2& status) {
  runtime_.apply(changes_, status);
  // The change list is emptied even when apply failed, so a rejected change is not sent again with
  // the next one. The fresh status keeps an earlier error from reaching the clear.
  tStatus2 local;
  changes_.clear(local);
}

void tPrimitiveSettingsManager::addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                                     const nQVPAL100::tString& supervisorClassName,
                                                     const nQVMRL100::tEnvironmentID& environment, tStatus2& status) {
  if (status.isFatal()) return;
  if (!publishedIDs_.reserve(publishedIDs_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  changes_.add(settings, supervisorClassName.c_str(), environment, status);
  applyChange(status);
  if (status.isNotFatal()) publishedIDs_.push_back(settings.getRuntimePrimitiveID(status));  // storage reserved above
}

void tPrimitiveSettingsManager::removePrimitiveSettings(const u32& primitiveID,
                                                        const nQVMRL100::tEnvironmentID& environment,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  changes_.remove(primitiveID, environment, status);
  applyChange(status);
  // If the runtime refuses the removal, the id stays published and its queued controls are kept.
  if (status.isFatal()) return;
  for (std::size_t i = publishedIDs_.size(); i-- > 0;)
    if (publishedIDs_[i] == primitiveID) publishedIDs_.erase(i);
  for (std::size_t i = committedIDs_.size(); i-- > 0;)
    if (committedIDs_[i] == primitiveID) committedIDs_.erase(i);
  for (std::size_t i = held_.size(); i-- > 0;)
    if (held_[i].operation.primitiveID == primitiveID) held_.erase(i);
}

void tPrimitiveSettingsManager::changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                                        const nQVMRL100::tEnvironmentID& environment, u32 change,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  changes_.modify(settings, environment, change, status);
  applyChange(status);
}

namespace {
bool contains(const nQVPAL100::tVector<u32>& ids, u32 id) {
  for (const u32 held : ids)
    if (held == id) return true;
  return false;
}
}  // namespace

bool tPrimitiveSettingsManager::isPublished(u32 primitiveID) const { return contains(publishedIDs_, primitiveID); }
bool tPrimitiveSettingsManager::isCommitted(u32 primitiveID) const { return contains(committedIDs_, primitiveID); }

void tPrimitiveSettingsManager::sendControl(const nQVMRL100::tControlOperation& operation,
                                            nQVMRL100::tFixedSizeControlParameterBlock* input,
                                            nQVMRL100::tFixedSizeControlParameterBlock* output, tStatus2& status) {
  if (status.isFatal()) return;
  constexpr u32 kCommit = 1;
  constexpr u32 kUncommit = 4;
  const u32 id = operation.primitiveID;
  // Every control except the commit itself waits while its primitive is known here but not
  // committed. Ids that are neither published nor held go straight to the runtime.
  if (operation.code != kCommit && (isPublished(id) || holdsPrimitiveID(id)) && !isCommitted(id)) {
    // An answer cannot wait for the commit.
    if (output) {
      status.setCode(kStatusControlNotDeliverable);
      return;
    }
    // The input bytes are copied, since delivery happens after this call has returned. The flag is
    // kept apart so that a missing input is not later mistaken for an empty one.
    tHeldControl control{operation, input != nullptr, {}};
    if ((input && !control.input.assign(input->getData(), input->getData() + input->getSize())) ||
        !held_.push_back(std::move(control))) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
    }
    return;
  }
  // Storage is secured before the commit is delivered; otherwise a commit could take effect and
  // not be recorded.
  if (operation.code == kCommit && !isCommitted(id) && !committedIDs_.reserve(committedIDs_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  runtime_.control(operation, input, output, status);
  // The listener is told of failed deliveries too, with the status that resulted.
  if (controlListener_) controlListener_->controlDelivered(operation, input, output, status);
  if (status.isFatal()) return;
  if (operation.code == kCommit) {
    controlsOn_ = true;
    if (!isCommitted(id)) committedIDs_.push_back(id);  // storage reserved above
    // Runs after the commit was delivered, so the waiting controls reach a committed primitive.
    releaseHeld(id, status);
  } else if (operation.code == kUncommit) {
    controlsOn_ = false;
    for (std::size_t i = committedIDs_.size(); i-- > 0;)
      if (committedIDs_[i] == id) committedIDs_.erase(i);
  }
}

// Treats every published primitive as committed and sends its waiting controls. Ids already
// committed are skipped. After an error the ids not yet reached stay uncommitted, and a later call
// takes them up.
void tPrimitiveSettingsManager::runtimeCommitted(tStatus2& status) {
  if (status.isFatal()) return;
  for (const u32 id : publishedIDs_) {
    if (isCommitted(id)) continue;
    if (!committedIDs_.push_back(id)) {
      status.setCode(nQVPAL100::kStatusMemoryFull);
      return;
    }
    controlsOn_ = true;
    releaseHeld(id, status);
    if (status.isFatal()) return;
  }
}

void tPrimitiveSettingsManager::runtimeUncommitted() {
  // Published ids and queued controls are kept, so controls sent from now on wait again for the
  // next commit.
  committedIDs_.clear();
  controlsOn_ = false;
}

void tPrimitiveSettingsManager::releaseHeld(u32 primitiveID, tStatus2& status) {
  std::size_t i = 0;
  // The index moves only past controls of other primitives, because an erase brings the next one
  // to the same position. For ids 7, 9, 7 and a release of 7, both are sent in order and 9
  // remains.
  while (i < held_.size() && status.isNotFatal()) {
    if (held_[i].operation.primitiveID != primitiveID) {
      ++i;
      continue;
    }
    tHeldControl control = std::move(held_[i]);
    // Removed before delivery, so a control that fails is not sent a second time; those behind it
    // stay queued.
    held_.erase(i);
    nQVMRL100::tFixedSizeControlParameterBlock block(control.input.data(), static_cast<u32>(control.input.size()));
    // No output block is needed, as sendControl refuses to queue a control that asks for an
    // answer.
    runtime_.control(control.operation, control.hasInput ? &block : nullptr, nullptr, status);
    if (controlListener_)
      controlListener_->controlDelivered(control.operation, control.hasInput ? &block : nullptr, nullptr, status);
  }
}

u32 tPrimitiveSettingsManager::getControlState(tStatus2& status) {
  if (status.isFatal() || controlStateForcedOff_) return 0;
  return controlsOn_ ? 1 : 0;
}

bool tPrimitiveSettingsManager::areValuesFrozen(const nQVMEL200::tAttributeBase&, tStatus2& status) {
  // The attribute plays no part: all values freeze and thaw together with the control state.
  return getControlState(status) != 0;
}

void tPrimitiveSettingsManager::getDeviceName(nQVPAL100::tWString& name, tStatus2& status) {
  if (status.isFatal()) return;
  // Cleared first, so a manager without a device gives an empty name.
  name.clear();
  if (hasDevice_) nQVMHWCF100::tDeviceConfiguration().getDeviceIdentifier(device_, name, status);
}

nQVMEL200::iChannelExpert* tPrimitiveSettingsManager::getChannelExpert(
    const nQVTVXS100::tCaseInsensitiveBasicString& channel, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  for (const tChannel& c : channels_)
    if (c.name == channel) return c.expert;
  return nullptr;
}

// A null expert removes the channel's entry, and one for an unknown channel does nothing. An
// existing entry is overwritten, so a channel has at most one expert.
void tPrimitiveSettingsManager::setChannelExpert(const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                                 nQVMEL200::iChannelExpert* expert, tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (!(channels_[i].name == channel)) continue;
    if (expert)
      channels_[i].expert = expert;
    else
      channels_.erase(i);
    return;
  }
  if (!expert) return;
  tChannel entry{channel, expert};
  // Copying the name can itself run out of memory, so it is checked before the entry is stored.
  if (entry.name.failed() || !channels_.push_back(std::move(entry))) status.setCode(nQVPAL100::kStatusMemoryFull);
}
}  // namespace nQVMRU220
