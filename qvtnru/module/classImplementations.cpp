// Every class the library implements, by registered name. A registered name without an entry here
// is still to come; abstract names may give their type for its class ID.
#include "kAccessoryTables.h"
#include "qvtnru/ai/tAIChannelExpert.h"
#include "qvtnru/ai/tAIDeviceExpert.h"
#include "qvtnru/ai/tDummyAICalibrationDataRetriever.h"
#include <array>

#include "qvtnru/accessories/tAccessoriesChannelExpert.h"
#include "qvtnru/accessories/tAccessoriesDeviceExpert.h"
#include "qvtnru/accessories/tChildAccessoriesPhysicalChannelMapper.h"
#include "qvtnru/accessories/tConnectionExpert.h"
#include "qvtnru/accessories/tKCM68ParentPhysChanMapper.h"
#include "qvtnru/accessories/tKCMAIChannelExpert.h"
#include "qvtnru/accessories/tKCMAOChannelExpert.h"
#include "qvtnru/accessories/tKCMDeviceExpert.h"
#include "qvtnru/accessories/tKCMParentPhysicalChannelMapper.h"
#include "qvtnru/accessories/tKCMPhysicalChannelSupplier.h"
#include "qvtnru/accessories/tKS5645ParentPhysChanMapper.h"
#include "qvtnru/accessories/tKS5650ParentPhysChanMapper.h"
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"
#include "qvtnru/ao/tAOChannelExpert.h"
#include "qvtnru/ao/tAODeviceExpert.h"
#include "qvtnru/ao/tAOTimingExpert.h"
#include "qvtnru/ao/tDeprecatedAODeviceExpert.h"
#include "qvtnru/ao/tDummyAOCalibrationDataRetriever.h"
#include "qvtnru/calibration/iZRKBoardCalibrator.h"
#include "qvtnru/calibration/t7524Calibrator.h"
#include "qvtnru/calibration/t756xCalibrator.h"
#include "qvtnru/calibration/t756xNoAoCalibrator.h"
#include "qvtnru/calibration/tKSCalibrator.h"
#include "qvtnru/calibration/tLM50CalibrationTemperature.h"
#include "qvtnru/calibration/tQUBX2730Calibrator.h"
#include "qvtnru/calibration/tRemotingCalibrationManager.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSettings.h"
#include "qvtnru/calibration/tRemotingCalibrationManagerSupervisor.h"
#include "qvtnru/calibration/tSimulatedCalibrationManager.h"
#include "qvtnru/calibration/tT10lc12BitCalibrator.h"
#include "qvtnru/calibration/tT10lc12BitNoAoCalibrator.h"
#include "qvtnru/calibration/tT10lc16BitCalibrator.h"
#include "qvtnru/calibration/tT10lc16BitNoAoCalibrator.h"
#include "qvtnru/calibration/tT10lcAddedAoCalibrator.h"
#include "qvtnru/calibration/tT2Calibrator.h"
#include "qvtnru/calibration/tT2noAOCalibrator.h"
#include "qvtnru/calibration/tTN12BitCalibratorBase.h"
#include "qvtnru/calibration/tTNBoardCalibrator.h"
#include "qvtnru/calibration/tTarnSeriesCalibrationManager.h"
#include "qvtnru/calibration/tXT3Calibrator.h"
#include "qvtnru/calibration/tXT50Calibrator.h"
#include "qvtnru/device/tAttributeReflector.h"
#include "qvtnru/device/tDriverClient.h"
#include "qvtnru/device/tDriverInitializer.h"
#include "qvtnru/device/tNetworkVersion.h"
#include "qvtnru/experts/iAnalogTriggerCalibrationDataRetriever.h"
#include "qvtnru/experts/tMFXPhysicalChannelSupplier.h"
#include "qvtnru/experts/tMRURoutePlanStrategy.h"
#include "qvtnru/experts/tMRURoutePlanStrategyParamBlock.h"
#include "qvtnru/experts/tMasterTimebaseSubExpert.h"
#include "qvtnru/experts/tOutputRouteExpert.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "qvtnru/experts/tTimingExpert.h"
#include "qvtnru/experts/tTopography.h"
#include "qvtnru/experts/tWaitForNextSampleClockExpert.h"
#include "qvtnru/experts/tZRKAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tZRKSampleOutputRouteExpert.h"
#include "qvtnru/runtime/tAIADCSettings.h"
#include "qvtnru/runtime/tAIDMATapSettings.h"
#include "qvtnru/runtime/tAIDeviceFIFOSettings.h"
#include "qvtnru/runtime/tAIImmediateDMATapSupervisor.h"
#include "qvtnru/runtime/tAIImmediateTapSettings.h"
#include "qvtnru/runtime/tAIImmediateTapSupervisor.h"
#include "qvtnru/runtime/tAIInterruptTapSettings.h"
#include "qvtnru/runtime/tAIScanningFrontEndSettings.h"
#include "qvtnru/runtime/tAISubsystemSettings.h"
#include "qvtnru/runtime/tAITimingControllerSettings.h"
#include "qvtnru/runtime/tAIWFNSCSettings.h"
#include "qvtnru/runtime/tAO7xxxMemoryMappedWriter.h"
#include "qvtnru/runtime/tAODACSettings.h"
#include "qvtnru/runtime/tAODACWriterSettings.h"
#include "qvtnru/runtime/tAOFIFOSettings.h"
#include "qvtnru/runtime/tAOGroundRefSettings.h"
#include "qvtnru/runtime/tAOMemoryMappedSettings.h"
#include "qvtnru/runtime/tAOTimingSettings.h"
#include "qvtnru/runtime/tAnalogTriggerSettings.h"
#include "qvtnru/runtime/tDacBagSettings.h"
#include "qvtnru/runtime/tGenericAOMemoryMappedSupervisor.h"
#include "qvtnru/runtime/tTarnSeriesEEPROMSettings.h"
#include "qvtnru/support/classRegistration.h"

