#pragma once
// The analog-trigger chip part of the timing chip. Its trigger terminal "PFI0" is also an ordinary
// digital terminal: within one verify pass a trigger may take it as the analog source or another as
// a digital source, not both (-200330). Committing the circuit routes PFI0's two lock-out
// pseudo-terminals; both routes commit and uncommit input lock-out first.
#include "qvtnru/experts/iChipAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tRouteExpert.h"

namespace nQVTNX100 {
inline constexpr i32 kStatusSharedTriggerTerminal = -200330;
inline constexpr i32 kStatusMissingChipObject = -50004;

class tZRKAnalogTriggerSubExpert : public iChipAnalogTriggerSubExpert {
 public:
  QV_CLASS(nQVTNX100::tZRKAnalogTriggerSubExpert)
  // What the terminal is taken as in this pass.
  static constexpr u32 kTerminalFree = 0;
  static constexpr u32 kTerminalDigital = 1;
  static constexpr u32 kTerminalAnalog = 2;

  tZRKAnalogTriggerSubExpert() = default;
  // The output lock-out route's strategy goes first, then the input lock-out route's.
  ~tZRKAnalogTriggerSubExpert() override;

  void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                  const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                  nQVMDBG100::tStatus2& status) override;
  void claimAnalogSource(const tName& source, iTriggerAttributeDescriptionSetter* trigger,
                         nQVMDBG100::tStatus2& status) override;
  // -50004 before initialize gave it terminal utilities.
  void checkDigitalSource(const tName& terminal, iTriggerAttributeDescriptionSetter* trigger,
                          nQVMDBG100::tStatus2& status) override;
  // 0, whatever the status holds.
  u32 getTerminalSourceCode(nQVMDBG100::tStatus2& status) override;
  void commit(nQVMDBG100::tStatus2& status) override;
  void release(nQVMDBG100::tStatus2& status) override;
  void resetClaims(nQVMDBG100::tStatus2& status) override;
  void addCommitControlOperations(tCollector& collector, nQVMDBG100::tStatus2& status) override;
  void addUncommitControlOperations(tCollector& collector, nQVMDBG100::tStatus2& status) override;

  u32 getTerminalUse() const { return terminalUse_; }
  iTriggerAttributeDescriptionSetter* getTerminalUser() const { return terminalUser_; }
  tRouteExpert& getInputLockOutRoute() { return inputLockOut_; }
  tRouteExpert& getOutputLockOutRoute() { return outputLockOut_; }

 private:
  // -200330 naming the current user's type and source, then the new trigger's.
  void raiseSharedUse(iTriggerAttributeDescriptionSetter* trigger, nQVMDBG100::tStatus2& status);

  tRouteExpert inputLockOut_;
  tRouteExpert outputLockOut_;
  u32 terminalUse_ = kTerminalFree;
  iTriggerAttributeDescriptionSetter* terminalUser_ = nullptr;
};
}  // namespace nQVTNX100
