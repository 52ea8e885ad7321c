/*
 * Collects what triggers ask of the board's analog comparator and turns it into one settings
 * record. `claimSource` settles the terminal or channel and supplies the context; `claimLevel` or
 * `claimWindow` then converts the user's scaled limits to volts and on to threshold codes, and
 * writes the achieved values back to the attributes. `claimSource` must come first, because the
 * later claims read its context and range errors quote its source claim. `commit` packs the claims
 * into the settings, commits the chip object and the settings, and resets the claims for the next
 * pass.
 */
#include "qvtnru/experts/tAnalogTriggerSubExpert.h"

#include <utility>

#include "framework/mel/iChannelTaskFacade.h"
#include "framework/pal/memory.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/experts/tChannelExpert.h"
#include "qvtnru/experts/tScalingChannelExpert.h"
#include "qvtnru/runtime/kPrimitiveKindNames.h"
#include "qvtnru/support/brokerGlue.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/stringConversion.h"
#include "qvtnru/support/tTolerantDouble.h"

namespace nQVTNX100 {
using nQVMDBG100::tStatus2;
using nQVTNR100::f64k;
using nQVTNR100::f64kRange;
using nQVTNR100::nQVMORWEN_1_0::tContinuousRangeErrorDescription;
using namespace nQVTVXA100;

namespace {
using iSetter = iTriggerAttributeDescriptionSetter;

constexpr u32 kEnvironmentKind = 2;
constexpr i32 kReportKeySource = 0;
constexpr i32 kReportKeyTerminalNames = 42;
constexpr u32 kChannelCouplingAttributeID = 100;
constexpr f64 kHysteresisTolerance = 1e-6;
// Scaler roles and directions.
constexpr u32 kRoleLowerBound = 0;
constexpr u32 kRoleValue = 1;
constexpr u32 kRoleUpperBound = 2;
constexpr u32 kVoltsToScaled = 0;
constexpr u32 kScaledToVolts = 3;
// Calibrated codes: centre of the fine code, coarse volts per step of k, fine step.
constexpr f64 kFineCentre = 128.0;
constexpr f64 kCoarseVolts = 1.25;
constexpr f64 kFineStep = 0.001171775;

f64k known(f64 v) { return f64k{v, 1}; }

// Narrow names compared byte by byte without regard to ASCII case.
bool sameNarrowName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    // Testing for a mismatch first means that a zero `x` implies a zero `y`, so neither name is
    // read past its end. A name that is only a prefix of the other is unequal.
    if (x != y) return false;
    if (!x) return true;
  }
}

// A value through the scaler (when there is one) on a status of its own direction.
f64 scaled(const tAnalogTriggerChannelContext& context, f64 value, u32 role, u32 direction, u32 coerce, u32* flag,
           tStatus2& status) {
  // Without a scaler the value already counts as volts, and `flag` keeps what the caller put in
  // it, so the board's initial inversion still applies.
  if (!context.scaler) return value;
  return context.scaler->scale(value, role, direction, coerce, flag, status);
}
}  // namespace