namespace nQVTNR100 {
// The string in each entry is the key and the only thing the lookup compares; the type beside it
// is not checked against it. The two tBaseAIImmediateTapSupervisor entries show this: their names
// say nQVMFXP where the C++ type says nQVTNP100. A key has to equal the registered name to the
// letter, case and template brackets included. An entry whose key matches no registered name still
// compiles and is simply never returned, while the registered name it was meant for counts as
// having no implementation. The order of the entries carries no meaning as long as the keys
// differ, so the groups are for the reader alone.
constexpr tClassImplementationEntry kClassImplementations[] = {
    // -- settings records --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIADCSettings", nQVTNR100::tAIADCSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIScanningFrontEndSettings", nQVTNR100::tAIScanningFrontEndSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAITimingControllerSettings", nQVTNR100::tAITimingControllerSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAISubsystemSettings", nQVTNR100::tAISubsystemSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIDeviceFIFOSettings", nQVTNR100::tAIDeviceFIFOSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIDMATapSettings", nQVTNR100::tAIDMATapSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIImmediateTapSettings", nQVTNR100::tAIImmediateTapSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIInterruptTapSettings", nQVTNR100::tAIInterruptTapSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIWFNSCSettings", nQVTNR100::tAIWFNSCSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAOMemoryMappedSettings", nQVTNR100::tAOMemoryMappedSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAODACSettings", nQVTNR100::tAODACSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAODACWriterSettings", nQVTNR100::tAODACWriterSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAOFIFOSettings", nQVTNR100::tAOFIFOSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAOGroundRefSettings", nQVTNR100::tAOGroundRefSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAOTimingSettings", nQVTNR100::tAOTimingSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAnalogTriggerSettings", nQVTNR100::tAnalogTriggerSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tTarnSeriesEEPROMSettings", nQVTNR100::tTarnSeriesEEPROMSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tDacBagSettings", nQVTNR100::tDacBagSettings),
    // -- register map, AO output --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>",
                         nQVTNR100::tGenericAOMemoryMappedSupervisor<nQVTNP100::tAO7xxxMemoryMappedWriter>),
    // -- AI primitives and supervisors --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tBaseAIImmediateTapSupervisor<nQVMFXP::tBaseAIImmediateTap>",
                         nQVTNR100::tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateTap>),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tBaseAIImmediateTapSupervisor<nQVMFXP::tBaseAIImmediateDMATap>",
                         nQVTNR100::tBaseAIImmediateTapSupervisor<nQVTNP100::tBaseAIImmediateDMATap>),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIImmediateTapSupervisor", nQVTNR100::tAIImmediateTapSupervisor),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAIImmediateDMATapSupervisor", nQVTNR100::tAIImmediateDMATapSupervisor),
    // -- device entry --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tDriverInitializer", nQVTNR100::tDriverInitializer),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tNetworkVersion", nQVTNR100::tNetworkVersion),
    // -- calibration runtime --
    // -- calibrators --
    QVTNR_ABSTRACT_CLASS("nQVTNR100::iZRKBoardCalibrator", nQVTNR100::iZRKBoardCalibrator),
    QVTNR_ABSTRACT_CLASS("nQVTNR100::tTNBoardCalibrator", nQVTNR100::tTNBoardCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT10lc16BitCalibrator", nQVTNR100::tT10lc16BitCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::t7524Calibrator", nQVTNR100::t7524Calibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT10lcAddedAoCalibrator", nQVTNR100::tT10lcAddedAoCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT10lc16BitNoAoCalibrator", nQVTNR100::tT10lc16BitNoAoCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tKSCalibrator", nQVTNR100::tKSCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tQUBX2730Calibrator", nQVTNR100::tQUBX2730Calibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::t756xCalibrator", nQVTNR100::t756xCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::t756xNoAoCalibrator", nQVTNR100::t756xNoAoCalibrator),
    QVTNR_ABSTRACT_CLASS("nQVTNR100::tTN12BitCalibratorBase", nQVTNR100::tTN12BitCalibratorBase),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT10lc12BitCalibrator", nQVTNR100::tT10lc12BitCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT10lc12BitNoAoCalibrator", nQVTNR100::tT10lc12BitNoAoCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT2Calibrator", nQVTNR100::tT2Calibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tT2noAOCalibrator", nQVTNR100::tT2noAOCalibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tXT3Calibrator", nQVTNR100::tXT3Calibrator),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tXT50Calibrator", nQVTNR100::tXT50Calibrator),
    // -- calibration managers --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tTarnSeriesCalibrationManager", nQVTNR100::tTarnSeriesCalibrationManager),
    QVTNR_ABSTRACT_CLASS("nQVTNR100::tBaseMFXCalibrationManager", nQVTNR100::tBaseMFXCalibrationManager),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tSimulatedCalibrationManager", nQVTNR100::tSimulatedCalibrationManager),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tLM50CalibrationTemperature", nQVTNR100::tLM50CalibrationTemperature),
    // -- remoting --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tRemotingCalibrationManager", nQVTNR100::tRemotingCalibrationManager),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tRemotingCalibrationManagerSettings",
                         nQVTNR100::tRemotingCalibrationManagerSettings),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tRemotingCalibrationManagerSupervisor",
                         nQVTNR100::tRemotingCalibrationManagerSupervisor),
    // -- reflector and client --
    QVTNR_CONCRETE_CLASS("nQVTNR100::tDriverClient", nQVTNR100::tDriverClient),
    QVTNR_CONCRETE_CLASS("nQVTNR100::tAttributeReflector", nQVTNR100::tAttributeReflector),
    // -- experts --
    QVTNR_CONCRETE_CLASS("nQVTNX100::tWaitForNextSampleClockExpert", nQVTNX100::tWaitForNextSampleClockExpert),
    // -- expert bases --
    QVTNR_CONCRETE_CLASS("nQVTNX100::tPhysicalChannelSupplier", nQVTNX100::tPhysicalChannelSupplier),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tMFXPhysicalChannelSupplier", nQVTNX100::tMFXPhysicalChannelSupplier),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::tChannelExpertScaler", nQVTNX100::tChannelExpertScaler),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::tScalingChannelExpert", nQVTNX100::tScalingChannelExpert),
    // -- routes --
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iRouteSpecifierStrategy", nQVTNX100::iRouteSpecifierStrategy),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iRouteSpecifierStrategyParamBlock", nQVTNX100::iRouteSpecifierStrategyParamBlock),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tMRURouteSpecifierStrategy", nQVTNX100::tMRURouteSpecifierStrategy),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tMRURouteSpecifierStrategyParamBlock",
                         nQVTNX100::tMRURouteSpecifierStrategyParamBlock),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tOutputRouteExpert", nQVTNX100::tOutputRouteExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tZRKSampleOutputRouteExpert", nQVTNX100::tZRKSampleOutputRouteExpert),
    // -- analog trigger --
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iChipAnalogTriggerSubExpert", nQVTNX100::iChipAnalogTriggerSubExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tZRKAnalogTriggerSubExpert", nQVTNX100::tZRKAnalogTriggerSubExpert),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iAnalogTriggerCalibrationDataRetriever",
                         nQVTNX100::iAnalogTriggerCalibrationDataRetriever),
    // -- timing --
    QVTNR_ABSTRACT_CLASS("nQVTNX100::tTimebaseSubExpert", nQVTNX100::tTimebaseSubExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tMasterTimebaseSubExpert", nQVTNX100::tMasterTimebaseSubExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tTimingExpert", nQVTNX100::tTimingExpert),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::tAITimingExpert", nQVTNX100::tAITimingExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAIConversionLevelTimingExpert", nQVTNX100::tAIConversionLevelTimingExpert),
    // -- routing topographies --
    QVTNR_CONCRETE_CLASS("nNoSYNKTarnSeries::tTopography", nNoSYNKTarnSeries::tTopography),
    QVTNR_CONCRETE_CLASS("nNoSYNKWithOBRTarnSeries::tTopography", nNoSYNKWithOBRTarnSeries::tTopography),
    QVTNR_CONCRETE_CLASS("nPCITarnSeries::tTopography", nPCITarnSeries::tTopography),
    QVTNR_CONCRETE_CLASS("nPXITarnSeries::tTopography", nPXITarnSeries::tTopography),
    // -- analog output --
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iAOCalibrationDataRetriever", nQVTNX100::iAOCalibrationDataRetriever),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tDummyAOCalibrationDataRetriever", nQVTNX100::tDummyAOCalibrationDataRetriever),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAOChannelExpert", nQVTNX100::tAOChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAODeviceExpert", nQVTNX100::tAODeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tTNAODeviceExpert", nQVTNX100::tTNAODeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tDeprecatedAODeviceExpert", nQVTNX100::tDeprecatedAODeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAOTimingExpert", nQVTNX100::tAOTimingExpert),
    // -- attribute range initializers --
    QVTNX_ATTRIBUTE_RANGE_INITIALIZER_CLASSES
    // -- AI experts --
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAIChannelExpert", nQVTNX100::tAIChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAIDeviceExpert", nQVTNX100::tAIDeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tTNAIDeviceExpert", nQVTNX100::tTNAIDeviceExpert),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iCapsProvider", nQVTNX100::iCapsProvider),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::iAICalibrationDataRetriever", nQVTNX100::iAICalibrationDataRetriever),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tDummyAICalibrationDataRetriever", nQVTNX100::tDummyAICalibrationDataRetriever),
    // -- module carriers --
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKS5645ParentPhysChanMapper", nQVTNX100::tKS5645ParentPhysChanMapper),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKS5650ParentPhysChanMapper", nQVTNX100::tKS5650ParentPhysChanMapper),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCM68ParentPhysChanMapper", nQVTNX100::tKCM68ParentPhysChanMapper),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::tKCMCarrierParentPhysChanMapper", nQVTNX100::tKCMCarrierParentPhysChanMapper),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMParentPhysicalChannelMapper", nQVTNX100::tKCMParentPhysicalChannelMapper),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMPhysicalChannelSupplier", nQVTNX100::tKCMPhysicalChannelSupplier),
    QVTNR_ABSTRACT_CLASS("nQVTNX100::tKCMChannelExpert", nQVTNX100::tKCMChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMDeviceExpert", nQVTNX100::tKCMDeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMAIChannelExpert", nQVTNX100::tKCMAIChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMAOChannelExpert", nQVTNX100::tKCMAOChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMAODeviceExpert", nQVTNX100::tKCMAODeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMLP4XfirstStageAIChannelExpert",
                         nQVTNX100::tKCMLP4XfirstStageAIChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert", nQVTNX100::tKCMLP4XfirstStageAIDeviceExpert),
    // -- accessories --
    QVTNR_CONCRETE_CLASS("nQVTNX100::tChildAccessoriesPhysicalChannelMapper",
                         nQVTNX100::tChildAccessoriesPhysicalChannelMapper),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAccessoriesChannelExpert", nQVTNX100::tAccessoriesChannelExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tAccessoriesDeviceExpert", nQVTNX100::tAccessoriesDeviceExpert),
    QVTNR_CONCRETE_CLASS("nQVTNX100::tConnectionExpert", nQVTNX100::tConnectionExpert),
    {"", nullptr, nullptr, nullptr},  // end mark; never matches a registered name
};
// The last element is the end mark, not a class, hence the minus 1. With four classes and the mark
// the array has five elements and the count is 4. Taking the mark out without changing this line
// would drop the last real class from the count. The attribute range macro in the table adds its
// entries before sizeof is taken, so they are included without any upkeep here.
const u32 kClassImplementationCount = sizeof(kClassImplementations) / sizeof(kClassImplementations[0]) - 1;

