#pragma once
// The chip-specific part of a board's analog-trigger circuit, created by the class name in the
// board's analog-trigger record: the trigger terminal's shared analog and digital use within a task
// and what committing the circuit needs on the chip. Every operation takes the status last and does
// nothing when it already holds an error.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/iItemAdder.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "framework/mrl/tControlOperation.h"
#include "framework/orb/tGUID.h"
#include "framework/orb/tObject.h"
#include "framework/routing/iTerminalUtilities.h"
#include "qvtnru/experts/iRoutePlanStrategyParamBlock.h"
#include "qvtnru/experts/iTriggerAttributeDescriptionSetter.h"

namespace nQVTNX100 {
class iChipAnalogTriggerSubExpert : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNX100::iChipAnalogTriggerSubExpert)
  using tName = nQVTVXS100::tCaseInsensitiveBasicString;
  using tCollector = nQVMEL200::iItemAdder<nQVMRL100::tControlOperation>;
  ~iChipAnalogTriggerSubExpert() override = default;

  // `owner` is the task's primitive-settings manager; `device` the device GUID (the analog-trigger
  // sub-expert hands itself, whose first member it is). Keeps utilities and device.
  virtual void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                          const nQVORB100::tGUID* device, const iRouteSpecifierStrategyParamBlock* paramBlock,
                          nQVMDBG100::tStatus2& status) {
    (void)owner;
    (void)paramBlock;
    if (status.isFatal()) return;
    utilities_ = utilities;
    device_ = device;
  }
  // The board's trigger terminal becomes `trigger`'s analog source.
  virtual void claimAnalogSource(const tName& source, iTriggerAttributeDescriptionSetter* trigger,
                                 nQVMDBG100::tStatus2& status) = 0;
  // A digital trigger names `terminal`.
  virtual void checkDigitalSource(const tName& terminal, iTriggerAttributeDescriptionSetter* trigger,
                                  nQVMDBG100::tStatus2& status) = 0;
  // The settings record's source code for a terminal source.
  virtual u32 getTerminalSourceCode(nQVMDBG100::tStatus2& status) = 0;
  // The circuit is committed with a claim / without any claim.
  virtual void commit(nQVMDBG100::tStatus2& status) = 0;
  virtual void release(nQVMDBG100::tStatus2& status) = 0;
  // Start of a verify pass.
  virtual void resetClaims(nQVMDBG100::tStatus2& status) = 0;
  virtual void addCommitControlOperations(tCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addUncommitControlOperations(tCollector& collector, nQVMDBG100::tStatus2& status) = 0;

  nQVMRU220::iTerminalUtilities* getTerminalUtilities() const { return utilities_; }
  const nQVORB100::tGUID* getDevice() const { return device_; }

 protected:
  nQVMRU220::iTerminalUtilities* utilities_ = nullptr;
  const nQVORB100::tGUID* device_ = nullptr;
};
}  // namespace nQVTNX100
