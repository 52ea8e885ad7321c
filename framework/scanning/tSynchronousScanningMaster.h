#pragma once
// The accessory-scanning library's master object. It keeps what it is told: the device, the two
// attribute IDs of the accessory advance signal, three pin names per communication mode and the
// protocols of the task's channels; every operation does nothing under an incoming error.
#include "framework/orb/tGUID.h"
#include "framework/scanning/iSynchronousScanningMaster.h"

namespace nQVSCI100 {
class QV_FRAMEWORK_API tSynchronousScanningMaster : public virtual iSynchronousScanningMaster {
 public:
  QV_INTERFACE(nQVSCI100::tSynchronousScanningMaster)
  static constexpr i32 kModeCount = 3;
  enum ePin : u32 { kAdvancePin = 0, kSyncPin = 1, kTrackHoldPin = 2, kPinCount = 3 };

  explicit tSynchronousScanningMaster(nQVMDBG100::tStatus2& status);
  ~tSynchronousScanningMaster() override = default;

  virtual void initialize(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  void setAccessoryAdvanceOutputTermID(u32 attributeID, nQVMDBG100::tStatus2& status);
  void setAccessoryAdvancePulsePolarityID(u32 attributeID, nQVMDBG100::tStatus2& status);
  // A mode outside 0 to 2 is -50003; a name that cannot be stored -50352.
  void setCommModeAdvancePinName(i32 mode, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                 nQVMDBG100::tStatus2& status);
  void setCommModeSyncPinName(i32 mode, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                              nQVMDBG100::tStatus2& status);
  void setCommModeTrackHoldPinName(i32 mode, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                                   nQVMDBG100::tStatus2& status);
  // Replaces the protocols held; -50352 when the copy cannot be made.
  void setScanningProtocolPtrVtr(const nQVPAL100::tVector<iSynchronousScanningProtocol*>& protocols,
                                 nQVMDBG100::tStatus2& status);

  const nQVPAL100::tVector<iSynchronousScanningProtocol*>& getScanningProtocols() const override { return protocols_; }

  // What it was told.
  bool isInitialized() const { return initialized_; }
  const nQVORB100::tGUID& getDevice() const { return device_; }
  u32 getAccessoryAdvanceOutputTermID() const { return advanceOutputTermID_; }
  u32 getAccessoryAdvancePulsePolarityID() const { return pulsePolarityID_; }
  // Empty for a mode or pin outside the table.
  const nQVTVXS100::tCaseInsensitiveBasicString& getPinName(i32 mode, ePin pin) const;
  // How often the protocols were handed over.
  u32 getProtocolHandovers() const { return handovers_; }

 private:
  void setPinName(i32 mode, ePin pin, const nQVTVXS100::tCaseInsensitiveBasicString& name,
                  nQVMDBG100::tStatus2& status);

  bool initialized_ = false;
  nQVORB100::tGUID device_{};
  u32 advanceOutputTermID_ = 0;
  u32 pulsePolarityID_ = 0;
  nQVTVXS100::tCaseInsensitiveBasicString pins_[kModeCount][kPinCount];
  nQVTVXS100::tCaseInsensitiveBasicString noPin_;
  nQVPAL100::tVector<iSynchronousScanningProtocol*> protocols_;
  u32 handovers_ = 0;
};
}  // namespace nQVSCI100