tAnalogTriggerSubExpert::tAnalogTriggerSubExpert(nQVMRU220::iPrimitiveSettingsManager* owner,
                                                 nPRD::tPrdRef<nPRD::IprdObject> deviceStorage,
                                                 nQVMRU220::iTerminalUtilities* utilities, nQVORB100::tGUID device,
                                                 const iRouteSpecifierStrategyParamBlock* paramBlock,
                                                 const nQVTNR100::tBoardDescriptor* board, tStatus2& status)
    : device_(device),
      owner_(owner),
      board_(board),
      unavailable_(board && board->ai && board->ai->analogTrigger ? 0 : 1),
      typeClaim_(kClaimNone, &iSetter::setTypeDescription),
      sourceClaim_(tName(), &iSetter::setSourceDescription),
      couplingClaim_(kCouplingDC, &iSetter::setCouplingDescription),
      conditionClaim_(kActiveLevelAbove, &iSetter::setSlopeDescription),
      levelCodeClaim_(0.0, &iSetter::setLevelDescription),
      hysteresisCodeClaim_(0.0, &iSetter::setHysteresisDescription),
      windowConditionClaim_(kWindowInside, &iSetter::setWindowConditionDescription),
      windowTopCodeClaim_(0.0, &iSetter::setWindowTopDescription),
      windowBottomCodeClaim_(0.0, &iSetter::setWindowBottomDescription),
      rangeClaim_(f64kRange(), &iSetter::setSpareDescription),
      utilities_(utilities) {
  terminalContext_.coupling = kCouplingDC;
  // On a board without the circuit the object stays an empty shell: no chip, retriever or
  // settings. Later methods must test `unavailable_` or a null `record()`.
  if (status.isFatal() || unavailable_) return;
  const nQVTNR100::tBoardAnalogTriggerDescriptor& r = *record();
  const char* supervisor = r.classNames ? r.classNames->supervisorClass : nullptr;
  nQVMRL100::tEnvironmentID environment(kEnvironmentKind, 0, status);
  // Without a task there is nothing to register with: the settings manager's own guard reports it.
  if (!owner_) {
    settings_.initialize(nullptr, environment, nQVPAL100::tString(supervisor), status);
    return;
  }
  createChip(owner_, paramBlock, status);
  createRetriever(deviceStorage, status);
  if (status.isFatal()) return;
  const nQVMRL100::tGeneralIdentifier identifier(
      device_, nQVTNR100::primitiveKindName(nQVTNR100::kKindAnalogTrigger).c_str(), 0, status);
  if (status.isNotFatal())
    settings_.initialize(owner_, environment, identifier, nQVPAL100::tString(supervisor), status);
  // The span is the number of codes, one more than the highest code: 8 threshold bits give 256
  // with codes 0 to 255. `getAllowedLevelRange` takes the extra step off again.
  const f64 n = static_cast<f64>(u64(1) << r.thresholdBits);
  // With `codeOrientation` set the range runs from n down to 0, so the lowest voltage has the
  // highest code. The mappings below rely on this order of low and high.
  codeRange_ = r.codeOrientation ? f64kRange(known(n), known(0.0)) : f64kRange(known(0.0), known(n));
  terminalContext_.inputRange = f64kRange(known(r.lowerLimit), known(r.upperLimit));
}

tAnalogTriggerSubExpert::~tAnalogTriggerSubExpert() {
  // A destructor has no caller to report to. Each deletion gets a fresh status, so an error from
  // the chip is not carried into the deletion of the retriever.
  tStatus2 dropped;
  nQVTNR100::deleteObjectByClass(chip_, dropped);
  tStatus2 droppedToo;
  nQVTNR100::deleteObjectByClass(retriever_, droppedToo);
  terminalContext_.scaler = nullptr;
  terminalContext_.channel = nullptr;
}

// Null exactly when `unavailable_` is set. Code that dereferences the result without a test, such
// as `createChip`, must run behind that check.
const nQVTNR100::tBoardAnalogTriggerDescriptor* tAnalogTriggerSubExpert::record() const {
  return unavailable_ ? nullptr : board_->ai->analogTrigger;
}

// Builds the chip object from the class name in the board record, so support for another chip is a
// matter of board data. A record without class names, or a name that yields no class, takes the
// `kStatusWrongClass` branch.
void tAnalogTriggerSubExpert::createChip(nQVORB100::tObject* owner, const iRouteSpecifierStrategyParamBlock* paramBlock,
                                         tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardAnalogTriggerClassNames* names = record()->classNames;
  i32 code = 0;
  const nQVORB100::tClass* c = names ? nQVORB100::tClass::forName(names->chipSubExpertClass, code) : nullptr;
  if (c) chip_ = nQVTNR100::newInstanceAs<iChipAnalogTriggerSubExpert>(*c, code);
  else nQVPAL100::storeCode(code, nQVORB100::kStatusWrongClass);
  status.setCode(code);
  if (chip_) chip_->initialize(owner, utilities_, &device_, paramBlock, status);
}

void tAnalogTriggerSubExpert::createRetriever(nPRD::tPrdRef<nPRD::IprdObject>& deviceStorage, tStatus2& status) {
  if (status.isFatal()) return;
  const nQVTNR100::tBoardCalibrationDescriptor* calibration = board_->calibration;
  const char* name = calibration ? calibration->analogTriggerCalibrationDataRetrieverClass : nullptr;
  // A board without a retriever name is no error here; it matters only if the board also asks for
  // calibrated codes, and `levelToCalibratedCode` reports that.
  if (!name || !*name) return;
  i32 code = 0;
  const nQVORB100::tClass* c = nQVORB100::tClass::forName(name, code);
  if (c) retriever_ = nQVTNR100::newInstanceAs<iAnalogTriggerCalibrationDataRetriever>(*c, code);
  else nQVPAL100::storeCode(code, nQVORB100::kStatusWrongClass);
  status.setCode(code);
  if (status.isFatal()) return;
  retriever_->attach(deviceStorage, board_, status);
}

