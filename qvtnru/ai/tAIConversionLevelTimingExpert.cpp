/*
 * Settles the timing of an analog input task and fills the record that the timing controller is
 * set up from. initialize builds the triggers, routes and attribute defaults and has to come
 * first. verifyTiming is the pass itself: it derives limits from the board and the scanning
 * accessory, picks the convert and sample timebases, settles the sample clock, then the convert
 * clock, and ends with triggers and sample counts. Rates travel between these steps as values with
 * a known flag, and values the user set take precedence over derived ones. publishTimingSettings
 * hands over the record, and the control operation methods commit and undo routes and triggers.
 */
#include "qvtnru/ai/tAIConversionLevelTimingExpert.h"

#include <algorithm>
#include <cmath>

#include "framework/pal/tProcessUtility.h"
#include "qvtnru/ai/aiScanTiming.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tPauseTriggerExpert.h"
#include "qvtnru/experts/tReferenceTriggerExpert.h"
#include "qvtnru/experts/tStartTriggerExpert.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/floorToU32.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tConflictingAttributesStatusDescription.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "qvtnru/support/tPlatformObject.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNR100::nQVMORWEN_1_0::tConflictingAttributesStatusDescription;
using nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription;

constexpr const char* kSource = "source/qvmfxx/ai/tAIConversionLevelTimingExpert";
constexpr u32 kEnvironmentKind = 2;
constexpr u32 kStartPhaseCode = 4100;

// Attribute values.
constexpr i32 kOnDemandTiming = 10390;
constexpr i32 kSampleClockTiming = 10388;
constexpr i32 kFiniteSamples = 10178;
constexpr i32 kHardwareTimedSinglePoint = 12522;
constexpr i32 kNoTrigger = 10230;
constexpr i32 kMasterTimebase = 10282;
constexpr i32 kSampleClockTimebase = 10284;
constexpr i32 k20MHzTimebase = 12537;
constexpr i32 kExportSampleStart = 10265;
constexpr i32 kExportScanInProgress = 10210;
constexpr i32 kSignalConvertPeriod = 12530;
// The largest 32-bit value, used as a marker: with it in attribute 8784 computeConvertClock leaves
// the convert period out, and publishTimingSettings writes it for a DMA transfer.
constexpr u32 kNoConvertPeriodField = 4294967295u;
constexpr i32 kReferenceKindNone = 10425;
constexpr i32 kReferenceKindSome = 12578;
constexpr u32 kMasterTimebaseRateID = 5269;
constexpr u32 kSampleTimebaseRateID = 4867;
constexpr u32 kConvertClockSourceID = 5378;
constexpr u32 kConvertClockEdgeID = 6227;
constexpr u32 kSampleOutputExportID = 5731;
constexpr u32 kConvertClockExportID = 5767;
constexpr u32 kConvertClockPolarityID = 5768;
constexpr u32 kHoldCompleteExportID = 6381;
constexpr u32 kHoldCompletePolarityID = 6382;

// Codes and lines.
constexpr i32 kStatusOnDemandConflict = -200997;
// The location reported with a status is this constant together with kSource, so moving code about
// does not change what a caller sees in the report.
constexpr i32 kLineOnDemandConflict = 2512;
constexpr i32 kStatusDelayUnitWithoutTimebase = -200149;
constexpr i32 kLineDelayUnitWithoutTimebase = 1661;
constexpr i32 kStatusDivisorWithoutTimebase = -200132;
constexpr i32 kLineDivisorWithoutTimebase = 1771;
constexpr i32 kStatusPeriodWithoutTimebase = -201096;
constexpr i32 kLinePeriodWithoutTimebase = 1902;
constexpr i32 kStatusDelayBelow = -200336;
constexpr i32 kLineDelayBelow = 1702;
constexpr i32 kStatusDelayAbove = -200337;
constexpr i32 kLineDelayAbove = 1729;
constexpr i32 kStatusConvertRateTooHigh = -200335;
constexpr i32 kLineConvertRateTooHigh = 1849;
// Positive codes are warnings and negative ones errors. The warnings go through raiseWarning,
// which yields to whatever the status already holds.
constexpr i32 kWarningConvertRateRaised = 200018;
constexpr i32 kLineConvertRateRaised = 1856;
constexpr i32 kStatusExternalConvertClockDelay = -200435;
constexpr i32 kLineExternalConvertClockDelay = 1944;
constexpr i32 kWarningConverterLimit = 200012;
constexpr i32 kWarningConvertRateLimit = 200011;
constexpr i32 kStatusSampleRateAboveConvertClock = -200081;
constexpr i32 kLineSampleRateAboveConvertClock = 2109;
constexpr i32 kStatusSampleRateAboveScanLimit = -200332;
constexpr i32 kLineSampleRateAboveScanLimit = 2157;
constexpr i32 kLineSampleRateScanWarning = 2160;
constexpr i32 kLineSampleRateMaximumWarning = 2164;
constexpr i32 kLineSampleCountRange = 2282;
constexpr i32 kStatusPackedScansUnsupported = -200821;
constexpr i32 kLinePackedScansUnsupported = 2300;
constexpr i32 kStatusTooFewPosttriggerSamples = -200213;
constexpr i32 kLineTooFewPosttriggerSamples = 2316;
constexpr i32 kStatusTooManyPosttriggerSamples = -200575;
constexpr i32 kLineTooManyPosttriggerSamples = 2331;
constexpr i32 kStatusTooManySamples = -200306;
constexpr i32 kLineTooManySamples = 2338;

// Report keys.
constexpr i32 kKeyAttribute = 43;
constexpr i32 kKeyValue = 83;
constexpr i32 kKeyMaximum = 115;
constexpr i32 kKeyMinimum = 116;
constexpr i32 kKeyChannelCount = 45;
constexpr i32 kKeyRequestedRate = 81;
constexpr i32 kKeyHighestRate = 136;
constexpr i32 kKeyPropertyID = 166;
constexpr i32 kKeySampleCountLimit = 85;
constexpr i32 kKeySamplesLimit = 153;
constexpr i32 kKeyPosttriggerLimit = 205;
constexpr i32 kHeaderConverter = 208;
constexpr i32 kHeaderBoard = 209;

// Passed to above and below so that two rates that differ by mere rounding do not count as one
// exceeding the other.
constexpr f64 kTolerance = 1e-7;

// Tells a value the user chose from one settled here. Later steps ask again after setValue has
// stored a settled value and still expect the answer about the user: chooseSampleTimebase stores a
// default rate, and checkSampleRate afterwards tests the same attribute to see whether it may
// lower it.
bool userSet(const nQVMEL200::tAttributeBase& attribute) { return attribute.getState() != nQVMEL200::kStateDefault; }
bool above(f64 a, f64 b, f64 tolerance = kTolerance) { return nQVTNR100::tTolerantDouble{a, tolerance}.isGreaterThan(b); }
bool below(f64 a, f64 b) { return nQVTNR100::tTolerantDouble{a, kTolerance}.isLessThan(b); }

// A null look-up becomes a reference to one shared empty name, so that callers can pass the result
// straight on. It is static because the reference outlives the call.
const tRouteName& nameOf(eTerminalName name, tStatus2& status) {
  static const tRouteName empty;
  const tRouteName* text = terminalName(name, status);
  return text ? *text : empty;
}

// Raised on a status of exactly 0, so the first warning stands: once 200012 is set, a later 200011
// is dropped, and a warning cannot cover an error.
void raiseWarning(tStatus2& status, i32 code, i32 line) {
  if (status.getCode() == 0) nQVTNR100::raiseAtLine(status, code, kSource, line);
}

// Unlike raiseWarning this goes ahead when the status holds a warning, so an earlier warning does
// not hide an error. An earlier error is kept.
void raiseDescribed(tStatus2& status, i32 code, i32 line, const nQVMDBG100::iStatus2Description& description) {
  if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, code, kSource, line, &description);
}
}  // namespace

// Ties the attributes to their IDs and does no more. Owner, triggers, routes and board defaults
// come with initialize.
tAIConversionLevelTimingExpert::tAIConversionLevelTimingExpert()
    : acquisitionType_(kAcquisitionTypeID), samplesPerChannel_(kSamplesPerChannelID),
      sampleTimingType_(kSampleTimingTypeID), exportAction_(kExportActionID), highestSampleRate_(kHighestSampleRateID),
      attribute10592_(k10592ID), convertDivisor_(kConvertDivisorID), convertTimebase_(kConvertTimebaseID),
      convertRate_(kConvertRateID), delayUnits_(kDelayUnitsID), convertDelay_(kConvertDelayID),
      highestConvertRate_(kHighestConvertRateID), attribute8784_(k8784ID), attribute8783_(k8783ID),
      readTimeout_(kReadTimeoutID), attribute8980_(k8980ID), attribute8941_(k8941ID), attribute8942_(k8942ID),
      waitMode_(kWaitModeID) {}

// The triggers and routes belong to this object. Apart from the analog trigger, which goes first
// although it was created first, they are released in the reverse order of their creation.
tAIConversionLevelTimingExpert::~tAIConversionLevelTimingExpert() {
  nQVTNR100::deletePlatformObject(analogTrigger_);
  nQVTNR100::deletePlatformObject(holdCompleteExport_);
  nQVTNR100::deletePlatformObject(convertClockExport_);
  nQVTNR100::deletePlatformObject(convertClockRoute_);
  nQVTNR100::deletePlatformObject(convertTimebaseRoute_);
  // This route was instantiated from a class looked up by name, so it is released through its
  // class too. That call wants a status and a destructor has none to offer, hence the local one,
  // whose result is dropped.
  if (sampleOutputRoute_) {
    tStatus2 local;
    nQVTNR100::deleteObjectByClass(sampleOutputRoute_, local);
  }
  nQVTNR100::deletePlatformObject(sampleEndRoute_);
  nQVTNR100::deletePlatformObject(pauseTrigger_);
  nQVTNR100::deletePlatformObject(referenceTrigger_);
  nQVTNR100::deletePlatformObject(startTrigger_);
}

