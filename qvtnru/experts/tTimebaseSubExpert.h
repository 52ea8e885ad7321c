#pragma once
// The timebases of a timing expert: what the timing experts call on them, and the look-up of an
// internal timebase's divisor by terminal name. Created by the class name the board's timing record
// gives.
#include "framework/mel/iAttribute.h"
#include "framework/orb/tClass.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"
#include "qvtnru/experts/tRouteExpert.h"
#include "qvtnru/support/f64k.h"

namespace nQVTNX100 {
class tTimebaseSubExpert : public virtual nQVORB100::tObject {
 public:
  QV_INTERFACE(nQVTNX100::tTimebaseSubExpert)
  // The sample-clock timebase's rate, which the timing expert reports on.
  static constexpr u32 kTimebaseRateID = 4867;
  tTimebaseSubExpert() = default;
  ~tTimebaseSubExpert() override = default;
  tTimebaseSubExpert(const tTimebaseSubExpert&) = delete;
  tTimebaseSubExpert& operator=(const tTimebaseSubExpert&) = delete;

  // Keeps utilities, device and timing record (none of them owned).
  virtual void initialize(nQVORB100::tObject* owner, nQVMRU220::iTerminalUtilities* utilities,
                          const nQVORB100::tGUID* device, const nQVTNR100::tBoardTimebaseDescriptor* timingRecord,
                          const iRouteSpecifierStrategyParamBlock* paramBlock, nQVMDBG100::tStatus2& status);
  virtual nQVMEL200::iAttribute* getAttribute(i32 id, nQVMDBG100::tStatus2& status) = 0;
  virtual void exportUserDesiredValues(nQVORB100::iObjectWriter& writer, nQVMDBG100::tStatus2& status) = 0;
  // Checks the master timebase against the board's and says whether its rate is known.
  virtual void verifyMasterTimebase(nQVMDBG100::tStatus2& status) = 0;
  virtual nQVTNR100::f64k getMasterTimebaseRate(nQVMDBG100::tStatus2& status) = 0;
  // The sample-clock timebase's rate as the attributes give it, without routing or checks.
  virtual nQVTNR100::f64k calculateTimebaseRate(nQVMDBG100::tStatus2& status) = 0;
  // Settles the sample-clock timebase and routes it to `destination`.
  virtual void verify(u32 defaultDivisor, const nQVTVXS100::tCaseInsensitiveBasicString& destination,
                      nQVMDBG100::tStatus2& status, u32 useMasterTimebase, u32 releaseOnly) = 0;
  virtual nQVTNR100::f64k getTimebaseRate(nQVMDBG100::tStatus2& status) = 0;
  virtual void addCommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;
  virtual void addUncommitControlOperations(tControlOperationCollector& collector, nQVMDBG100::tStatus2& status) = 0;

  // The divisor of the first internal timebase whose source name denotes the same terminal as
  // `source`; 0 when none does (the lists end at the first 0 divisor or null name).
  u32 findSourceDivisor(const nQVPAL100::tWString& source, nQVMDBG100::tStatus2& status);

  nQVMRU220::iTerminalUtilities* getTerminalUtilities() const { return terminalUtilities; }
  const nQVORB100::tGUID* getDevice() const { return device; }
  const nQVTNR100::tBoardTimebaseDescriptor* getTimingRecord() const { return timingRecord; }

 protected:
  nQVMRU220::iTerminalUtilities* terminalUtilities = nullptr;
  const nQVORB100::tGUID* device = nullptr;
  const nQVTNR100::tBoardTimebaseDescriptor* timingRecord = nullptr;
};
}  // namespace nQVTNX100
