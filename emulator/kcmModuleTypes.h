#pragma once
// The signal-conditioning modules that the emulated carriers hold, by type (the ID a module
// reports): what each calls its channels and what they carry. This is the modules' own
// description, kept apart from the library's module tables.
#include <span>

#include "framework/pal/tTypes.h"

namespace nTarnEmu {
enum class tKCMChannelKind : u32 {
  kAnalogInput,
  kAnalogOutput,
  kCurrentOutput,
  kDigitalInput,
  kDigitalOutput,
  kCounter,
};

// An input channel puts gain × its input signal on the board channel behind it; an output channel
// turns the board's output v into (v - offset) / gain (a current module: amperes per volt).
struct tKCMModuleChannel {
  const char16_t* name;
  tKCMChannelKind kind;
  f64 gain = 1.0;
  f64 offset = 0.0;
};

struct tKCMModuleType {
  u32 type;
  const char* family;  // the module family, e.g. "AI41"
  u32 channelCount;    // 1 or 2
  tKCMModuleChannel channels[2];
  // The kind of slot it takes: that of its first channel.
  tKCMChannelKind slotKind() const { return channels[0].kind; }
};

// Null for a type no emulated module has.
const tKCMModuleType* findKCMModuleType(u32 type);
// The framework's usage types of a module channel of `kind`, in order.
std::span<const u32> kcmUsageTypes(tKCMChannelKind kind);

inline constexpr u32 kKCMModuleAIFT41 = 1198;  // two inputs, also taken in output and counter slots
}  // namespace nTarnEmu
