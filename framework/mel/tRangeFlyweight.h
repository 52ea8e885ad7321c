#pragma once
// Static range descriptors that the range factory turns into shared range objects. They are plain
// constant records; tables define them as static data and many attributes share one.
#include "framework/pal/tTypes.h"

namespace nQVMEL200 {
template <class T>
struct tContinuousRangeFlyweight {
  T minimum;
  T maximum;
  u32 code;
};

// Allowed values in stored order. For wide strings T is `const char16_t*` (NUL-terminated texts,
// compared without regard to case). codeA is reserved; codeB and codeC say how a value that is not
// in the list is brought into it (see tRangeFactory.h).
template <class T>
struct tDiscreteRangeFlyweight {
  const T* values;
  u32 count;
  u32 codeA;
  u32 codeB;
  u32 codeC;
};
}  // namespace nQVMEL200
