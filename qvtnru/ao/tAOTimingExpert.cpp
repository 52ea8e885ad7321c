/*
 * Turns the timing attributes of an analog-output task into one settings record and hands it to
 * the primitive-settings manager. initialize builds the export route, the analog-trigger circuit
 * and the triggers, applies the board's ranges and prepares the record; it must succeed before
 * configure is called. configure then works in a fixed order: rate, use of the timing primitive,
 * timebase divisor, update clock, triggers, record. The steps share state through members:
 * timingPrimitiveUsed_ steers nearly all later steps, externalSampleClock is settled with the
 * divisor, and triggerFields_ carries trigger results to the record. The commit and uncommit
 * collectors rely on the flag left by the last configure.
 */
#include "qvtnru/ao/tAOTimingExpert.h"

#include <cmath>

#include "qvtnru/ao/aoCapabilitySlots.h"
#include "qvtnru/ao/tUpdateRateCommittalStrategy.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/experts/kTerminalNames.h"
#include "qvtnru/experts/roundToU32.h"
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"
#include "qvtnru/experts/tExpertAttributeProviders.h"
#include "qvtnru/experts/tPauseTriggerExpert.h"
#include "qvtnru/experts/tStartTriggerExpert.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/getDeviceU32Property.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;

constexpr const char* kSource = "source/qvmfxx/ao/tAOTimingExpert";
constexpr i32 kWarningRateRaised = 200027;
constexpr i32 kLineRateRaised = 256;
constexpr i32 kStatusTimingTypeConflict = -200997;
constexpr i32 kLineTimingTypeConflict = 299;
constexpr i32 kStatus8608NeedsOnDemandTiming = -200831;
constexpr i32 kLine8608NeedsOnDemandTiming = 318;
constexpr i32 kStatusTriggerNeedsTimingPrimitive = -200262;
constexpr i32 kLineStartTriggerType = 468;
constexpr i32 kLinePauseTriggerType = 477;
constexpr i32 kWarningRateAboveMaximum = 200040;
constexpr i32 kLineRateAboveMaximum = 489;
constexpr i32 kLineUpdateCountOutOfRange = 566;
constexpr i32 kReportKeyProperty = 166;

// Values of the timing attributes.
constexpr i32 kFiniteSamples = 10178;
constexpr i32 kContinuousSamples = 10123;
constexpr i32 kHardwareTimedSinglePoint = 12522;
constexpr i32 kSampleClockTiming = 10388;
constexpr i32 kOnDemandTiming = 10390;
constexpr i32 kNoTrigger = 10230;
// Lower bound for attribute 8941, enforced in commitTimingSettings: a value of 4 is raised to 10
// in the attribute itself, not just in the record.
constexpr u32 kMinimum8941 = 10;

constexpr u32 kPropertyDeviceFlag = 0x58C00025;
constexpr u32 kEnvironmentKind = 2;
// This code and the next are paired with the timing primitive's ID when control operations are
// collected, one for commit and one for uncommit.
constexpr u32 kCommitCode = 1;
constexpr u32 kUncommitCode = 4;

// Wait codes of record field 26, by 8943's value; any other value gives 0.
struct tWaitCode {
  i32 mode;
  u32 code;
};
constexpr tWaitCode kWaitCodes[] = {{12523, 0}, {12524, 1}, {12525, 2}, {12547, 3}};

// Linear search of the table: 12524 gives 1 and 12547 gives 3. Since 12523 also gives 0, the
// result does not tell that mode from an unlisted one.
u32 waitCodeOf(i32 mode) {
  for (const tWaitCode& w : kWaitCodes)
    if (w.mode == mode) return w.code;
  return 0;
}

// Returns a copy, or an empty name when the lookup yields null, so calls can be nested in argument
// lists without a null check. The failure itself travels in the status.
nQVTVXS100::tCaseInsensitiveBasicString nameOf(eTerminalName name, tStatus2& status) {
  const nQVTVXS100::tCaseInsensitiveBasicString* text = terminalName(name, status);
  return text ? *text : nQVTVXS100::tCaseInsensitiveBasicString();
}
}  // namespace

