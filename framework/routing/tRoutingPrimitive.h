#pragma once
// One primitive of a task that a route or terminal specifier compiles to: its settings are handed to
// the task's primitive-settings manager for the device's routable registrar the first time, changed
// on later compiles and taken back (with the ID) when the specifier gives the route up. The
// registrar acts on control 1 (commit: the settings go into the board) and 4 (uncommit: the board
// gets back what it held). The manager must outlive the primitive.
#include "framework/mrl/tEnvironmentID.h"
#include "framework/routing/iPrimitiveSettingsManager.h"
#include "framework/routing/tRoutingSettings.h"

namespace nQVMRU220 {
class QV_FRAMEWORK_API tRoutingPrimitive {
 public:
  static constexpr u32 kCommitControl = 1;
  static constexpr u32 kUncommitControl = 4;
  // The runtime environment of every routing primitive: user mode.
  static constexpr u32 kEnvironment = 1;

  tRoutingPrimitive();
  ~tRoutingPrimitive();
  tRoutingPrimitive(const tRoutingPrimitive&) = delete;
  tRoutingPrimitive& operator=(const tRoutingPrimitive&) = delete;

  void setManager(iPrimitiveSettingsManager* manager) { manager_ = manager; }
  iPrimitiveSettingsManager* getManager() const { return manager_; }

  // Hands the settings over (or passes the change) under the primitive's ID; -50004 without a
  // manager, -50004 for a device the hardware configuration lacks, and the manager's codes. A
  // failed first hand-over gives the ID back.
  void publish(tRoutingSettings& settings, nQVMDBG100::tStatus2& status);
  // Takes the settings back and frees the ID; nothing when none were handed over.
  void withdraw(nQVMDBG100::tStatus2& status);
  bool isPublished() const { return published_; }
  u32 getPrimitiveID() const { return id_; }

  nQVMRL100::tControlOperation commitOperation() const { return {id_, kCommitControl}; }
  nQVMRL100::tControlOperation uncommitOperation() const { return {id_, kUncommitControl}; }

 private:
  iPrimitiveSettingsManager* manager_ = nullptr;
  nQVMRL100::tEnvironmentID environment_;
  nQVORB100::tGUID device_;
  u32 id_ = nQVMRL100::kNoPrimitiveID;
  bool published_ = false;
};
}  // namespace nQVMRU220
