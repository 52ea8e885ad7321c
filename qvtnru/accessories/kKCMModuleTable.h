#pragma once
// The KCM module types: per type its two module channels with their channel and sensor
// initializers, and the limits a module puts on its channels' range attributes. Generated from
// data/accessories/modules.tsv (tools/gen/accessories.py); names and limit lists are offsets into
// constant pools (see kAccessoryDescriptorTable.h).
#include "qvtnru/accessories/kAccessoryDescriptorTable.h"

namespace nQVTNX100 {
inline constexpr u32 kKCMModuleTypeEnd = 0xFFFFFFFF;  // the module type of each table's last entry

struct tKCMModuleChannelEntry {
  u16 channelAt;
  u16 channelARIClassAt;
  u16 sensorARIClassAt;

  // "ai0", "cjtemp", ...; "" where the module has no second channel. Never null.
  const char16_t* channel() const { return accessoryText(channelAt); }
  const char16_t* channelARIClass() const { return accessoryText(channelARIClassAt); }
  const char16_t* sensorARIClass() const { return accessoryText(sensorARIClassAt); }  // "" for none
};
struct tKCMModuleEntry {
  u32 moduleType;
  tKCMModuleChannelEntry rows[2];
};
inline constexpr u32 kKCMModuleCount = 33;
extern const tKCMModuleEntry kKCMModuleTable[kKCMModuleCount + 1];

// A list of limits ends with attribute ID 0.
struct tKCMAttributeLimit {
  u32 attributeID;
  f64 minimum;
  f64 maximum;
};
extern const tKCMAttributeLimit kKCMAttributeLimits[];

struct tKCMModuleRangeEntry {
  u32 moduleType;
  u16 limitsAt[2];  // per row, kNoAccessoryData for none

  const tKCMAttributeLimit* limits(u32 row) const {
    return limitsAt[row] == kNoAccessoryData ? nullptr : kKCMAttributeLimits + limitsAt[row];
  }
};
inline constexpr u32 kKCMModuleRangeCount = 28;
extern const tKCMModuleRangeEntry kKCMModuleRangeTable[kKCMModuleRangeCount + 1];
}  // namespace nQVTNX100