// Binds each attribute to its property ID only. Owners, the default of the maximum rate and the
// board's ranges follow in initialize.
tAOTimingExpert::tAOTimingExpert()
    : updateCount_(kUpdateCountID), acquisitionType_(kAcquisitionTypeID), sampleTimingType_(kSampleTimingTypeID),
      maximumRate_(kMaximumRateID), attribute8608_(k8608ID), attribute8981_(k8981ID), attribute8941_(k8941ID),
      attribute8942_(k8942ID), waitMode_(kWaitModeID), attribute12540_(k12540ID) {}

tAOTimingExpert::~tAOTimingExpert() {
  // rateAttribute is inherited and so outlives this destructor body. It must not keep a pointer to
  // the strategy deleted below, but a strategy set by someone else is left in place.
  if (updateRateStrategy_ && rateAttribute.getCommittalStrategy() == updateRateStrategy_)
    rateAttribute.setCommittalStrategy(nullptr);
  delete pauseTrigger_;
  delete startTrigger_;
  // Created with newPlatformObject, hence released through the matching function and not with
  // plain delete.
  nQVTNR100::deletePlatformObject(analogTrigger_);
  delete updateRateStrategy_;
  delete updateClockExport_;
}

// Null covers both a missing board and a board without an AO record. configure checks this once
// for all its helpers, which then dereference the result without a test of their own.
const nQVTNR100::tBoardAODescriptor* tAOTimingExpert::aoRecord() const { return boardRecord ? boardRecord->ao : nullptr; }

void tAOTimingExpert::initialize(nQVORB100::tObject* settingsManager, nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                                 nQVMRU220::iTerminalUtilities* utilities, const nQVORB100::tGUID& deviceGUID,
                                 const nQVTNR100::tBoardDescriptor* board, tStatus2& status) {
  if (status.isFatal()) return;
  boardRecord = board;
  deviceStorage_ = deviceStorage;
  // The cast can yield null for an object of another class. That is not reported here but in
  // prepareTimingSettings, before the manager is needed.
  manager_ = nQVORB100::castTo<nQVMRU220::iPrimitiveSettingsManager>(settingsManager);
  tTimingExpert::initialize(settingsManager, utilities, deviceGUID, board, status);
  // Must come before prepareTimingSettings, which dereferences the AO record and is guarded only
  // by the status.
  if (status.isNotFatal() && !aoRecord()) nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, 0);
  tMRURouteSpecifierStrategyParamBlock paramBlock;

  updateClockExport_ = new tOutputRouteExpert();
  if (!updateClockExport_)
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  else
    updateClockExport_->initialize(settingsManager, terminalUtilities, &device, kUpdateClockExportID, &paramBlock,
                                   status);

  nQVMEL200::iAttributeOwner* owner = nQVORB100::castTo<nQVMEL200::iAttributeOwner>(settingsManager);
  for (nQVMEL200::tAttributeBase* attribute : ownAttributes()) {
    if (status.isFatal()) break;
    // Without an owner the attributes would not be tied to the settings manager; the default value
    // and the board's ranges are applied only after this.
    attribute->setOwner(owner);
  }
  // Placeholder until checkUpdateRate calculates the real maximum from the master timebase.
  maximumRate_.setDefaultValue(0.0, status);

  analogTrigger_ = nQVTNR100::newPlatformObject<tAnalogTriggerSubExpert>(
      status, manager_, deviceStorage_, terminalUtilities, device, &paramBlock, boardRecord, status);
  // createTriggers dereferences the circuit, so without it neither the triggers, the ranges nor
  // the record are set up.
  if (!analogTrigger_) return;
  createTriggers(settingsManager, &paramBlock, status);
  applyAOTimingRanges(boardRecord, this, status);
  prepareTimingSettings(status);
  if (status.isFatal()) return;
  // A device without the property keeps the record's value.
  tStatus2 read;
  // Read with a status of its own, so a failure here does not fail the whole initialization.
  const u32 flag = nQVTNR100::getDeviceU32Property(deviceStorage_, kPropertyDeviceFlag, read);
  if (read.isNotFatal()) timingSettings_.getSettings().value28 = flag;
  deviceStorage.reset();
}

