#pragma once
// The attribute object as the expert interfaces hand it out.
#include "framework/mel/tAttributeBase.h"

namespace nQVMEL200 {
using iAttribute = tAttributeBase;
}  // namespace nQVMEL200
