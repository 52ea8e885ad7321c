/*
 * Turns a strobe number into a one-bit register write, which strobeSync follows with a status
 * read.
 */
#include "framework/zrk/tZRKHelper.h"

namespace nQVZRK200 {
void tZRKHelper::strobe(u32 number, nQVMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  if (number >= kStrobeCount) {
    QV_RAISE(status, -50003, "qvzrk2u", nullptr);
    return;
  }
  // Strobe 3 writes 0x0008; the limit of 16 keeps the bit within u16.
  registers_->writeStrobe(static_cast<u16>(1u << number), status);
}

void tZRKHelper::strobeSync(u32 number, nQVMDBG100::tStatus2& status) {
  strobe(number, status);
  registers_->readAIStatus(status);
}
}  // namespace nQVZRK200