void tAOTimingExpert::createTriggers(nQVORB100::tObject* settingsManager,
                                     const tMRURouteSpecifierStrategyParamBlock* paramBlock, tStatus2& status) {
  // Both triggers receive the same flag, 1 when the analog-trigger circuit is available and 0 when
  // it is not. analogTrigger_ must therefore exist before this method is called.
  const u32 available = analogTrigger_->isUnavailable() ? 0 : 1;
  startTrigger_ = new tStartTriggerExpert(settingsManager, terminalUtilities, &device, paramBlock, available, status);
  if (!startTrigger_) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  pauseTrigger_ = new tPauseTriggerExpert(settingsManager, terminalUtilities, &device, paramBlock, available, status);
  if (!pauseTrigger_) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
}

void tAOTimingExpert::prepareTimingSettings(tStatus2& status) {
  if (status.isFatal()) return;
  const nQVMRL100::tEnvironmentID environment(kEnvironmentKind, 0, status);
  // The record is identified by the device, the name of the AO timing kind and index 0. The
  // supervisor class comes from the board's table, or is an empty name if the board has no table.
  const nQVMRL100::tGeneralIdentifier identifier(
      device, nQVTNR100::primitiveKindName(nQVTNR100::kKindAOTiming).c_str(), 0, status);
  const char* const* names = aoRecord()->supervisorClasses;
  const nQVPAL100::tString className(names ? names[nQVTNR100::kAOTimingSupervisor] : "");
  if (!manager_) {
    // Set only when no earlier error is present, so the first cause is kept. The return applies in
    // both cases, so the settings are never initialized with a null manager.
    if (status.isNotFatal()) status.setCode(nQVORB100::kStatusWrongClass);
    return;
  }
  timingSettings_.initialize(manager_, environment, identifier, className, status);
}

// The list drives owner assignment, lookup by ID and export. A new attribute has to be added here
// and the array size raised, or it would have no owner and could not be found. The pointers refer
// to members and are valid only as long as this object.
std::array<nQVMEL200::tAttributeBase*, 10> tAOTimingExpert::ownAttributes() {
  return {&updateCount_,    &acquisitionType_, &sampleTimingType_, &maximumRate_, &attribute8608_,
          &attribute8981_,  &attribute8941_,   &attribute8942_,    &waitMode_,    &attribute12540_};
}

nQVMEL200::iAttribute* tAOTimingExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The first match wins, so an ID known to the export route hides the same ID in a trigger or in
  // the own attributes. The sub-experts are tested for null because a lookup may come before
  // initialize or after a failed creation.
  nQVMEL200::iAttribute* found =
      updateClockExport_ ? updateClockExport_->getAttribute(static_cast<i32>(id), status) : nullptr;
  if (!found && startTrigger_) found = startTrigger_->getAttribute(static_cast<i32>(id), status);
  if (!found && pauseTrigger_) found = pauseTrigger_->getAttribute(static_cast<i32>(id), status);
  if (found || status.isFatal()) return found;
  for (nQVMEL200::tAttributeBase* attribute : ownAttributes())
    if (attribute->getID() == id) return attribute;
  return tTimingExpert::getAttribute(id, status);
}

// No attribute of this expert takes an argument; the answer is null and the status stays
// untouched.
nQVMEL200::iAttribute* tAOTimingExpert::getAttribute(u32, u32, tStatus2&) { return nullptr; }

void tAOTimingExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  tTimingExpert::exportUserDesiredValues(writer, status);
  if (startTrigger_) startTrigger_->exportUserDesiredValues(writer, status);
  if (pauseTrigger_) pauseTrigger_->exportUserDesiredValues(writer, status);
  // The maximum rate is left out because it is a calculated result of checkUpdateRate and not
  // something the user asked for.
  for (nQVMEL200::tAttributeBase* attribute : ownAttributes())
    if (attribute != &maximumRate_) attribute->exportUserDesiredValue(writer, status);
  if (updateClockExport_) updateClockExport_->exportUserDesiredValues(writer, status);
}

