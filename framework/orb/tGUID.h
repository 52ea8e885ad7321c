#pragma once
// 128-bit identifier of devices and classes.
#include <cstring>

#include "framework/pal/tTypes.h"

namespace nQVORB100 {
struct tGUID {
  u32 data1 = 0;
  u16 data2 = 0;
  u16 data3 = 0;
  u8 data4[8] = {};

  bool operator==(const tGUID& o) const {
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
  }
  bool operator!=(const tGUID& o) const { return !(*this == o); }
  bool operator<(const tGUID& o) const {
    if (data1 != o.data1) return data1 < o.data1;
    if (data2 != o.data2) return data2 < o.data2;
    if (data3 != o.data3) return data3 < o.data3;
    return std::memcmp(data4, o.data4, 8) < 0;
  }
  bool isNull() const { return *this == tGUID{}; }
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into buf (at least 39 bytes).
  void toText(char* buf) const;
  // The GUID that `text` begins with, in the form toText writes; false (and `out` unchanged) when it
  // does not begin with one.
  static bool fromText(const char* text, tGUID& out);
};
}  // namespace nQVORB100
