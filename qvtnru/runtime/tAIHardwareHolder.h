#pragma once
// A device's AI hardware objects, shared by the supervisors of the device through the hardware
// registry: the timing chip's register object and strobe helper, the board's register map and a copy
// of the device GUID.
#include "framework/orb/tGUID.h"
#include "framework/zrk/tZRKHelper.h"
#include "qvtnru/runtime/tMemMappedTarnSeries.h"

namespace nQVPAL100 {
class tDeviceNode;
}

namespace nQVTNP100 {
class tAIHardwareHolder {
 public:
  // Reads the node's device number (attribute 0) and creates the register objects for it; when one
  // fails both are destroyed and left null. The helper exists only around a register object.
  tAIHardwareHolder(nQVPAL100::tDeviceNode* node, const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status);
  ~tAIHardwareHolder();  // helper, register map, register object, in that order
  tAIHardwareHolder(const tAIHardwareHolder&) = delete;
  tAIHardwareHolder& operator=(const tAIHardwareHolder&) = delete;

  u32 getDeviceNumber() const { return deviceNumber_; }
  nQVPAL100::tDeviceNode* getDeviceNode() const { return node_; }
  nQVZRK200::tMemMappedZRK* getZRKRegisters() const { return zrk_; }
  nQVZRK200::tZRKHelper* getZRKHelper() const { return helper_; }
  nQVTNRLP100::tMemMappedTarnSeries* getRegisterMap() const { return map_; }
  const nQVORB100::tGUID& getDeviceGUID() const { return device_; }

 private:
  u32 deviceNumber_ = 0;
  nQVPAL100::tDeviceNode* node_;
  nQVZRK200::tMemMappedZRK* zrk_ = nullptr;
  nQVZRK200::tZRKHelper* helper_ = nullptr;
  nQVTNRLP100::tMemMappedTarnSeries* map_ = nullptr;
  nQVORB100::tGUID device_;
};
}  // namespace nQVTNP100
