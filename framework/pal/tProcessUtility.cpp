/*
 * Widens the POSIX process ID of the caller to 64 bits.
 */
#include "framework/pal/tProcessUtility.h"

#include <unistd.h>

namespace nQVPAL100 {
u64 tProcessUtility::getCurrentProcessId() { return static_cast<u64>(::getpid()); }
}  // namespace nQVPAL100
