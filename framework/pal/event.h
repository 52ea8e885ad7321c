#pragma once
// Platform events: a signal that one thread sets and another waits for, with a timeout measured on
// the platform clock (framework/pal/clock.h). A wait consumes the signal it sees. An event can
// export a 64-bit handle for the kernel side, which signals the event by that handle; the handle of
// a closed event signals nothing.
//
// Under a virtual clock a timed wait lets virtual time pass in slices (a thousandth of the timeout,
// 1 ms at least), looking for the signal between slices; an untimed wait needs no clock at all.
#include "framework/pal/tTypes.h"

namespace nQVPAL100 {
struct tEventParam {
  u32 version = 1;
  u32 kind = 2;    // 2: an event
  u32 flags = 14;  // auto-reset, waitable with a timeout, exportable to the kernel
  u64 reserved0 = 0;
  u64 reserved1 = 0;
  u32 reserved2 = 0;
};

inline constexpr u32 kWaitForever = 0xFFFFFFFF;
inline constexpr i32 kStatusBadEventParam = -50003;

class QV_FRAMEWORK_API iEvent {
 public:
  // Waits up to `timeoutMilliseconds` (0: only looks; kWaitForever: no limit). True when signalled;
  // false on timeout or when status already holds an error.
  virtual bool wait(u32 timeoutMilliseconds, i32* status) = 0;
  virtual void signal(i32* status) = 0;
  // The handle for the kernel side: a pointer to it that stays valid while the event is open, or
  // null under an error. `scratch` receives a copy.
  virtual const u64* exportHandle(u64* scratch, u32 flags, i32* status) = 0;

 protected:
  virtual ~iEvent() = default;
};

// Opens an event; null with -50003 for a parameter record of another kind, -50352 without memory.
QV_FRAMEWORK_API iEvent* syncOpen(const tEventParam& param, i32* status);
QV_FRAMEWORK_API void syncClose(iEvent* event, i32* status);

// The kernel side: signals the event that exported `handle`. False when no open event has it.
QV_FRAMEWORK_API bool kernelSignalEvent(u64 handle);

// Fault injection: while on, exports answer the handle 0 (and no error).
QV_FRAMEWORK_API void eventExportZeroHandles(bool on);
QV_FRAMEWORK_API u32 eventOpenCount();  // events open now
}  // namespace nQVPAL100