// initialize gives the attributes in this list their owner and getAttribute searches it by ID, so
// a new attribute that is left out here has no owner and cannot be found. The array size has to
// grow with it. exportUserDesiredValues keeps lists of its own.
std::array<nQVMEL200::tAttributeBase*, 19> tAIConversionLevelTimingExpert::ownAttributes() {
  return {&acquisitionType_, &samplesPerChannel_, &sampleTimingType_, &highestSampleRate_, &convertRate_,
          &convertDivisor_,  &convertTimebase_,   &highestConvertRate_, &delayUnits_,      &convertDelay_,
          &exportAction_,    &attribute8784_,     &attribute8783_,    &readTimeout_,       &attribute8980_,
          &attribute8941_,   &attribute8942_,     &waitMode_,         &attribute10592_};
}

// The order is the search order of getAttribute. Entries are null for routes that were not
// created, so users of the list have to test them.
std::array<tRouteExpert*, 6> tAIConversionLevelTimingExpert::routes() const {
  return {sampleEndRoute_,      sampleOutputRoute_,  convertClockRoute_,
          convertTimebaseRoute_, convertClockExport_, holdCompleteExport_};
}

// ---------------------------------------------------------------------------------------------
// Initialization

void tAIConversionLevelTimingExpert::initialize(nQVORB100::tObject* owner,
                                                nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                                                nQVMRU220::iTerminalUtilities* utilities,
                                                const nQVORB100::tGUID& deviceGUID,
                                                const nQVTNR100::tBoardDescriptor* board, tStatus2& status) {
  if (status.isFatal()) return;
  // Set before the helpers below run, because they read the board's class names, converter record
  // and default ranges through it.
  boardRecord = board;
  tTimingExpert::initialize(owner, utilities, deviceGUID, board, status);
  prepareTimingSettings(owner, status);
  if (status.isNotFatal()) {
    // Created ahead of the start, reference and pause triggers because createTriggers asks it
    // whether analog triggering is available.
    analogTrigger_ = nQVTNR100::newPlatformObject<tAnalogTriggerSubExpert>(
        status, nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner), deviceStorage, terminalUtilities,
        device, routeParamBlock, boardRecord, status);
    // Without the analog trigger nothing that depends on it is built, and the board defaults are
    // not applied either.
    if (!analogTrigger_) return;
    createTriggers(owner, status);
    createRoutes(owner, status);
    nQVMEL200::iAttributeOwner* attributeOwner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(owner);
    for (nQVMEL200::tAttributeBase* attribute : ownAttributes()) {
      if (status.isFatal()) break;
      attribute->setOwner(attributeOwner);
    }
  }
  // Runs last, when the attributes have their owner and the triggers and routes exist.
  applyCapabilityDefaults(status);
}

// Builds the identity under which the settings record is registered: the environment, the device
// with the name of the timing controller kind, and the class name that the board lists for its
// supervisor. A board without such a list gives an empty class name.
void tAIConversionLevelTimingExpert::prepareTimingSettings(nQVORB100::tObject* owner, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAIDescriptor* ai = boardRecord ? boardRecord->ai : nullptr;
  const char* const* names = ai ? ai->supervisorClasses : nullptr;
  const nQVMRL100::tEnvironmentID environment(kEnvironmentKind, 0, status);
  const nQVMRL100::tGeneralIdentifier identifier(
      device, nQVTNR100::primitiveKindName(nQVTNR100::kKindAITimingController).c_str(), 0, status);
  const nQVPAL100::tString className(names ? names[nQVTNR100::kAITimingControllerSupervisor] : "");
  nQVMRU220::iPrimitiveSettingsManager* manager = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(owner);
  // The settings need a manager to publish through. If the owner does not offer that interface,
  // the record stays uninitialized.
  if (isMissing(manager, status)) return;
  timingSettings_.initialize(manager, environment, identifier, className, status);
}

void tAIConversionLevelTimingExpert::createTriggers(nQVORB100::tObject* owner, tStatus2& status) {
  if (status.isFatal()) return;
  // The three triggers get the same answer: 1 when the board's analog trigger can be used, else 0.
  const u32 available = analogTrigger_->isUnavailable() ? 0 : 1;
  // A trigger that cannot be allocated stays null; the others are still built.
  startTrigger_ = nQVTNR100::newPlatformObject<tStartTriggerExpert>(status, owner, terminalUtilities, &device,
                                                                    routeParamBlock, available, status);
  referenceTrigger_ = nQVTNR100::newPlatformObject<tReferenceTriggerExpert>(status, owner, terminalUtilities, &device,
                                                                            routeParamBlock, available, status);
  pauseTrigger_ = nQVTNR100::newPlatformObject<tPauseTriggerExpert>(status, owner, terminalUtilities, &device,
                                                                    routeParamBlock, available, status);
}

void tAIConversionLevelTimingExpert::createRoutes(nQVORB100::tObject* owner, tStatus2& status) {
  if (status.isFatal()) return;
  // Tests the status itself, so after a failure the calls below turn into no-ops and their route
  // pointers stay as they were.
  const auto plainRoute = [&](tRouteExpert*& route) {
    if (status.isFatal()) return;
    route = nQVTNR100::newPlatformObject<tRouteExpert>(status);
    if (route) route->initialize(owner, terminalUtilities, &device, routeParamBlock, status);
  };
  plainRoute(sampleEndRoute_);
  if (status.isNotFatal()) {
    const char* const* names = boardRecord->ai ? boardRecord->ai->supervisorClasses : nullptr;
    i32 code = 0;
    // The board names the class of this route, which is why it is looked up at run time instead of
    // being created by type like the others.
    const nQVORB100::tClass* c =
        names ? nQVORB100::tClass::forName(names[nQVTNR100::kAISampleOutputRouteExpert], code) : nullptr;
    if (!c) {
      // If the look-up gave no code, as when the board has no class list at all, the wrong-class
      // status is used, so a missing class cannot pass as success.
      if (status.isNotFatal()) status.setCode(code ? code : nQVORB100::kStatusWrongClass);
    } else {
      sampleOutputRoute_ = nQVTNR100::newInstanceAs<tOutputRouteExpert>(*c, status);
      if (sampleOutputRoute_)
        sampleOutputRoute_->initialize(owner, terminalUtilities, &device, kSampleOutputExportID, routeParamBlock,
                                       status);
    }
  }
  plainRoute(convertTimebaseRoute_);
  if (status.isFatal()) return;
  convertClockRoute_ = nQVTNR100::newPlatformObject<tEdgeInvertableInputRouteExpert>(
      status, owner, terminalUtilities, &device, kConvertClockSourceID, kConvertClockEdgeID, routeParamBlock, status, 1);
  if (status.isFatal()) return;
  const nQVTNR100::tBoardADCDescriptor* adc =
      boardRecord->ai && boardRecord->ai->converter ? boardRecord->ai->converter->adc : nullptr;
  // 1 if the board has an ADC record whose inversion is 0. A board without an ADC record gives 0,
  // the same as one whose inversion is not 0. The convert clock export takes it as its last
  // argument, where the hold-complete export below passes a fixed 0.
  const u32 nativeInverted = adc && adc->inversion == 0 ? 1 : 0;
  convertClockExport_ = nQVTNR100::newPlatformObject<tInvertableOutputRouteExpert>(
      status, owner, terminalUtilities, &device, kConvertClockExportID, kConvertClockPolarityID, routeParamBlock, status,
      nativeInverted);
  if (status.isFatal()) return;
  holdCompleteExport_ = nQVTNR100::newPlatformObject<tInvertableOutputRouteExpert>(
      status, owner, terminalUtilities, &device, kHoldCompleteExportID, kHoldCompletePolarityID, routeParamBlock,
      status, 0u);
}

// Looks up the board's row of range initializers and lets its function work on this expert through
// a provider. A board without a usable row is an error, since the attributes would otherwise keep
// defaults that say nothing about the hardware.
void tAIConversionLevelTimingExpert::applyCapabilityDefaults(tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(boardRecord);
  // Rows without their AI slots are not filled yet: the code of a missing row.
  if (!row || !row->aiTimingRanges) {
    nQVTNR100::raiseAtLine(status, nQVTNR100::kProductNotInCatalogue, kSource, 0);
    return;
  }
  tTimingExpertAttributeProvider provider(this);
  row->aiTimingRanges(&provider, status);
}

// ---------------------------------------------------------------------------------------------
// Look-ups, export, predicates

nQVMEL200::iAttribute* tAIConversionLevelTimingExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The triggers and routes take the ID as a signed number, while the own attributes are compared
  // with the unsigned one.
  const i32 key = static_cast<i32>(id);
  nQVMEL200::iAttribute* found = nullptr;
  // The first holder that answers wins: start, reference and pause trigger, the routes, the own
  // attributes and at last the base class. Each search is skipped once something was found, so an
  // ID that two holders knew would be answered by the earlier one.
  if (startTrigger_) found = startTrigger_->getAttribute(key, status);
  if (!found && referenceTrigger_) found = referenceTrigger_->getAttribute(key, status);
  if (!found && pauseTrigger_) found = pauseTrigger_->getAttribute(key, status);
  for (tRouteExpert* route : routes())
    if (!found && route) found = route->getAttribute(key, status);
  // An error raised by a trigger or route ends the search here, so that the own attributes and the
  // base class are not asked with a failed status.
  if (found || status.isFatal()) return found;
  for (nQVMEL200::tAttributeBase* attribute : ownAttributes())
    if (attribute->getID() == id) return attribute;
  return tTimingExpert::getAttribute(id, status);
}