void tAOTimingExpert::addCommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  tTimingExpert::addCommitControlOperations(collector, status);
  // The flag comes from the last configure, so collecting before any configure adds the base's
  // operations only.
  if (!timingPrimitiveUsed_) return;
  if (startTrigger_) {
    startTrigger_->getInputRoute()->addCommitControlOperations(collector, status);
    startTrigger_->getExportRoute()->addCommitControlOperations(collector, status);
  }
  if (pauseTrigger_) {
    pauseTrigger_->getInputRoute()->addCommitControlOperations(collector, status);
    pauseTrigger_->getExportRoute()->addCommitControlOperations(collector, status);
  }
  if (analogTrigger_) analogTrigger_->addCommitControlOperations(collector, status);
  if (updateClockExport_) updateClockExport_->addCommitControlOperations(collector, status);
  // The primitive's own commit is added last, after the routes and the trigger circuit, and only
  // if collecting those succeeded.
  if (status.isNotFatal()) collector.add({timingSettings_.getPrimitiveID(), kCommitCode}, status);
}

void tAOTimingExpert::addUncommitControlOperations(tControlOperationCollector& collector, tStatus2& status) {
  if (status.isFatal()) return;
  if (timingPrimitiveUsed_) {
    // The primitive is uncommitted before its routes are taken down. Within each trigger the
    // export route now precedes the input route, the opposite of commit, while the start trigger
    // still comes before the pause trigger.
    collector.add({timingSettings_.getPrimitiveID(), kUncommitCode}, status);
    if (startTrigger_) {
      startTrigger_->getExportRoute()->addUncommitControlOperations(collector, status);
      startTrigger_->getInputRoute()->addUncommitControlOperations(collector, status);
    }
    if (pauseTrigger_) {
      pauseTrigger_->getExportRoute()->addUncommitControlOperations(collector, status);
      pauseTrigger_->getInputRoute()->addUncommitControlOperations(collector, status);
    }
    if (updateClockExport_) updateClockExport_->addUncommitControlOperations(collector, status);
    if (analogTrigger_) analogTrigger_->addUncommitControlOperations(collector, status);
  }
  tTimingExpert::addUncommitControlOperations(collector, status);
}

void tAOTimingExpert::configure(u64 bufferSize, u32* outTimingPrimitiveUsed, u32* outAttribute8608,
                                tStatus2& status) {
  // On an incoming error or a missing AO record the method ends before step 3, so both outputs
  // keep what the caller put in them.
  if (status.isFatal() || isMissing(aoRecord(), status)) return;
  const nQVTNR100::tBoardAODescriptor& ao = *aoRecord();
  // 1. The slowest rate the divisors reach, floored.
  if (divisorsEnd && divisorsEnd > divisorsBegin) {
    // Uses the last entry of the divisor list, which must therefore be the largest. With a
    // timebase of 100000000, a last divisor of 100 and a largest update divisor of 65535, the
    // quotient is about 15.26 and the limit 15, so a requested rate of 10 is raised to 15.
    const f64 lowerRate =
        std::floor(timingRecord->masterTimebaseRate / (static_cast<f64>(*(divisorsEnd - 1)) * ao.largestUpdateDivisor));
    const f64 rate = rateAttribute.get(status);
    if (status.isNotFatal() && lowerRate > rate) {
      // The warning is raised only on a status of exactly 0, so it does not displace an earlier
      // warning. The rate is raised whether or not the warning is given.
      if (ao.updateCountBlockLimit != 0 && status.getCode() == 0)
        nQVTNR100::raiseAtLine(status, kWarningRateRaised, kSource, kLineRateRaised);
      rateAttribute.setValue(lowerRate, status);
    }
  }
  // 2. Whether the AO timing primitive takes part.
  const i32 timingType = sampleTimingType_.get(status);
  const u32 value8608 = attribute8608_.get(status);
  // After an error, or with a timing type other than the two handled here, timingPrimitiveUsed_
  // keeps its value from the previous commit.
  if (status.isNotFatal()) {
    if (timingType == kSampleClockTiming) {
      timingPrimitiveUsed_ = 1;
    } else if (timingType == kOnDemandTiming) {
      // On-demand timing needs the primitive only when attribute 8608 is nonzero. Hardware-timed
      // single point contradicts on-demand timing and is rejected.
      timingPrimitiveUsed_ = value8608;
      if (acquisitionType_.get(status) == kHardwareTimedSinglePoint) reportTimingTypeConflict(status);
    }
  }
  // 3. Always.
  if (outTimingPrimitiveUsed) *outTimingPrimitiveUsed = timingPrimitiveUsed_;
  if (outAttribute8608) *outAttribute8608 = value8608;
  // 4 to 6. Timebases.
  if (timebaseSubExpert) timebaseSubExpert->verifyMasterTimebase(status);
  if (timebaseExportRoute && timebaseExportTerminal)
    timebaseExportRoute->exportSignal(*timebaseExportTerminal, kSignalUnchanged, status);
  // Also settles externalSampleClock, which checkUpdateRate and commitTimingSettings read later,
  // so it has to run before them.
  selectTimebaseDivisor(status);
  // 7.
  if (value8608 != 0 && timingType != kOnDemandTiming) {
    if (status.isNotFatal())
      nQVTNR100::raiseAtLine(status, kStatus8608NeedsOnDemandTiming, kSource, kLine8608NeedsOnDemandTiming);
    // Leaves even when an earlier error is present. The update clock, the triggers and the record
    // are not touched, so a record from an earlier commit stays as it is.
    return;
  }
  // 8. The update clock.
  const tRouteName sampleClock = nameOf(eTerminalName::kAOSampleClock, status);
  // Filled in by verify and passed on to the start trigger. It stays null when the clock is routed
  // from the low terminal below, since verify is then skipped.
  nQVMEL200::tAttribute<tRouteName>* sourceAttribute = nullptr;
  if (timingType == kOnDemandTiming && value8608 != 0) {
    if (sampleClockRoute)
      sampleClockRoute->routeToDestination(nameOf(eTerminalName::kLow, status), sampleClock, kSignalUnchanged, status);
  } else {
    // The last argument is 1 when the timing primitive takes no part and 0 when it does.
    verify(ao.minUpdateDivisor, ao.largestUpdateDivisor, sampleClock, status, &sourceAttribute, nullptr, &roundToU32,
           timingPrimitiveUsed_ == 0 ? 1 : 0);
  }
  checkUpdateRate(status);
  configureTriggers(sourceAttribute, status);
  // 11.
  if (updateClockExport_) updateClockExport_->exportSignal(sampleClock, kSignalUnchanged, status);
  if (analogTrigger_) analogTrigger_->commit(status);
  // A record registered by an earlier commit must not linger once the task stops using the
  // primitive, so it is withdrawn instead of being left unchanged.
  if (timingPrimitiveUsed_)
    commitTimingSettings(bufferSize, status);
  else
    timingSettings_.withdraw(status);
}

