#pragma once
// The terminal-kind table: the initializer of an analog-input channel's terminal kind, keyed by
// fields of its catalogue descriptor. Generated from data/capabilities/terminalKinds.tsv.
#include "qvtnru/capabilities/tRangeInitializerFunction.h"
#include "qvtnru/catalogue/tBoardDescriptor.h"

namespace nQVTNR100 {
struct tTerminalRangeInitializerEntry {
  const u32* terminalConfigurations;  // the catalogue's list object, compared by identity
  const u32* usages;                  // likewise
  u32 sensorKind;                     // 0: no sensor record
  const char16_t* sensorName;         // "" without a sensor record
  u32 channelFlags;
  const char* rangeInitializerClass;
  tRangeInitializerFunction initialize;
};

inline constexpr u32 kTerminalKindCount = 7;
extern const tTerminalRangeInitializerEntry kTerminalRangeInitializerTable[kTerminalKindCount];

// The initializer of the first row that the descriptor matches, or null. No status, nothing raised.
tRangeInitializerFunction findTerminalRangeInitializer(const tChannelDescriptor& descriptor);
}  // namespace nQVTNR100