// Compares only the terminal part of the source name, ignoring ASCII case, with the board's
// null-terminated list. The device part is split off and not examined. Without a record, a list or
// `utilities_` the answer is no.
u32 tAnalogTriggerSubExpert::isAnalogTriggerTerminal(nQVMEL200::tAttribute<tName>& source, tStatus2& status) {
  const nQVTNR100::tBoardAnalogTriggerDescriptor* r = record();
  if (!r || !r->terminalNames) return 0;
  source._invokeRetrievalStrategy(status);
  if (!utilities_) return 0;
  nQVORB100::tGUID device{};
  nQVPAL100::tString terminal;
  utilities_->splitTerminalName(source.getCurrentValue(), device_, device, terminal, status);
  for (const char* const* name = r->terminalNames; *name; ++name)
    if (sameNarrowName(terminal.c_str(), *name)) return 1;
  return 0;
}

// Builds the error that shows the rejected source beside the terminal names the board accepts. If
// the status is already fatal, for example from splitting the name, that earlier error is kept and
// this one is not raised.
void tAnalogTriggerSubExpert::raiseNotATriggerTerminal(tSourceAttribute& source, tStatus2& status) {
  tTriggerDescription description;
  description.addPropertyStringValue(source.getID(), source.getCurrentValue());
  nQVPAL100::tVector<nQVPAL100::tWString> names;
  for (const char* const* name = record() ? record()->terminalNames : nullptr; name && *name; ++name) {
    const nQVPAL100::tString narrow(*name);
    if (narrow.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
    nQVPAL100::tWString wide;
    nQVTNR100::toByteVector(narrow, wide, status);
    if (!names.push_back(std::move(wide))) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
  }
  if (status.isFatal()) return;
  const nQVMDBG100::tIntrinsicTypeReportable<nQVPAL100::tWString> allowed(names, status);
  description.addReportItem(kReportKeyTerminalNames, allowed, status);
  if (status.isNotFatal()) QVTNR_RAISE_DESC(status, kStatusNotATriggerTerminal, &description);
}

// `*context` chooses the path. Null means the source must be an analog-trigger terminal, and on
// return `*context` points to `terminalContext_`, which this object owns; callers must not keep it
// longer than the circuit. Otherwise the source is the channel described there, and the pointer is
// left alone.
void tAnalogTriggerSubExpert::claimSource(tSourceAttribute& source, tCouplingAttribute& coupling, iSetter* trigger,
                                          tAnalogTriggerChannelContext** context, tStatus2& status) {
  if (status.isFatal()) return;
  if (!*context) {
    if (!isAnalogTriggerTerminal(source, status)) raiseNotATriggerTerminal(source, status);
    if (status.isNotFatal() && utilities_) {
      tName resolved;
      utilities_->resolve(source.getCurrentValue(), &device_, resolved, status);
      if (resolved.failed()) QVTNR_RAISE(status, nQVPAL100::kStatusMemoryFull);
      // The resolved name replaces the user's spelling before the source is claimed below, so the
      // chip and the source claim both see the full form. The comparison avoids setting a value
      // that is already there.
      if (status.isNotFatal() && !(resolved == source.getCurrentValue())) source.setValue(resolved, status);
    }
    if (chip_) {
      chip_->claimAnalogSource(source.getCurrentValue(), trigger, status);
      sourceCode_ = chip_->getTerminalSourceCode(status);
    }
    *context = &terminalContext_;
  } else {
    const tAnalogTriggerChannelContext& channel = **context;
    sourceCode_ = kSourceChannel;
    channelSelector_ = channel.selector;
    // The channel decides the coupling. A coupling that is no longer in its default state must
    // agree with the channel or the claim is a conflict; one still at its default is set to the
    // channel's value instead.
    if (status.isNotFatal() && coupling.getState() != nQVMEL200::kStateDefault) {
      const i32 value = coupling.get(status);
      if (status.isNotFatal() && value != static_cast<i32>(channel.coupling)) {
        tTriggerDescription description;
        description.addPropertyStringValue(source.getID(), source.getCurrentValue());
        description.addPropertyEnumValue(coupling.getID(), value);
        const i32 channelCoupling = static_cast<i32>(channel.coupling);
        description.addPropertyEnumValue(kChannelCouplingAttributeID, channelCoupling);
        QVTNR_RAISE_DESC(status, kStatusClaimConflict, &description);
      }
    } else if (status.isNotFatal() && coupling.getCurrentValue() != static_cast<i32>(channel.coupling)) {
      coupling.setValue(static_cast<i32>(channel.coupling), status);
    }
  }
  sourceClaim_.claim(source.getCurrentValue(), trigger, status);
  couplingClaim_.claim(static_cast<u32>(coupling.getCurrentValue()), trigger, status);
  if (coupling.getCurrentValue() == kCouplingAC) acFlag_ = 1;
  else if (coupling.getCurrentValue() == kCouplingDC) acFlag_ = 0;
}

// `condition` is a copy that `computeLevelCodes` may reverse, so the claim records the sense the
// comparator needs, not always the one the user asked for.
void tAnalogTriggerSubExpert::claimLevel(u32 condition, tLevelAttribute& level, tLevelAttribute& hysteresis,
                                         const tAnalogTriggerChannelContext& context, iSetter* trigger,
                                         tStatus2& status) {
  if (status.isFatal()) return;
  f64 levelCode = 0.0, hysteresisCode = 0.0;
  computeLevelCodes(condition, level, hysteresis, context, levelCode, hysteresisCode, status);
  claimThresholds(kClaimLevel, context, conditionClaim_, condition, levelCodeClaim_, levelCode, hysteresisCodeClaim_,
                  hysteresisCode, trigger, status);
}

// Shared by level and window claims; `type` tells `commit` which pair of codes to read. The input
// range is claimed along with the codes because a code means nothing without it: code 128 of 256
// is 0 V over -10..10 V but 5 V over 0..10 V.
void tAnalogTriggerSubExpert::claimThresholds(u32 type, const tAnalogTriggerChannelContext& context,
                                              tClaimedSetting<u32>& conditionClaim, u32 condition,
                                              tClaimedSetting<f64>& firstClaim, f64 first,
                                              tClaimedSetting<f64>& secondClaim, f64 second, iSetter* trigger,
                                              tStatus2& status) {
  typeClaim_.claim(type, trigger, status);
  rangeClaim_.claim(context.inputRange, trigger, status);
  conditionClaim.claim(condition, trigger, status);
  firstClaim.claim(first, trigger, status);
  secondClaim.claim(second, trigger, status);
}

void tAnalogTriggerSubExpert::computeLevelCodes(u32& condition, tLevelAttribute& level, tLevelAttribute& hysteresis,
                                                const tAnalogTriggerChannelContext& context, f64& levelCode,
                                                f64& hysteresisCode, tStatus2& status) {
  // Without the circuit there is nothing to convert; the commit refuses the claim.
  const nQVTNR100::tBoardAnalogTriggerDescriptor* r = record();
  if (!r) return;
  u32 invert = r->initialInversion;
  const u32 requested = condition;
  const f64kRange allowed = getAllowedLevelRange(context.inputRange, status);
  const f64 amin = allowed.low.get(status);
  const f64 amax = allowed.high.get(status);
  f64kRange voltage = context.inputRange;
  // Without `sourceRange` the codes span a symmetric range built from the upper limit: an input of
  // 0..10 V is coded over -10..10 V. The allowed limits above still come from the input range
  // itself.
  if (!r->sourceRange) {
    const f64 u = context.inputRange.high.get(status);
    voltage = f64kRange(known(-u), known(u));
  }
  if (status.isFatal()) return;
  // `invert` starts with the board's own inversion and is handed to the scaler, which can change
  // it. It is used for this one conversion only; the later ones take `scratch`, so they cannot
  // disturb the decision made next.
  const f64 lv = scaled(context, level.getUserDesiredValue(), kRoleValue, kScaledToVolts, 0, &invert, status);
  if (invert) condition = condition == u32(kActiveLevelAbove) ? kActiveLevelBelow : kActiveLevelAbove;
  // A fatal status from the scaler takes the same path as a voltage outside the limits: the report
  // clears it and raises a range error in its place. Both limits are themselves allowed.
  if (status.isFatal() || lv < amin || lv > amax) return reportLevelOutOfRange(level, amin, amax, context, status);
  const bool above = condition != u32(kActiveLevelBelow);
  f64 achievedLevel = 0.0;
  levelCode = levelToCode(lv, voltage, codeRange_, context, above ? 1 : 0, achievedLevel, status);
  u32 scratch = 0;
  const f64 scaledLevel = scaled(context, achievedLevel, kRoleValue, kVoltsToScaled, 0, &scratch, status);
  if (status.isFatal()) return;
  // The attribute receives the level the rounded code really stands for, so reading it back shows
  // what the comparator uses.
  if (scaledLevel != level.getCurrentValue()) level.setValue(scaledLevel, status);
  const bool requestedAbove = requested == u32(kActiveLevelAbove);
  // The release limit is worked out in scaled units with the requested condition, before any
  // inversion. Take a scale where volts are the negated value: level 2 with hysteresis 0.5, active
  // above, gives limit 1.5. In volts these are -2 and -1.5, so the limit lies above the level, as
  // the reversed condition needs.
  const f64 limit = requestedAbove ? level.getUserDesiredValue() - hysteresis.getUserDesiredValue()
                                   : level.getUserDesiredValue() + hysteresis.getUserDesiredValue();
  const f64 ht = scaled(context, limit, kRoleValue, kScaledToVolts, 0, &scratch, status);
  // The tolerance keeps rounding in the scaler from rejecting a limit that sits on the edge of the
  // range. Only the side on which the limit lies is checked.
  const nQVTNR100::tTolerantDouble tolerant{ht, kHysteresisTolerance};
  if (status.isFatal() || (above && tolerant.isLessThan(amin)) || (!above && tolerant.isGreaterThan(amax)))
    return reportHysteresisOutOfRange(requested, level, hysteresis, amin, amax, context, status);
  f64 achievedLimit = 0.0;
  // The limit is the opposite threshold to the level: active above makes the level the high one
  // and the limit the low one. The flag selects the matching gain and offset when codes are
  // calibrated.
  hysteresisCode = levelToCode(ht, voltage, codeRange_, context, above ? 0 : 1, achievedLimit, status);
  if (status.isFatal()) return;
  codeStep_ = (voltage.high.get(status) - voltage.low.get(status)) / static_cast<f64>(u64(1) << r->thresholdBits);
  // Example with 256 plain codes over -10..10 V, active above: level 2 V becomes code 154 (2.03125
  // V) and limit 1.5 V becomes code 147 (1.484375 V), so the achieved hysteresis is 0.546875 V.
  achievedHysteresis_ = above ? achievedLevel - achievedLimit : achievedLimit - achievedLevel;
  const f64 scaledLimit = scaled(context, achievedLimit, kRoleValue, kVoltsToScaled, 0, &scratch, status);
  f64 scaledHysteresis = scaledLevel > scaledLimit ? scaledLevel - scaledLimit : scaledLimit - scaledLevel;
  // A gap smaller than one threshold code cannot be held, so it is reported as zero. `commit`
  // repeats this comparison to choose a mode without hysteresis.
  if (codeStep_ > achievedHysteresis_) {
    achievedHysteresis_ = 0.0;
    scaledHysteresis = 0.0;
  }
  if (status.isNotFatal() && scaledHysteresis != hysteresis.getCurrentValue())
    hysteresis.setValue(scaledHysteresis, status);
}

void tAnalogTriggerSubExpert::claimWindow(u32 condition, tLevelAttribute& top, tLevelAttribute& bottom,
                                          const tAnalogTriggerChannelContext& context, iSetter* trigger,
                                          tStatus2& status) {
  if (status.isFatal()) return;
  f64 topCode = 0.0, bottomCode = 0.0;
  computeWindowCodes(condition, top, bottom, context, topCode, bottomCode, status);
  claimThresholds(kClaimWindow, context, windowConditionClaim_, condition, windowTopCodeClaim_, topCode,
                  windowBottomCodeClaim_, bottomCode, trigger, status);
}

void tAnalogTriggerSubExpert::computeWindowCodes(u32& condition, tLevelAttribute& top, tLevelAttribute& bottom,
                                                 const tAnalogTriggerChannelContext& context, f64& topCode,
                                                 f64& bottomCode, tStatus2& status) {
  const nQVTNR100::tBoardAnalogTriggerDescriptor* r = record();
  if (!r) return;
  u32 invert = r->initialInversion;
  // Checked on the user's scaled values before any conversion; equal limits are refused too, as
  // the window would have no width.
  if (bottom.getUserDesiredValue() >= top.getUserDesiredValue()) {
    tTriggerDescription description;
    description.addPropertyDoubleValue(top.getID(), top.getUserDesiredValue());
    description.addPropertyDoubleValue(bottom.getID(), bottom.getUserDesiredValue());
    return QVTNR_RAISE_DESC(status, kStatusWindowBottomNotBelowTop, &description);
  }
  const f64kRange allowed = getAllowedLevelRange(context.inputRange, status);
  const f64 amin = allowed.low.get(status);
  const f64 amax = allowed.high.get(status);
  if (status.isFatal()) return;
  f64 tv = scaled(context, top.getUserDesiredValue(), kRoleValue, kScaledToVolts, 0, &invert, status);
  if (status.isFatal() || tv < amin || tv > amax) return reportLevelOutOfRange(top, amin, amax, context, status);
  u32 scratch = 0;
  f64 bv = scaled(context, bottom.getUserDesiredValue(), kRoleValue, kScaledToVolts, 0, &scratch, status);
  if (status.isFatal() || bv < amin || bv > amax) return reportLevelOutOfRange(bottom, amin, amax, context, status);
  // These pointers remember which attribute each voltage came from, so that after a swap the
  // achieved values still go back to the right one. With a negating scale, top 3 and bottom 1
  // become -3 V and -1 V; after the swap -1 V is the upper threshold, and its result is written to
  // the user's bottom.
  tLevelAttribute* topSource = &top;
  tLevelAttribute* bottomSource = &bottom;
  if (invert) {
    std::swap(tv, bv);
    std::swap(topSource, bottomSource);
    condition = condition == u32(kWindowInside) ? kWindowOutside : kWindowInside;
  }
  f64 achievedTop = 0.0, achievedBottom = 0.0;
  topCode = levelToCode(tv, context.inputRange, codeRange_, context, 1, achievedTop, status);
  if (status.isFatal()) return;
  bottomCode = levelToCode(bv, context.inputRange, codeRange_, context, 0, achievedBottom, status);
  if (status.isFatal()) return;
  const f64 scaledTop = scaled(context, achievedTop, kRoleValue, kVoltsToScaled, 0, &scratch, status);
  if (status.isNotFatal() && scaledTop != topSource->getCurrentValue()) topSource->setValue(scaledTop, status);
  const f64 scaledBottom = scaled(context, achievedBottom, kRoleValue, kVoltsToScaled, 0, &scratch, status);
  if (status.isNotFatal() && scaledBottom != bottomSource->getCurrentValue())
    bottomSource->setValue(scaledBottom, status);
}

// Replaces whatever is in `status` with a range error. For a channel source,
// `explainScaledRangeError` gets the first chance to raise an error in the channel's terms; the
// general one follows only if the status is still not fatal.
void tAnalogTriggerSubExpert::reportOutOfRange(tLevelAttribute& attribute, f64 value, f64 minimum, f64 maximum,
                                               f64 amin, f64 amax, u32 inverted,
                                               const tAnalogTriggerChannelContext& context, tStatus2& status) {
  status.clear();
  if (context.channel) {
    if (auto* facade = nQVORB100::castTo<nQVMEL200::iChannelTaskFacade>(owner_)) {
      nQVMEL200::iChannelExpert* lookup = facade->getChannelExpert(context.channel->getName(), status);
      explainScaledRangeError(attribute, value, minimum, maximum, lookup, amin, amax, inverted, status, 1);
    }
  }
  // The description is built on its own status, so trouble in building it cannot hide an error
  // already raised for the channel; it is merged only when there is none.
  tStatus2 built;
  tContinuousRangeErrorDescription<f64> description(value, attribute.getID(), minimum, maximum, built);
  nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kReportKeySource, sourceClaim_.getValue(), description, built);
  if (status.isNotFatal()) status.merge(built);
  if (status.isNotFatal()) QVTNR_RAISE_DESC(status, kStatusTriggerLevelOutOfRange, &description);
}