void tAOTimingExpert::reportTimingTypeConflict(tStatus2& status) {
  if (status.isFatal()) return;
  nQVMDBG100::tStatus2Description description;
  // Errors from building the description are collected apart and merged before the conflict is
  // raised, so a failed report item does not cut the description short through the caller's
  // status.
  tStatus2 filling;
  using namespace nQVTNR100::nQVMORWEN_1_0;
  addPropertyIDReportItem(kReportKeyProperty, kSampleTimingTypeID, description, filling);
  addEnumReportItem(kReportKeyValue, kSampleTimingTypeID, kOnDemandTiming, description, filling);
  description.addNewline(filling);
  addPropertyIDReportItem(kReportKeyProperty, kAcquisitionTypeID, description, filling);
  addEnumReportItem(kReportKeyValue, kAcquisitionTypeID, kHardwareTimedSinglePoint, description, filling);
  status.merge(filling);
  nQVTNR100::raiseAtLine(status, kStatusTimingTypeConflict, kSource, kLineTimingTypeConflict, &description);
}

void tAOTimingExpert::selectTimebaseDivisor(tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *aoRecord();
  f64k sampleRate{};
  // The rate takes part in the choice only while the divisor is at its default. Once the divisor
  // has been set, sampleRate stays unset and the rate no longer influences the selection.
  if (divisorAttribute.getState() == nQVMEL200::kStateDefault) {
    const f64 rate = rateAttribute.get(status);
    if (status.isNotFatal()) sampleRate = f64k{rate, 1};
  }
  const f64k delayRate = startTriggerDelayRate(sampleRate, status);
  const u32* begin = nullptr;
  const u32* end = nullptr;
  // Both calls share begin and end, so the second starts from what the first left there. The first
  // call's divisor is dropped and only the second's is used, which makes the order significant.
  // The lower limits differ too: the minimum divisor for the sample rate, the minimum update
  // period for the delay rate.
  selectDivisor(sampleRate, ao.minUpdateDivisor, ao.largestUpdateDivisor, status, &begin, &end);
  const u32 divisor = selectDivisor(delayRate, ao.minimumUpdatePeriod, ao.largestUpdateDivisor, status, &begin, &end);
  if (status.isFatal()) return;
  // Gives 0 only when the primitive is in use and 8608 is zero. With the primitive in use and 8608
  // set to 1, or with the primitive unused, it gives 1.
  const u32 release = timingPrimitiveUsed_ != 0 && attribute8608_.get(status) == 0 ? 0 : 1;
  if (isMissing(sampleClockRoute, status) || isMissing(timebaseSubExpert, status)) return;
  // A route still on its default source means the internal update clock and gives 0; another
  // source gives 1. If the route or the timebase sub-expert is missing, the return above leaves
  // the previous value.
  externalSampleClock = sampleClockRoute->usesDefaultSource(status) ? 0 : 1;
  timebaseSubExpert->verify(divisor, nameOf(eTerminalName::kAOSampleClockTimebase, status), status,
                            externalSampleClock, release);
}

