// Loads the runtime (libqvtnru.so, found beside libtravex.so, or QVTNRU_LIBRARY) and lists every class
// it registered with the object broker: its full name, then "concrete" or "abstract".
#include <cstdio>

#include "framework/host/tLibrary.h"
#include "framework/orb/tClass.h"

int main() {
  nQVMHST100::tLibrary runtime;
  if (!runtime.load()) {
    std::fprintf(stderr, "%s\n", runtime.failure().c_str());
    return 1;
  }
  for (u32 i = 0; i < nQVORB100::tClass::getRegisteredCount(); ++i) {
    const nQVORB100::tClass* c = nQVORB100::tClass::getRegistered(i);
    std::printf("%s %s\n", c->getName(), c->isAbstract() ? "abstract" : "concrete");
  }
  return 0;
}
