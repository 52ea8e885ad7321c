#pragma once
// The framework's routable registrars: the supervisors of a device's routing primitives. Control 1
// writes the primitive's selector settings and output drivers into the timing chip's selector bank
// (bus window 1), keeping what each entry held; control 4 puts back what was there, in reverse
// order. A primitive taken down while its settings are in the board puts them back too. Any other
// control: -50256. One class per bus kind, by the names the catalogue gives the boards, and the one of
// the 38xx module, which serves those PXI boards.
#include "framework/routing/tRoutingSettings.h"
#include "framework/supervisors/tDeviceWindow.h"
#include "framework/supervisors/tSupervisorBase.h"

namespace nQVTNR100 {
class QV_FRAMEWORK_API tRoutableRegistrar : public nQVMRL110::tSupervisorBase {
 public:
  QV_INTERFACE(nQVTNR100::tRoutableRegistrar)
  static constexpr u32 kCommit = 1;
  static constexpr u32 kUncommit = 4;

  // -89000 for settings of another kind, -50352 when they cannot be kept.
  void applySettings(const nQVMRL100::iPrimitiveSettings* settings, nQVMDBG100::tStatus2& status) override;
  void control(u32 action, nQVMRL100::tFixedSizeControlParameterBlock* input,
               nQVMRL100::tFixedSizeControlParameterBlock* output, nQVMDBG100::tStatus2& status) override;
  void finish(nQVMDBG100::tStatus2& status) override;

  bool isApplied() const { return applied_; }

 private:
  struct tSavedEntry {
    u32 entry;
    u16 value;
  };
  const char* component() const override { return "qvmru"; }
  // Mapping failures: the window's codes; -50352 when what the board held cannot be kept.
  void apply(nQVMDBG100::tStatus2& status);
  void putBack();
  u16 readEntry(u32 entry) const;
  void writeEntry(u32 entry, u16 value) const;

  nQVMRU220::tRoutingSettings settings_;
  nQVPAL100::tVector<tSavedEntry> saved_;
  nQVMRL110::tDeviceWindow window_;
  bool applied_ = false;
};

class QV_FRAMEWORK_API tNoSYNKRoutableRegistrar final : public tRoutableRegistrar {
  QV_INTERFACE(nQVTNR100::tNoSYNKRoutableRegistrar)
};
class QV_FRAMEWORK_API tNoSYNKWithOBRRoutableRegistrar final : public tRoutableRegistrar {
  QV_INTERFACE(nQVTNR100::tNoSYNKWithOBRRoutableRegistrar)
};
class QV_FRAMEWORK_API tPCIRoutableRegistrar final : public tRoutableRegistrar {
  QV_INTERFACE(nQVTNR100::tPCIRoutableRegistrar)
};
class QV_FRAMEWORK_API tPXIRoutableRegistrar final : public tRoutableRegistrar {
  QV_INTERFACE(nQVTNR100::tPXIRoutableRegistrar)
};
}  // namespace nQVTNR100

namespace nQVKSD100::n38xx {
class QV_FRAMEWORK_API tPXIRoutableRegistrar final : public nQVTNR100::tRoutableRegistrar {
  QV_INTERFACE(nQVKSD100::n38xx::tPXIRoutableRegistrar)
};
}  // namespace nQVKSD100::n38xx