// Turns the voltage limits into the user's units for an error message. Scaler errors go to a local
// status and are dropped, so the range error can still be raised. Only the lower bound's
// conversion feeds `flag`.
void tAnalogTriggerSubExpert::scaledBounds(f64 amin, f64 amax, const tAnalogTriggerChannelContext& context,
                                           f64& smin, f64& smax, u32& flag) const {
  flag = record() ? record()->initialInversion : 0;
  smin = amin;
  smax = amax;
  if (context.scaler) {
    tStatus2 scratch;
    u32 scratchFlag = 0;
    smin = context.scaler->scale(amin, kRoleLowerBound, kVoltsToScaled, 1, &flag, scratch);
    smax = context.scaler->scale(amax, kRoleUpperBound, kVoltsToScaled, 1, &scratchFlag, scratch);
  }
  // A falling scale maps the lower voltage to the larger value, so the bounds are put back in
  // order before they are shown.
  if (smin > smax) std::swap(smin, smax);
}

void tAnalogTriggerSubExpert::reportLevelOutOfRange(tLevelAttribute& level, f64 amin, f64 amax,
                                                    const tAnalogTriggerChannelContext& context, tStatus2& status) {
  f64 smin, smax;
  u32 flag;
  scaledBounds(amin, amax, context, smin, smax, flag);
  reportOutOfRange(level, level.getUserDesiredValue(), smin, smax, amin, amax, flag, context, status);
}

