/*
 * Builds the library's long-lived objects and class registrations in one fixed order and takes
 * them down in the opposite order. Each table row pairs a start function with its teardown, and a
 * single counter records how far start-up has come, so teardown touches just the steps that were
 * started. Objects live in static slots that a step constructs and destroys explicitly, which
 * keeps their lifetime tied to the table and not to the order of static initialisation. A step
 * that depends on another must therefore stand after it in the table.
 */
#include "qvtnru/module/startupTable.h"

#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/calibration/exportedCalibrationFunctions.h"
#include "qvtnru/device/tDriverInitializer.h"
#include "qvtnru/device/tNetworkVersion.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tTopographyCache.h"
#include "qvtnru/module/kOpenUpperBounds.h"
#include "qvtnru/runtime/aiHardwareRegistry.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"
#include "qvtnru/runtime/tBaseAIImmediateDMATap.h"
#include "qvtnru/runtime/tBaseAIImmediateTap.h"
#include "qvtnru/runtime/tBaseAIImmediateTapSupervisor.h"
#include "qvtnru/runtime/tGenericAOMemoryMappedSupervisor.h"
#include "qvtnru/support/classRegistration.h"
#include "qvtnru/support/tConfigStoreLoader.h"
#include "qvtnru/support/tDriverParametersCache.h"
#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNR100 {
namespace {
// constinit guarantees that the slots themselves are constant-initialised, so they are ready
// before the library's constructor runs the table; the objects inside exist only once their steps
// have run.
constinit tStaticSlot<nQVOS::tCriticalSection> gLoaderLock;
constinit tStaticSlot<nQVPAL100::tWString> gDigits;
// Built and torn down with the library; nothing refers to it.
constinit tStaticSlot<tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>> gAOSupervisor;
// One on-demand tap supervisor of each tap kind, built and torn down with the library; nothing
// refers to them.
constinit tStaticSlot<tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateTap>> gFIFOTapSupervisor;
constinit tStaticSlot<tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateDMATap>> gDMATapSupervisor;
// Steps whose start has returned, which is also the index of the next step to start.
u32 gStepsRun = 0;

// Wraps the group in a function without arguments, so that its address fits the table's function
// pointers.
template <eRegistrationGroup G>
void registerGroup() {
  registerClassGroup(G);
}
template <eRegistrationGroup G>
void withdrawGroup() {
  withdrawClassGroup(G);
}

// Index of a topography's registration in the class table.
u32 topographyRegistrationIndex(u32 topography) {
  // Counts only the classes of the topography group. If such classes stood at indexes 10, 12 and
  // 13, topography 1 would give 12. The topography constants must therefore follow the order of
  // those classes in the class table.
  u32 seen = 0;
  for (u32 i = 0; i < kRegisteredClassCount; ++i) {
    if (kRegisteredClassNames[i].group == eRegistrationGroup::topography) {
      if (seen == topography) return i;
      ++seen;
    }
  }
  // The class count, one past the last valid index, stands for a topography without a
  // registration.
  return kRegisteredClassCount;
}
template <u32 T>
void startTopography() {
  // The lock is opened before the class is registered and closed after it is withdrawn, so it is
  // open for as long as the registration exists.
  nQVTNX100::openTopographyLock(T);
  registerClassAt(topographyRegistrationIndex(T));
}
template <u32 T>
void tearDownTopography() {
  withdrawClassAt(topographyRegistrationIndex(T));
  nQVTNX100::closeTopographyLock(T);
}

void startAccessoryBoundsAndRegistrations() {
  // The bounds come first, so no class of this group is registered while an accessory maximum is
  // still 0. The step's teardown withdraws the registrations only; the maxima stay infinite.
  for (u32 i = 0; i < kAccessoryOpenUpperBoundCount; ++i) openAccessoryUpperBound(i);
  registerClassGroup(eRegistrationGroup::registrationsC);
}

void buildKindNames() {
  for (u32 i = 0; i < kPrimitiveKindNameCount; ++i) buildPrimitiveKindName(i);
}
void releaseKindNames() {
  // Testing before decrementing lets the unsigned index reach 0 and stop: a count of 3 releases 2,
  // 1, 0, and a count of 0 releases nothing.
  for (u32 i = kPrimitiveKindNameCount; i-- > 0;) releasePrimitiveKindName(i);
}

void startRegistrationsB() {
  // Registrations, with the two tap supervisor objects and the attribute-hash singletons'
  // destructors among them.
  registerClassGroup(eRegistrationGroup::registrationsB);
  gFIFOTapSupervisor.construct();
  gDMATapSupervisor.construct();
  // The count of 3 is repeated in tearDownRegistrationsB, and both must change together.
  for (u32 i = 0; i < 3; ++i) nQVTNX100::constructAttributeHash(i);
}
void tearDownRegistrationsB() {
  // Exact reverse of startRegistrationsB: hashes 2, 1, 0, then the DMA supervisor, the FIFO
  // supervisor and the registrations.
  for (u32 i = 3; i-- > 0;) nQVTNX100::destroyAttributeHash(i);
  gDMATapSupervisor.destroy();
  gFIFOTapSupervisor.destroy();
  withdrawClassGroup(eRegistrationGroup::registrationsB);
}
}  // namespace

