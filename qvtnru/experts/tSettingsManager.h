#pragma once
// One primitive settings record of an expert, bound to the task's primitive-settings manager (not
// owned): initialization reserves the record's runtime primitive ID, the first commit hands the
// record over, later commits pass changes, withdraw takes it back. Destruction frees the ID and
// does not withdraw: a record handed over stays with the manager, which holds its own copy.
#include "framework/mrl/tEnvironmentID.h"
#include "framework/mrl/tGeneralIdentifier.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace nSettingsManager {
inline constexpr const char* kSource = "tSettingsManager";
// Where a name that cannot be stored is raised: the caller's, then the copy (first form, second).
inline constexpr i32 kLineCallerName = 54;
inline constexpr i32 kLineCopiedName = 59;
inline constexpr i32 kLineCallerNameWithIdentifier = 152;
inline constexpr i32 kLineCopiedNameWithIdentifier = 157;
inline constexpr i32 kStatusNoManager = -50004;
}  // namespace nSettingsManager

template <class T>
class tSettingsManager {
 public:
  tSettingsManager() = default;
  tSettingsManager(const tSettingsManager&) = delete;
  tSettingsManager& operator=(const tSettingsManager&) = delete;
  ~tSettingsManager() {
    if (!manager_ || primitiveID_ == nQVMRL100::kNoPrimitiveID) return;
    nQVMDBG100::tStatus2 dropped;
    manager_->freePrimitiveID(primitiveID_, dropped);
  }

  // For records without an identifier of their own. Runs whatever the status holds: the manager is
  // kept and asked for an ID all the same. A null manager is -50004 and nothing is asked.
  void initialize(nQVMRU220::iPrimitiveSettingsManager* manager, const nQVMRL100::tEnvironmentID& environment,
                  const nQVPAL100::tString& supervisorClassName, nQVMDBG100::tStatus2& status) {
    setUp(manager, environment, supervisorClassName, nSettingsManager::kLineCallerName,
          nSettingsManager::kLineCopiedName, status);
  }
  // For records that carry an identifier: it is given to the record when all went well; -50352 when
  // the record cannot store it.
  void initialize(nQVMRU220::iPrimitiveSettingsManager* manager, const nQVMRL100::tEnvironmentID& environment,
                  const nQVMRL100::tGeneralIdentifier& identifier, const nQVPAL100::tString& supervisorClassName,
                  nQVMDBG100::tStatus2& status) {
    setUp(manager, environment, supervisorClassName, nSettingsManager::kLineCallerNameWithIdentifier,
          nSettingsManager::kLineCopiedNameWithIdentifier, status);
    if (status.isFatal()) return;
    settings_.identifier = identifier;
    if (settings_.identifier.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }

  // Hands the record over the first time (it then counts as registered even when that failed),
  // and passes a change with `change` every later time.
  void commit(nQVMDBG100::tStatus2& status, u32 change) {
    if (status.isFatal()) return;
    if (!manager_) {
      QVTNR_RAISE(status, nSettingsManager::kStatusNoManager);
      return;
    }
    if (registered_) {
      manager_->changePrimitiveSettings(record(), environment_, change, status);
      return;
    }
    manager_->addPrimitiveSettings(record(), name_, environment_, status);
    registered_ = 1;
  }
  void commit(nQVMDBG100::tStatus2& status) { commit(status, 0); }
  void publish(nQVMDBG100::tStatus2& status) { commit(status); }
  void publish(nQVMDBG100::tStatus2& status, u32 change) { commit(status, change); }

  // Takes a registered record back; does nothing for one not handed over.
  void withdraw(nQVMDBG100::tStatus2& status) {
    if (status.isFatal() || !registered_) return;
    manager_->removePrimitiveSettings(primitiveID_, environment_, status);
    registered_ = 0;
  }

  T& getSettings() { return settings_; }
  const T& getSettings() const { return settings_; }
  u32 getPrimitiveID() const { return primitiveID_; }
  const nQVMRL100::tEnvironmentID& getEnvironment() const { return environment_; }
  const nQVPAL100::tString& getSupervisorClassName() const { return name_; }
  bool isRegistered() const { return registered_ != 0; }

 private:
  nQVMRL100::iPrimitiveSettings& record() { return settings_; }

  void setUp(nQVMRU220::iPrimitiveSettingsManager* manager, const nQVMRL100::tEnvironmentID& environment,
             const nQVPAL100::tString& name, i32 callerLine, i32 copyLine, nQVMDBG100::tStatus2& status) {
    if (name.failed()) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, nSettingsManager::kSource, callerLine);
    environment_ = environment;
    name_ = name;
    if (name_.failed()) nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, nSettingsManager::kSource, copyLine);
    manager_ = manager;
    if (!manager_) {
      QVTNR_RAISE(status, nSettingsManager::kStatusNoManager);
      return;
    }
    primitiveID_ = manager_->allocatePrimitiveID(status);
    record().setRuntimePrimitiveID(primitiveID_, status);
  }

  T settings_;
  nQVMRU220::iPrimitiveSettingsManager* manager_ = nullptr;
  nQVMRL100::tEnvironmentID environment_;
  u32 primitiveID_ = nQVMRL100::kNoPrimitiveID;
  nQVPAL100::tString name_;
  u32 registered_ = 0;
};
}  // namespace nQVTNX100
