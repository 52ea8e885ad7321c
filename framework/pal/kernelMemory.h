#pragma once
// Memory that the kernel side maps into the process (a DMA ring it shares with a user): zero-filled,
// aligned to a page, and known to the platform, which answers how far a mapping reaches from an
// address inside it.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
inline constexpr i32 kStatusNoMapping = -50003;

// The kernel side: maps `size` bytes (null and -50352 when it cannot); unmaps them again.
QV_FRAMEWORK_API void* kernelMapMemory(u64 size, i32* status);
QV_FRAMEWORK_API void kernelUnmapMemory(void* address);

// Bytes from `address` to the end of the mapping that holds it; 0 and -50003 when no mapping holds
// it. Nothing under an error.
QV_FRAMEWORK_API u64 memQueryMapping(const void* address, i32* status);
}  // namespace nQVPAL100
