#pragma once
// Codes of the driver runtime layer, raised with its component name.
#include "framework/pal/tTypes.h"

namespace nQVMRL100 {
inline constexpr const char* kRuntimeComponent = "qvvxdfu";

constexpr i32 kStatusPrimitiveNotFound = -88701;  // no primitive under that runtime primitive ID
constexpr i32 kStatusPrimitiveExists = -88702;    // a primitive under that ID is already in the runtime
constexpr i32 kStatusBadEnvironment = -88703;     // an environment kind other than user (1) or kernel (2)
constexpr i32 kStatusPrimitiveInUse = -88704;     // a primitive of a committed or running runtime: uncommit first
constexpr i32 kStatusResourceReserved = -88708;   // the device resource is held by another runtime
constexpr i32 kStatusNotOffered = -50256;         // a host with no runtime server configured
constexpr i32 kStatusHostUnreachable = -88705;    // no runtime server answers for the host
constexpr i32 kStatusConnectionLost = -88706;     // the connection to the host dropped or timed out
}  // namespace nQVMRL100
