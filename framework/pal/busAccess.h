#pragma once
// Register access through mapped bus windows. A mapping hands out a window base; base + offset is
// the address of a register. Every register read and write of the platform's users goes through
// busRead16 and busWrite16, which route the access to the window mapped there. An access to an
// address where no window is mapped (never mapped, already unmapped, past the window's end, or odd)
// reaches no hardware: a read answers 0xFFFF, a write is dropped, and both are counted as stray.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
class iRegisterWindow;

using tBusAddress = u64;

QV_FRAMEWORK_API u16 busRead16(tBusAddress address);
QV_FRAMEWORK_API void busWrite16(tBusAddress address, u16 value);
// `count` reads of the register at `address` as one access (iRegisterWindow::readRepeated16); a
// stray one answers 0xFFFF each and counts `count` times.
QV_FRAMEWORK_API void busReadRepeated16(tBusAddress address, u16* out, u32 count);
// `count` writes of the register at `address` as one access (iRegisterWindow::writeRepeated16); a
// stray one is dropped and counts `count` times.
QV_FRAMEWORK_API void busWriteRepeated16(tBusAddress address, const u16* values, u32 count);
// Accesses that reached no mapped window, since start.
QV_FRAMEWORK_API u64 busStrayAccessCount();

// For the bus: enter a window and get its base (0 and -50352 into status when the table is full);
// withdraw it again.
QV_FRAMEWORK_API tBusAddress busEnterWindow(iRegisterWindow* window, i32* status);
QV_FRAMEWORK_API void busWithdrawWindow(tBusAddress base);
}  // namespace nQVPAL100
