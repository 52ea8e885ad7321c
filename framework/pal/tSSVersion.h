#pragma once
// The platform's packed 32-bit version: major (8 bits), minor (4), update (4), phase (2), build (14).
#include "framework/pal/tBasicString.h"
#include "framework/pal/tTypes.h"

class QV_FRAMEWORK_API tSSVersion {
 public:
  constexpr tSSVersion() = default;
  constexpr explicit tSSVersion(u32 packed) : packed_(packed) {}
  constexpr u32 getPacked() const { return packed_; }
  constexpr bool operator==(const tSSVersion& o) const { return packed_ == o.packed_; }
  // "19.0.0f0": major.minor.update, phase letter (d, a, b, f), build.
  nQVPAL100::tString toString() const;

 private:
  u32 packed_ = 0;
};
