#pragma once
// The accessories that can sit in front of a board's connector, by product ID and connector kind,
// with their analog-ground pins and channel initializers. Generated from data/accessories/
// (tools/gen/accessories.py). Names, pin maps and lists are offsets into shared constant pools, so
// that the table needs no relocation; the accessors give them as pointers.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNX100 {
inline constexpr u16 kNoAccessoryData = 0xFFFF;  // an offset that stands for a null pointer

// The NUL-terminated names of the accessory and module tables.
extern const char16_t kAccessoryText[];
inline const char16_t* accessoryText(u16 at) { return at == kNoAccessoryData ? nullptr : kAccessoryText + at; }

struct tAccessoryChannelARIEntry {
  u16 channelAt;  // kNoAccessoryData in the entry that ends a list
  u16 channelARIClassAt;
  u16 sensorARIClassAt;

  // The board's physical channel name; "" in a list's first entry (every channel not named later);
  // null at the end of a list.
  const char16_t* channel() const { return accessoryText(channelAt); }
  // Full class name of the channel's initializer; null at the end of a list.
  const char16_t* channelARIClass() const { return accessoryText(channelARIClassAt); }
  // Full class name of the sensor initializer published in attribute 6436, or "".
  const char16_t* sensorARIClass() const { return accessoryText(sensorARIClassAt); }
};
extern const tAccessoryChannelARIEntry kAccessoryChannelARIEntries[];
extern const i32 kAccessoryGroundPins[];

struct tAccessoryDescriptor {
  u32 productID;  // as the configuration store reports it
  u16 modelAt;
  u32 connectorKind;  // 0 the 68-pin connector, 1 the 100-pin one, 2 and 3 two 37-pin kinds
  u32 hasConnectionInfo;
  u32 pinCount;
  u16 groundPinMapAt;
  u32 groundPinMapCount;
  u32 hasAccessoryExpert;
  u32 channelOffset;  // of the cold-junction sensor channel
  u16 channelARIsAt;

  const char16_t* model() const { return accessoryText(modelAt); }
  // Per analog-input channel index, the connector pin of its analog ground; null without a map.
  const i32* groundPinMap() const {
    return groundPinMapAt == kNoAccessoryData ? nullptr : kAccessoryGroundPins + groundPinMapAt;
  }
  // The channel initializer list, or null.
  const tAccessoryChannelARIEntry* channelARIs() const {
    return channelARIsAt == kNoAccessoryData ? nullptr : kAccessoryChannelARIEntries + channelARIsAt;
  }
};

inline constexpr u32 kAccessoryDescriptorCount = 37;
extern const tAccessoryDescriptor kAccessoryDescriptorTable[kAccessoryDescriptorCount];

// The first row with this product ID whose connector kind is the board's (any kind without a board
// or without a channel list); failing that, for a board whose accessories go by model, the first row
// whose model equals the board's accessory model without regard to case and whose connector kind is
// the board's. Null under an error and when nothing matches; no error of its own.
const tAccessoryDescriptor* findAccessoryDescriptor(u32 productID, const nQVTNR100::tBoardDescriptor* board,
                                                    nQVMDBG100::tStatus2& status);
// The channel's entry of the accessory's list (found without a board): the entry whose channel equals
// `channel` without regard to case, else the list's first. Null for an empty channel name, an
// accessory without a list, and under an error. An empty list would give its end entry, whose null
// channelARIClass reads as no entry (the generator refuses empty lists).
const tAccessoryChannelARIEntry* findAccessoryChannelARIEntry(u32 productID,
                                                              const nQVTVXS100::tCaseInsensitiveBasicString& channel,
                                                              nQVMDBG100::tStatus2& status);
}  // namespace nQVTNX100
