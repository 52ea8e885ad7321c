#pragma once
// The board catalogue's records: one tBoardDescriptor per board model and the sub-records it points
// to. Everything here is constant data generated from data/catalogue/; sub-records are shared between
// boards, so readers compare them by address and never modify or free them. Members the catalogue
// fills are tCatalogueRef (used as the pointer), so that the records need no relocation at load;
// members that stay null in every record are plain pointers.
//
// Lists: a pointer list ends with a null pointer, a terminal-configuration list with
// kTerminalConfigurationEnd, a usage list with kUsageEnd, a divisor list with 0, a list of doubles
// with 0.0 (where a record says "ended by 0.0").
#include "framework/pal/tTypes.h"
#include "qvtnru/catalogue/tCatalogueRef.h"
#include "qvtnru/support/tExactValue.h"

namespace nQVTNR100 {

// A four-character tag held in one u32 whose bytes, in memory order, are the characters.
constexpr u32 makeBoardTag(const char (&text)[5]) {
  return u32(u8(text[0])) | (u32(u8(text[1])) << 8) | (u32(u8(text[2])) << 16) | (u32(u8(text[3])) << 24);
}
inline constexpr u32 kTimingChipTagZRK = makeBoardTag(" zrk");
inline constexpr u32 kFamilyTagTN = makeBoardTag("  tn");

inline constexpr u32 kTerminalConfigurationNone = 4;  // skipped by readers
inline constexpr u32 kTerminalConfigurationEnd = 5;
inline constexpr u32 kUsageEnd = 33;
inline constexpr u32 kUsageCount = 33;
// Usage code (index) to the framework's usage type.
inline constexpr u32 kUsageTypes[kUsageCount] = {
    1000010134, 1000010351, 1000010278, 1000010300, 1000010311, 1000010301, 1000010302, 1000010303, 1000010322,
    1000010350, 1000010323, 1000010354, 1000010356, 1000014835, 1100010134, 1100010322, 1100014750, 1400010125,
    1400010179, 1400010256, 1400010359, 1400010289, 1400010267, 1400010360, 1400010361, 1500010062, 1500010063,
    1500010064, 1500010119, 1500010268, 1500010269, 1200010420, 1300010421};
// Terminal-configuration code (0 to 3) to the framework's value.
inline constexpr i32 kTerminalConfigurationValues[4] = {10106, 12529, 10083, 10078};

inline constexpr u32 kNoInputCode = 0xFFFFFFFF;
inline constexpr u32 kADCKindCS5101A = 1;
inline constexpr u32 kADCKindOther = 0xFFFFFF;

enum eChannelKind : u32 {
  kChannelKindAO = 1,
  kChannelKindAI = 2,
  kChannelKindCounter = 3,
  kChannelKindDigital = 4,
};

enum eHostInterfaceKind : u32 {
  kHostInterfacePCI = 2,
  kHostInterfacePXI = 3,
  kHostInterfacePod = 4,  // the BenchPod models and the QUBX controller
  kHostInterfaceSlotCard = 5,
};

// ---------------------------------------------------------------------------------------------
// Channels

struct tChannelSensorDescriptor {
  u32 kind;  // 3: the onboard temperature sensor
  tCatalogueRef<char16_t> name;
};

struct tChannelDescriptor {
  u32 kind;  // eChannelKind
  tCatalogueRef<char16_t> name;  // physical channel name without the device prefix
  u32 channelClass;      // 0 user channel; 1 internal pair; 2 internal node
  tCatalogueRef<u32> terminalConfigurations;  // codes 0-3 (4 none), ended by kTerminalConfigurationEnd
  tCatalogueRef<u32> usages;                  // usage codes, ended by kUsageEnd
  tCatalogueRef<char> deviceExpertClass;      // "" on a whole port
  u32 isLine;                         // 1 on a digital line
  // Analog input.
  u32 positiveInputCode;
  u32 negativeInputCode;  // kNoInputCode when none
  u32 routingWord;        // the sense code: 262 on ai0-ai15, 263 above, kNoInputCode on internal channels
  tCatalogueRef<tChannelSensorDescriptor> sensor;
  u32 channelFlags;                   // 1 on every analog-input entry; bit 0, 1, 2 feature flags
  tCatalogueRef<char> rangeInitializerClass;  // "" unless the channel has a sensor initializer
  // Analog output.
  u32 aoChannelIndex;  // hardware channel (DAC) index
  // Digital.
  u32 portIndex;  // index into tBoardDigitalDescriptor::ports
  u32 lineIndex;
  const char* terminalName;  // null throughout the catalogue
  u32 isPort;                // 1 on a whole port, 0 on a line
  tCatalogueRef<const tChannelDescriptor*> lines;  // a port's lines, null-terminated; null on a line
};

// A connector pin: the key is a multiplexer code (0-63 channels, 262 sense, 263 second sense).
struct tBoardPinEntry {
  i32 key;
  tCatalogueRef<char16_t> name;  // connector name; "" throughout the catalogue
  u32 pin;
};
using tConnectorPinEntry = tBoardPinEntry;

// {begin, end} of tBoardPinEntry records sorted by key.
struct tBoardPinTable {
  tCatalogueRef<tBoardPinEntry> begin;
  tCatalogueRef<tBoardPinEntry> end;
};

// The second record of the accessory mappers; nothing in this library reads its contents.
struct tBoardAccessoryRecord {
  u32 accessoryRecordWord;
};

struct tBoardChannelList {
  tCatalogueRef<char> routableRegistrar;
  u32 channelListWord1;  // 0 on the BenchPod models, PCI-7523, PCI-7524, QUBX and SlotCard models
  u32 channelListWord2;  // 1
  tCatalogueRef<const tChannelDescriptor*> aiChannels;
  tCatalogueRef<const tChannelDescriptor*> internalAIChannels;
  tCatalogueRef<const tChannelDescriptor*> internalAIChannels2;  // or null
  tCatalogueRef<const tChannelDescriptor*> aoChannels;           // or null
  tCatalogueRef<const tChannelDescriptor*> digitalChannels;
  tCatalogueRef<const tChannelDescriptor*> counterChannels;
  tCatalogueRef<tBoardPinTable> pinTable;  // the connector map; null where the board has no connector pins
  tCatalogueRef<tBoardAccessoryRecord> accessoryMap2;
  u32 connectorKind;           // 0 a 68-pin connector, 1 a 100-pin connector
  u32 accessoryByModel;        // 1 where accessories are matched by accessoryModel
  tCatalogueRef<char> accessoryModel;  // the model name where accessoryByModel is set, else ""
  u32 channelListWord3;
  u32 channelListWord4;  // 33
  u32 groundSenseFlag;   // 0 on every board
};

// ---------------------------------------------------------------------------------------------
// Analog input

struct tBoardADCDescriptor {
  u32 kind;  // kADCKindCS5101A or kADCKindOther
  u32 resolutionBits;
  u32 specialHandling;  // 1
  u32 resolutionBits2;
  u32 scanLimitOffset;  // 0; added to sample counts of the timing controller
  u32 conversionTicks;
  u32 multiConverterPeriod;  // 0xFFFFFFFF; read only with more than one converter
  u32 inversion;             // 0
  u32 overheadTicks;         // conversion overhead in master-timebase ticks
};

struct tAIMultiplexerDescriptor {
  u32 differentialPairs;
  u32 singleEndedChannels;
  u32 scanListDepth;
  u32 differentialOffset;
};

struct tAIFrontEndNamedInput {
  const char16_t* name;
  u32 positiveCode;
  u32 negativeCode;
};

struct tAIFrontEndNamedInputs {
  const tAIFrontEndNamedInput* const* inputs;
};

// One gain of the board: the range measured at gain index `gainIndex` of the calibration gain table
// {0.5, 1, 2, 5, 10, 20, 50, 100}. A list of them ends with a null range.
struct tAIGainRange {
  tCatalogueRef<tExactInterval> range;
  u16 gainIndex;
};

struct tAIIntervalRule {
  u32 kind;
  const tExactInterval* interval;  // compared by address with the candidates
  u32 keyA;
  u32 keyB;
};

struct tAIFrontEndIntervalSet {
  tCatalogueRef<const tExactInterval*> ranges;  // the board's input ranges in order
  tCatalogueRef<tAIGainRange> gainRanges;       // by ascending gain index
  const tAIIntervalRule* const* rules;  // or null
};

struct tAIClass2Limits {
  f64 excitation;
  f64 high;
  f64 low;
  u32 fixed;
};

struct tAIClass0Limits {
  f64 high;
  f64 low;
  const u32* resistanceConfigurations10278;  // ended by 0
  const u32* resistanceConfigurations10301;  // ended by 0
};

struct tAIClass1Limits {
  u32 flag;
  f64 high;
  f64 low;
};

struct tAIRangeLimitEntry {
  u32 kind;
  tExactValue value;
};

struct tAIRangeLimitRecord {
  const tExactValue* guard1;
  u32 rangeLimitWord1;
  const tExactValue* guard2;
  u32 rangeLimitWord2;
  const tAIRangeLimitEntry* const* entries;
};

// An excitation a channel can get: kind 1 a value the board supplies, 2 excitation at the
// requested value, 3 none (kind 0: none chosen yet). Records are compared by identity.
struct tExcitationRecord {
  u32 kind;
  tExactValue value;
};

// An excitation offered only where the key matches: condition 0 the channel's positive
// multiplexer code, 1 its negative code, 2 its measurement index.
struct tAIExcitationConditionalEntry {
  u32 condition;
  const tExcitationRecord* record;
  u32 key;
};

struct tAIExcitationOffer {
  const tExcitationRecord* defaultCurrent;  // or null
  const tExcitationRecord* defaultVoltage;  // or null
  const tExcitationRecord* const* unconditional;         // null-terminated
  const tAIExcitationConditionalEntry* const* conditional;  // null-terminated
};

// No board of the catalogue has one.
struct tAIExcitationDescriptor {
  const tAIExcitationOffer* offer;
  u32 perChannel;  // non-zero: each channel of a task may choose its own excitation
};

struct tBoardAIFrontEndDescriptor {
  u32 kind;  // 1: all channels of a task agree on the filter
  tCatalogueRef<tAIMultiplexerDescriptor> multiplexer;
  const tAIFrontEndNamedInputs* namedInputs;  // or null
  tCatalogueRef<f64> filteredConversionRate;          // or null
  u32 filterCount;
  tCatalogueRef<f64> filterValues;  // ascending
  tCatalogueRef<tExactInterval> defaultInputRange;
  f64 upperInputLimit;
  f64 lowerInputLimit;
  u32 sortFlag;
  const tAIClass2Limits* class2Limits;  // or null
  const tAIClass0Limits* class0Limits;  // resistance; or null
  tCatalogueRef<tAIFrontEndIntervalSet> intervals;
  i32 autoZero;
  const tAIClass1Limits* class1Limits;  // bridge and current limits; or null
  const tAIExcitationDescriptor* excitation;    // or null
  const tAIRangeLimitRecord* const* rangeLimits;  // or null
};

// The ADC and its front end (the AI subsystem record).
struct tBoardAIConverter {
  tCatalogueRef<tBoardADCDescriptor> adc;
  tCatalogueRef<tBoardAIFrontEndDescriptor> frontEnd;
  u32 convertPeriodOneChannel;  // master-timebase ticks
  u32 convertPeriodSeveralChannels;
};

// The ZRK AI timing controller's limits, in master-timebase ticks or counts.
struct tBoardAITimingLimits {
  u32 minConvertDelay;          // [0]
  u32 maxConvertDelay;          // [1]
  u32 timingWord2;              // [2]
  u32 minConvertDivisor;        // [3]
  u32 maxConvertDivisor;        // [4]
  u32 minStartTriggerDelay;     // [5]
  u32 maxStartTriggerDelay;     // [6]
  u32 minSampleDivisor;         // [7]
  u32 maxSampleDivisor;         // [8]; the slowest sample clock divides by it
  u32 timingWord9;              // [9]
  u32 maxPretriggerCount;       // [10]
  u32 minPosttriggerCount;      // [11]
  u32 maxPosttriggerCount;      // [12]
  u32 timingWord13;             // [13]
  u32 directConvertRateFlag;    // [14]
};

// Third word: the DMA configuration's attribute 6 on the pod boards.
struct tBoardAIFIFOStreamRecord {
  u32 streamWord0;
  u32 streamWord1;
  u32 dmaAttribute6;
};

struct tBoardAIFIFODescriptor {
  u32 depth;  // samples (also its size in bytes on the catalogue's boards)
  u32 transferUnitBytes;
  u32 sampleWidthBytes;
  u32 rightJustified;
  tCatalogueRef<tBoardAIFIFOStreamRecord> stream;
  u32 fifoWord5;
  u32 fifoWord6;
  u32 fifoWord7;
  u32 fifoWord8;  // 1 on the SlotCard and BenchPod models and PCI-MFX-16XT-50 (and QUBX-2730)
  u32 fifoWord9;
};

struct tBoardAnalogTriggerClassNames {
  tCatalogueRef<char> supervisorClass;
  tCatalogueRef<char> subExpertClass;
  tCatalogueRef<char> chipSubExpertClass;
};

struct tBoardAnalogTriggerDescriptor {
  u32 calibratedCodes;
  u32 thresholdBits;
  u32 triggerWord2;
  u32 triggerWord3;
  f64 upperLimit;
  f64 lowerLimit;
  tCatalogueRef<const char*> terminalNames;
  u32 codeOrientation;   // 1: the code range runs [2^bits, 0]
  u32 initialInversion;
  u32 sourceRange;       // 1: conversions use the source's input range
  tCatalogueRef<tBoardAnalogTriggerClassNames> classNames;
};

struct tBoardAITransferRecord;  // no board of the catalogue has one

// Transfer mechanisms and the feature words that follow them.
struct tBoardAITransferDescriptor {
  u32 dmaFlag;                       // [0] 10054
  u32 interruptFlag;                 // [1] 10204
  u32 programmedFlag;                // [2] 10264
  u32 onDemandTransferFlagDefault;   // [3] on-demand reads without DMA default attribute 6284 to 1
  u32 onDemandDMAAllowed;            // [4]
  u32 singlePointDMADefault;         // [5]
  u32 unbufferedDMASampleWidth;      // [6] bytes
  u32 fifoThresholdExposed;          // [7] the channel expert offers attribute 8972
  const tBoardAITransferRecord* transferRecord;
};
using tBoardAIFeatureFlags = tBoardAITransferDescriptor;

enum eAIClassName : u32 {
  kAIADCSupervisor = 0,
  kAIDeviceFIFOSupervisor = 1,
  kAIDMATapSupervisor = 2,
  kAIImmediateTapSupervisor = 3,
  kAIImmediateDMATapSupervisor = 4,
  kAIInterruptTapSupervisor = 5,
  kAIScanningFrontEndSupervisor = 6,
  kAISubsystemSupervisor = 7,
  kAITimingControllerSupervisor = 8,
  kAIWFNSCSupervisor = 9,
  kAITimingExpert = 10,
  kAISampleOutputRouteExpert = 11,
  kAIClassNameCount = 12,
};

struct tBoardAIDescriptor {
  u32 converterCount;
  u32 repeatedChannelCheck;
  tCatalogueRef<tBoardAIConverter> converter;
  tCatalogueRef<tBoardAITimingLimits> timingController;
  tCatalogueRef<tBoardAIFIFODescriptor> fifo;
  tCatalogueRef<tBoardAnalogTriggerDescriptor> analogTrigger;  // or null
  u32 capabilityA;
  u32 capabilityB;
  u32 capabilityC;
  u32 capabilityD;
  const void* reserved;
  tCatalogueRef<tBoardAITransferDescriptor> transfers;
  tCatalogueRef<const char*> supervisorClasses;  // kAIClassNameCount texts, by eAIClassName
  u32 flagE;  // unsigned data
  u32 flagF;  // range and channel changes of a running task allowed
  u32 flagG;  // acquisition type 12522 allowed
};

// ---------------------------------------------------------------------------------------------
// Analog output

enum eAOClassName : u32 {
  kAODACSupervisor = 0,
  kAODACWriterSupervisor = 1,
  kAOFIFOSupervisor = 2,
  kAOGroundRefSupervisor = 3,
  kAOMemoryMappedSupervisor = 4,  // "" where the board has no memory-mapped writer
  kAOTimingSupervisor = 5,
  kAOClassNameCount = 6,
};

struct tAOExternalReferenceTerminal {
  tCatalogueRef<char> name;
  u32 terminalWords[10];
  tCatalogueRef<char> registrar;
};

struct tAOFixedRange {
  u32 present;
  f64 low;
  f64 high;
};

// A constant record of the AO experts; nothing in this library reads its contents.
struct tBoardAORecord {
  u32 aoRecordWord;
};

struct tBoardAODescriptor {
  u32 channelCount;
  u32 dacBits;
  u32 aoFIFODepth;  // samples; 0 without an AO FIFO
  u32 transferBlockSamples;
  u32 dacChannelCount;
  u32 aoWord2;
  u32 onboardBufferInSteps;
  u32 singlePointFIFO;
  u32 aoWord5;
  u32 unipolarFlag;
  f64 unipolarHigh;
  f64 unipolarLow;
  u32 bipolarFlag;
  f64 bipolarHigh;
  f64 bipolarLow;
  f64 secondRangeHigh;
  f64 secondRangeLow;
  u32 aoWord6;
  const void* reservedAOPointer1;
  u32 lowLimitFixed;
  u32 rangeMagnitudeCount;  // the internal reference voltages
  tCatalogueRef<f64> rangeMagnitudes;
  u32 externalReferenceFlag;
  u32 rangeOffsetCount;  // the internal offset voltages
  tCatalogueRef<f64> rangeOffsets;
  f64 externalReferenceHigh;  // span of an external reference or offset
  f64 externalReferenceLow;
  tCatalogueRef<tAOExternalReferenceTerminal> externalReferenceTerminal;  // or null
  tCatalogueRef<const char*> referenceSourceNames;                        // or null
  tCatalogueRef<const char*> offsetSourceNames;                           // or null
  u32 codeLimitMode;
  u32 aoWord9;
  const tAOFixedRange* pairRecord;  // or null
  u64 aoWord10;
  u32 aoWord16;
  u32 aoWord17;
  u32 aoWord18;
  u32 aoWord19;
  u32 aoWord20;
  u32 consecutiveChannelsRequired;
  u32 minUpdateDivisor;
  u32 updateCountBlockLimit;
  u32 minUpdateCount;
  u32 updateCountBlock;
  u32 minStartDelayTicks;
  u32 maxStartDelayTicks;
  u32 transferWord;
  u32 minimumUpdatePeriod;  // the fastest update divisor
  u32 updatePeriod2;
  u32 largestUpdateDivisor;
  u32 alternativeUpdatePeriod;
  u32 groundReferenceFlag;
  u32 aoWord11;
  u32 memoryMappedWriteCapable;
  u32 interruptTransferDefault;
  u32 aoWord14;
  tCatalogueRef<const char*> supervisorClasses;  // kAOClassNameCount texts, by eAOClassName
  tCatalogueRef<tBoardAORecord> aoRecord;
  const void* reservedAOPointer3;
  u32 aoWord15;
  u32 updateClockFlag;
};

// ---------------------------------------------------------------------------------------------
// Digital, EEPROM, calibration and the rest

struct tBoardPortHardware {
  u32 portNumber;
  u32 lineCount;
  u32 portWord2;
  tCatalogueRef<char> portText;
  u32 usageSupported;  // the port supports the usages its channels list
  u8 identifier[16];
};

// A constant record of the digital experts; nothing in this library reads its contents.
struct tBoardDigitalRecord {
  u32 digitalRecordWord;
};

struct tBoardDigitalDescriptor {
  u32 digitalFlag;  // 1 on the BenchPod, PXI and QUBX models
  tCatalogueRef<const tBoardPortHardware*> ports;
  tCatalogueRef<tBoardDigitalRecord> record;
  u32 digitalFlag2;
};

struct tBoardEEPROMDescriptor {
  u32 layoutKind;
  tCatalogueRef<char> supervisorClass;
  const void* reservedEEPROMPointer1;
  tCatalogueRef<char> runtimeManagerClass;
  u32 eepromWord;
  const void* reservedEEPROMPointer2;
  const void* reservedEEPROMPointer3;
};

struct tCalibrationReferencePair {
  f64 upper;
  f64 lower;
};

struct tCalibrationReferenceRange {
  tCatalogueRef<tCalibrationReferencePair> pair;
};

struct tBoardCalibrationDescriptor {
  tCatalogueRef<char> calibratorClass;
  tCatalogueRef<char> aiCalibrationDataRetrieverClass;
  tCatalogueRef<char> aoCalibrationDataRetrieverClass;
  tCatalogueRef<char> analogTriggerCalibrationDataRetrieverClass;  // "": none
  tCatalogueRef<char> calibrationText5;
  tCatalogueRef<char> calibrationText6;
  tCatalogueRef<char> calibrationText7;
  const void* reservedCalibrationPointer;
  tCatalogueRef<tCalibrationReferenceRange> referenceRange;
  tCatalogueRef<char> calibrationManagerClass;
  u32 calibrationManagerCode;
  u64 reservedCalibrationWord1;
  u32 calibrationDescriptorWord;
  u64 reservedCalibrationWord2;
  u32 temperatureSensorKind;  // 2 with the onboard temperature sensor
  u32 calibrationWord16;
  u32 calibrationWord17;
  u32 externalCalibrationFlag;
  u32 selfCalibrationFlag;
  u32 calibrationWord20;
  u64 calibrationWord21;
};

struct tBoardMiscDescriptor {
  u32 miscWord1;
  u32 miscWord2;
  u32 singlePortGroup;  // 0 on the boards with the additional digital port group
  u32 miscWord4;
};

struct tBoardAuxiliaryRates {
  tCatalogueRef<f64> rates;  // ended by 0.0
  f64 auxiliaryValue;
  u32 auxiliaryWord1;
  u32 auxiliaryWord2;
};

struct tBoardAuxiliaryDigital {
  u32 firstWord;
  u32 secondWord;
  u32 thirdWord;
  u32 fourthWord;
  f64 firstValue;
  f64 secondValue;
};

struct tBoardAuxiliaryDescriptor {
  tCatalogueRef<tBoardAuxiliaryRates> first;
  tCatalogueRef<f64> second;  // null without analog output
  tCatalogueRef<f64> third;
  tCatalogueRef<tBoardAuxiliaryDigital> digital;
  u32 auxiliaryWord1;
  u32 auxiliaryWord2;
  u32 auxiliaryWord3;
  u32 auxiliaryWord4;
};

struct tTimebaseSubExpertRecord {
  tCatalogueRef<char> className;
};

struct tBoardTimebaseDescriptor {
  f64 masterTimebaseRate;  // Hz
  f64 secondRate;
  tCatalogueRef<u32> divisors;                     // ended by 0
  tCatalogueRef<const char16_t*> sourceNames;      // parallel to the divisors
  u32 has20MHzTimebase;
  tCatalogueRef<const char16_t*> internalNames;    // parallel to the divisors
  u32 hasReferenceClock;
  f64 referenceClockRate;
  u32 timebaseWord1;
  u32 timebaseWord2;
  u32 timebaseWord3;
  tCatalogueRef<char16_t> timebaseTerminal;
  tCatalogueRef<tTimebaseSubExpertRecord> subExpert;
  u32 timebaseExportFlag;  // the timing expert builds the timebase export route
  u32 masterTimebaseFlag;  // the convert timebase routes from "MasterTimebase"
};

// A constant record of the host interface; nothing in this library reads its contents.
struct tBoardInterfaceRecord {
  u32 interfaceRecordWord;
};

struct tBoardInterfaceDescriptor {
  u32 kind;  // eHostInterfaceKind
  u32 interfaceWord1;
  u32 dmaChannelCount;
  u32 interfaceWord3;
  tCatalogueRef<tBoardInterfaceRecord> record;  // or null
  tCatalogueRef<u32> slotCardWord;              // or null
  u32 reportedCount;                    // equal to dmaChannelCount
};
using tBoardBusDescriptor = tBoardInterfaceDescriptor;

// Digital-attribute record; no board of the catalogue has one.
struct tBoardReservedARecord {
  u32 reservedWord1;
  u32 reservedWord2;
  u32 reservedWord3;
  u32 flag;
  u32 unread;
  f64 firstValue;
  f64 secondValue;
};

struct tBoardDescriptor {
  tCatalogueRef<char> modelName;
  u32 productID;
  u32 timingChipTag;
  u32 familyTag;
  u32 subfamilyTag;
  u32 boardWord1;
  u32 boardWord2;
  tCatalogueRef<char> pinoutHelpTopic;
  tCatalogueRef<tBoardMiscDescriptor> miscDescriptor;
  tCatalogueRef<tBoardAIDescriptor> ai;
  tCatalogueRef<tBoardAODescriptor> ao;  // null without analog output
  tCatalogueRef<tBoardDigitalDescriptor> digital;
  tCatalogueRef<tBoardEEPROMDescriptor> eeprom;
  tCatalogueRef<tBoardCalibrationDescriptor> calibration;
  tCatalogueRef<tBoardChannelList> channels;
  const tBoardReservedARecord* reservedA;
  const void* reservedPointer2;
  tCatalogueRef<tBoardAuxiliaryDescriptor> auxiliary;
  tCatalogueRef<tBoardTimebaseDescriptor> timebase;
  u32 boardWord3;
  tCatalogueRef<tBoardInterfaceDescriptor> interface;
  const void* reservedPointer3;
  u32 boardWord4;
  u32 secondFamilyTag;
  u32 boardWord5;
  u32 boardWord6;
  u32 boardWord7;
  u32 boardWord8;
  u32 boardWord9;
  u32 boardWord10;
  tCatalogueRef<char> shortModelName;
  u32 boardWord11;
};

}  // namespace nQVTNR100