// The look-up with an extra argument finds nothing at this level and leaves the status as it is.
nQVMEL200::iAttribute* tAIConversionLevelTimingExpert::getAttribute(u32, u32, tStatus2&) { return nullptr; }

// Writes the values in a fixed order in which attributes and routes alternate, so a new attribute
// has to be placed by hand. Attribute 10592 and the two highest rates are left out; verifyTiming
// works out those rates anew at the end of each successful pass.
void tAIConversionLevelTimingExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  if (startTrigger_) startTrigger_->exportUserDesiredValues(writer, status);
  if (referenceTrigger_) referenceTrigger_->exportUserDesiredValues(writer, status);
  if (pauseTrigger_) pauseTrigger_->exportUserDesiredValues(writer, status);
  const auto attributes = [&](std::initializer_list<nQVMEL200::tAttributeBase*> list) {
    for (nQVMEL200::tAttributeBase* a : list) a->exportUserDesiredValue(writer, status);
  };
  const auto route = [&](tRouteExpert* r) {
    if (r) r->exportUserDesiredValues(writer, status);
  };
  attributes({&acquisitionType_, &samplesPerChannel_, &sampleTimingType_});
  route(sampleEndRoute_);
  route(sampleOutputRoute_);
  attributes({&exportAction_, &convertDivisor_, &convertTimebase_});
  route(convertTimebaseRoute_);
  attributes({&convertRate_});
  route(convertClockRoute_);
  attributes({&delayUnits_, &convertDelay_});
  route(convertClockExport_);
  route(holdCompleteExport_);
  attributes({&attribute8784_, &attribute8783_, &readTimeout_, &attribute8980_, &attribute8941_, &attribute8942_,
              &waitMode_});
  tTimingExpert::exportUserDesiredValues(writer, status);
}

void tAIConversionLevelTimingExpert::getTriggerChannelSourceAttributes(nQVMEL200::tAttributeBase** start,
                                                                       nQVMEL200::tAttributeBase** reference,
                                                                       nQVMEL200::tAttributeBase** pause,
                                                                       tStatus2& status) {
  // Any of the outputs may be null if the caller does not want it. The three triggers must exist
  // though: if one is missing, no output is written, not even for the others.
  if (status.isFatal()) return;
  if (isMissing(startTrigger_, status) || isMissing(referenceTrigger_, status) || isMissing(pauseTrigger_, status))
    return;
  if (start) *start = startTrigger_->getChannelSourceAttribute(analogTrigger_, status);
  if (reference) *reference = referenceTrigger_->getChannelSourceAttribute(analogTrigger_, status);
  if (pause) *pause = pauseTrigger_->getChannelSourceAttribute(analogTrigger_, status);
}

// Does nothing and leaves the arguments untouched; the checks are made in verifyTiming.
void tAIConversionLevelTimingExpert::prepareVerification(f64k*, f64*, u32*, u32, tStatus2&) {}

// Tests for the on-demand value alone, so a value not known here also counts as hardware timed.
u32 tAIConversionLevelTimingExpert::isHardwareTimed(u32 sampleTimingType) {
  return static_cast<i32>(sampleTimingType) == kOnDemandTiming ? 0 : 1;
}

// Answers 1 when the task uses the sample clock and its start trigger has the type for no trigger.
// Without a start trigger expert the answer is 0 and isMissing is called just for what it does to
// the status.
u32 tAIConversionLevelTimingExpert::startsWithoutTrigger(tStatus2& status) {
  if (!startTrigger_) {
    if (status.isNotFatal()) isMissing(nullptr, status);
    return 0;
  }
  return sampleTimingType_.getCurrentValue() == kSampleClockTiming &&
                 startTrigger_->getTypeAttribute().getCurrentValue() == kNoTrigger
             ? 1
             : 0;
}

// ---------------------------------------------------------------------------------------------
// Publishing and control operations

void tAIConversionLevelTimingExpert::publishTimingSettings(u32 recordProcess, u32 dmaTransfer, tStatus2& status) {
  if (status.isFatal()) return;
  // The record is the one verifyTiming filled, so verification comes before publishing.
  nQVTNR100::tAITimingControllerSettings& record = timingSettings_.getSettings();
  if (recordProcess) record.processID = nQVPAL100::tProcessUtility::getCurrentProcessId();
  // For a DMA transfer these two values replace what verifyTiming stored from attributes 8784 and
  // 8783. The next verification writes its own again, so the flag has to be passed with each
  // publishing that needs it.
  if (dmaTransfer) {
    record.value46 = kNoConvertPeriodField;
    record.value47 = 0;
  }
  timingSettings_.publish(status);
}

void tAIConversionLevelTimingExpert::addCommitControlOperations(tControlOperationCollector& collector,
                                                                tStatus2& status) {
  if (status.isFatal()) return;
  // Commit order: the convert timebase comes before the convert clock, and the clock before the
  // signals exported from it. Triggers follow, then the analog trigger and the base class.
  // addUncommitControlOperations is the exact mirror of this list, so a change here needs the same
  // change there.
  for (tRouteExpert* route : {convertTimebaseRoute_, static_cast<tRouteExpert*>(convertClockRoute_),
                              static_cast<tRouteExpert*>(holdCompleteExport_),
                              static_cast<tRouteExpert*>(convertClockExport_), sampleEndRoute_,
                              static_cast<tRouteExpert*>(sampleOutputRoute_)})
    if (route) route->addCommitControlOperations(collector, status);
  for (tTriggerExpert* trigger : {static_cast<tTriggerExpert*>(startTrigger_),
                                  static_cast<tTriggerExpert*>(referenceTrigger_),
                                  static_cast<tTriggerExpert*>(pauseTrigger_)}) {
    if (!trigger) continue;
    // Input before export for each trigger; the uncommit side takes them the other way round.
    trigger->getInputRoute()->addCommitControlOperations(collector, status);
    trigger->getExportRoute()->addCommitControlOperations(collector, status);
  }
  if (analogTrigger_) analogTrigger_->addCommitControlOperations(collector, status);
  tTimingExpert::addCommitControlOperations(collector, status);
}

void tAIConversionLevelTimingExpert::addStartControlOperations(tControlOperationCollector& collector,
                                                               tStatus2& status) {
  // The analog trigger is the one part with an operation at start. A board without it adds
  // nothing, which is no error.
  if (status.isFatal() || !analogTrigger_ || analogTrigger_->isUnavailable()) return;
  // The primitive ID is taken from the manager's registration, so an unregistered one has none to
  // offer and is passed over.
  if (!analogTrigger_->getSettingsManager().isRegistered()) return;
  collector.add({analogTrigger_->getSettingsManager().getPrimitiveID(), kStartPhaseCode}, status);
}

void tAIConversionLevelTimingExpert::addStopControlOperations(tControlOperationCollector&, tStatus2&) {}

void tAIConversionLevelTimingExpert::addUncommitControlOperations(tControlOperationCollector& collector,
                                                                  tStatus2& status) {
  if (status.isFatal()) return;
  // Undoes in the reverse of the commit order: base class first, then analog trigger, triggers
  // from pause to start, and the routes back to the convert timebase.
  tTimingExpert::addUncommitControlOperations(collector, status);
  if (analogTrigger_ && !analogTrigger_->isUnavailable())
    analogTrigger_->addUncommitControlOperations(collector, status);
  for (tTriggerExpert* trigger : {static_cast<tTriggerExpert*>(pauseTrigger_),
                                  static_cast<tTriggerExpert*>(referenceTrigger_),
                                  static_cast<tTriggerExpert*>(startTrigger_)}) {
    if (!trigger) continue;
    trigger->getExportRoute()->addUncommitControlOperations(collector, status);
    trigger->getInputRoute()->addUncommitControlOperations(collector, status);
  }
  for (tRouteExpert* route : {static_cast<tRouteExpert*>(sampleOutputRoute_), sampleEndRoute_,
                              static_cast<tRouteExpert*>(convertClockExport_),
                              static_cast<tRouteExpert*>(holdCompleteExport_),
                              static_cast<tRouteExpert*>(convertClockRoute_), convertTimebaseRoute_})
    if (route) route->addUncommitControlOperations(collector, status);
}

// ---------------------------------------------------------------------------------------------
// Scan-rate and timebase choices

f64k& tAIConversionLevelTimingExpert::selectConvertDelay(f64k& result, f64k& fallback, tStatus2& status) {
  // Starts as unknown and stays so when the user gave the delay in ticks, since ticks become a
  // time only once a timebase is chosen. A delay in seconds is taken as it is, and without a user
  // delay the fallback is the answer, known or not.
  result = f64k{};
  if (status.isFatal()) return result;
  if (!userSet(convertDelay_)) {
    result = fallback;
  } else if (delayUnits_.get(status) == kDelayUnitSeconds) {
    const f64 delay = convertDelay_.get(status);
    // Overwrites the caller's fallback too. A user delay of 2e-6 s replaces a required delay of
    // 1e-6 s in both variables, so callers pass a copy of the required delay.
    if (status.isNotFatal()) fallback = f64k{delay, 1};
    result = fallback;
  }
  return result;
}

void tAIConversionLevelTimingExpert::reportConvertTimebaseConflict(tStatus2& status, i32 code, u32 line) {
  if (code == 0) return;
  // Raised on a clean status, or as an error that takes the place of a warning. An error already
  // present is kept.
  const bool raise = status.getCode() == 0 || (status.getCode() > 0 && code < 0);
  if (!raise) return;
  tConflictingAttributesStatusDescription description;
  // The attributes are read with a status of their own, so that trouble in composing the report
  // does not displace the code being reported.
  tStatus2 local;
  const i32 timebase = convertTimebase_.get(local);
  description.addEnumAttribute(kConvertTimebaseID, timebase);
  // The rate is given as NaN because the callers come here just when the timebase has no known
  // rate. The property named is the master timebase rate for the master timebase and the sample
  // clock timebase rate for any other.
  description.addDoubleAttribute(timebase == kMasterTimebase ? kMasterTimebaseRateID : kSampleTimebaseRateID, NAN);
  if (code == kStatusDelayUnitWithoutTimebase) description.addEnumAttribute(kDelayUnitsID, delayUnits_.get(local));
  nQVTNR100::raiseAtLine(status, code, kSource, static_cast<i32>(line), &description);
}

