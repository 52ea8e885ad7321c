// travex version and travex classes.
#include <cstdio>

#include "framework/host/tLibrary.h"
#include "framework/orb/tClass.h"
#include "tools/travex/commands.h"
#include "tools/travex/setupLayer.h"

namespace nTravex {
namespace {
// This host's own compatible range.
constexpr u32 kHostNewest = 0x1300C000;
constexpr u32 kHostOldest = 0x02004000;
}  // namespace

// Exit status is 2 when the options are rejected, 1 when the library fails to load or the
// comparison comes back negative, and 0 otherwise.
int runVersion(const tArgs& args) {
  if (!readOptions("version", args, {})) return 2;
  tLibrary lib;
  if (!lib.load()) {
    std::fprintf(stderr, "travex: %s\n", lib.failure().c_str());
    return 1;
  }
  std::printf("current version: %s (0x%08X)\n", lib.currentVersion().toString().c_str(),
              lib.currentVersion().getPacked());
  std::printf("oldest compatible version: %s (0x%08X)\n", lib.oldestCompatibleVersion().toString().c_str(),
              lib.oldestCompatibleVersion().getPacked());
  // The newest version is passed first, while the printed range puts the oldest first.
  const i32 status = lib.compareVersion(kHostNewest, kHostOldest, "travex");
  std::printf("compareVersion(%s - %s): %d\n", tSSVersion(kHostOldest).toString().c_str(),
              tSSVersion(kHostNewest).toString().c_str(), status);
  // Only a negative status fails the command; a positive one is printed and still exits with 0.
  return status < 0 ? 1 : 0;
}

int printVersion() {
  std::printf("travex %s", tSSVersion(kHostNewest).toString().c_str());
  tLibrary lib;
  // A failed load just leaves the library part out: the host's version and the newline are still
  // printed, and the result stays 0.
  if (lib.load()) std::printf(", library %s", lib.currentVersion().toString().c_str());
  std::printf("\n");
  return 0;
}

int runClasses(const tArgs& args) {
  if (!readOptions("classes", args, {})) return 2;
  tLibrary lib;
  if (!lib.load()) {
    std::fprintf(stderr, "travex: %s\n", lib.failure().c_str());
    return 1;
  }
  // The registry is read only after the load has succeeded, by index from 0; with no classes
  // registered, nothing is printed and the result is 0.
  for (u32 i = 0; i < nQVORB100::tClass::getRegisteredCount(); ++i) {
    const nQVORB100::tClass* c = nQVORB100::tClass::getRegistered(i);
    std::printf("%s %s\n", c->getName(), c->isAbstract() ? "abstract" : "concrete");
  }
  return 0;
}
}  // namespace nTravex
