// Start-up and teardown of the shared library: one constructor runs the whole ordered table before
// process attach, and the matching destructor runs it backwards after process detach.
#include "qvtnru/module/startupTable.h"

namespace {
__attribute__((constructor)) void qvtnruStartup() { nQVTNR100::runStartup(); }
__attribute__((destructor)) void qvtnruTeardown() { nQVTNR100::runTeardown(); }
}  // namespace