namespace {
// The same count for use inside this file, where it has two roles. It bounds the search, so the
// end mark is never compared, and it is also the value that means "no implementation". As real
// entries run from 0 to kImplementations - 1, it can't be mistaken for one of them. It moves with
// the table, so it should be used by name and not written down as a number.
constexpr u32 kImplementations = sizeof(kClassImplementations) / sizeof(kClassImplementations[0]) - 1;

// A plain loop, because strcmp is not constexpr and the matching below has to run in the compiler.
// Neither pointer may be null. Reading stops at the first difference or at the end of `a`, and
// since the end of a shorter `b` is itself a difference, neither string is read past its
// terminator.
constexpr bool sameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  // The names are equal only if both stopped at their terminator. "tT2Calibrator" against
  // "tT2noAOCalibrator" stops at 'C' and 'n' and gives false. "tRemotingCalibrationManager"
  // against "tRemotingCalibrationManagerSettings" stops at the terminator and 'S', so a name that
  // is merely the beginning of another does not match either.
  return *a == *b;
}

// For each registered name, the index of its implementation (kImplementations: none yet), matched
// at compile time so that start-up compares no names.
constexpr auto kImplementationIndex = [] {
  // The index is stored in 16 bits to keep the array small, and the largest value it has to hold
  // is kImplementations itself, the "none" value. The limit keeps that value representable: if it
  // were cut to 16 bits, it would turn into the index of some real entry and no longer equal
  // kImplementations in the test of classImplementationAt. A table that grows too far therefore
  // stops the build instead of returning wrong classes.
  static_assert(kImplementations < 0xFFFF);
  // One slot for each registered class, in the order of kRegisteredClassNames. The braces set the
  // slots to zero, which a constant expression needs before C++20, where a variable may not be
  // left uninitialized. Zero is no usable default, though, as it is the index of the first entry,
  // tAIADCSettings.
  std::array<u16, kRegisteredClassCount> index{};
  // Each registered name is compared with the entries in turn, so the work grows with the product
  // of both counts. It is spent on each build of this file and not at run time, but compilers
  // limit how many steps a constant expression may take, and much longer lists can reach that
  // limit.
  for (u32 i = 0; i < kRegisteredClassCount; ++i) {
    // Set before the search, so that a name that runs through the whole table without a match
    // keeps the "none" value. A registered class without an entry is thus an ordinary case that
    // builds without a message and shows up as a null pointer from the lookup.
    index[i] = kImplementations;
    for (u32 j = 0; j < kImplementations; ++j)
      if (sameName(kRegisteredClassNames[i].name, kClassImplementations[j].name)) {
        // For example, the registered name "nQVTNR100::tAISubsystemSettings" fails against entries
        // 0, 1 and 2 and matches the fourth one, so its slot holds 3. Moving that entry in the
        // table changes the number at the next build, and nothing else has to be adjusted. The
        // cast can't lose anything, because j is below kImplementations and that is below 0xFFFF.
        index[i] = static_cast<u16>(j);
        // The first match counts. If a name were entered twice, the later entry would build
        // without complaint and never be found through this index.
        break;
      }
  }
  // The lambda is called on the spot and its result initializes a constexpr variable, so the
  // compiler has to finish the whole search or reject the file. Both this array and the table are
  // therefore in place before any dynamic initializer runs, and a lookup made during the start-up
  // of another file already finds them complete.
  return index;
}();
}  // namespace

// Turns a position in the list of registered names into the entry that implements it, with two
// array reads and no search. The argument is a position in kRegisteredClassNames, not in the table
// above; the two lists have different orders and lengths, and mixing the indices up would return
// an unrelated class. The result points into the constant table, so it stays valid for the whole
// run and must not be freed.
const tClassImplementationEntry* classImplementationAt(u32 registeredIndex) {
  // The range test has to come first: the || then skips the array read for an index past the end.
  // The second test catches registered names without an implementation. Their stored value is the
  // position of the end mark, so without it the caller would receive the mark, an entry of null
  // pointers, in place of a null result. Both cases give the same null pointer, so a caller can't
  // tell an unknown index from a class that has no entry, and has to test the result before using
  // it.
  if (registeredIndex >= kRegisteredClassCount || kImplementationIndex[registeredIndex] == kImplementations)
    return nullptr;
  // With 3 stored for tAISubsystemSettings, this is the address of the table's fourth entry. Calls
  // with the same index return the same address, since the entry itself is handed out and not a
  // copy.
  return &kClassImplementations[kImplementationIndex[registeredIndex]];
}
}  // namespace nQVTNR100
