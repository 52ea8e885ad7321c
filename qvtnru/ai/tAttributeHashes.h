#pragma once
// Process-wide attribute hashes of the AI experts: constant data built at load and destroyed at
// unload. Their sets are still empty.
#include "qvtnru/experts/iAttributeHash.h"

namespace nQVTNX100 {
// 0: channel expert, 1: device expert, 2: wiring sub-expert. Null while the hash is not built.
const iAttributeHash* attributeHash(u32 which);
void constructAttributeHash(u32 which);
void destroyAttributeHash(u32 which);
}  // namespace nQVTNX100
