// A library with nothing in it but the entry point, linked as libqvtnru.so is: the baseline of the
// start-up benchmark.
#include "framework/pal/tTypes.h"

extern "C" QV_EXPORT tBoolean DllMain(void*, u32, void*) { return 1; }
