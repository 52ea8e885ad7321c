#pragma once
// The 52 primitive kind names, built at start-up. Settings records and runtime managers pass them
// as the primitive kind of a general identifier.
#include "framework/pal/tBasicString.h"

namespace nQVTNR100 {
inline constexpr u32 kPrimitiveKindNameCount = 52;
extern const char* const kPrimitiveKindTexts[kPrimitiveKindNameCount];

// The built string of entry `index` (0-based, in start-up order).
const nQVPAL100::tString& primitiveKindName(u32 index);
void buildPrimitiveKindName(u32 index);
void releasePrimitiveKindName(u32 index);

enum ePrimitiveKind : u32 {
  kKindBus = 0,
  kKindAnalogTrigger = 1,
  kKindAIScanningFrontEnd = 4,
  kKindAITimingController = 5,
  kKindAIADC = 6,
  kKindAIDeviceFIFO = 7,
  kKindAIImmediateTap = 8,
  kKindAIImmediateDMATap = 9,
  kKindAIInterruptTap = 10,
  kKindAISubsystem = 11,
  kKindAIDMATap = 12,
  kKindAIWFNSCPrimitive = 13,
  kKindAODAC = 14,
  kKindAOGroundRef = 15,
  kKindAOFIFO = 16,
  kKindAOTiming = 17,
  kKindTarnSeriesEEPROMPrimitive = 41,
  kKindAICalDacs = 43,
  kKindAOChan0CalDacs = 44,
  kKindAOChan1CalDacs = 45,
};

// Exported constants: the empty bus name and "AITimingController".
extern QV_EXPORT const nQVPAL100::tString& kBus;
extern QV_EXPORT const nQVPAL100::tString& kAITimingController;
}  // namespace nQVTNR100
