#pragma once
// The abstract base of the AI timing experts: a timing expert initialized for one device, which
// takes over a reference of the device's storage. Created by the class name the board's AI
// class-name record gives.
#include "framework/routing/iTerminalUtilities.h"
#include "framework/store/IprdStorage.h"
#include "framework/store/tPrdRef.h"
#include "qvtnru/experts/tTimingExpert.h"

namespace nQVTNX100 {
class tAITimingExpert : public tTimingExpert {
 public:
  QV_CLASS(nQVTNX100::tAITimingExpert)
  using tTimingExpert::initialize;
  // The base initialization; the storage reference is released on return.
  virtual void initialize(nQVORB100::tObject* owner, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                          nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID& deviceGUID,
                          const nQVTNR100::tBoardDescriptor* board, nQVMDBG100::tStatus2& status) {
    tTimingExpert::initialize(owner, utilities, deviceGUID, board, status);
    deviceStorage.reset();
  }
};
}  // namespace nQVTNX100
