#pragma once
// Platform allocator. Every allocation of the framework and the library goes through it; tests can
// make the Nth allocation from now fail (it then answers null and stores -50352).
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
constexpr i32 kStatusMemoryFull = -50352;

QV_FRAMEWORK_API void* memAllocate(std::size_t size, i32* status);
QV_FRAMEWORK_API void memFree(void* p);

// Fault injection: fail the allocation `n` allocations from now (1 = the next one); 0 switches off.
// With `repeat` every allocation from that one on fails.
QV_FRAMEWORK_API void memFailAfter(u64 n, bool repeat = false);
QV_FRAMEWORK_API void memClearFault();
QV_FRAMEWORK_API u64 memAllocationCount();
// Tests see every allocation: `observer` is called with its number (as memAllocationCount counts)
// before it is made or failed. Null switches it off.
using tAllocationObserver = void (*)(u64 number, void* context);
QV_FRAMEWORK_API void memObserveAllocations(tAllocationObserver observer, void* context);

// Halt the process: a container beyond its size limit, an unrecoverable platform fault.
[[noreturn]] QV_FRAMEWORK_API void palHalt(const char* reason);
}  // namespace nQVPAL100

QV_FRAMEWORK_API void* _memNewUsingCRT(std::size_t size, u32 flags, i32* status);
QV_FRAMEWORK_API void _memDeleteUsingCRT(void* p);
