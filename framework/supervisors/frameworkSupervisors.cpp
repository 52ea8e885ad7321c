/*
 * Finds class objects for the framework's own supervisors and settings records by full name, and
 * for a settings record also by its type. Two constant tables pair each name with a creating
 * function and a class ID. A lookup scans its table first; only a match builds that table's class
 * objects, all at once, and later matches reuse them. Table and class objects share one index, so
 * the position found in one is the position returned from the other.
 */
#include "framework/supervisors/frameworkSupervisors.h"

#include <cstring>

#include "framework/routing/tRoutableRegistrar.h"
#include "framework/routing/tRoutingSettings.h"
#include "framework/streams/tBufferInputStreamKernelModeSettings.h"
#include "framework/streams/tBufferInputStreamUserModeSettings.h"
#include "framework/streams/tBufferOutputStreamKernelModeSettings.h"
#include "framework/streams/tBufferOutputStreamUserModeSettings.h"
#include "framework/streams/tDMATapPrimitiveSettings.h"
#include "framework/streams/tDMATransferCoordinatorPrimitiveSettingsEx.h"
#include "framework/streams/tNetworkProxyPrimitiveSettings.h"
#include "framework/streams/tUserKernelProxyPrimitiveSettings.h"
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
// Pairs an entry's create function with a plain delete, which fits because the create template
// below makes its objects with new.
class tFrameworkClass final : public nQVORB100::tClass {
 public:
  tFrameworkClass(const char* name, nQVORB100::tCreateFunction create, const nQVORB100::tClassID* id)
      : tClass(name, create, &destroy, id, false) {}

 private:
  // A negative status skips the delete and the object lives on; zero or a positive warning code
  // lets it go ahead.
  static void destroy(nQVORB100::tObject* object, i32& status) {
    if (status >= 0) delete object;
  }
};

// One instantiation per listed class gives each the same signature, so its address fits a table
// entry. A status already negative returns null before the constructor runs.
template <class T>
nQVORB100::tObject* create(i32& status) {
  if (status < 0) return nullptr;
  T* object = new T();
  if (!object) nQVPAL100::storeCode(status, nQVPAL100::kStatusMemoryFull);
  return object;
}

// Holds plain pointers only, so the tables can be constexpr; the class objects, which are
// allocated, come later in classes().
struct tEntry {
  const char* name;
  nQVORB100::tCreateFunction create;
  const nQVORB100::tClassID* id;
};
// Registered under the class's own full name (the name its class ID holds).
#define QV_FRAMEWORK_CLASS(...) {#__VA_ARGS__, &create<__VA_ARGS__>, &__VA_ARGS__::___classID}
// The macro spells the name exactly as its argument is written:
// QV_FRAMEWORK_CLASS(nQVTNR100::tDacBagSupervisor) yields the text "nQVTNR100::tDacBagSupervisor",
// so an alias or a shortened qualifier here would change the name that lookups must use. The first
// row takes its name from kClassName instead. Lookups return the first match, so a second row of
// the same name would never be reached.
constexpr tEntry kSupervisors[] = {
    {nQVTNR100::tTarnSeriesEEPROMSupervisor::kClassName, &create<nQVTNR100::tTarnSeriesEEPROMSupervisor>,
     &nQVTNR100::tTarnSeriesEEPROMSupervisor::___classID},
    // AI chain, AO and caldac bags
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAIScanningFrontEndSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAITimingControllerSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAIADCSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAIDeviceFIFOSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAISubsystemSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAIInterruptTapSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAIDMATapSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAIWFNSCSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAODACSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAODACWriterSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAOGroundRefSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAOFIFOSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAOTimingSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tDacBagSupervisor),
    QV_FRAMEWORK_CLASS(nQVTNR100::tBaseAnalogTriggerSupervisor),
    // the streaming library
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferInputStreamUserModeSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferInputStreamKernelModeSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferOutputStreamUserModeSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferOutputStreamKernelModeSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSDR100::tDMATapPrimitiveSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tOutputStreamDispatcherPrimitiveSupervisor),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tOutputStreamProxyPrimitiveSupervisor),
    // the routing library's registrars
    QV_FRAMEWORK_CLASS(nQVTNR100::tNoSYNKRoutableRegistrar),
    QV_FRAMEWORK_CLASS(nQVTNR100::tNoSYNKWithOBRRoutableRegistrar),
    QV_FRAMEWORK_CLASS(nQVTNR100::tPCIRoutableRegistrar),
    QV_FRAMEWORK_CLASS(nQVTNR100::tPXIRoutableRegistrar),
    QV_FRAMEWORK_CLASS(nQVKSD100::n38xx::tPXIRoutableRegistrar),
};
// The framework's settings records, final classes each.
constexpr tEntry kSettings[] = {
    QV_FRAMEWORK_CLASS(nQVMRU220::tRoutingSettings),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferInputStreamUserModeSettings),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferInputStreamKernelModeSettings),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferOutputStreamUserModeSettings),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tBufferOutputStreamKernelModeSettings),
    QV_FRAMEWORK_CLASS(nQVLMSDR100::tDMATapPrimitiveSettings),
    QV_FRAMEWORK_CLASS(nQVLMSDR100::tDMATransferCoordinatorPrimitiveSettingsEx),
    QV_FRAMEWORK_CLASS(nQVMSRL100::tNetworkProxyPrimitiveSettings),
    QV_FRAMEWORK_CLASS(nQVLMSRL100::tUserKernelProxyPrimitiveSettings),
};
#undef QV_FRAMEWORK_CLASS

// The classes of a table, built on first use and kept for the process: runtimes may be torn down
// at exit.
template <const auto& kTable>
const tFrameworkClass* const* classes() {
  static constexpr u32 kCount = sizeof(kTable) / sizeof(kTable[0]);
  // The initialiser of a function-local static runs once even when several threads arrive
  // together. Each table has its own instantiation, so building the supervisors' classes leaves
  // the settings' classes unbuilt, and the other way round.
  static const tFrameworkClass* const* table = [] {
    // Static, so the array outlives the lambda that returns its address.
    static const tFrameworkClass* built[kCount];
    for (u32 i = 0; i < kCount; ++i) built[i] = new tFrameworkClass(kTable[i].name, kTable[i].create, kTable[i].id);
    return built;
  }();
  return table;
}

// The match is exact and case-sensitive on the full name: "tDacBagSupervisor" without its
// namespace gives null, as does a null name, which must be turned away before strcmp.
template <const auto& kTable>
const nQVORB100::tClass* findIn(const char* className) {
  if (!className) return nullptr;
  for (u32 i = 0; i < sizeof(kTable) / sizeof(kTable[0]); ++i)
    if (std::strcmp(kTable[i].name, className) == 0) return classes<kTable>()[i];
  return nullptr;
}
}  // namespace

const nQVORB100::tClass* findFrameworkSupervisor(const char* className) { return findIn<kSupervisors>(className); }

const nQVORB100::tClass* findFrameworkSettings(const char* className) { return findIn<kSettings>(className); }

const nQVORB100::tClass* frameworkSettingsClassOf(const nQVORB100::tObject& settings) {
  // Asks the object whether it casts to each listed class. As the records are final, a match is
  // the object's own type and row order does not matter; a class with descendants listed here
  // would also claim them.
  for (u32 i = 0; i < sizeof(kSettings) / sizeof(kSettings[0]); ++i)
    if (settings.___CPPKRLDynamicCast(kSettings[i].id)) return classes<kSettings>()[i];
  return nullptr;
}
}  // namespace nQVMRL110
