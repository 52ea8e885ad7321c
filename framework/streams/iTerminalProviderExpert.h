#pragma once
// An expert that hands the framework the terminals of its task's stream.
#include "framework/mel/iItemAdder.h"
#include "framework/orb/tClass.h"
#include "framework/streams/tTerminal.h"

namespace nQVMSEL200 {
// The framework's collector of a task's terminals; add is its second virtual operation.
using tTerminalCollector = nQVMEL200::iItemAdder<tTerminal*>;

class QV_FRAMEWORK_API iTerminalProviderExpert : public virtual nQVORB100::tObject {
  QV_INTERFACE(nQVMSEL200::iTerminalProviderExpert)
  static const nQVORB100::tClass& staticGetClass();
  ~iTerminalProviderExpert() override = default;
  // Adds the expert's terminals to `terminals`; `provided` := 1 when the expert answered.
  virtual void getTerminals(tTerminalCollector& terminals, u32& provided, nQVMDBG100::tStatus2& status) = 0;
};
}  // namespace nQVMSEL200
