#pragma once
// The input of remotingFuzz: the manager class the settings name (u8, an index into
// kRemotingManagers), then the controls, each a code (u8: 500 plus its low 4 bits), flags (u8: 1 an
// input block, 2 an output block), the input block's bytes (a chunk) and the output block's size
// (u16).
#include <optional>

#include "tests/fuzz/fuzzSupport.h"

namespace nFuzz {
// The two managers offered, a registered class that is no manager, and a name no class has.
inline constexpr const char* kRemotingManagers[] = {"nQVTNR100::tTarnSeriesCalibrationManager",
                                                    "nQVTNR100::tSimulatedCalibrationManager",
                                                    "nQVTNR100::tDriverInitializer", "nQVTNR100::tNoSuchManager"};
inline constexpr u32 kRemotingManagerCount = sizeof kRemotingManagers / sizeof kRemotingManagers[0];
inline constexpr u32 kFirstFuzzedCode = 500;
enum eControlFlags : u8 { kWithInput = 1, kWithOutput = 2 };

inline void putControl(tBytes& out, u32 code, const std::optional<tBytes>& input, std::optional<u16> outputSize) {
  putU8(out, static_cast<u8>(code - kFirstFuzzedCode));
  putU8(out, static_cast<u8>((input ? kWithInput : 0) | (outputSize ? kWithOutput : 0)));
  putChunk(out, input ? *input : tBytes());
  putU16(out, outputSize ? *outputSize : 0);
}
}  // namespace nFuzz
