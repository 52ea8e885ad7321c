#include "framework/routing/tPrimitiveSettingsManager.h"

namespace nQVMRU220 {
using nQVMDBG100::tStatus2;

u32 tPrimitiveSettingsManager::allocatePrimitiveID(tStatus2& status) {
  if (status.isFatal()) return nQVMRL100::kNoPrimitiveID;
  if (!heldIDs_.reserve(heldIDs_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return nQVMRL100::kNoPrimitiveID;
  }
  const u32 id = runtime_.newPrimitiveID(status);
  if (status.isNotFatal()) heldIDs_.push_back(id);  // storage reserved above
  return status.isNotFatal() ? id : nQVMRL100::kNoPrimitiveID;
}

void tPrimitiveSettingsManager::freePrimitiveID(u32 primitiveID, tStatus2& status) {
  if (status.isFatal()) return;
  for (std::size_t i = 0; i < heldIDs_.size(); ++i) {
    if (heldIDs_[i] != primitiveID) continue;
    heldIDs_.erase(i);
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
  tStatus2 local;
  changes_.clear(local);
}

void tPrimitiveSettingsManager::addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                                     const nQVPAL100::tString& supervisorClassName,
                                                     const nQVMRL100::tEnvironmentID& environment, tStatus2& status) {
  if (status.isFatal()) return;
  changes_.add(settings, supervisorClassName.c_str(), environment, status);
  applyChange(status);
}

void tPrimitiveSettingsManager::removePrimitiveSettings(const u32& primitiveID,
                                                        const nQVMRL100::tEnvironmentID& environment,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  changes_.remove(primitiveID, environment, status);
  applyChange(status);
}

void tPrimitiveSettingsManager::changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                                        const nQVMRL100::tEnvironmentID& environment, u32 change,
                                                        tStatus2& status) {
  if (status.isFatal()) return;
  changes_.modify(settings, environment, change, status);
  applyChange(status);
}

void tPrimitiveSettingsManager::sendControl(const nQVMRL100::tControlOperation& operation,
                                            nQVMRL100::tFixedSizeControlParameterBlock* input,
                                            nQVMRL100::tFixedSizeControlParameterBlock* output, tStatus2& status) {
  runtime_.control(operation, input, output, status);
}

nQVMEL200::iChannelExpert* tPrimitiveSettingsManager::getChannelExpert(
    const nQVTVXS100::tCaseInsensitiveBasicString& channel, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  for (const tChannel& c : channels_)
    if (c.name == channel) return c.expert;
  return nullptr;
}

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
  if (entry.name.failed() || !channels_.push_back(std::move(entry))) status.setCode(nQVPAL100::kStatusMemoryFull);
}
}  // namespace nQVMRU220
