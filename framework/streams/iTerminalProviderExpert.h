#pragma once
// An expert that tells the task where its data can be read: each terminal is handed to the
// collector by address.
#include "framework/mel/iItemAdder.h"
#include "framework/orb/tClass.h"
#include "framework/streams/tTerminal.h"

namespace nQVMSEL200 {
using tTerminalCollector = nQVMEL200::iItemAdder<const tTerminal*>;

class QV_FRAMEWORK_API iTerminalProviderExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iTerminalProviderExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iTerminalProviderExpert() override = default;
  // *provided := 1 when the expert provides terminals.
  virtual void getTerminals(tTerminalCollector& collector, u32& provided, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSEL200