void tAOTimingExpert::checkUpdateRate(tStatus2& status) {
  const nQVTNR100::tBoardAODescriptor& ao = *aoRecord();
  if (status.isNotFatal()) {
    // The shortest update period, counted in master timebase ticks, bounds the rate: 20000000 with
    // a period of 5 gives 4000000.
    const f64 maxRate = timingRecord->masterTimebaseRate / ao.minimumUpdatePeriod;
    maximumRate_.setValue(maxRate, status);
    const i32 timingType = sampleTimingType_.get(status);
    const f64 rate = rateAttribute.get(status);
    // A rate that is too high brings a warning and is not lowered. On-demand timing is exempt, and
    // a status that already holds a warning or error is left alone.
    if (timingType != kOnDemandTiming && rate > maxRate && status.getCode() == 0)
      nQVTNR100::raiseAtLine(status, kWarningRateAboveMaximum, kSource, kLineRateAboveMaximum);
  }
  // The strategy is replaced whatever the status holds; under an error it stays unattached.
  tStatus2 read;
  // Reads 8608 through the local status, because the caller's may already hold an error that would
  // spoil the decision.
  const bool internalClock = externalSampleClock == 0 && timingPrimitiveUsed_ != 0 && attribute8608_.get(read) == 0;
  if (!internalClock || read.isFatal()) return;
  if (updateRateStrategy_) {
    // Detached before it is deleted, so rateAttribute never points to freed memory. A strategy
    // that is not this object's own stays attached.
    if (rateAttribute.getCommittalStrategy() == updateRateStrategy_) rateAttribute.setCommittalStrategy(nullptr);
    delete updateRateStrategy_;
    updateRateStrategy_ = nullptr;
  }
  nQVMEL200::iAttribute* timebaseRate =
      timebaseSubExpert ? timebaseSubExpert->getAttribute(static_cast<i32>(tTimebaseSubExpert::kTimebaseRateID), read)
                        : nullptr;
  const f64 rate = rateAttribute.get(read);
  // The new strategy receives the rate, the divisor limits and the primitive's ID as they stand at
  // this commit, which is why it is rebuilt each time and not reused.
  updateRateStrategy_ = new tUpdateRateCommittalStrategy(timingSettings_.getPrimitiveID(), manager_, timebaseRate, rate,
                                                         ao.minUpdateDivisor, ao.largestUpdateDivisor,
                                                         &divisorAttribute, status);
  if (!updateRateStrategy_) {
    QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    return;
  }
  if (status.isNotFatal()) rateAttribute.setCommittalStrategy(updateRateStrategy_);
}

