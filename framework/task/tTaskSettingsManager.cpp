/*
 * Keeps the list of a task's records in step with the routing layer's manager, and answers
 * questions about attributes and controls according to the task's phase. Additions, removals and
 * changes go to the base class first; the list and the listener follow only when it succeeded. The
 * phase comes from the running and committing flags, which are set from outside.
 */
#include "framework/task/tTaskSettingsManager.h"

namespace nQVMTSK100 {
using nQVMDBG100::tStatus2;

void tTaskSettingsManager::addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                                const nQVPAL100::tString& supervisorClassName,
                                                const nQVMRL100::tEnvironmentID& environment, tStatus2& status) {
  if (status.isFatal()) return;
  tPublishedRecord record{settings.getRuntimePrimitiveID(status), supervisorClassName, environment.getEnvironment()};
  // Room is made before the base class takes the record, so a lack of memory cannot leave it there
  // without an entry here.
  if (record.supervisorClass.failed() || !records_.reserve(records_.size() + 1)) {
    status.setCode(nQVPAL100::kStatusMemoryFull);
    return;
  }
  tPrimitiveSettingsManager::addPrimitiveSettings(settings, supervisorClassName, environment, status);
  if (status.isFatal()) return;
  // The listener is told before the list is updated, so a lookup from inside the call finds the
  // earlier entry or none.
  if (listener_) listener_->recordHandedOver(settings);
  // A record handed over again under its ID replaces the earlier entry.
  for (tPublishedRecord& r : records_)
    if (r.primitiveID == record.primitiveID) {
      r = std::move(record);
      return;
    }
  records_.push_back(std::move(record));  // storage reserved above
}

void tTaskSettingsManager::removePrimitiveSettings(const u32& primitiveID, const nQVMRL100::tEnvironmentID& environment,
                                                   tStatus2& status) {
  if (status.isFatal()) return;
  const u32 id = primitiveID;  // the reference may name a member of the record being removed
  tPrimitiveSettingsManager::removePrimitiveSettings(id, environment, status);
  if (status.isFatal()) return;
  // Runs backwards so that erasing an entry does not shift those still to be checked.
  for (std::size_t i = records_.size(); i-- > 0;)
    if (records_[i].primitiveID == id) records_.erase(i);
}

void tTaskSettingsManager::changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                                                   const nQVMRL100::tEnvironmentID& environment, u32 change,
                                                   tStatus2& status) {
  tPrimitiveSettingsManager::changePrimitiveSettings(settings, environment, change, status);
  if (listener_ && status.isNotFatal()) listener_->recordHandedOver(settings);
}

bool tTaskSettingsManager::areValuesFrozen(const nQVMEL200::tAttributeBase&, tStatus2& status) {
  return status.isNotFatal() && running_;
}

u32 tTaskSettingsManager::getControlState(tStatus2& status) {
  if (status.isFatal() || isControlStateForcedOff()) return 0;
  // While the task commits its experts the answer is 1 without asking the base class, but a
  // forced-off state, tested above, comes first.
  return committing_ ? 1 : tPrimitiveSettingsManager::getControlState(status);
}

const tPublishedRecord* tTaskSettingsManager::findPublishedRecord(u32 primitiveID) const {
  for (const tPublishedRecord& r : records_)
    if (r.primitiveID == primitiveID) return &r;
  return nullptr;
}
}  // namespace nQVMTSK100
