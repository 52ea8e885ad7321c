#pragma once
// A legal range of attribute values, made by tRangeFactory from a static descriptor and shared by
// every attribute that names that descriptor.
#include "framework/mel/melStatus.h"

namespace nQVMEL200 {
template <class T>
class iRange {
 public:
  virtual ~iRange() = default;
  // Brings `value` into the range, or raises -200077 and leaves it unchanged. Nothing under an
  // error. `flyweight` is the descriptor the attribute holds; a factory range answers from its own
  // copy of the descriptor it was made from.
  virtual void coerce(T& value, u32 attributeID, const void* flyweight, nQVMDBG100::tStatus2& status) const = 0;
  // True when `value` is one the range lets through unchanged.
  virtual bool contains(const T& value) const = 0;
};
}  // namespace nQVMEL200