void tAnalogTriggerSubExpert::reportHysteresisOutOfRange(u32 condition, tLevelAttribute& level,
                                                         tLevelAttribute& hysteresis, f64 amin, f64 amax,
                                                         const tAnalogTriggerChannelContext& context,
                                                         tStatus2& status) {
  f64 smin, smax;
  u32 flag;
  scaledBounds(amin, amax, context, smin, smax, flag);
  // The largest hysteresis is the room between the level and the end of the range on the release
  // side. With level 2 and bounds -10 and 9.5 it is 12 for active above and 7.5 for active below.
  const f64 largest = condition == u32(kActiveLevelAbove) ? level.getUserDesiredValue() - smin
                                                          : smax - level.getUserDesiredValue();
  reportOutOfRange(hysteresis, hysteresis.getUserDesiredValue(), 0.0, largest, amin, amax, flag, context, status);
}

// Returns every claim and the chip's own claims to their unclaimed state. It does nothing on a
// fatal status.
void tAnalogTriggerSubExpert::resetClaims(tStatus2& status) {
  if (status.isFatal()) return;
  typeClaim_.reset(status);
  sourceClaim_.reset(status);
  couplingClaim_.reset(status);
  conditionClaim_.reset(status);
  levelCodeClaim_.reset(status);
  hysteresisCodeClaim_.reset(status);
  windowConditionClaim_.reset(status);
  windowTopCodeClaim_.reset(status);
  windowBottomCodeClaim_.reset(status);
  rangeClaim_.reset(status);
  if (chip_) chip_->resetClaims(status);
}

