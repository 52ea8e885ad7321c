#pragma once
// Attribute over one of the framework's enumerations: a 32-bit signed attribute whose values are
// the enumeration's numbers. It casts to tAttribute<i32>.
#include "framework/mel/tAttribute.h"

namespace nQVMEL200 {
template <class E>
class tAttributeEnum : public tAttribute<i32> {
 public:
  static inline const nQVORB100::tClassID ___classID{"nQVMEL200::tAttributeEnum", &nQVORB100::castThunk<tAttributeEnum<E>>};
  using tAttribute<i32>::tAttribute;

  E getEnum(nQVMDBG100::tStatus2& status) { return static_cast<E>(get(status)); }
  bool setUserDesiredEnum(E value, nQVMDBG100::tStatus2& status) {
    return setUserDesiredValue(static_cast<i32>(value), status);
  }
};
}  // namespace nQVMEL200
