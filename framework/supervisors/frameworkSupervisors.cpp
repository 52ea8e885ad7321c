#include "framework/supervisors/frameworkSupervisors.h"

#include <cstring>

#include "framework/supervisors/tTarnSeriesEEPROMSupervisor.h"

namespace nQVMRL110 {
namespace {
class tFrameworkClass final : public nQVORB100::tClass {
 public:
  tFrameworkClass(const char* name, nQVORB100::tCreateFunction create, const nQVORB100::tClassID* id)
      : tClass(name, create, &destroy, id, false) {}

 private:
  static void destroy(nQVORB100::tObject* object, i32& status) {
    if (status >= 0) delete object;
  }
};

template <class T>
nQVORB100::tObject* create(i32& status) {
  if (status < 0) return nullptr;
  T* object = new T();
  if (!object) nQVPAL100::storeCode(status, nQVPAL100::kStatusMemoryFull);
  return object;
}

struct tEntry {
  const char* name;
  nQVORB100::tCreateFunction create;
  const nQVORB100::tClassID* id;
};
constexpr tEntry kSupervisors[] = {
    {nQVTNR100::tTarnSeriesEEPROMSupervisor::kClassName, &create<nQVTNR100::tTarnSeriesEEPROMSupervisor>,
     &nQVTNR100::tTarnSeriesEEPROMSupervisor::___classID},
};
constexpr u32 kSupervisorCount = sizeof(kSupervisors) / sizeof(kSupervisors[0]);

// Built on first use and kept for the process: runtimes may be torn down at exit.
const tFrameworkClass* const* classes() {
  static const tFrameworkClass* const* table = [] {
    static const tFrameworkClass* built[kSupervisorCount];
    for (u32 i = 0; i < kSupervisorCount; ++i)
      built[i] = new tFrameworkClass(kSupervisors[i].name, kSupervisors[i].create, kSupervisors[i].id);
    return built;
  }();
  return table;
}
}  // namespace

const nQVORB100::tClass* findFrameworkSupervisor(const char* className) {
  if (!className) return nullptr;
  for (u32 i = 0; i < kSupervisorCount; ++i)
    if (std::strcmp(kSupervisors[i].name, className) == 0) return classes()[i];
  return nullptr;
}
}  // namespace nQVMRL110
