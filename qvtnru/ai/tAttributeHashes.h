#pragma once
// The attribute hashes of the AI experts: constant maps from an attribute ID to the dense index
// of its slot, each with its own 256-byte table, its ID list (by index) and its iteration list
// (the order in which the experts export their attributes). One instance of each is built by
// start-up and destroyed by teardown; maps point to it and never delete it.
#include "qvtnru/experts/iAttributeHash.h"

namespace nQVTNX100 {
// What the three hashes share: an index is answered only when the ID list holds that very ID
// at the index the table gives.
class tListedAttributeHash : public iAttributeHash {
 public:
  u32 count() const override { return count_; }
  const u32* begin() const override { return iteration_; }
  const u32* end() const override { return iteration_ + count_; }

 protected:
  constexpr tListedAttributeHash(u32 count, const u32* ids, const u32* iteration, const u8* table)
      : count_(count), ids_(ids), iteration_(iteration), table_(table) {}
  u32 confirm(u32 index, u32 id) const { return index < count_ && ids_[index] == id ? index : kNotInSet; }

  u32 count_;
  const u32* ids_;
  const u32* iteration_;
  const u8* table_;
};

// 51 IDs of every AI channel expert: index = T[(ID >> 8) & 0xFF] + T[ID & 0xFF].
class tAIChannelExpertAttributeHash final : public tListedAttributeHash {
 public:
  tAIChannelExpertAttributeHash();
  u32 indexOf(u32 id) const override { return confirm(u32(table_[(id >> 8) & 0xFF]) + table_[id & 0xFF], id); }
};

// 7 IDs of the AI device expert: index = T[ID & 0xFF].
class tAIDeviceExpertAttributeHash final : public tListedAttributeHash {
 public:
  tAIDeviceExpertAttributeHash();
  u32 indexOf(u32 id) const override { return confirm(table_[id & 0xFF], id); }
};

// 12 IDs of the wiring sub-expert: index = T[ID & 0xFF].
class tAIWiringSubExpertAttributeHash final : public tListedAttributeHash {
 public:
  tAIWiringSubExpertAttributeHash();
  u32 indexOf(u32 id) const override { return confirm(table_[id & 0xFF], id); }
};

// 0: channel expert, 1: device expert, 2: wiring sub-expert. Null while the hash is not built.
const iAttributeHash* attributeHash(u32 which);
void constructAttributeHash(u32 which);
void destroyAttributeHash(u32 which);
}  // namespace nQVTNX100