void tAIConversionLevelTimingExpert::routeConvertTimebase(const tRouteName& source, tStatus2& status) {
  if (status.isFatal() || isMissing(convertTimebaseRoute_, status)) return;
  convertTimebaseRoute_->routeToDestination(source, nameOf(eTerminalName::kAIConvertClockTimebase, status), 0,
                                            status);
}

void tAIConversionLevelTimingExpert::chooseConvertTimebase(const f64k& requiredDelay, f64 maxConvertRate,
                                                           u32 alternateConvertLimit, u32 n, const f64k& sampleRate,
                                                           u32 scanningMode, u32 packScans, f64k& scanRateLimit,
                                                           const u32** begin, const u32** end, tStatus2& status) {
  // Picks the timebase that divisor and delay are counted in, routes it, and lowers scanRateLimit
  // to what the resulting delay and convert clock allow. An external convert clock has no divisor
  // to find, so there just the delay counts.
  if (status.isFatal() || isMissing(convertClockRoute_, status) || isMissing(timingRecord, status)) return;
  const nQVTNR100::tBoardAITimingLimits* limits = boardRecord->ai->timingController;
  const f64 tb = timingRecord->masterTimebaseRate;
  f64 delayRate = 0.0;
  f64k boundRate;
  // A source other than the default means an external convert clock. The timebase is still routed,
  // as it is the delay that is counted with it.
  if (!convertClockRoute_->usesDefaultSource(status)) {
    if (status.isFatal()) return;
    const f64 tbr = tb / static_cast<f64>(divisorsBegin ? *divisorsBegin : 1);
    routeConvertTimebase(timingRecord->masterTimebaseFlag
                             ? nameOf(eTerminalName::kMasterTimebase, status)
                             : tRouteName(timingRecord->timebaseTerminal ? timingRecord->timebaseTerminal : u""),
                         status);
    // The shortest delay the controller allows, expressed as a rate: a timebase of 20 MHz and a
    // least delay of 4 ticks would give 5 MHz.
    delayRate = tbr / limits->minConvertDelay;
  } else {
    // A copy, because selectConvertDelay writes the user's delay into its fallback.
    f64k required = requiredDelay;
    f64k delay;
    selectConvertDelay(delay, required, status);
    f64k request;
    // The rate wanted from the convert clock: the user's, else one chosen from the sample rate.
    // With a divisor set by the user it stays unknown, since the rate then follows from the
    // timebase instead of deciding it.
    if (!userSet(convertDivisor_)) {
      if (!userSet(convertRate_)) {
        f64k delayCopy = delay;
        request = chooseConvertRate(sampleRate, maxConvertRate, n, delayCopy, boardRecord, scanningMode, packScans,
                                    noAccessoryPeriod_, alternateConvertLimit, status);
      } else {
        request = f64k{convertRate_.get(status), 1};
      }
    }
    // The range of candidate divisors the caller brought. The same lo and hi pass through both
    // selections, for the convert rate and then for the delay, because one timebase has to serve
    // both.
    const u32* lo = begin ? *begin : nullptr;
    const u32* hi = end ? *end : nullptr;
    selectDivisor(request, limits->minConvertDivisor, limits->maxConvertDivisor, status, &lo, &hi);
    // selectDivisor works on rates, so the delay goes in as its reciprocal: 4e-6 s becomes 250
    // kHz. An unknown delay is passed as unknown and not divided by.
    const f64k delayRequest{delay.known ? 1.0 / delay.value : 0.0, delay.known};
    const u32 first = selectDivisor(delayRequest, limits->minConvertDelay, limits->maxConvertDelay, status, &lo, &hi);
    if (status.isFatal()) return;
    // The choice is made for the user when none was set and the range of divisors is not empty. A
    // range that begins with 1 means the undivided timebase will do, so the master timebase is
    // taken, or the 20 MHz one without a master. Otherwise the divided sample clock timebase is
    // used.
    if (!userSet(convertTimebase_) && lo && hi && hi > lo) {
      const i32 chosen =
          *lo == 1 ? (timingRecord->masterTimebaseFlag ? kMasterTimebase : k20MHzTimebase) : kSampleClockTimebase;
      convertTimebase_.setValue(chosen, status);
    }
    switch (convertTimebase_.get(status)) {
      case kMasterTimebase: routeConvertTimebase(nameOf(eTerminalName::kMasterTimebase, status), status); break;
      case kSampleClockTimebase:
        routeConvertTimebase(nameOf(eTerminalName::kAISampleClockTimebase, status), status);
        // Handed back for this timebase alone. Convert and sample clock then share one divided
        // timebase, and chooseSampleTimebase must pick from the divisors that suit the convert
        // clock. With the other timebases the sample clock keeps its free choice.
        if (begin) *begin = lo;
        if (end) *end = hi;
        break;
      case k20MHzTimebase: routeConvertTimebase(nameOf(eTerminalName::k20MHzTimebase, status), status); break;
      default: break;
    }
    // A selection of 0 counts as undivided, which also keeps the division defined.
    const f64 tbr = tb / static_cast<f64>(first ? first : 1);
    // The convert clock bounds the scan rate here if the user fixed it, by divisor or by rate. A
    // divisor of 80 at 20 MHz gives 250 kHz. A rate chosen by this code sets no bound, as it can
    // still be changed.
    if (!request.known) {
      if (userSet(convertDivisor_)) boundRate = f64k{tbr / convertDivisor_.get(status), 1};
    } else if (userSet(convertRate_)) {
      boundRate = request;
    }
    // Takes the delay from the best source at hand: the one already in seconds, else the user's
    // ticks at the timebase just chosen (40 ticks at 20 MHz are 500 kHz), else the shortest the
    // controller allows.
    if (delay.known) {
      delayRate = 1.0 / delay.value;
    } else if (userSet(convertDelay_)) {
      delayRate = delayUnits_.get(status) == kDelayUnitTicks ? tbr / convertDelay_.get(status)
                                                              : 1.0 / convertDelay_.get(status);
    } else {
      delayRate = tbr / limits->minConvertDelay;
    }
  }
  if (status.isFatal()) return;
  const f64 bound = computeMaximumScanRate(boardRecord, n, delayRate, boundRate, status);
  if (status.isFatal()) return;
  // The limit is only ever lowered here: 100 kHz from the accessory and a bound of 80 kHz leave 80
  // kHz. An unknown limit takes the bound.
  scanRateLimit = f64k{scanRateLimit.known ? std::min(scanRateLimit.value, bound) : bound, 1};
}

void tAIConversionLevelTimingExpert::chooseSampleTimebase(const f64k& scanRateLimit, const u32** begin,
                                                          const u32** end, f64k& sampleTimebaseRate,
                                                          tStatus2& status) {
  // Cleared before the status is looked at, so a failed call does not leave values of an earlier
  // pass behind.
  sampleTimebaseRate = f64k{};
  defaultRateCeiling = f64k{};
  if (status.isFatal() || isMissing(timebaseSubExpert, status) || isMissing(startTrigger_, status) ||
      isMissing(sampleClockRoute, status))
    return;
  const nQVTNR100::tBoardAITimingLimits* limits = boardRecord->ai->timingController;
  // Stays unknown when the user set the sample clock divisor, because the rate then results from
  // the timebase.
  f64k request;
  if (!userSet(divisorAttribute)) {
    if (!userSet(rateAttribute)) {
      // A default rate must not fail on a slow setup, so it is cut to the scan limit: a default of
      // 1000 Hz under a limit of 250 Hz becomes 250 Hz. A rate set by the user is left alone here
      // and checked later by verifySampleClock.
      const f64 m = scanRateLimit.get(status);
      if (status.isFatal()) return;
      // From the default, not from what an earlier verification settled on.
      request = f64k{std::min(rateAttribute.getUserDesiredValue(), m), 1};
      rateAttribute.setValue(request.value, status);
      // Remembered next to the attribute as the rate this pass started from.
      defaultRateCeiling = request;
    } else {
      request = f64k{rateAttribute.get(status), 1};
    }
  }
  f64k delayRate;
  startTrigger_->getDelayRate(delayRate, request, status);
  // Works on the range that chooseConvertTimebase may have narrowed. The start trigger delay is
  // selected next from the same range, and it is that second result which verify takes as the
  // divisor.
  selectDivisor(request, limits->minSampleDivisor, limits->maxSampleDivisor, status, begin, end);
  const u32 k =
      selectDivisor(delayRate, limits->minStartTriggerDelay, limits->maxStartTriggerDelay, status, begin, end);
  const i32 timebase = convertTimebase_.get(status);
  if (status.isFatal()) return;
  externalSampleClock = sampleClockRoute->usesDefaultSource(status) ? 0 : 1;
  // The flag is 1 when the sample clock comes from outside and the convert clock does not run from
  // the sample clock timebase, that is, when neither of the two clocks needs this timebase.
  timebaseSubExpert->verify(k, nameOf(eTerminalName::kAISampleClockTimebase, status), status,
                            externalSampleClock && timebase != kSampleClockTimebase ? 1 : 0, 0);
  sampleTimebaseRate = timebaseSubExpert->getTimebaseRate(status);
}

// ---------------------------------------------------------------------------------------------
// Convert clock