// This reference and the one from digitsString are valid only between the start and the teardown
// of the steps that build their objects.
nQVOS::tCriticalSection& configurationStoreLoaderLock() { return gLoaderLock.get(); }
const nQVPAL100::tWString& digitsString() { return gDigits.get(); }

const tStartupStep kStartupTable[] = {
    {"configuration-store loader lock", [] { gLoaderLock.construct().initialize(); },
     [] {
       // Must come first, while the loader lock still exists.
       releasePinnedConfiguration();
       // Ends the critical section's own set-up, the counterpart of initialize; the next call then
       // ends the object in the slot.
       gLoaderLock->destroy();
       gLoaderLock.destroy();
     }},
    {"memory-mapped AO supervisor", [] { gAOSupervisor.construct(); }, [] { gAOSupervisor.destroy(); }},
    {"registrations A", &registerGroup<eRegistrationGroup::registrationsA>,
     &withdrawGroup<eRegistrationGroup::registrationsA>},
    {"network version", &constructNetworkVersion, &destroyNetworkVersion},
    {"registrations B", &startRegistrationsB, &tearDownRegistrationsB},
    {"board upper bounds", &openBoardUpperBounds, nullptr},
    {"expert interfaces", &registerGroup<eRegistrationGroup::expertInterfaces>,
     &withdrawGroup<eRegistrationGroup::expertInterfaces>},
    {"terminal names", &nQVTNX100::initializeTerminalNames, &nQVTNX100::releaseTerminalNames},
    {"registrations C", &startAccessoryBoundsAndRegistrations, &withdrawGroup<eRegistrationGroup::registrationsC>},
    {"primitive kind names", &buildKindNames, &releaseKindNames},
    {"registrations E", &registerGroup<eRegistrationGroup::registrationsE>,
     &withdrawGroup<eRegistrationGroup::registrationsE>},
    {"topography NoSYNK", &startTopography<nQVTNX100::kNoSYNK>, &tearDownTopography<nQVTNX100::kNoSYNK>},
    {"topography NoSYNK with OBR", &startTopography<nQVTNX100::kNoSYNKWithOBR>,
     &tearDownTopography<nQVTNX100::kNoSYNKWithOBR>},
    {"topography PCI", &startTopography<nQVTNX100::kPCI>, &tearDownTopography<nQVTNX100::kPCI>},
    {"topography PXI", &startTopography<nQVTNX100::kPXI>, &tearDownTopography<nQVTNX100::kPXI>},
    {"AI hardware registry", &nQVTNP100::initializeAIHardwareRegistry, &nQVTNP100::tearDownAIHardwareRegistry},
    {"registrations F", &registerGroup<eRegistrationGroup::registrationsF>,
     &withdrawGroup<eRegistrationGroup::registrationsF>},
    // The provider is constant data: nothing to build, and its destructor releases nothing.
    {"driver-parameters provider", [] {}, nullptr},
    {"driver-parameters cache", &nQVMRTB100::setUpDriverParametersCache, &nQVMRTB100::tearDownDriverParametersCache},
    {"digits string", [] { gDigits.construct(u"0123456789"); }, [] { gDigits.destroy(); }},
    // Created by the first exported EEPROM or caldac call; given back when the library unloads.
    {"exports' hardware configuration", [] {}, &releaseExportsHardwareConfiguration},
};
// The header declares the table without a size, so the count has to be computed here, where the
// array is complete.
const u32 kStartupStepCount = sizeof(kStartupTable) / sizeof(kStartupTable[0]);

void runStartup() {
  while (gStepsRun < kStartupStepCount) {
    kStartupTable[gStepsRun].start();
    // Counted only after start returns, so a step that did not finish is not torn down. A second
    // call finds the counter at the end and does nothing.
    ++gStepsRun;
  }
}

void runTeardown() {
  while (gStepsRun > 0) {
    // Lowered before the call, so the counter already excludes this step while its teardown runs
    // and the step cannot be torn down twice.
    --gStepsRun;
    if (kStartupTable[gStepsRun].teardown) kStartupTable[gStepsRun].teardown();
  }
}

u32 startupStepsRun() { return gStepsRun; }
}  // namespace nQVTNR100
