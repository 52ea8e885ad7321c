#include "framework/supervisors/frameworkSupervisors.h"

#include <cstring>

#include "framework/routing/tRoutableRegistrar.h"
#include "framework/streams/tBufferInputStreamKernelModeSupervisor.h"
#include "framework/streams/tBufferInputStreamUserModeSupervisor.h"
#include "framework/streams/tBufferOutputStreamKernelModeSupervisor.h"
#include "framework/streams/tBufferOutputStreamUserModeSupervisor.h"
#include "framework/streams/tDMATapPrimitiveSupervisor.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSupervisor.h"
#include "framework/streams/tOutputStreamDispatcherPrimitiveSupervisor.h"
#include "framework/streams/tOutputStreamProxyPrimitiveSupervisor.h"
#include "framework/supervisors/tBaseAIADCSupervisor.h"
#include "framework/supervisors/tBaseAIDMATapSupervisor.h"
#include "framework/supervisors/tBaseAIDeviceFIFOSupervisor.h"
#include "framework/supervisors/tBaseAIInterruptTapSupervisor.h"
#include "framework/supervisors/tBaseAIScanningFrontEndSupervisor.h"
#include "framework/supervisors/tBaseAISubsystemSupervisor.h"
#include "framework/supervisors/tBaseAITimingControllerSupervisor.h"
#include "framework/supervisors/tBaseAIWFNSCSupervisor.h"
#include "framework/supervisors/tBaseAODACSupervisor.h"
#include "framework/supervisors/tBaseAODACWriterSupervisor.h"
#include "framework/supervisors/tBaseAnalogTriggerSupervisor.h"
#include "framework/supervisors/tBaseAOFIFOSupervisor.h"
#include "framework/supervisors/tBaseAOGroundRefSupervisor.h"
#include "framework/supervisors/tBaseAOTimingSupervisor.h"
#include "framework/supervisors/tDacBagSupervisor.h"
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
// Registered under the class's own full name (the name its class ID holds).
#define QV_FRAMEWORK_SUPERVISOR(...) {#__VA_ARGS__, &create<__VA_ARGS__>, &__VA_ARGS__::___classID}
constexpr tEntry kSupervisors[] = {
    {nQVTNR100::tTarnSeriesEEPROMSupervisor::kClassName, &create<nQVTNR100::tTarnSeriesEEPROMSupervisor>,
     &nQVTNR100::tTarnSeriesEEPROMSupervisor::___classID},
    // AI chain, AO and caldac bags
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAIScanningFrontEndSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAITimingControllerSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAIADCSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAIDeviceFIFOSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAISubsystemSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAIInterruptTapSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAIDMATapSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAIWFNSCSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAODACSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAODACWriterSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAOGroundRefSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAOFIFOSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAOTimingSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tDacBagSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tBaseAnalogTriggerSupervisor),
    // the streaming library
    QV_FRAMEWORK_SUPERVISOR(nQVLMSRL100::tBufferInputStreamUserModeSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSRL100::tBufferInputStreamKernelModeSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSRL100::tBufferOutputStreamUserModeSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSDR100::tDMATapPrimitiveSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSRL100::tOutputStreamDispatcherPrimitiveSupervisor),
    QV_FRAMEWORK_SUPERVISOR(nQVLMSRL100::tOutputStreamProxyPrimitiveSupervisor),
    // the routing library's registrars
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tNoSYNKRoutableRegistrar),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tNoSYNKWithOBRRoutableRegistrar),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tPCIRoutableRegistrar),
    QV_FRAMEWORK_SUPERVISOR(nQVTNR100::tPXIRoutableRegistrar),
    QV_FRAMEWORK_SUPERVISOR(nQVKSD100::n38xx::tPXIRoutableRegistrar),
};
#undef QV_FRAMEWORK_SUPERVISOR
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
