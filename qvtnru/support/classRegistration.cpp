#include "qvtnru/support/classRegistration.h"

#include <cstring>

#include "qvtnru/support/moduleState.h"
#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNR100 {
namespace {
constinit tStaticSlot<nQVORB100::tClassImplementation> gRegistrations[kRegisteredClassCount];
// Class IDs of abstract names whose type the library does not define yet.
nQVORB100::tClassID gPlaceholderIDs[kRegisteredClassCount];

void* castNothing(nQVORB100::tObject*) { return nullptr; }
}  // namespace

void destroyRegisteredObject(nQVORB100::tObject* object, i32& status) {
  if (status < 0 || !object) return;
  delete object;
}

nQVORB100::tObject* createAbstract(i32& status) {
  if (status >= 0) status = nQVORB100::kStatusAbstractClass;
  return nullptr;
}

void destroyAbstract(nQVORB100::tObject*, i32& status) {
  if (status >= 0) status = nQVORB100::kStatusAbstractClass;
}

const tClassImplementationEntry* findClassImplementation(const char* name) {
  for (u32 i = 0; i < kClassImplementationCount; ++i)
    if (std::strcmp(kClassImplementations[i].name, name) == 0) return &kClassImplementations[i];
  return nullptr;
}

void registerClassAt(u32 index) {
  if (index >= kRegisteredClassCount || gRegistrations[index].live()) return;
  const tRegisteredClassName& entry = kRegisteredClassNames[index];
  const tClassImplementationEntry* impl = classImplementationAt(index);
  if (!impl && !entry.isAbstract) return;  // not built yet
  nQVPAL100::tString name(entry.name);
  if (name.failed()) {
    // A class must never be registered under an empty name: the attach fails instead.
    recordStartupFailure(nQVPAL100::kStatusMemoryFull);
    return;
  }
  const nQVORB100::tClassID* id = impl ? impl->id : nullptr;
  if (!id) {
    gPlaceholderIDs[index] = nQVORB100::tClassID{entry.name, &castNothing};
    id = &gPlaceholderIDs[index];
  }
  const nQVORB100::tClass& registered =
      entry.isAbstract ? gRegistrations[index].construct(name, &createAbstract, &destroyAbstract, id, true)
                       : gRegistrations[index].construct(name, impl->create, impl->destroy, id, false);
  // The broker keeps a copy of the name; one it could not make fails the attach just the same.
  if (std::strcmp(registered.getName(), entry.name) != 0) {
    gRegistrations[index].destroy();
    recordStartupFailure(nQVPAL100::kStatusMemoryFull);
  }
}

void withdrawClassAt(u32 index) {
  if (index < kRegisteredClassCount) gRegistrations[index].destroy();
}

bool isClassRegisteredAt(u32 index) { return index < kRegisteredClassCount && gRegistrations[index].live(); }

void registerClassGroup(eRegistrationGroup group) {
  for (u32 i = 0; i < kRegisteredClassCount; ++i)
    if (kRegisteredClassNames[i].group == group) registerClassAt(i);
}

void withdrawClassGroup(eRegistrationGroup group) {
  for (u32 i = kRegisteredClassCount; i-- > 0;)
    if (kRegisteredClassNames[i].group == group) withdrawClassAt(i);
}
}  // namespace nQVTNR100
