#pragma once
// Process-wide attribute hashes of the AI experts: constant data; at unload each is reset to the
// interface, releasing nothing.
#include "framework/pal/tTypes.h"

namespace nQVTNX100 {
class iAttributeHash {
 public:
  virtual ~iAttributeHash() = default;
  virtual const char* hashName() const = 0;
};

// 0: channel expert, 1: device expert, 2: wiring sub-expert.
iAttributeHash* attributeHash(u32 which);
bool attributeHashLive(u32 which);
void constructAttributeHash(u32 which);
void destroyAttributeHash(u32 which);
}  // namespace nQVTNX100
