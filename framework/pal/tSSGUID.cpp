/*
 * Builds a GUID from two 64-bit draws of a random engine that each thread seeds for itself, so
 * concurrent callers share no engine state.
 */
#include "framework/pal/tSSGUID.h"

#include <random>

namespace nQVPAL100 {
nQVORB100::tGUID tSSGUID::generateGUID(nQVMDBG100::tStatus2& status) {
  nQVORB100::tGUID g;
  if (status.isFatal()) return g;
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  const u64 high = engine();
  const u64 low = engine();
  g.data1 = static_cast<u32>(high >> 32);
  g.data2 = static_cast<u16>(high >> 16);
  g.data3 = static_cast<u16>((high & 0x0FFF) | 0x4000);  // version 4
  for (u32 i = 0; i < 8; ++i) g.data4[i] = static_cast<u8>(low >> (8 * i));
  // The top two bits become 10, the RFC 4122 variant: 0xFF turns into 0xBF.
  g.data4[0] = static_cast<u8>((g.data4[0] & 0x3F) | 0x80);
  return g;
}
}  // namespace nQVPAL100
