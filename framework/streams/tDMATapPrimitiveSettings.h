/*
 * Carries a device GUID and a DMA attribute block to the supervisor named by the class string.
 * Each part has its own flag, raised by its setter, and the tap supervisor refuses settings in
 * which either flag is still 0.
 */
#pragma once
// Settings of the streaming library's DMA tap: the DMA channel of one device, each part present
// only once set.
#include "framework/streams/tDMAConfigParamBlock.h"
#include "framework/streams/tStreamSettings.h"

namespace nQVLMSDR100 {
class QV_FRAMEWORK_API tDMATapPrimitiveSettings final : public nQVLMSRL100::tStreamSettings<tDMATapPrimitiveSettings> {
 public:
  QV_INTERFACE(nQVLMSDR100::tDMATapPrimitiveSettings)
  static constexpr const char* kSupervisorClass = "nQVLMSDR100::tDMATapPrimitiveSupervisor";
  const char* getSupervisorClassName() const override { return kSupervisorClass; }

  void setDeviceGUID(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    deviceGUID = device;
    hasDeviceGUID = 1;
  }
  void setConfigParamBlock(const tDMAConfigParamBlock& block, nQVMDBG100::tStatus2& status) {
    if (status.isFatal()) return;
    configuration = block;
    hasConfiguration = 1;
    // The copy reports a lack of memory through failed(), not through the assignment, so it has to
    // be asked afterwards. The flag is already raised by then.
    if (configuration.failed()) status.setCode(nQVPAL100::kStatusMemoryFull);
  }
  bool failed() const { return configuration.failed(); }

  template <class S, class F>
  static void visitFields(S& self, F& field) {
    // The visitor sees the fields in this fixed order, each flag ahead of the part it describes.
    field(self.hasDeviceGUID);
    field(self.deviceGUID);
    field(self.hasConfiguration);
    field(self.configuration);
  }

  u32 hasDeviceGUID = 0;
  nQVORB100::tGUID deviceGUID{};
  u32 hasConfiguration = 0;
  tDMAConfigParamBlock configuration;
};
}  // namespace nQVLMSDR100
