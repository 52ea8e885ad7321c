/*
 * Keeps a table of string objects built from literal texts and hands them out by enum position.
 * initializeTerminalNames has to run before the first lookup, because until then the slots are
 * null and a lookup reports memory full. releaseTerminalNames destroys the strings, so pointers
 * obtained from terminalName must not be used after it.
 */
#include "qvtnru/experts/kTerminalNames.h"

#include <new>

#include "framework/pal/memory.h"
#include "qvtnru/support/raise.h"

namespace nQVTNX100 {
// The order must match eTerminalName, whose value is the index: kHyphen is 3 and selects "-". The
// static_assert in the header compares only the count, so a swapped pair would give wrong names
// without an error.
const char16_t* const kTerminalNameTexts[kTerminalNameCount] = {
    u"100kHzTimebase",
    u"20MHzTimebase",
    u"80MHzTimebase",
    u"-",
    u"",
    u"High",
    u"Low",
    u"MasterTimebase",
    u"MasterTimebaseDiv200",
    u"Software",
    u"10MHzRefClock",
    u"AIHoldComplete",
    u"ai/ConvertClock",
    u"ai/ConvertClockTimebase",
    u"ai/ReadClock",
    u"ai/ReadClockTimebase",
    u"ai/HoldCompleteEvent",
    u"ai/PauseTrigger",
    u"ai/ReferenceTrigger",
    u"ai/SafeStartTrigger",
    u"ai/SampleClock",
    u"ai/SampleClockTimebase",
    u"ai/SampleEnd",
    u"ai/SampleStop",
    u"ai/SampleStart",
    u"ai/SamplePulse",
    u"ai/ScanInProgress",
    u"SharedSampleClockTimebase",
    u"ai/StartTrigger",
    u"SyncPulse",
    u"DelayedSyncPulse",
    u"_external_channel",
    u"_cjtemp",
    u"_aignd_vs_aignd",
    u"_qubxPxiTrig0",
    u"_qubxPxiTrig1",
    u"PFI7",
    u"ao/PauseTrigger",
    u"ao/SampleClock",
    u"ao/SampleClockTimebase",
    u"ao/StartTrigger",
    u"AnalogComparisonEvent",
    u"PFI0",
    u"PFI0InputLockOut",
    u"PFI0OutputLockOut",
};

nQVTVXS100::tCaseInsensitiveBasicString* kTerminalNames[kTerminalNameCount] = {};

const nQVTVXS100::tCaseInsensitiveBasicString* terminalName(eTerminalName name, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const u32 index = static_cast<u32>(name);
  const nQVTVXS100::tCaseInsensitiveBasicString* entry = index < kTerminalNameCount ? kTerminalNames[index] : nullptr;
  // An index past the end, such as kCount (45), also arrives here as null and gets the same error.
  if (!entry || entry->failed()) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return nullptr;
  }
  return entry;
}

void initializeTerminalNames() {
  for (u32 i = 0; i < kTerminalNameCount; ++i) {
    void* mem = nQVPAL100::memAllocate(sizeof(nQVTVXS100::tCaseInsensitiveBasicString), nullptr);
    // An entry whose object cannot be allocated stays null; users report it.
    kTerminalNames[i] = mem ? new (mem) nQVTVXS100::tCaseInsensitiveBasicString(kTerminalNameTexts[i]) : nullptr;
  }
}

void releaseTerminalNames() {
  for (u32 i = 0; i < kTerminalNameCount; ++i) {
    if (kTerminalNames[i]) {
      // The object was built with placement new on platform memory, so it needs an explicit
      // destructor call and memFree instead of delete.
      kTerminalNames[i]->~tCaseInsensitiveBasicString();
      nQVPAL100::memFree(kTerminalNames[i]);
      // A null slot makes a repeated release do nothing and a late lookup fail with a status.
      kTerminalNames[i] = nullptr;
    }
  }
}
}  // namespace nQVTNX100
