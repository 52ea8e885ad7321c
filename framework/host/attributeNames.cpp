/*
 * Looks up attribute names by binary search, which needs kAttributeNames sorted by ascending id.
 */
#include "framework/host/attributeNames.h"

#include <algorithm>

namespace nQVMHST100 {
const tAttributeName* findAttributeName(u32 id) {
  const tAttributeName* end = kAttributeNames + kAttributeNamesCount;
  const tAttributeName* at =
      std::lower_bound(kAttributeNames, end, id, [](const tAttributeName& a, u32 key) { return a.id < key; });
  // lower_bound stops at the first id not below the key, so an unlisted id lands on a larger
  // neighbour or on end.
  return at != end && at->id == id ? at : nullptr;
}

std::string attributeText(u32 id) {
  const tAttributeName* named = findAttributeName(id);
  return named ? std::to_string(id) + " (" + named->name + ")" : std::to_string(id);
}
}  // namespace nQVMHST100
