/*
 * Finds attributes by ID through a hash that gives each ID a slot index. wire must run before
 * addAttribute, because it supplies the owner and the slots; lookups then read the stored
 * pointers. The attributes must outlive the map's use of them, as only their addresses are kept.
 */
#include "qvtnru/experts/tMFXAttributeMap.h"

#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "tMFXAttributeMap";
constexpr i32 kLineNotInHash = 76;
constexpr i32 kLineSlotTaken = 80;
}  // namespace

void tMFXAttributeMap::wire(nQVMEL200::iAttributeOwner* owner, const iAttributeHash* hash,
                            nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  owner_ = owner;
  hash_ = hash;
  // Wiring again drops earlier registrations, so no old pointer stays under a new hash.
  slots_.clear();
  if (hash && !slots_.resize(hash->count())) status.setCode(nQVPAL100::kStatusMemoryFull);
}

u32 tMFXAttributeMap::slotOf(u32 id) const {
  // Without a hash (a holder that failed before wiring the map) no ID has a slot.
  if (!hash_) return iAttributeHash::kNotInSet;
  const u32 index = hash_->indexOf(id);
  // The index is tested against the slots really allocated: with 5 slots, 4 is accepted and 5
  // gives kNotInSet.
  return index < slots_.size() ? index : iAttributeHash::kNotInSet;
}

void tMFXAttributeMap::addAttribute(nQVMEL200::iAttribute& attribute, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // Done before the checks, so an attribute refused below has still been given this owner.
  attribute.setOwner(owner_);
  const u32 index = slotOf(attribute.getID(status));
  if (index == iAttributeHash::kNotInSet) {
    nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineNotInHash);
    return;
  }
  // Pointers are not compared, so registering the same attribute twice is an error too.
  if (slots_[index]) {
    nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, kLineSlotTaken);
    return;
  }
  slots_[index] = &attribute;
}

nQVMEL200::iAttribute* tMFXAttributeMap::getAttribute(u32 id, u32, nQVMDBG100::tStatus2& status) {
  return getAttribute(id, status);
}

nQVMEL200::iAttribute* tMFXAttributeMap::getAttribute(u32 id, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const u32 index = slotOf(id);
  // Null stands both for an ID without a slot and for a slot not yet filled; callers cannot tell
  // them apart.
  return index == iAttributeHash::kNotInSet ? nullptr : slots_[index];
}
}  // namespace nQVTNX100
