#include "qvtnru/ai/tAttributeHashes.h"

#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNX100 {
namespace {
class tEmptyAttributeHash : public iAttributeHash {
 public:
  u32 count() const override { return 0; }
  u32 indexOf(u32) const override { return kNotInSet; }
  const u32* begin() const override { return nullptr; }
  const u32* end() const override { return nullptr; }
};
class tAIChannelExpertAttributeHash : public tEmptyAttributeHash {};
class tAIDeviceExpertAttributeHash : public tEmptyAttributeHash {};
class tAIWiringSubExpertAttributeHash : public tEmptyAttributeHash {};

constinit nQVTNR100::tStaticSlot<tAIChannelExpertAttributeHash> gChannel;
constinit nQVTNR100::tStaticSlot<tAIDeviceExpertAttributeHash> gDevice;
constinit nQVTNR100::tStaticSlot<tAIWiringSubExpertAttributeHash> gWiring;
}  // namespace

const iAttributeHash* attributeHash(u32 which) {
  switch (which) {
    case 0: return gChannel.live() ? &gChannel.get() : nullptr;
    case 1: return gDevice.live() ? &gDevice.get() : nullptr;
    case 2: return gWiring.live() ? &gWiring.get() : nullptr;
    default: return nullptr;
  }
}

void constructAttributeHash(u32 which) {
  switch (which) {
    case 0: gChannel.construct(); break;
    case 1: gDevice.construct(); break;
    case 2: gWiring.construct(); break;
    default: break;
  }
}

void destroyAttributeHash(u32 which) {
  switch (which) {
    case 0: gChannel.destroy(); break;
    case 1: gDevice.destroy(); break;
    case 2: gWiring.destroy(); break;
    default: break;
  }
}
}  // namespace nQVTNX100