bool tAIConversionLevelTimingExpert::settleConvertDelay(const f64k& requiredDelay, const f64k& tb, u32& ticks,
                                                        tStatus2& status) {
  const nQVTNR100::tBoardAITimingLimits* limits = boardRecord->ai->timingController;
  const i32 unit = delayUnits_.get(status);
  // A delay the user left open takes the one the accessory requires. It is stored in seconds first
  // and then turned into ticks if that is the unit: 2e-6 s at 20 MHz becomes 40.
  if (status.isNotFatal() && !userSet(convertDelay_)) {
    if (requiredDelay.known) {
      convertDelay_.setValue(requiredDelay.value, status);
      if (unit == kDelayUnitTicks) convertDelay_.setValue(tb.get(status) * convertDelay_.get(status), status);
    } else if (unit == kDelayUnitSeconds && tb.known) {
      convertDelay_.setValue(convertDelay_.get(status) / tb.value, status);
    }
  }
  // Seconds cannot be turned into ticks without the timebase's rate. The false return makes
  // computeConvertClock give up with an unknown convert rate.
  if (unit == kDelayUnitSeconds && !tb.known) {
    reportConvertTimebaseConflict(status, kStatusDelayUnitWithoutTimebase, kLineDelayUnitWithoutTimebase);
    return false;
  }
  const f64 delay = convertDelay_.get(status);
  ticks = convertDelayTicks(delay, static_cast<u32>(unit), tb.value);
  const bool inSeconds = unit == kDelayUnitSeconds;
  // Speaks up for a delay the user set; a default is clamped silently. The limit is reported in
  // the unit the user works in, so 4 ticks at 20 MHz appear as 2e-7 s for a delay in seconds.
  const auto report = [&](i32 code, i32 line, i32 key, u32 limit) {
    if (!userSet(convertDelay_) || status.isFatal()) return;
    tGenericStatusDescription description;
    description.addPropertyIDItem(kKeyAttribute, kConvertDelayID);
    description.addDoubleItem(kKeyValue, delay);
    if (inSeconds)
      description.addDoubleItem(key, limit / tb.value);
    else
      description.addU32Item(key, limit);
    raiseDescribed(status, code, line, description);
  };
  // The count is clamped even when an error is raised, so the value handed on lies within the
  // controller's limits.
  if (ticks < limits->minConvertDelay) {
    ticks = limits->minConvertDelay;
    report(kStatusDelayBelow, kLineDelayBelow, kKeyMinimum, limits->minConvertDelay);
  } else if (ticks > limits->maxConvertDelay) {
    ticks = limits->maxConvertDelay;
    report(kStatusDelayAbove, kLineDelayAbove, kKeyMaximum, limits->maxConvertDelay);
  }
  // The attribute gets the delay as it will really run, after conversion to whole ticks and
  // clamping: 40 ticks at 20 MHz read back as 2e-6 s.
  convertDelay_.setValue(inSeconds ? ticks / tb.value : static_cast<f64>(ticks), status);
  return true;
}

bool tAIConversionLevelTimingExpert::settleConvertDivisor(u32 alternateConvertLimit, u32 n, f64 maxConvertRate,
                                                          const f64k& sampleRate, u32 scanningMode, u32 packScans,
                                                          const f64k& tb, u32 ticks, u32& divisor,
                                                          tStatus2& status) {
  const nQVTNR100::tBoardAITimingLimits* limits = boardRecord->ai->timingController;
  // The user's divisor goes before any rate and is taken as it stands. The clamping below is for
  // divisors derived from a rate, and no timebase rate is needed on this path.
  if (status.isNotFatal() && userSet(convertDivisor_)) {
    divisor = convertDivisor_.get(status);
    return true;
  }
  if (!tb.known) {
    reportConvertTimebaseConflict(status, kStatusDivisorWithoutTimebase, kLineDivisorWithoutTimebase);
    return false;
  }
  const bool rateSet = userSet(convertRate_);
  if (rateSet) {
    // Rounded down, so the clock runs at least as fast as asked: 20 MHz for 300 kHz gives 66.67,
    // hence 66 and about 303 kHz.
    divisor = nQVTNR100::floorToU32Tolerant(tb.value / convertRate_.getUserDesiredValue());
  } else {
    f64k delay{ticks / tb.value, 1};
    f64 r = 0.0;
    if (sampleRate.known) {
      // There is room when the sample period exceeds the delay plus n conversions at the highest
      // rate. With 4 channels at 250 kHz and a delay of 2 µs that takes 18 µs, so 10 kHz with its
      // 100 µs has room and 60 kHz has not.
      const bool room = packScans && above(1.0 / sampleRate.value, ticks / tb.value + n / maxConvertRate);
      const f64k choice = chooseConvertRate(sampleRate, maxConvertRate, n, delay, boardRecord, scanningMode,
                                            room ? 1 : 0, noAccessoryPeriod_, alternateConvertLimit, status);
      // With room the choice is held to the highest rate. Without it a faster choice is let
      // through, as the scan would not fit otherwise, and checkConvertRate warns about it
      // afterwards.
      r = !choice.known ? maxConvertRate : (room && choice.value > maxConvertRate ? maxConvertRate : choice.value);
    } else {
      const f64k choice = chooseConvertRate(sampleRate, maxConvertRate, n, delay, boardRecord, scanningMode,
                                            packScans, noAccessoryPeriod_, alternateConvertLimit, status);
      // With no sample rate to meet, nothing justifies going past the highest rate, so the choice
      // is capped.
      r = choice.known ? std::min(choice.value, maxConvertRate) : maxConvertRate;
    }
    // Raising a derived divisor to the minimum here keeps it out of the error below, which is
    // meant for a rate the user set.
    divisor = std::max(nQVTNR100::floorToU32Tolerant(tb.value / r), limits->minConvertDivisor);
  }
  if (divisor < limits->minConvertDivisor) {
    divisor = limits->minConvertDivisor;
    // A rate the user asked for cannot be reached, and this is an error, not a silent slowdown.
    // The report names the highest rate possible, the timebase over the smallest divisor.
    if (rateSet && status.isNotFatal()) {
      tGenericStatusDescription description;
      description.addPropertyIDItem(kKeyAttribute, kConvertRateID);
      description.addDoubleItem(kKeyValue, convertRate_.getUserDesiredValue());
      description.addDoubleItem(kKeyMaximum, tb.value / limits->minConvertDivisor);
      raiseDescribed(status, kStatusConvertRateTooHigh, kLineConvertRateTooHigh, description);
    }
  } else if (divisor > limits->maxConvertDivisor) {
    // The clock then runs faster than asked, which is a warning. If the largest divisor were
    // 65535, 100 Hz from 20 MHz would need 200000 and would end at about 305 Hz.
    divisor = limits->maxConvertDivisor;
    if (rateSet) raiseWarning(status, kWarningConvertRateRaised, kLineConvertRateRaised);
  }
  // Stores the divisor after clamping, so the attribute agrees with what goes into the record.
  convertDivisor_.setValue(divisor, status);
  return true;
}

void tAIConversionLevelTimingExpert::reportExternalConvertClockConflict(tStatus2& status) {
  const bool delaySet = userSet(convertDelay_);
  const bool unitSet = userSet(delayUnits_);
  // An external convert clock leaves no use for a delay or its unit. Defaults are ignored; what
  // the user set is reported, and the report lists just those of the two that were set.
  if ((!delaySet && !unitSet) || status.isFatal()) return;
  tGenericStatusDescription description;
  description.addPropertyStringValue(kConvertClockSourceID, convertClockRoute_->getSourceAttribute().get(status));
  if (delaySet) description.addPropertyDoubleValue(kConvertDelayID, convertDelay_.get(status));
  if (unitSet) description.addPropertyEnumValue(kDelayUnitsID, delayUnits_.get(status));
  raiseDescribed(status, kStatusExternalConvertClockDelay, kLineExternalConvertClockDelay, description);
}

void tAIConversionLevelTimingExpert::checkConvertRate(u32 n, f64 cr, f64 maxConvertRate, f64 converterRateLimit,
                                                      const f64k& sampleRate, tStatus2& status) {
  // The time left for the last conversion of a scan. At 50 kHz with 4 channels and a 250 kHz
  // convert clock, three periods use 12 of the 20 µs and leave 8. Without a sample rate it is the
  // shortest allowed period, so that the last check below does not hold.
  const f64 remaining = sampleRate.known ? 1.0 / sampleRate.value - (n - 1.0) / cr : 1.0 / maxConvertRate;
  struct tCheck {
    bool holds;
    i32 code;
    i32 line;
  };
  // The order matters because just the first check that holds is reported. The converter's own
  // limit comes before the limit of the board and accessory, and each is tested on the clock and
  // then on the last channel's time.
  const tCheck checks[] = {
      {above(cr, converterRateLimit), kWarningConverterLimit, 1977},
      {below(remaining, 1.0 / converterRateLimit), kWarningConverterLimit, 1980},
      {above(cr, maxConvertRate), kWarningConvertRateLimit, 1983},
      {below(remaining, 1.0 / maxConvertRate), kWarningConvertRateLimit, 1986},
  };
  for (const tCheck& check : checks) {
    if (!check.holds) continue;
    raiseWarning(status, check.code, check.line);
    break;
  }
  // Stores the rate that follows from the whole divisor, or the rate the user stated for an
  // external clock.
  convertRate_.setValue(cr, status);
}

