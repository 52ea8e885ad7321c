#pragma once
// The calls of operator new that the loaded library makes itself, bypassing the platform allocator
// (which fault injection reaches): counted while switched on.
#include <string>

#include "framework/pal/tTypes.h"

namespace nSweep {
void countLibraryNew(bool on);
u64 libraryNewCount();
// The function of the library that made the first such call since counting was switched on.
std::string firstLibraryNewCaller();
// A code address as its function and source line (module and offset where it has no symbols).
std::string describeCodeAddress(void* address);
}  // namespace nSweep