void tAnalogTriggerSubExpert::commit(tStatus2& status) {
  if (status.isFatal()) return;
  const u32 type = typeClaim_.getValue();
  // A board without the circuit accepts a commit only if nothing was claimed; this is where claims
  // that skipped the conversion for lack of a record are refused.
  if (unavailable_) {
    if (type != kClaimNone) QVTNR_RAISE(status, kStatusUnsupportedCase);
    return;
  }
  // No trigger wants the circuit in this pass, so its settings are withdrawn and the chip is
  // released rather than left with the previous setup.
  if (type == kClaimNone) {
    settings_.withdraw(status);
    if (chip_) chip_->release(status);
    return resetClaims(status);
  }
  if (!rangeClaim_.getValue().isIncreasing(status) && status.isNotFatal()) QVTNR_RAISE(status, kStatusUnsupportedCase);
  u16 upper = 0, lower = 0;
  i32 mode = kModeWindow;
  const bool hysteresisBelowStep = codeStep_ > achievedHysteresis_;
  // The first code is the upper threshold in volts, the second the lower. Active above puts the
  // level on top and the release limit below it, for example 154 and 147; active below reverses
  // the roles, so level 2 V with hysteresis 0.5 V gives limit code 160 on top and level code 154
  // below.
  if (type == kClaimLevel && conditionClaim_.getValue() == u32(kActiveLevelAbove)) {
    upper = f64kRange::clampRoundToU16(levelCodeClaim_.getValue());
    lower = f64kRange::clampRoundToU16(hysteresisCodeClaim_.getValue());
    mode = hysteresisBelowStep ? kModeAboveNoHysteresis : kModeAboveWithHysteresis;
  } else if (type == kClaimLevel) {
    upper = f64kRange::clampRoundToU16(hysteresisCodeClaim_.getValue());
    lower = f64kRange::clampRoundToU16(levelCodeClaim_.getValue());
    mode = hysteresisBelowStep ? kModeBelowNoHysteresis : kModeBelowWithHysteresis;
  } else {
    upper = f64kRange::clampRoundToU16(windowTopCodeClaim_.getValue());
    lower = f64kRange::clampRoundToU16(windowBottomCodeClaim_.getValue());
  }
  nQVTNR100::tAnalogTriggerSettings& settings = settings_.getSettings();
  if (status.isNotFatal()) settings.sourceCode = static_cast<i32>(sourceCode_);
  if (status.isNotFatal()) settings.conditionCode = mode;
  if (status.isNotFatal()) settings.firstCode = upper;
  if (status.isNotFatal()) settings.secondCode = lower;
  if (status.isNotFatal()) settings.channelSelector = channelSelector_;
  if (status.isNotFatal()) settings.acFlag = static_cast<i32>(acFlag_);
  // The record must be complete before `settings_.commit`. The claims are reset last, because the
  // codes, the condition and the range are read from them above.
  if (chip_) chip_->commit(status);
  settings_.commit(status, 0);
  resetClaims(status);
}

