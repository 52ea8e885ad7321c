#pragma once
// The 45 shared terminal and pseudo-channel names, built once at load and released at unload. Users
// read them through terminalName, which refuses an entry that could not be built.
#include "framework/dbg/tStatus2.h"
#include "framework/mel/tCaseInsensitiveBasicString.h"

namespace nQVTNX100 {
inline constexpr u32 kTerminalNameCount = 45;
// Entry i (0-based) of the table; null when its allocation failed.
extern nQVTVXS100::tCaseInsensitiveBasicString* kTerminalNames[kTerminalNameCount];
extern const char16_t* const kTerminalNameTexts[kTerminalNameCount];

// The entries in table order.
enum class eTerminalName : u32 {
  k100kHzTimebase,
  k20MHzTimebase,
  k80MHzTimebase,
  kHyphen,
  kEmpty,
  kHigh,
  kLow,
  kMasterTimebase,
  kMasterTimebaseDiv200,
  kSoftware,
  k10MHzRefClock,
  kAIHoldComplete,
  kAIConvertClock,
  kAIConvertClockTimebase,
  kAIReadClock,
  kAIReadClockTimebase,
  kAIHoldCompleteEvent,
  kAIPauseTrigger,
  kAIReferenceTrigger,
  kAISafeStartTrigger,
  kAISampleClock,
  kAISampleClockTimebase,
  kAISampleEnd,
  kAISampleStop,
  kAISampleStart,
  kAISamplePulse,
  kAIScanInProgress,
  kSharedSampleClockTimebase,
  kAIStartTrigger,
  kSyncPulse,
  kDelayedSyncPulse,
  kExternalChannel,
  kCJTemp,
  kAIGroundVsAIGround,
  kQubxPxiTrig0,
  kQubxPxiTrig1,
  kPFI7,
  kAOPauseTrigger,
  kAOSampleClock,
  kAOSampleClockTimebase,
  kAOStartTrigger,
  kAnalogComparisonEvent,
  kPFI0,
  kPFI0InputLockOut,
  kPFI0OutputLockOut,
  kCount
};
static_assert(static_cast<u32>(eTerminalName::kCount) == kTerminalNameCount);

// The entry; null under an incoming error, and null with -50352 for an entry that is null or whose
// allocation-failed flag is set.
const nQVTVXS100::tCaseInsensitiveBasicString* terminalName(eTerminalName name, nQVMDBG100::tStatus2& status);

void initializeTerminalNames();
void releaseTerminalNames();
}  // namespace nQVTNX100
