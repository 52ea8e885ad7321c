/*
 * Keeps the primitive kind names as a constant table of literals and as string objects built from
 * it, one slot per entry. An entry must be built before it is read through primitiveKindName, and
 * must not be read after its release. Callers keep the index below kPrimitiveKindNameCount, which
 * sizes both arrays.
 */
#include "qvtnru/runtime/kPrimitiveKindNames.h"

#include "qvtnru/support/tStaticSlot.h"

namespace nQVTNR100 {
// The position is the index: kKindAIADC = 6 selects "AIADC", so an entry inserted earlier would
// shift every later ePrimitiveKind value.
const char* const kPrimitiveKindTexts[kPrimitiveKindNameCount] = {
    "",
    "AnalogTrigger",
    "CalibrationPWM",
    "TemperatureSensor",
    "AIScanningFrontEnd",
    "AITimingController",
    "AIADC",
    "AIDeviceFIFO",
    "AIImmediateTap",
    "AIImmediateDMATap",
    "AIInterruptTap",
    "AISubsystem",
    "AIDMATap",
    "AIWFNSCPrimitive",
    "AODAC",
    "AOGroundRef",
    "AOFIFO",
    "AOTiming",
    "AOMiscControl",
    "qDAQCartridgeController",
    "qDAQCartridgeDIODirection",
    "qDAQCartridgeDetection",
    "qDAQCartridgeSerialDIOPrim",
    "qDAQChassisSyncPulseGenerator",
    "CDIDMATap",
    "CDIFIFO",
    "CDIInterruptTap",
    "CDIImmediateTap",
    "CDODMATap",
    "CDOFIFO",
    "CDOInterruptTap",
    "CDOImmediateTap",
    "ImmedDigWriteRedirector",
    "ImmedDigLatchingPrim",
    "ChangeDetectionPrim",
    "FREQ OUT",
    "SimpleEventCounterPrimitive",
    "tTessikLineFilterPrimitive",
    "tDMM",
    "tFGen",
    "tVPS",
    "tTarnSeriesEEPROMPrimitive",
    "tEEPROM",
    "AICalDacs",
    "AOChan0CalDacs",
    "AOChan1CalDacs",
    "AIRefVoltageController",
    "AORefVoltageController",
    "BriscaAdditiveTransferCountStrategy",
    "TEDSCommunicator",
    "NetworkConnectionHandler",
    "4281RouteHandler",
};

namespace {
constinit tStaticSlot<nQVPAL100::tString> gNames[kPrimitiveKindNameCount];
}

const nQVPAL100::tString& primitiveKindName(u32 index) { return gNames[index].get(); }

void buildPrimitiveKindName(u32 index) {
  // A string whose storage cannot be allocated stays empty and carries the failure mark.
  gNames[index].construct(kPrimitiveKindTexts[index]);
}

void releasePrimitiveKindName(u32 index) { gNames[index].destroy(); }

// Bound to the slot's storage, so the reference itself does not wait for the build; the string
// behind it is usable only once its entry is built.
const nQVPAL100::tString& kBus = gNames[kKindBus].storage();
const nQVPAL100::tString& kAITimingController = gNames[kKindAITimingController].storage();
}  // namespace nQVTNR100
