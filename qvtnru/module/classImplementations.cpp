// Every class the library implements, by registered name. A registered name without an entry here
// is still to come; abstract names may give their type for its class ID.
#include "qvtnru/module/classRegistration.h"

namespace nQVTNR100 {
const tClassImplementationEntry kClassImplementations[] = {
    // -- settings records --
    // -- register map, AO output --
    // -- AI primitives and supervisors --
    // -- device entry --
    // -- calibration runtime --
    // -- calibrators --
    // -- calibration managers --
    // -- remoting --
    // -- reflector and client --
    {"", nullptr, nullptr, nullptr},  // end mark; never matches a registered name
};
const u32 kClassImplementationCount = sizeof(kClassImplementations) / sizeof(kClassImplementations[0]) - 1;
}  // namespace nQVTNR100
