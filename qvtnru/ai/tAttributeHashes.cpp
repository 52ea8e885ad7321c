#include "qvtnru/ai/tAttributeHashes.h"

#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNX100 {
namespace {
class tAIChannelExpertAttributeHash : public iAttributeHash {
 public:
  const char* hashName() const override { return "nQVTNX100::tAIChannelExpertAttributeHash"; }
};
class tAIDeviceExpertAttributeHash : public iAttributeHash {
 public:
  const char* hashName() const override { return "nQVTNX100::tAIDeviceExpertAttributeHash"; }
};
class tAIWiringSubExpertAttributeHash : public iAttributeHash {
 public:
  const char* hashName() const override { return "nQVTNX100::tAIWiringSubExpertAttributeHash"; }
};

constinit nQVTNR100::tStaticSlot<tAIChannelExpertAttributeHash> gChannel;
constinit nQVTNR100::tStaticSlot<tAIDeviceExpertAttributeHash> gDevice;
constinit nQVTNR100::tStaticSlot<tAIWiringSubExpertAttributeHash> gWiring;
}  // namespace

iAttributeHash* attributeHash(u32 which) {
  switch (which) {
    case 0: return gChannel.live() ? &gChannel.get() : nullptr;
    case 1: return gDevice.live() ? &gDevice.get() : nullptr;
    case 2: return gWiring.live() ? &gWiring.get() : nullptr;
    default: return nullptr;
  }
}

bool attributeHashLive(u32 which) { return attributeHash(which) != nullptr; }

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