void tAIConversionLevelTimingExpert::checkSampleRate(u32 n, const f64k& sampleRate, const f64k& convertRate,
                                                     const f64k& convertDelay, const f64k& sampleTimebaseRate,
                                                     const f64k& scanRateLimit, u32 scanningMode,
                                                     f64 converterRateLimit, f64 maxSampleRate, tStatus2& status) {
  if (!sampleRate.known || !convertRate.known) return;
  // The highest scan rate the settled convert clock allows for n channels with its delay.
  const f64 m = highestConvertClockScanRate(boardRecord, n, convertDelay.known ? convertDelay.value : 0.0,
                                            convertRate.value, sampleTimebaseRate, status);
  // With a scanning accessory the check goes on only if the scan limit is looser than the convert
  // clock. Otherwise the scan limit is the tighter bound, and verifySampleClock tests that one.
  if (scanningMode != 0) {
    if (!scanRateLimit.known) return;
    if (!above(scanRateLimit.value, m)) return;
  }
  if (!below(m, sampleRate.value) || status.isFatal()) return;
  // A sample rate the user did not set is held to what the convert clock allows.
  if (!userSet(rateAttribute) && !userSet(divisorAttribute) && !externalSampleClock && sampleTimebaseRate.known) {
    // Rounded up so that the rate ends at or below the limit: 20 MHz against 30 kHz gives 666.67,
    // hence 667 and about 29985 Hz. The small term taken off keeps a quotient that is whole but
    // for rounding from going up by one.
    const u32 k = nQVTNR100::floorToU32(std::ceil(sampleTimebaseRate.value / m - 1e-7));
    divisorAttribute.setValue(k, status);
    // Rate and divisor are stored together so that they agree. verifyTiming reads the rate
    // attribute again after this step to pick up the lower value.
    rateAttribute.setValue(sampleTimebaseRate.value / k, status);
    return;
  }
  tGenericStatusDescription description;
  tStatus2 local;
  // The report gives three highest rates, in the order of convert clock, converter and board, with
  // the header items between them telling them apart.
  description.addU32Item(kKeyChannelCount, n);
  description.addDoubleItem(kKeyRequestedRate, sampleRate.value);
  description.addDoubleItem(kKeyHighestRate, m);
  nQVTNR100::nQVMORWEN_1_0::addHeaderItem(kHeaderConverter, description, local);
  description.addDoubleItem(kKeyHighestRate, converterRateLimit / n);
  nQVTNR100::nQVMORWEN_1_0::addHeaderItem(kHeaderBoard, description, local);
  description.addDoubleItem(kKeyHighestRate, maxSampleRate);
  raiseDescribed(status, kStatusSampleRateAboveConvertClock, kLineSampleRateAboveConvertClock, description);
}

// Done once the clock is settled. computeConvertClock returns earlier if delay or divisor could
// not be settled, and then the routes are not set up. The three are independent, so one that is
// null does not hold back the others.
void tAIConversionLevelTimingExpert::configureConvertRoutes(tStatus2& status) {
  if (convertClockRoute_) convertClockRoute_->configureWithEdge(nameOf(eTerminalName::kAIConvertClock, status), status);
  if (convertClockExport_)
    convertClockExport_->exportWithPolarity(nameOf(eTerminalName::kAIConvertClock, status), status);
  if (holdCompleteExport_)
    holdCompleteExport_->exportWithPolarity(nameOf(eTerminalName::kAIHoldCompleteEvent, status), status);
}

void tAIConversionLevelTimingExpert::computeConvertClock(
    u32 timingMode, u32 alternateConvertLimit, u32 n, const f64k& requiredDelay, f64 maxConvertRate,
    f64 converterRateLimit, f64k& sampleRate, u32 scanningMode, u32 packScans, const f64k& masterTimebaseRate,
    const f64k& sampleTimebaseRate, f64k& convertDelay, f64k& convertRate, f64k& scanRateLimit,
    const f64& maxSampleRate, f64k& convertTimebaseRate, tStatus2& status) {
  if (isMissing(convertClockRoute_, status) || isMissing(boardRecord ? boardRecord->ai : nullptr, status)) return;
  nQVTNR100::tAITimingControllerSettings& record = timingSettings_.getSettings();
  // 1-2. Sample rate and convert timebase.
  if (timingMode != 3 && status.isNotFatal()) sampleRate.known = 0;
  // The timebase was settled by chooseConvertTimebase and decides below in which rate divisor and
  // delay are counted. Any value other than master or 20 MHz takes the sample clock timebase's
  // rate.
  const i32 timebase = convertTimebase_.get(status);
  if (timebase == kMasterTimebase) {
    convertTimebaseRate = masterTimebaseRate;
  } else if (timebase == k20MHzTimebase) {
    if (status.isNotFatal()) convertTimebaseRate = f64k{2e7, 1};
  } else {
    convertTimebaseRate = sampleTimebaseRate;
  }
  // May be unknown, as with a master timebase whose rate was not supplied. The steps below must
  // test the flag before they divide.
  const f64k tb = convertTimebaseRate;
  f64k cr;
  if (convertClockRoute_->usesDefaultSource(status)) {
    // 4-7. Internal convert clock.
    u32 ticks = 0;
    // The delay comes before the divisor, because the choice of a convert rate has to leave time
    // for the delay's ticks. Either failure hands back an unknown convert rate.
    if (!settleConvertDelay(requiredDelay, tb, ticks, status)) {
      convertRate = f64k{};
      return;
    }
    u32 divisor = 0;
    if (!settleConvertDivisor(alternateConvertLimit, n, maxConvertRate, sampleRate, scanningMode, packScans, tb,
                              ticks, divisor, status)) {
      convertRate = f64k{};
      return;
    }
    if (status.isNotFatal()) {
      if (tb.known) {
        // Computed from the divisor and not from the requested rate, so the checks that follow see
        // the true clock: 20 MHz over 80 is 250 kHz.
        cr = f64k{tb.value / divisor, 1};
        convertDelay = f64k{ticks / tb.value, 1};
      } else {
        convertDelay = f64k{};
      }
      record.value10 = divisor;
      record.value11 = ticks;
      // Cleared first, so that a period from an earlier pass does not stay when the condition
      // below fails.
      record.value12 = 0;
    }
    tStatus2 local;
    // The convert period is wanted only with several channels, and when attributes 8784 and 8783
    // ask for it. It is stored in whole microseconds rounded down: 250 kHz gives 4, 300 kHz gives
    // 3.
    if (n > 1 && attribute8784_.get(local) != kNoConvertPeriodField &&
        attribute8783_.get(local) == kSignalConvertPeriod) {
      if (!tb.known)
        reportConvertTimebaseConflict(status, kStatusPeriodWithoutTimebase, kLinePeriodWithoutTimebase);
      else if (status.isNotFatal() && cr.known)
        record.value12 = nQVTNR100::floorToU32(1e6 / cr.value);
    }
  } else {
    // 7x. External convert clock.
    if (userSet(convertRate_) && status.isNotFatal()) cr = f64k{convertRate_.get(status), 1};
    // An external clock has no delay or period of its own to report, so both are cleared.
    if (status.isNotFatal()) {
      convertDelay = f64k{};
      record.value12 = 0;
    }
    reportExternalConvertClockConflict(status);
  }
  // 8. Rate checks.
  if (cr.known) checkConvertRate(n, cr.value, maxConvertRate, converterRateLimit, sampleRate, status);
  // 9. Outputs.
  convertRate = status.isFatal() ? f64k{} : cr;
  // With an accessory and a convert clock fixed by the user, the scan limit is replaced by what
  // that clock gives: 4 channels at 100 kHz make 25 kHz. It has to be set before checkSampleRate,
  // which compares with it.
  if (scanningMode != 0 && cr.known && status.isNotFatal() && (userSet(convertDivisor_) || userSet(convertRate_)))
    scanRateLimit = f64k{1.0 / (n * (1.0 / cr.value)), 1};
  // 10. Sample rate against the convert clock.
  checkSampleRate(n, sampleRate, convertRate, convertDelay, sampleTimebaseRate, scanRateLimit, scanningMode,
                  converterRateLimit, maxSampleRate, status);
  // 11. Routes.
  configureConvertRoutes(status);
}

// ---------------------------------------------------------------------------------------------
// Sample clock, triggers and sample counts

void tAIConversionLevelTimingExpert::verifySampleClock(u32 timingMode, f64 maxSampleRate, const f64k& scanRateLimit,
                                                       const f64k& sampleRate, u32 scanningMode,
                                                       tSourceAttribute* sampleClockSource, tStatus2& status) {
  if (status.isFatal()) return;
  // The rate checks and the divisor apply to the hardware-timed mode. The routes further down are
  // set up in either mode.
  if (timingMode == 3) {
    if (sampleRate.known) {
      // Within the scan limit, a rate above the board's maximum is a warning. Above the limit, or
      // with the limit unknown, it is a warning without an accessory but an error with one.
      if (scanRateLimit.known && !above(sampleRate.value, scanRateLimit.value)) {
        if (above(sampleRate.value, maxSampleRate))
          raiseWarning(status, kWarningConvertRateLimit, kLineSampleRateMaximumWarning);
      } else if (scanningMode == 0) {
        raiseWarning(status, kWarningConverterLimit, kLineSampleRateScanWarning);
      } else if (status.isNotFatal()) {
        tGenericStatusDescription description;
        description.addPropertyIDItem(kKeyAttribute, kRateID);
        description.addDoubleItem(kKeyValue, rateAttribute.getUserDesiredValue());
        description.addDoubleItem(kKeyMaximum, scanRateLimit.value);
        raiseDescribed(status, kStatusSampleRateAboveScanLimit, kLineSampleRateAboveScanLimit, description);
      }
    }
    const u32 divisor = divisorAttribute.get(status);
    if (status.isNotFatal()) timingSettings_.getSettings().value27 = divisor;
  }
  if (sampleEndRoute_)
    sampleEndRoute_->routeToDestination(nameOf(eTerminalName::kAISampleEnd, status),
                                        nameOf(eTerminalName::kAISampleStop, status), 0, status);
  if (!sampleOutputRoute_) return;
  const i32 action = exportAction_.get(status);
  // The source stays null outside the hardware-timed mode, because verify fills it and
  // verifyTiming calls verify in that mode alone. An export action other than the two below
  // exports nothing.
  const tRouteName* terminal = sampleClockSource ? &sampleClockSource->get(status) : nullptr;
  if (action == kExportSampleStart)
    sampleOutputRoute_->exportSignal(nameOf(eTerminalName::kAISampleStart, status), 0, status, terminal);
  else if (action == kExportScanInProgress)
    sampleOutputRoute_->exportSignal(nameOf(eTerminalName::kAIScanInProgress, status), 0, status, terminal);
}

