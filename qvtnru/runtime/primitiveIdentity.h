#pragma once
// Identity of the AI primitive classes: one static record per base class, compared by address. A
// primitive answers a cast by identity with itself when the identity names one of its bases.
namespace nQVTNP100 {
struct tPrimitiveClassID {
  const char* name;
};

template <class T, class P>
T* primitiveCast(P* primitive) {
  return primitive ? static_cast<T*>(primitive->cast(&T::kClassID)) : nullptr;
}
}  // namespace nQVTNP100
