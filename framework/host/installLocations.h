#pragma once
// Where a host finds what the framework loads at run time, relative to the framework's own library
// (libtravex.so), so that a build tree and an installed tree both work: the runtime
// (libqvtnru.so) beside it, and the configuration store's libraries in prandel/ below it.
#include <string>

namespace nQVMHST100 {
inline constexpr const char* kRuntimeVariable = "QVTNRU_LIBRARY";

// The folder of the loaded libtravex.so, with a trailing '/'; empty when it cannot be told.
std::string frameworkDirectory();
// The runtime to load: $QVTNRU_LIBRARY where set, else libqvtnru.so beside libtravex.so.
std::string runtimeLibraryPath();
// The folder of the configuration store's libraries, with a trailing '/'.
std::string storeDirectory();
}  // namespace nQVMHST100