// The chip's operations are added before the arm operation; `addUncommitControlOperations` adds
// them in the reverse order, disarm first. Arm and disarm are added only while the settings are
// registered, since they need the primitive's ID.
void tAnalogTriggerSubExpert::addCommitControlOperations(tCollector& collector, tStatus2& status) {
  if (status.isFatal() || unavailable_) return;
  if (chip_) chip_->addCommitControlOperations(collector, status);
  if (status.isNotFatal() && settings_.isRegistered())
    collector.add(nQVMRL100::tControlOperation{settings_.getPrimitiveID(), kAnalogTriggerArm}, status);
}

void tAnalogTriggerSubExpert::addUncommitControlOperations(tCollector& collector, tStatus2& status) {
  if (status.isFatal() || unavailable_) return;
  if (settings_.isRegistered())
    collector.add(nQVMRL100::tControlOperation{settings_.getPrimitiveID(), kAnalogTriggerDisarm}, status);
  if (chip_) chip_->addUncommitControlOperations(collector, status);
}

// Gives the voltages that real codes can reach, which is one step short of the full range at one
// end. With 256 codes over -10..10 V the step is 0.078125 V: the normal orientation allows -10 to
// 9.921875 V, the reversed one -9.921875 to 10 V.
f64kRange tAnalogTriggerSubExpert::getAllowedLevelRange(const f64kRange& sourceRange, tStatus2& status) {
  if (status.isFatal()) return f64kRange(known(0.0), known(0.0));
  const f64 c0 = codeRange_.low.get(status);
  const f64 c1 = codeRange_.high.get(status);
  const bool inverted = record() && record()->codeOrientation;
  const f64 lower = f64kRange::mapLinear(inverted ? c0 - 1.0 : c0, codeRange_, sourceRange, status);
  const f64 upper = f64kRange::mapLinear(inverted ? c1 : c1 - 1.0, codeRange_, sourceRange, status);
  return f64kRange(known(lower), known(upper));
}