void tAOTimingExpert::configureTriggers(nQVMEL200::tAttribute<tRouteName>* sourceAttribute, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *aoRecord();
  // Cleared on every commit so that a delay or a missing trigger from the previous one cannot
  // reach the record.
  triggerFields_ = {};
  u32 delayTicks = ao.minStartDelayTicks;
  // A start trigger that was never created counts as no trigger. This also means a type other than
  // kNoTrigger proves startTrigger_ is not null, which the error report below relies on.
  const i32 startType = startTrigger_ ? startTrigger_->getType(status) : kNoTrigger;
  if (status.isFatal()) return;
  triggerFields_.noStartTrigger = startType == kNoTrigger;
  if (timingPrimitiveUsed_) {
    if (startTrigger_) {
      const f64 rate = rateAttribute.get(status);
      const f64k sampleRate{rate, 1};
      const f64k timebaseRate = timebaseSubExpert ? timebaseSubExpert->getTimebaseRate(status) : f64k{};
      startTrigger_->configure(sampleTimingType_, analogTrigger_, sampleRate, timebaseRate, sourceAttribute,
                               ao.minStartDelayTicks, ao.maxStartDelayTicks, delayTicks, nullptr,
                               nameOf(eTerminalName::kAOStartTrigger, status),
                               nameOf(eTerminalName::kAOStartTrigger, status), status, nullptr);
      // Stays unset without a start trigger or after a failure, and the record's delay field is
      // then not written.
      if (status.isNotFatal()) triggerFields_.delayTicks = delayTicks;
    }
    if (pauseTrigger_) {
      const tRouteName pause = nameOf(eTerminalName::kAOPauseTrigger, status);
      pauseTrigger_->configure(sampleTimingType_, analogTrigger_, nullptr, pause, pause, status, nullptr);
    }
    return;
  }
  // Without the timing primitive neither trigger may be used.
  if (startType != kNoTrigger) {
    reportTriggerWithoutTimingPrimitive(startTrigger_->getTypeAttribute(), kLineStartTriggerType, status);
    return;
  }
  // The status is tested after getType because that call can fail itself; its result would then
  // mean nothing. The pause trigger is looked at only if the start trigger raised no complaint, so
  // one commit reports one of them.
  if (pauseTrigger_ && pauseTrigger_->getType(status) != kNoTrigger && status.isNotFatal())
    reportTriggerWithoutTimingPrimitive(pauseTrigger_->getTypeAttribute(), kLinePauseTriggerType, status);
}

void tAOTimingExpert::reportTriggerWithoutTimingPrimitive(nQVMEL200::tAttribute<i32>& type, i32 line,
                                                          tStatus2& status) {
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  // Names both settings in conflict, the trigger type and the sample timing type. Current values
  // are read directly, so building the report needs no further status.
  description.addPropertyEnumValue(type.getID(), type.getCurrentValue());
  description.addPropertyEnumValue(kSampleTimingTypeID, sampleTimingType_.getCurrentValue());
  nQVTNR100::raiseAtLine(status, kStatusTriggerNeedsTimingPrimitive, kSource, line, &description);
}

f64k tAOTimingExpert::startTriggerDelayRate(const f64k& sampleRate, tStatus2& status) {
  f64k delayRate{};
  if (startTrigger_) startTrigger_->getDelayRate(delayRate, sampleRate, status);
  return delayRate;
}

