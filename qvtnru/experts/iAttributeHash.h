#pragma once
// Maps the fixed set of attribute IDs of one kind of expert to the dense indexes 0 to count - 1.
#include "framework/pal/tTypes.h"

namespace nQVTNX100 {
class iAttributeHash {
 public:
  static constexpr u32 kNotInSet = 0xFFFFFFFF;

  virtual ~iAttributeHash() = default;
  virtual u32 count() const = 0;
  // The ID's index, or kNotInSet for an ID outside the set.
  virtual u32 indexOf(u32 id) const = 0;
  // The set's IDs in the order in which the expert walks them (its export order).
  virtual const u32* begin() const = 0;
  virtual const u32* end() const = 0;
};
}  // namespace nQVTNX100
