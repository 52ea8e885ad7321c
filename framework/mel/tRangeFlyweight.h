#pragma once
// Static range descriptors that the range factory turns into shared range objects.
#include "framework/pal/tTypes.h"

namespace nQVMEL200 {
template <class T>
struct tContinuousRangeFlyweight {
  T minimum;
  T maximum;
  i32 code;
};
}  // namespace nQVMEL200
