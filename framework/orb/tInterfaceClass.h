#pragma once
// The class object of an interface: it names the interface and carries its class ID, so that an
// object can be asked for the interface by class, but it is never registered with the broker and
// creates nothing.
#include "framework/orb/tClass.h"

namespace nQVORB100 {
class QV_FRAMEWORK_API tInterfaceClass : public tClass {
 public:
  tInterfaceClass(const char* name, const tClassID* id) : tClass(name, nullptr, nullptr, id, true) {}
  tInterfaceClass(const tInterfaceClass&) = delete;
  tInterfaceClass& operator=(const tInterfaceClass&) = delete;
};

// True when `c` is the class of the interface whose class ID is `id`.
inline bool isClassOf(const tClass& c, const tClassID& id) { return c.getClassID() == &id; }
}  // namespace nQVORB100
