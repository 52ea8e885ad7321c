#pragma once
// The framework's enumeration types of attributes. Values are the framework's numbers: the types
// carry no named values, they only tell one enumeration attribute from another.
#include "framework/pal/tTypes.h"

namespace nQVTVXA100 {
enum class tAcquisitionType : i32 {};
enum class tBridgeConfiguration : i32 {};
enum class tCoupling : i32 {};
enum class tExcitationDCorAC : i32 {};
enum class tExcitationSource : i32 {};
enum class tExcitationVoltageOrCurrent : i32 {};
enum class tResistanceConfiguration : i32 {};
enum class tResolutionType : i32 {};
enum class tSampleTimingType : i32 {};
enum class tShuntCalSelect : i32 {};
enum class tStrainGageBridgeType : i32 {};
enum class tTerminalConfiguration : i32 {};
enum class tUsageTypeAI : i32 {};
enum class tVoltageUnits : i32 {};
enum class tWaitMode : i32 {};
// The AI channel expert's own enumerations.
enum class tAINativeUnits : i32 {};
enum class tAutoZeroType : i32 {};
enum class tCJCCapability : i32 {};
enum class tChannelType : i32 {};
enum class tDataJustification : i32 {};
enum class tDataTransferActiveTransferMode : i32 {};
enum class tInputDataTransferCondition : i32 {};
enum class tOverwriteMode : i32 {};
}  // namespace nQVTVXA100
