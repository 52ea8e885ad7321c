#pragma once
// Attribute IDs as a person reads them, from the setup layer's one table of names and units.
#include <string>

#include "kAttributeNames.h"

namespace nQVMHST100 {
// The table's entry of `id`, or null.
const tAttributeName* findAttributeName(u32 id);
// "4880 (samples per channel)", or "4880" for an ID the table does not name.
std::string attributeText(u32 id);
}  // namespace nQVMHST100
