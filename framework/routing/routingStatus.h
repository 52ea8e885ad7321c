#pragma once
// Status codes of the routing library.
#include "framework/pal/tTypes.h"

namespace nQVMRU220 {
// A terminal name that the device's topography does not know.
constexpr i32 kStatusUnknownTerminal = -89101;
// No chain of selectors leads from the source to the destination as asked.
constexpr i32 kStatusNoRoute = -89102;
// Source and destination are one terminal, and the route asked for an error then.
constexpr i32 kStatusIdenticalTerminals = -89103;
// A terminal operation names a terminal without an output driver.
constexpr i32 kStatusNoOutputDriver = -89104;
// The device has no topography (its routable registrar names none).
constexpr i32 kStatusNoTopography = -89105;
// A topography image that does not inflate to its size or whose counts and indices disagree with it.
constexpr i32 kStatusCorruptTopography = -89110;
// The decompressor was asked for a version other than its own.
constexpr i32 kStatusTopographyVersion = -89111;
// A control that asks for an answer reached a primitive before its commit.
constexpr i32 kStatusControlNotDeliverable = -89120;
}  // namespace nQVMRU220
