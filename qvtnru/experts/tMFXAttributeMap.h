#pragma once
// An expert's attribute table: its sub-experts register their attribute objects, and a lookup goes
// from the attribute ID through the expert's attribute hash to a slot. The map owns neither the
// hash nor the attributes.
#include "framework/mel/iAttribute.h"
#include "framework/mel/iAttributeProvider.h"
#include "framework/pal/tVector.h"
#include "qvtnru/experts/iAttributeHash.h"

namespace nQVTNX100 {
class tMFXAttributeMap : public nQVMEL200::iAttributeProvider {
 public:
  QV_INTERFACE(nQVTNX100::tMFXAttributeMap)
  // No hash, no slots, no owner: every lookup answers null until the holder wires the map.
  tMFXAttributeMap() = default;
  ~tMFXAttributeMap() override = default;
  tMFXAttributeMap(const tMFXAttributeMap&) = delete;
  tMFXAttributeMap& operator=(const tMFXAttributeMap&) = delete;

  // Sets the owner stamped on every registered attribute and the hash, then one empty slot per ID
  // of the hash (-50352 when they cannot be allocated). Nothing under an error.
  void wire(nQVMEL200::iAttributeOwner* owner, const iAttributeHash* hash, nQVMDBG100::tStatus2& status);

  // Stamps the owner on the attribute, then stores it in its ID's slot: -50150 when the ID is
  // outside the hash (or the map has none) or its slot is taken; the slot then stays as it was.
  void addAttribute(nQVMEL200::iAttribute& attribute, nQVMDBG100::tStatus2& status);

  // The same as the two-argument lookup, which a derived map may replace.
  nQVMEL200::iAttribute* getAttribute(u32 id, u32 argument, nQVMDBG100::tStatus2& status) override;
  // The registered attribute, or null (an unknown ID raises nothing).
  nQVMEL200::iAttribute* getAttribute(u32 id, nQVMDBG100::tStatus2& status) override;

  const iAttributeHash* getHash() const { return hash_; }
  nQVMEL200::iAttributeOwner* getOwner() const { return owner_; }

 private:
  // The slot index of `id`, or kNotInSet when the map has no slot for it.
  u32 slotOf(u32 id) const;

  const iAttributeHash* hash_ = nullptr;
  nQVPAL100::tVector<nQVMEL200::iAttribute*> slots_;
  nQVMEL200::iAttributeOwner* owner_ = nullptr;
};
}  // namespace nQVTNX100
