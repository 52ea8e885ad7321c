#pragma once
// A GUID as the host program prints it: "{7A4E0001-1270-0E30-7461-726E656D7500}".
#include <string>

#include "framework/orb/tGUID.h"

namespace nTravex {
inline std::string guidText(const nQVORB100::tGUID& g) {
  char text[40];
  g.toText(text);
  return text;
}
}  // namespace nTravex