// Returns the code for a voltage and puts the voltage that code stands for in `achieved`. In the
// plain case with 256 codes over -10..10 V, 1.0 V maps to 140.8, is rounded to 141 and gives
// 1.015625 V back. On a fatal status it returns 0 and leaves `achieved` alone.
f64 tAnalogTriggerSubExpert::levelToCode(f64 level, const f64kRange& voltageRange, const f64kRange& codeRange,
                                         const tAnalogTriggerChannelContext& context, u32 highThreshold,
                                         f64& achieved, tStatus2& status) {
  if (status.isFatal()) return 0.0;
  if (!record() || record()->calibratedCodes != 1) {
    const f64 code = f64kRange::clampRoundToU16(f64kRange::mapLinear(level, voltageRange, codeRange, status));
    achieved = f64kRange::mapLinear(code, codeRange_, voltageRange, status);
    return code;
  }
  return f64kRange::clampRoundToU16(
      levelToCalibratedCode(level, voltageRange, codeRange, context, highThreshold, achieved, status));
}

// Splits the level into a coarse code and a fine code that makes up for both the coarse rounding
// and the gain and offset error. `highThreshold` picks the calibration data of the upper or lower
// threshold.
f64 tAnalogTriggerSubExpert::levelToCalibratedCode(f64 level, const f64kRange& voltageRange,
                                                   const f64kRange& codeRange,
                                                   const tAnalogTriggerChannelContext& context, u32 highThreshold,
                                                   f64& achieved, tStatus2& status) {
  if (status.isFatal()) return 0.0;
  // A board that asks for calibrated codes without naming a retriever cannot have them.
  if (!retriever_) {
    QVTNR_RAISE(status, kStatusMissingObject);
    return 0.0;
  }
  const u16 coarse = f64kRange::clampRoundToU16(f64kRange::mapLinear(level, voltageRange, codeRange, status));
  const f64 coarseVolts = f64kRange::mapLinear(coarse, codeRange, voltageRange, status);
  const f64 gain = retriever_->getGain(context.calibrationKey, context.selector, highThreshold, status);
  const f64 offset = retriever_->getOffset(context.calibrationKey, context.selector, highThreshold, status);
  // The fine step grows with the input range: an upper limit of 10 V gives k = 8 and a step of
  // 0.0093742 V.
  const f64 k = f64kRange::clampRoundToU16(voltageRange.high.get(status) / kCoarseVolts);
  const f64 step = k * kFineStep;
  const f64 error = (gain - 1.0) * level + offset;
  // Continuing the 1.0 V example with gain 1 and offset 0: coarse 141 is 0.015625 V too high,
  // which is 1.67 fine steps, so fine is 128 - 1.67, rounded to 126.
  const u16 fine = f64kRange::clampRoundToU16(kFineCentre - (error - (level - coarseVolts)) / step);
  // Inverts the line above with the rounded fine code, so `achieved` differs from `level` only by
  // the fine rounding: 1.015625 - 2 * 0.0093742 is about 0.99688 V.
  achieved = error - (kFineCentre - fine) * step + coarseVolts;
  // Coarse goes in the high byte and fine in the low byte, so 141 and 126 give 36222. Only the low
  // eight bits of each are kept, and the result always fits the 16-bit threshold fields.
  return static_cast<f64>((coarse & 0xFF) * 256 + (fine & 0xFF));
}
}  // namespace nQVTNX100