bool tAIConversionLevelTimingExpert::checkSampleCounts(u64 pre, u64 spc, u32 delayTicks, tStatus2& status) {
  const nQVTNR100::tBoardAITimingLimits* limits = boardRecord->ai->timingController;
  // Widened to 64 bits, so that the sum and difference below are formed in the width of the sample
  // counts.
  const u64 minPost = limits->minPosttriggerCount;
  const u64 maxPost = limits->maxPosttriggerCount;
  // This test comes first, because passing it guarantees that spc is not smaller than pre and the
  // subtraction below cannot wrap. With a minimum of 2, 999 pretrigger samples out of 1000 fail,
  // as 1001 exceeds 1000.
  if (pre + minPost > spc) {
    tGenericStatusDescription description;
    description.addPropertyIDItem(kKeyAttribute, tReferenceTriggerExpert::kCountID);
    description.addU64Item(kKeyValue, pre);
    description.addPropertyIDItem(kKeyAttribute, kSamplesPerChannelID);
    description.addU64Item(kKeyValue, spc);
    description.addU32Item(kKeySampleCountLimit, limits->minPosttriggerCount);
    raiseDescribed(status, kStatusTooFewPosttriggerSamples, kLineTooFewPosttriggerSamples, description);
    return false;
  }
  if (spc - pre > maxPost) {
    tGenericStatusDescription description;
    // With pretrigger samples the limit on the total is the posttrigger maximum plus the
    // pretrigger count, so both properties are named. Without them the total is the posttrigger
    // count and is reported alone.
    if (pre != 0) {
      description.addPropertyIDItem(kKeyAttribute, tReferenceTriggerExpert::kCountID);
      description.addU64Item(kKeyValue, pre);
      description.addU32Item(kKeyPosttriggerLimit, limits->maxPosttriggerCount);
      description.addPropertyIDItem(kKeyAttribute, kSamplesPerChannelID);
      description.addU64Item(kKeyValue, spc);
      description.addU64Item(kKeySamplesLimit, maxPost + pre);
      raiseDescribed(status, kStatusTooManyPosttriggerSamples, kLineTooManyPosttriggerSamples, description);
    } else {
      description.addPropertyIDItem(kKeyAttribute, kSamplesPerChannelID);
      description.addU64Item(kKeyValue, spc);
      description.addU32Item(kKeySamplesLimit, limits->maxPosttriggerCount);
      raiseDescribed(status, kStatusTooManySamples, kLineTooManySamples, description);
    }
    return false;
  }
  if (status.isNotFatal()) {
    nQVTNR100::tAITimingControllerSettings& record = timingSettings_.getSettings();
    record.value35 = 2;
    // The record holds the two parts and not the total: 1000 samples with 100 before the trigger
    // are stored as 900 here and 100 in value40.
    record.value41 = static_cast<u32>(spc - pre);
    record.value40 = static_cast<u32>(pre);
    record.value26 = delayTicks;
  }
  return true;
}

void tAIConversionLevelTimingExpert::verifyTriggersAndSampleCounts(
    u32 timingMode, const void* triggerContext, const f64k& sampleTimebaseRate, const f64k& sampleRate,
    tSourceAttribute* sampleClockSource, u32& notFinite, u64& pretriggerCount, u64& samplesPerChannel,
    u32& referenceKind, tStatus2& status) {
  if (status.isFatal()) return;
  if (isMissing(analogTrigger_, status) || isMissing(startTrigger_, status) || isMissing(referenceTrigger_, status) ||
      isMissing(pauseTrigger_, status))
    return;
  const nQVTNR100::tBoardAITimingLimits* limits = boardRecord->ai->timingController;
  auto* context = static_cast<tAnalogTriggerChannelContext*>(const_cast<void*>(triggerContext));
  // Claims are reset before the three triggers are configured and committed after the last of
  // them, since the triggers share one analog trigger. A trigger configured after the commit would
  // not be part of it.
  analogTrigger_->resetClaims(status);
  u32 delayTicks = 0;
  const f64k rate{sampleRate.get(status), 1};
  startTrigger_->configure(sampleTimingType_, analogTrigger_, rate, sampleTimebaseRate,
                           timingMode == 3 ? reinterpret_cast<nQVMEL200::tAttribute<nQVMEL200::tWideString>*>(
                                                 sampleClockSource)
                                           : nullptr,
                           limits->minStartTriggerDelay, limits->maxStartTriggerDelay, delayTicks, nullptr,
                           nameOf(eTerminalName::kAIStartTrigger, status), nameOf(eTerminalName::kAIStartTrigger, status),
                           status, context);
  referenceTrigger_->configure(sampleTimingType_, acquisitionType_, analogTrigger_, pretriggerCount, nullptr, nullptr,
                               nullptr, status, context);
  pauseTrigger_->configure(sampleTimingType_, analogTrigger_, nullptr, nameOf(eTerminalName::kAIPauseTrigger, status),
                           nameOf(eTerminalName::kAIPauseTrigger, status), status, context);
  analogTrigger_->commit(status);
  tStatus2 local;
  const i32 acquisition = acquisitionType_.get(local);
  // Hardware-timed single point counts as not finite as well, so the sample count limits do not
  // apply to it.
  notFinite = acquisition != kFiniteSamples ? 1 : 0;
  samplesPerChannel = samplesPerChannel_.get(local);
  // The count the user asked for is tested against what the controller can hold at all. How it
  // divides around the reference trigger is left to checkSampleCounts.
  if (!notFinite && status.isNotFatal()) {
    const u64 desired = samplesPerChannel_.getUserDesiredValue();
    const u64 lowest = limits->minPosttriggerCount;
    // The cast makes the sum a 64-bit one, so two large 32-bit limits cannot wrap to a small
    // number.
    const u64 highest = static_cast<u64>(limits->maxPretriggerCount) + limits->maxPosttriggerCount;
    if (desired < lowest || desired > highest) {
      const nQVTNR100::nQVMORWEN_1_0::tContinuousRangeErrorDescription<u64> description(desired, kSamplesPerChannelID, lowest,
                                                                        highest, local);
      raiseDescribed(status, kStatusValueOutOfRange, kLineSampleCountRange, description);
      return;
    }
  }
  // On-demand timing needs no counters, so the record's count fields and referenceKind keep their
  // values.
  if (timingMode != 3) return;
  // Hardware-timed single point depends on a board flag, and without it the task fails here.
  if (acquisition == kHardwareTimedSinglePoint && boardRecord->ai->flagG == 0) {
    if (status.isNotFatal()) {
      tConflictingAttributesStatusDescription description;
      description.addEnumAttribute(kAcquisitionTypeID, kHardwareTimedSinglePoint);
      raiseDescribed(status, kStatusPackedScansUnsupported, kLinePackedScansUnsupported, description);
    }
    return;
  }
  if (notFinite) {
    if (status.isNotFatal()) {
      // 1 stands in the record for a task without a fixed number of samples; checkSampleCounts
      // writes 2 for a finite one, along with its counts.
      timingSettings_.getSettings().value35 = 1;
      timingSettings_.getSettings().value26 = delayTicks;
    }
  } else if (!checkSampleCounts(pretriggerCount, samplesPerChannel, delayTicks, status)) {
    return;
  }
  // Reached in hardware-timed mode once the counts have passed. On the earlier returns the
  // caller's value stays as it was.
  referenceKind = referenceTrigger_->getTypeAttribute().getCurrentValue() == kNoTrigger ? kReferenceKindNone
                                                                                         : kReferenceKindSome;
}

// ---------------------------------------------------------------------------------------------
// The verification pass

void tAIConversionLevelTimingExpert::checkOnDemandConflicts(tStatus2& status) {
  // The status is tested again after the read because a failed read returns a value that should
  // not be judged.
  if (status.isFatal() || acquisitionType_.get(status) != kHardwareTimedSinglePoint || status.isFatal()) return;
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  tStatus2 local;
  description.addPropertyIDItem(kKeyPropertyID, kSampleTimingTypeID);
  nQVTNR100::nQVMORWEN_1_0::addEnumReportItem(kKeyValue, kSampleTimingTypeID, kOnDemandTiming, description, local);
  description.addNewline(local);
  description.addPropertyIDItem(kKeyPropertyID, kAcquisitionTypeID);
  nQVTNR100::nQVMORWEN_1_0::addEnumReportItem(kKeyValue, kAcquisitionTypeID, kHardwareTimedSinglePoint, description,
                                              local);
  nQVTNR100::raiseAtLine(status, kStatusOnDemandConflict, kSource, kLineOnDemandConflict, &description);
}

