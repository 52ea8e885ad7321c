/*
 * Records what the scan setup tells it and gives it back through the getters; nothing here acts on
 * the values. The three pin-name setters all go through setPinName, which holds the mode check and
 * the error reporting. Protocols are held as plain pointers, neither referenced nor freed here, so
 * they must outlive their use through getScanningProtocols.
 */
#include "framework/scanning/tSynchronousScanningMaster.h"

#include "framework/pal/memory.h"

namespace nQVSCI100 {
namespace {
constexpr const char* kComponent = "qvsciu";
constexpr i32 kStatusIndexOutOfRange = -50003;
}  // namespace

tSynchronousScanningMaster::tSynchronousScanningMaster(nQVMDBG100::tStatus2&) {}

// A second call replaces the device. The setters do not test initialized_, so they may run before
// or after this.
void tSynchronousScanningMaster::initialize(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  device_ = device;
  initialized_ = true;
}

void tSynchronousScanningMaster::setAccessoryAdvanceOutputTermID(u32 attributeID, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) advanceOutputTermID_ = attributeID;
}

void tSynchronousScanningMaster::setAccessoryAdvancePulsePolarityID(u32 attributeID, nQVMDBG100::tStatus2& status) {
  if (status.isNotFatal()) pulsePolarityID_ = attributeID;
}

void tSynchronousScanningMaster::setCommModeAdvancePinName(i32 mode, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                           nQVMDBG100::tStatus2& status) {
  setPinName(mode, kAdvancePin, name, status);
}

void tSynchronousScanningMaster::setCommModeSyncPinName(i32 mode, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                        nQVMDBG100::tStatus2& status) {
  setPinName(mode, kSyncPin, name, status);
}

void tSynchronousScanningMaster::setCommModeTrackHoldPinName(i32 mode,
                                                             const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                                             nQVMDBG100::tStatus2& status) {
  setPinName(mode, kTrackHoldPin, name, status);
}

void tSynchronousScanningMaster::setPinName(i32 mode, ePin pin, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // mode is signed, so both ends are tested before it indexes pins_: -1 and 3 raise the error, 0
  // to 2 pass. pin needs no test because the callers pass constants.
  if (mode < 0 || mode >= kModeCount) {
    QV_RAISE(status, kStatusIndexOutOfRange, kComponent, nullptr);
    return;
  }
  // A name already in its failed state is refused before assign, which leaves the stored pin name
  // as it was.
  if (name.failed() || !pins_[mode][pin].assign(name.view())) QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
}

const nQVTVXS100::tCaseInsensitiveBasicString& tSynchronousScanningMaster::getPinName(i32 mode, ePin pin) const {
  // Here pin comes from outside, so it is checked too. The result is a reference, so the empty
  // answer has to be a member that outlives the call.
  if (mode < 0 || mode >= kModeCount || pin >= kPinCount) return noPin_;
  return pins_[mode][pin];
}

void tSynchronousScanningMaster::setScanningProtocolPtrVtr(
    const nQVPAL100::tVector<iSynchronousScanningProtocol*>& protocols, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Copied into a local first: if that fails, protocols_ and handovers_ keep their former values.
  nQVPAL100::tVector<iSynchronousScanningProtocol*> copy(protocols);
  if (copy.failed() || copy.size() != protocols.size()) {
    QV_RAISE(status, nQVPAL100::kStatusMemoryFull, kComponent, nullptr);
    return;
  }
  protocols_ = std::move(copy);
  // Counts successful handovers only, an empty list included.
  ++handovers_;
}
}  // namespace nQVSCI100
