/*
 * Converts a wait time in seconds to whole milliseconds and reserves the largest u32 for an
 * endless wait.
 */
#include "qvtnru/experts/convertTimeout.h"

#include <cmath>
#include <limits>

#include "qvtnru/support/raise.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
constexpr const char* kSource = "convertTimeout";
constexpr i32 kLineBadTimeout = 47;
constexpr i32 kItemTimeout = 200;
}  // namespace

u32 convertTimeout(f64 seconds, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (seconds == -1.0 || seconds == std::numeric_limits<f64>::infinity()) return kWaitForever;
  if (seconds >= 0.0) {
    const f64 ms = std::ceil(seconds * 1000.0);
    // The strict bound keeps a long finite wait from turning into kWaitForever. 0.0015 s gives
    // ceil(1.5) = 2 ms, while 4294968 s is too large and falls through to the error, as NaN does.
    if (ms < 4294967295.0) return static_cast<u32>(ms);
  }
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  description.addDoubleItem(kItemTimeout, seconds);
  nQVTNR100::raiseAtLine(status, kStatusBadTimeout, kSource, kLineBadTimeout, &description);
  return 0;
}
}  // namespace nQVTNX100
