#pragma once
// The primitive-settings manager of one task: the routing layer's manager over the task's runtime,
// which also keeps the records the task's experts have handed over, each with the supervisor class
// and environment it came with. Attribute values of the task's experts change freely until the task
// runs; while it runs a change needs the attribute's committal strategy. Controls reach the task's
// primitives while the task commits its experts (a control for a primitive not committed yet waits
// for its commit control) and from the first commit control to the first uncommit control.
#include "framework/routing/tPrimitiveSettingsManager.h"

namespace nQVMTSK100 {
struct QV_FRAMEWORK_API tPublishedRecord {
  u32 primitiveID;
  nQVPAL100::tString supervisorClass;
  u32 environment;
};

// Told of each record as it is handed over or changed (the record is the expert's own).
class QV_FRAMEWORK_API iRecordListener {
 public:
  virtual ~iRecordListener() = default;
  virtual void recordHandedOver(const nQVMRL100::iPrimitiveSettings& settings) = 0;
};

class QV_FRAMEWORK_API tTaskSettingsManager final : public nQVMRU220::tPrimitiveSettingsManager {
 public:
  QV_INTERFACE(nQVMTSK100::tTaskSettingsManager)
  explicit tTaskSettingsManager(nQVMRL110::iRuntime& runtime) : tPrimitiveSettingsManager(runtime) {}
  ~tTaskSettingsManager() override = default;

  void addPrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                            const nQVPAL100::tString& supervisorClassName,
                            const nQVMRL100::tEnvironmentID& environment, nQVMDBG100::tStatus2& status) override;
  void removePrimitiveSettings(const u32& primitiveID, const nQVMRL100::tEnvironmentID& environment,
                               nQVMDBG100::tStatus2& status) override;
  void changePrimitiveSettings(const nQVMRL100::iPrimitiveSettings& settings,
                               const nQVMRL100::tEnvironmentID& environment, u32 change,
                               nQVMDBG100::tStatus2& status) override;
  // True only while the task runs.
  bool areValuesFrozen(const nQVMEL200::tAttributeBase& attribute, nQVMDBG100::tStatus2& status) override;
  u32 getControlState(nQVMDBG100::tStatus2& status) override;

  // The task's side: while it commits its experts.
  void setCommitting(bool committing) { committing_ = committing; }

  // The task's side: between its start and its stop.
  void setRunning(bool running) { running_ = running; }
  bool isRunning() const { return running_; }

  // Null: none.
  void setRecordListener(iRecordListener* listener) { listener_ = listener; }

  // The records handed over and not taken back, in the order they came.
  const nQVPAL100::tVector<tPublishedRecord>& getPublishedRecords() const { return records_; }
  // The record of a primitive ID, or null.
  const tPublishedRecord* findPublishedRecord(u32 primitiveID) const;

 private:
  nQVPAL100::tVector<tPublishedRecord> records_;
  bool running_ = false;
  bool committing_ = false;
  iRecordListener* listener_ = nullptr;
};
}  // namespace nQVMTSK100