void tAIConversionLevelTimingExpert::verifyTiming(
    u32 alternateConvertLimit, u32 n, u32 scanningMode, f64 accessoryMinPeriod, f64 trackHoldTime,
    f64 trackHoldDelay, const void* triggerChannelInfo, u32 scanRepeatCount, f64k& convertDelay, f64k& convertRate,
    u32& sampleTimingType, f64k& sampleRate, f64& maxSampleRate, u32& continuousAcquisition, u32& packScans,
    u64& pretriggerSamples, u64& samplesPerChannel, u32& readKind, u32& attribute8784, u32& code8783,
    u64& attribute8980, tStatus2& status) {
  if (status.isFatal()) return;
  tAIScanBoardValues board;
  // All that the pass dereferences later is checked up front, so the helpers can use the board's
  // records and the triggers without testing them again.
  if (!readAIScanBoardValues(boardRecord, board, status) || isMissing(timebaseSubExpert, status) ||
      isMissing(sampleClockRoute, status) || isMissing(convertClockRoute_, status) ||
      isMissing(analogTrigger_, status) || isMissing(startTrigger_, status) || isMissing(referenceTrigger_, status) ||
      isMissing(pauseTrigger_, status))
    return;
  nQVTNR100::tAITimingControllerSettings& record = timingSettings_.getSettings();
  // 2-4. Timing mode.
  sampleTimingType = static_cast<u32>(sampleTimingType_.get(status));
  // The mode is 3 for hardware timing and 2 for on demand. The steps below test for 3 wherever a
  // sample clock is involved.
  u32 timingMode = 3;
  if (!isHardwareTimed(sampleTimingType)) {
    checkOnDemandConflicts(status);
    timingMode = 2;
  }
  if (status.isNotFatal()) {
    record.value4 = timingMode == 2 ? 1 : 0;
    record.value3 = static_cast<i32>(timingMode);
  }
  packScans = timingMode == 3 && acquisitionType_.get(status) == kHardwareTimedSinglePoint ? 1 : 0;
  // 5. Board limits.
  const f64 tb = board.timebaseRate;
  // The smallest convert divisor differs for one channel and for several. With 20 MHz, a divisor
  // of 80 and 4 channels, the convert rate tops out at 250 kHz and the sample rate at 62.5 kHz.
  const f64 d = n > 1 ? board.minDivisorSeveralChannels : board.minDivisorOneChannel;
  f64 maxConvertRate = tb / d;
  const f64 converterRateLimit = tb / board.conversionTicks;
  maxSampleRate = tb / (d * n);
  f64k requiredDelay;
  f64k scanRateLimit;
  f64k convertTimebaseRate;
  // 6. Scanning accessory.
  if (scanningMode == 0 || (n <= 1 && trackHoldTime == 0.0 && trackHoldDelay == 0.0)) {
    // One channel without hold times leaves nothing for the accessory to slow down, so the rest of
    // the pass treats it as no accessory at all.
    scanningMode = 0;
  } else {
    // Kept in a member because chooseConvertTimebase and settleConvertDivisor pass it on when they
    // choose a convert rate.
    noAccessoryPeriod_ = accessoryMinPeriod == 0.0 ? 1 : 0;
    if (trackHoldDelay != 0.0) requiredDelay = f64k{trackHoldDelay, 1};
    // The slower of board and accessory sets the pace: 4 µs and 10 µs give 10 µs, so 100 kHz, and
    // with 4 channels at most 25 kHz per scan.
    const f64 p = std::max(1.0 / maxConvertRate, accessoryMinPeriod);
    maxConvertRate = 1.0 / p;
    scanRateLimit = f64k{1.0 / (n * p), 1};
    // From 16 bits up, several channels with an accessory period are allowed another 20 µs each:
    // 10 µs and 4 channels make 120 µs, or about 8.3 kHz. Otherwise hold times, if any, count once
    // per scan next to the n - 1 periods.
    if (board.resolutionBits >= 16 && n > 1 && accessoryMinPeriod != 0.0)
      maxSampleRate = 1.0 / ((p + 2e-5) * n);
    else if (trackHoldTime == 0.0 && trackHoldDelay == 0.0)
      maxSampleRate = scanRateLimit.get(status);
    else
      maxSampleRate = 1.0 / ((n - 1.0) * p + trackHoldDelay + trackHoldTime);
  }
  // 7-9. Timebases.
  timebaseSubExpert->verifyMasterTimebase(status);
  // Stays unknown when the timing record does not flag a master timebase. If the convert clock
  // uses it all the same, computeConvertClock ends in the conflict report.
  f64k masterTimebaseRate;
  if (timingRecord->masterTimebaseFlag) masterTimebaseRate = timebaseSubExpert->getMasterTimebaseRate(status);
  if (timebaseExportRoute && timebaseExportTerminal) timebaseExportRoute->exportSignal(*timebaseExportTerminal, 0, status);
  // 10. Sample rate.
  sampleRate = f64k{};
  if (timingMode == 3) {
    // A divisor the user set defines the rate, but only with the internal clock, because with an
    // external source the divisor has no timebase of ours to divide. An external clock without a
    // stated rate leaves the sample rate unknown.
    if (userSet(divisorAttribute) && sampleClockRoute->usesDefaultSource(status)) {
      const f64k r = timebaseSubExpert->calculateTimebaseRate(status);
      if (r.known) sampleRate = f64k{r.value / divisorAttribute.get(status), 1};
    } else if (userSet(rateAttribute) || sampleClockRoute->usesDefaultSource(status)) {
      sampleRate = f64k{rateAttribute.get(status), 1};
    }
  }
  // An unknown rate, which includes on-demand timing, is taken as the fastest the board can scan,
  // so that the convert clock is chosen for the worst case.
  if (!sampleRate.known) {
    f64k fallback = requiredDelay;
    f64k delay;
    selectConvertDelay(delay, fallback, status);
    const f64 fastest = computeFastestScanRate(delay, maxConvertRate, n, boardRecord, status);
    if (status.isNotFatal()) sampleRate = f64k{fastest, 1};
  }
  // 11-12. Convert and sample-clock timebases.
  const u32* begin = nullptr;
  const u32* end = nullptr;
  // The convert timebase is chosen before the sample timebase, because it yields the scan limit
  // that caps a default sample rate and may narrow the divisors left for the sample clock.
  chooseConvertTimebase(requiredDelay, maxConvertRate, alternateConvertLimit, n, sampleRate, scanningMode, packScans,
                        scanRateLimit, &begin, &end, status);
  f64k sampleTimebaseRate;
  if (status.isNotFatal()) chooseSampleTimebase(scanRateLimit, &begin, &end, sampleTimebaseRate, status);
  // 13. Sample clock.
  tSourceAttribute* sampleClockSource = nullptr;
  if (timingMode == 3) {
    const nQVTNR100::tBoardAITimingLimits* limits = board.limits;
    verify(limits->minSampleDivisor, limits->maxSampleDivisor, nameOf(eTerminalName::kAISampleClock, status), status,
           &sampleClockSource, &sampleRate, nQVTNR100::floorToU32Tolerant, 0);
  } else {
    // On demand there is no sample clock to divide, so software takes the place of its source.
    sampleClockRoute->routeToDestination(nameOf(eTerminalName::kSoftware, status),
                                         nameOf(eTerminalName::kAISampleClock, status), 0, status);
  }
  // 14-16. Convert clock, sample clock checks, triggers and counts.
  if (status.isNotFatal()) {
    // computeConvertClock marks the rate as unknown outside the hardware-timed mode. The copy
    // keeps this from reaching the caller's sampleRate.
    f64k sampleRateCopy = sampleRate;
    computeConvertClock(timingMode, alternateConvertLimit, n, requiredDelay, maxConvertRate, converterRateLimit,
                        sampleRateCopy, scanningMode, packScans, masterTimebaseRate, sampleTimebaseRate, convertDelay,
                        convertRate, scanRateLimit, maxSampleRate, convertTimebaseRate, status);
    // The convert clock may have lowered a default rate.
    if (timingMode == 3 && sampleRate.known && !userSet(rateAttribute)) sampleRate = f64k{rateAttribute.get(status), 1};
  }
  verifySampleClock(timingMode, maxSampleRate, scanRateLimit, sampleRate, scanningMode, sampleClockSource, status);
  verifyTriggersAndSampleCounts(timingMode, triggerChannelInfo, sampleTimebaseRate, sampleRate, sampleClockSource,
                                continuousAcquisition, pretriggerSamples, samplesPerChannel, readKind, status);
  // 17-18. Highest rates.
  if (status.isNotFatal()) {
    f64 highest = maxSampleRate;
    // With an accessory the maximum worked out above already holds its times. Without one the
    // shortest scan is counted from the convert period and delay.
    if (scanningMode == 0) {
      const f64 r = userSet(convertRate_) ? convertRate_.get(status) : maxConvertRate;
      // The convert period in ticks of its timebase: 20 MHz at 250 kHz gives 80. It stays unknown
      // if the timebase is.
      const f64k delayTicks{convertTimebaseRate.known ? convertTimebaseRate.value / r : 0.0, convertTimebaseRate.known};
      const f64 t = computeMinimumScanPeriod(boardRecord, n, convertDelay_.get(status), delayTicks, status, 1);
      // The sample clock can also be no faster than its own timebase over the shortest scan in
      // ticks, so the smaller of the two is published.
      if (sampleTimebaseRate.known) highest = std::min(maxSampleRate, sampleTimebaseRate.value / t);
    }
    highestSampleRate_.setValue(highest, status);
    highestConvertRate_.setValue(maxConvertRate, status);
  }
  // 19-22. Record fields of the read path.
  if (status.isNotFatal()) {
    record.value29 = scanRepeatCount;
    // The flag goes with the count above: repeating starts at 2, while 0 and 1 leave it off.
    record.value28 = scanRepeatCount > 1 ? 1 : 0;
  }
  attribute8784 = attribute8784_.get(status);
  // The code depends on attribute 8784 as well as 8783, so both are read before the record is
  // written. publishTimingSettings replaces the pair in the record for a DMA transfer, while the
  // caller's outputs keep these values.
  code8783 = convertPeriodFieldCode(attribute8784, static_cast<u32>(attribute8783_.get(status)));
  if (status.isNotFatal()) {
    record.value46 = attribute8784;
    record.value47 = code8783;
    record.value48 = packReadTimeout(readTimeout_.get(status));
  }
  attribute8980 = attribute8980_.get(status);
}
}  // namespace nQVTNX100
