#pragma once
// The signal-conditioning carriers of the hardware configuration, read from the configuration
// store: each carrier (connector block) is cabled to a board, its digitizer, and holds one object per
// slot, a module or an empty-slot object.
#include <string>

#include "framework/dbg/tStatus2.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "framework/pal/tVector.h"
#include "framework/store/IprdStorage.h"

namespace nQVMHWCF100 {
// Store layout of carriers and modules.
inline constexpr nQVORB100::tGUID kKindKCMCarrier{0x4B1C2A90, 0x55E1, 0x4C07, {0x8A, 0x11, 0x2F, 0x6B, 0x70, 0x3D, 0x19, 0xC4}};
inline constexpr nQVORB100::tGUID kKindKCMModule{0xf39b43ad, 0x97ef, 0x3afc, {0x6a, 0x55, 0xa7, 0x4a, 0xe9, 0xa6, 0xb4, 0x59}};
inline constexpr nQVORB100::tGUID kKindKCMEmptySlot{0x4B1C2A91, 0x55E1, 0x4C07, {0x8A, 0x11, 0x2F, 0x6B, 0x70, 0x3D, 0x19, 0xC4}};
inline constexpr nQVORB100::tGUID kKindKCMChannel{0x25264738, 0x9172, 0x3ff7, {0x0b, 0x02, 0x84, 0x0c, 0xe5, 0x04, 0x59, 0x75}};
inline constexpr nQVORB100::tGUID kKindKCMProduct{0x4B1C2A93, 0x55E1, 0x4C07, {0x8A, 0x11, 0x2F, 0x6B, 0x70, 0x3D, 0x19, 0xC4}};
inline constexpr nQVORB100::tGUID kKindKCMModuleDevice{0x4B1C2A92, 0x55E1, 0x4C07, {0x8A, 0x11, 0x2F, 0x6B, 0x70, 0x3D, 0x19, 0xC4}};
inline constexpr u32 kPropertyProductNumber = 0x58C00010;     // carrier product object, module
inline constexpr u32 kPropertyConnectorIndex = 0x58C00024;    // carrier: its connector on the board
inline constexpr u32 kPropertyAISupport = 0x58C00030;         // module device: capability mask
inline constexpr u32 kRelationProduct = 0x20C0001F;           // carrier -> product object
inline constexpr u32 kRelationDigitizer = 0x20C0001E;         // carrier -> board device
inline constexpr u32 kRelationSlots = 0xEEC00034;             // carrier -> slot objects in slot order
inline constexpr u32 kRelationModuleObjects = 0xEEC00033;     // module -> its objects (channels among them)
inline constexpr u32 kTextUsageTypes = 0x10C00002;            // channel: usage types, decimal, comma-separated

// A text property of a store object; an absent one reads as empty.
QV_FRAMEWORK_API nPRD::HRESULT readTextProperty(nPRD::IprdObject& object, u32 id, std::u16string& text);

class QV_FRAMEWORK_API tKCMConfiguration {
 public:
  explicit tKCMConfiguration(nPRD::IprdStorage* store = nullptr) : store_(store) {}
  void useStore(nPRD::IprdStorage* store) { store_ = store; }

  // Each raises -50004 for what the store lacks and a failed store call's code (0x80040309: -50401).
  nQVORB100::tGUID getConnectorBlockConfigGUIDFromKCMModule(const nQVORB100::tGUID& module,
                                                            nQVMDBG100::tStatus2& status) const;
  u32 getKCMModuleSlot(const nQVORB100::tGUID& carrier, const nQVORB100::tGUID& module,
                       nQVMDBG100::tStatus2& status) const;
  nQVORB100::tGUID getKCMConnectorBlockDigitizer(const nQVORB100::tGUID& carrier, nQVMDBG100::tStatus2& status) const;
  nQVORB100::tGUID getKCMModuleGUID(const nQVORB100::tGUID& carrier, u32 slot, nQVMDBG100::tStatus2& status) const;
  // The mask of a module device (0 when it gives none); bit 1: stacked on the module below.
  u32 getKCMModuleAISupportCapabilities(const nQVORB100::tGUID& device, nQVMDBG100::tStatus2& status) const;
  void getKCMConnectorBlockID(const nQVORB100::tGUID& carrier, nQVPAL100::tWString& identifier,
                              nQVMDBG100::tStatus2& status) const;
  void getSavedKCMConnectorBlocks(nQVPAL100::tVector<nQVORB100::tGUID>& carriers, nQVMDBG100::tStatus2& status) const;

 private:
  nPRD::IprdStorage* store_;
};
}  // namespace nQVMHWCF100
