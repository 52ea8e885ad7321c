/*
 * Declares one query that has neither a return value nor an output argument besides the status, so
 * the call itself hands back no list.
 */
#pragma once
// The synchronisation strategies a timing expert supports.
#include "framework/dbg/tStatus2.h"
#include "framework/orb/tClass.h"

namespace nQVMEL200 {
class QV_FRAMEWORK_API iSupportedSyncStrategies : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMEL200::iSupportedSyncStrategies)
  static const nQVORB100::tClass& staticGetClass();
  ~iSupportedSyncStrategies() override = default;

  virtual void getSupportedSyncStrategies(nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMEL200
