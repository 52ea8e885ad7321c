/*
 * Picks a default by comparing the rate with ascending inclusive limits; a NaN fails them all and
 * gets 1000000.
 */
#include "framework/streams/getDefaultContinuousBufferSize.h"

namespace nQVMSEL200 {
u64 getDefaultContinuousBufferSize(f64 rate, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return 0;
  if (rate <= 100.0) return 1000;
  if (rate <= 10000.0) return 10000;
  if (rate <= 1000000.0) return 100000;
  return 1000000;
}
}  // namespace nQVMSEL200
