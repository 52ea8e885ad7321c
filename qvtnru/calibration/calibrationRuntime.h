#pragma once
// What the calibration runtime managers share: errors raised at a fixed source and line, the
// local-host test, a device GUID's text, the environments of their primitives and the runtime
// teardown calls that each run on a status of their own.
#include "framework/mrl/iRuntime.h"
#include "framework/mrl/tEnvironmentID.h"
#include "framework/orb/tGUID.h"
#include "framework/pal/tBasicString.h"
#include "qvtnru/support/raise.h"

namespace nQVTNR100 {
inline constexpr i32 kStatusNoRuntime = -223748;  // the runtime or change list is missing
inline constexpr i32 kStatusReservedElsewhereCal = -200324;
inline constexpr i32 kStatusProxyMissing = -88999;  // a stream supervisor missing or of the wrong class
inline constexpr i32 kStatusNotCreated = -50150;    // the manager holds no runtime
inline constexpr i32 kStatusNotHeld = -50004;       // no such bag, runtime or stream
inline constexpr i32 kStatusOutOfRange = -50003;    // a caldac number outside every bag
inline constexpr i32 kStatusCountTooLarge = -50175;

// The environments: user mode, kernel mode, and the network proxy's (1, 10).
inline constexpr u32 kUserEnvironment = 1;
inline constexpr u32 kKernelEnvironment = 2;
inline constexpr u32 kNetworkProxyValue = 10;

// The local-host test of the string layer for `host`, through its status adaptor.
bool isLocalHost(const char* host, nQVMDBG100::tStatus2& status);

// text := prefix, then middle and "::" (when middle is not null), then the GUID's text form; false
// when the text cannot be built.
bool buildPipelineName(nQVPAL100::tString& text, const char* prefix, const char* middle,
                       const nQVORB100::tGUID& device);

// The code of `local`, raised into `target` at the source and line given; it takes effect by the
// raise rule (over 0, or as an error over a warning).
void raiseIfBeats(nQVMDBG100::tStatus2& target, const nQVMDBG100::tStatus2& local, const char* source, i32 line);

// The -88708 that a commit or an apply leaves becomes -200324 raised at the line given.
void replaceReservationConflict(nQVMDBG100::tStatus2& status, const char* source, i32 line);
}  // namespace nQVTNR100