void tAOTimingExpert::commitTimingSettings(u64 bufferSize, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAODescriptor& ao = *aoRecord();
  const bool buffered = bufferSize != 0;
  const u64 n = updateCount_.get(status);
  const i32 acquisition = acquisitionType_.get(status);
  const u32 value8608 = attribute8608_.get(status);
  if (status.isFatal()) return;
  // A nonzero 8608 makes the task continuous whatever the acquisition type says. Single-point
  // acquisition, or a primitive in use without a buffer, has no end either, so in all these cases
  // the update count is ignored.
  const bool continuous = acquisition == kContinuousSamples || value8608 != 0;
  const bool unbounded = acquisition == kHardwareTimedSinglePoint || (timingPrimitiveUsed_ != 0 && !buffered);
  u32 lastCount = 0;
  u32 blockSize = 0;
  u32 blocks = 0;
  if (continuous || unbounded) {
    // An endless task gets fixed values one below the board's limits: with a block of 1000 and a
    // limit of 10, the fields become 999, 999 and 9.
    lastCount = ao.updateCountBlock - 1;
    blockSize = ao.updateCountBlock - 1;
    blocks = ao.updateCountBlockLimit - 1;
  } else {
    const u64 minimum = ao.minUpdateCount;
    // Widened to 64 bits before multiplying, as the product of block and limit may not fit in 32.
    // A block of 1000 and a limit of 10 allow at most 9999 updates.
    const u64 maximum = static_cast<u64>(ao.updateCountBlock) * ao.updateCountBlockLimit - 1;
    if (n < minimum || n > maximum) {
      nQVTNR100::nQVMORWEN_1_0::tContinuousRangeErrorDescription<u64> description(n, kUpdateCountID, minimum, maximum,
                                                                                  status);
      nQVTNR100::raiseAtLine(status, nQVTNX100::kStatusValueOutOfRange, kSource, kLineUpdateCountOutOfRange,
                             &description);
      return;
    }
    const u64 b = ao.updateCountBlock;
    // Splits the count into equal blocks and a last one. With a block of 1000, 800 gives last 800,
    // size 0 and one block; 2500 gives last 500, size 1000 and three blocks; 3000 gives last 1000
    // and three blocks. A zero remainder counts as a full last block, so the last count is never 0
    // here.
    if (n <= b) {
      lastCount = static_cast<u32>(n);
      blocks = 1;
    } else {
      const u64 q = n / b;
      const u64 r = n % b;
      lastCount = static_cast<u32>(r == 0 ? b : r);
      blockSize = static_cast<u32>(b);
      blocks = static_cast<u32>(r == 0 ? q : q + 1);
    }
  }
  // Stays 2 without a buffer and for single-point acquisition. A buffered finite task gets 0 and a
  // buffered continuous one 1.
  i32 regeneration = 2;
  if (buffered && acquisition == kFiniteSamples) regeneration = 0;
  if (buffered && acquisition == kContinuousSamples) regeneration = 1;
  const u32 divisor = divisorAttribute.get(status);
  const u32 waitCode = waitCodeOf(waitMode_.get(status));
  // Raised in the attribute, so a later read by the user shows the value that is really in the
  // record.
  if (attribute8941_.get(status) < kMinimum8941) attribute8941_.setValue(kMinimum8941, status);
  const u32 value8941 = attribute8941_.get(status);
  const u32 value8942 = attribute8942_.get(status);
  if (status.isFatal()) return;
  // The record changes only here, with nothing left to fail but the hand-over.
  nQVTNR100::tAOTimingSettings& record = timingSettings_.getSettings();
  record.value18 = 1;
  if (triggerFields_.noStartTrigger) {
    record.value14 = 1;
    record.value15 = 1;
    record.value16 = 0;
    record.value19 = 0;
  }
  if (triggerFields_.delayTicks) record.value17 = *triggerFields_.delayTicks;
  // The divisor is written only for the internal update clock; with an external one the field
  // keeps its former value.
  if (externalSampleClock == 0) record.value6 = divisor;
  record.value7 = static_cast<i32>(externalSampleClock);
  record.value24 = value8941;
  record.value25 = value8942;
  record.value26 = waitCode;
  record.value11 = regeneration;
  record.value8 = lastCount;
  record.value9 = blockSize;
  record.value10 = blocks;
  record.value1 = 0;
  record.value20 = 0;
  record.value21 = 0;
  record.value22 = buffered ? 1 : 0;
  // Gives 0 only for a buffered task with 8608 at zero that is not single point. Each of the other
  // combinations gives 1, including those without a buffer.
  record.value23 = buffered && value8608 == 0 && acquisition != kHardwareTimedSinglePoint ? 0 : 1;
  timingSettings_.commit(status);
}

void tAOTimingExpert::applyAOTimingRanges(const nQVTNR100::tBoardDescriptor* board, nQVMEL200::iTimingExpert* expert,
                                          tStatus2& status) {
  // The adapter presents the timing expert as the attribute provider that the board's initializer
  // works on. The member pointer selects which initializer of the board's row runs, and a missing
  // row or slot is reported through the status.
  tTimingExpertAttributeProvider provider(expert);
  runAOCapabilitySlot(board, &nQVTNR100::tBoardRangeInitializerEntry::aoTimingRanges, provider, kSource, status);
}

void tAOTimingExpert::applyAODeviceRanges(const nQVTNR100::tBoardDescriptor* board,
                                          nQVMEL200::iAttributeProvider* provider, tStatus2& status) {
  // Same path as for the timing ranges, with an adapter for device attributes. Being static, it
  // needs no timing expert, only the board and a provider.
  tDeviceExpertAttributeProvider adapter(provider);
  runAOCapabilitySlot(board, &nQVTNR100::tBoardRangeInitializerEntry::aoDeviceRanges, adapter, kSource, status);
}
}  // namespace nQVTNX100
