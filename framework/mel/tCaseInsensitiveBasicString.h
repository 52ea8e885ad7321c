#pragma once
// UTF-16 string compared without regard to letter case.
#include "framework/pal/tBasicString.h"

namespace nQVTVXS100 {
class tCaseInsensitiveBasicString : public nQVPAL100::tWString {
 public:
  using nQVPAL100::tWString::tWString;
  tCaseInsensitiveBasicString() = default;
  tCaseInsensitiveBasicString(const nQVPAL100::tWString& s) : nQVPAL100::tWString(s) {}
};
}  // namespace nQVTVXS100
