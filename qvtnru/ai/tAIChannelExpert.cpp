/*
 * Drives one analog-input channel from its attributes to the expression that converts raw samples.
 * The constructor wires one attribute map, and the sub-experts and the channel register into it.
 * buildScanEntry then verifies the settings and fills the scan entry, commitInputScaling builds
 * the conversion, and getInputExpression hands it out. Single values go through scaleValue and
 * unscaleValue instead. Attribute flags and scalingChanged_ tie these steps together: unmarked
 * attributes force a rebuild, and fetching the expression consumes the change.
 */
#include "qvtnru/ai/tAIChannelExpert.h"

#include "framework/orb/tInterfaceClass.h"
#include "qvtnru/ai/aiExpertStatus.h"
#include "qvtnru/ai/tAttributeHashes.h"
#include "qvtnru/capabilities/kBoardRangeInitializerTable.h"
#include "qvtnru/capabilities/kTerminalRangeInitializerTable.h"
#include "qvtnru/catalogue/kBoardDescriptorTable.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/rangeErrorDescriptions.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"
#include "qvtnru/support/tPlatformObject.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
using nQVMEL200::iAttribute;

// Source names and line numbers that raiseAtLine receives to label the errors raised here.
constexpr const char* kSource = "source/qvmfxx/ai/tAIChannelExpert";
constexpr const char* kF64kSource = "source/qvmfxx/f64k";
constexpr i32 kLineOutOfRange = 474;
constexpr i32 kLineUnsetBound = 53;
constexpr u32 kChannelExpertHash = 0;

// Terminal configurations by their scaling index 0..3.
constexpr i32 kTerminalConfigurations[] = {10106, 12529, 10083, 10078};
// Lies outside the valid scaling indexes 0 to 3, so it can serve as the not-found result of the
// search.
constexpr u32 kUnknownTerminalConfigurationIndex = 5;

// Attribute groups whose flags resolveScalingParameters tests together. One unmarked attribute
// makes its whole group count as changed.
constexpr u32 kExcitationIDs[] = {6132, 6133, 6275, 6139, 6140};
constexpr u32 kIntervalIDs[] = {6110, 6109, 4244, 8901, 8902, 6166, 6165, 5988, 5989};
constexpr u32 kFilterIDs[] = {6146, 6147};

// A bound the coercion needs, 0.0 and -213706 when it is unset.
f64 boundOrRaise(const nQVTNR100::f64k& bound, tStatus2& status) {
  // A known bound leaves the status alone, so a caller can tell a real 0.0 from a missing bound by
  // the status.
  if (bound.known) return bound.value;
  nQVTNR100::raiseAtLine(status, nQVTNR100::kStatusUnsetValueRead, kF64kSource, kLineUnsetBound);
  return 0.0;
}
}  // namespace

tAIChannelExpert::tAIChannelExpert() = default;

// Builds a channel in stages and stops at the first fatal status, which can leave it only partly
// registered. A name without a channel descriptor also ends construction early, before the range
// initializers, the template copy and the divisor.
tAIChannelExpert::tAIChannelExpert(nQVMEL200::iAttributeOwner* owner, iCommittedAttributeChangeHandler* changeHandler,
                                   nQVMEL200::iChannelExpert* next, tAIChannelExpert* templateExpert,
                                   const tWideString& name,
                                   const nQVMEL200::tPhysicalChannelConfiguration& configuration,
                                   const nQVTNR100::tBoardDescriptor* board, iAICalibrationDataRetriever* retriever,
                                   u32 deviceFlag, const tWideString* deviceIdentifier, tStatus2& status)
    : tScalingChannelExpert(name, owner, next, status),
      board_(board),
      deviceIdentifier_(deviceIdentifier),
      deviceFlag_(deviceFlag),
      retriever_(retriever) {
  // Each level of the board description may be absent; adcResolution_ then keeps its initial
  // value.
  if (board_ && board_->ai && board_->ai->converter && board_->ai->converter->adc)
    adcResolution_ = board_->ai->converter->adc->resolutionBits;
  if (status.isFatal()) return;

  // The map needs its owner and hash before the sub-experts below register their attributes in it.
  attributeMap_.wire(owner, attributeHash(kChannelExpertHash), status);
  terminal_.initialize(attributeMap_, owner, board_, configuration, changeHandler, &name_, &deviceFlag_, status);
  coupling_.initialize(attributeMap_, board_, status);
  resistance_.initialize(attributeMap_, board_, status);
  bridge_.initialize(attributeMap_, board_, status);
  filter_.initialize(attributeMap_, frontEnd(), status);
  excitation_.initialize(attributeMap_, board_, status);
  interval_.initialize(&attributeMap_, owner, board_, changeHandler, &name_, deviceFlag_, status);

  iAttribute* own[kOwnAttributeCount];
  collectOwnAttributes(own);
  // Storage is checked before the loop, so a failure here stops it before one of the channel's own
  // attributes is registered.
  attr6432_.checkValueStorage(status);
  attr6431_.checkValueStorage(status);
  attr6438_.checkValueStorage(status);
  attr6436_.checkValueStorage(status);
  attr6448_.checkValueStorage(status);
  attr6440_.checkValueStorage(status);
  // Attribute 6440 is not in the list of own attributes and never enters the map, so its owner is
  // set by hand. For the same reason getAttribute and exportUserDesiredValues treat it separately.
  attr6440_.setOwner(owner);
  for (iAttribute* attribute : own) {
    if (status.isFatal()) return;
    attributeMap_.addAttribute(*attribute, status);
  }
  if (status.isFatal()) return;

  const nQVTNR100::tChannelDescriptor* descriptor =
      terminal_.findChannelDescriptor(terminal_.getPhysicalChannelName(), status);
  if (status.isFatal() || !descriptor) return;

  runCapabilityInitializers(*descriptor, status);
  attr6448_.setDefaultValue(nQVMEL200::tF64List(), status);
  attr6440_.setDefaultValue(nQVMEL200::tF64List(), status);
  // Copied after the range initializers have run, so the template's three values are the last ones
  // written to these attributes during construction.
  if (templateExpert) copyTemplateTransferSettings(*templateExpert, status);

  const nQVTNR100::tBoardAIFIFODescriptor* fifo = board_->ai ? board_->ai->fifo : nullptr;
  if (status.isNotFatal() && fifo && fifo->rightJustified) {
    divisorInUse_ = 1;
    // The divisor is two to the power of the unused bits of a sample. With 2-byte samples and a
    // 12-bit converter, 16 - 12 = 4 and 1 << 4 gives 16. The mask keeps the shift count within 0
    // to 31, since shifting a 32-bit value further is undefined.
    divisor_ = static_cast<f64>(1u << ((8u * fifo->sampleWidthBytes - adcResolution_) & 31u));
  }
}

// The wiring expert and the protocols are created on demand and owned here, so each may still be
// null.
tAIChannelExpert::~tAIChannelExpert() {
  nQVTNR100::deletePlatformObject(wiring_);
  nQVTNR100::deletePlatformObject(trackHoldProtocol_);
  // The terminal expert holds this pointer and outlives the destructor body, so it must let go
  // before the protocol is deleted.
  terminal_.setScanningProtocol(nullptr);
  nQVTNR100::deletePlatformObject(scanningProtocol_);
}

// Lists the attributes that the channel itself registers. The number of entries must equal
// kOwnAttributeCount: a shorter list would leave null pointers at its end, which the constructor
// dereferences.
void tAIChannelExpert::collectOwnAttributes(iAttribute** out) {
  iAttribute* own[kOwnAttributeCount] = {&attr6432_, &attr5984_, &attr6430_,  &attr6431_, &attr6438_, &attr6271_,
                                         &attr7506_, &attr6385_, &attr9048_,  &attr6177_, &attr6283_, &attr8972_,
                                         &attr104_,  &attr6284_, &attr6392_,  &attr6168_, &attr10681_, &attr80_,
                                         &attr8922_, &attr6448_, &attr6436_,  &attr8552_, &attr8586_};
  for (u32 i = 0; i < kOwnAttributeCount; ++i) out[i] = own[i];
}

// The board's channel initializer, then the terminal kind's, which overrides eight of its values.
// A board without a channel initializer is -223747, a descriptor without terminal kind -50150.
void tAIChannelExpert::runCapabilityInitializers(const nQVTNR100::tChannelDescriptor& descriptor, tStatus2& status) {
  const nQVTNR100::tBoardRangeInitializerEntry* row = nQVTNR100::findBoardRangeInitializers(board_);
  if (!row || !row->aiChannelRanges) {
    ::nQVTNR100::raiseAtLine(status, nQVTNR100::kProductNotInCatalogue, kSource, 0);
    return;
  }
  row->aiChannelRanges(&attributeMap_, status);
  // The terminal kind's initializer must not run on top of a failed board initializer.
  if (status.isFatal()) return;
  nQVTNR100::tRangeInitializerFunction terminalKind = nQVTNR100::findTerminalRangeInitializer(descriptor);
  if (!terminalKind) {
    ::nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, 0);
    return;
  }
  terminalKind(&attributeMap_, status);
}

// Takes over attributes 6177, 6284 and 6283 from the template. The values come from get, so a
// value the template merely has by default is written to this channel as well.
void tAIChannelExpert::copyTemplateTransferSettings(tAIChannelExpert& templateExpert, tStatus2& status) {
  const i32 mode = templateExpert.attr6177_.get(status);
  attr6177_.setValue(mode, status);
  const u32 transferFlag = templateExpert.attr6284_.get(status);
  attr6284_.setValue(transferFlag, status);
  const i32 condition = templateExpert.attr6283_.get(status);
  attr6283_.setValue(condition, status);
}

// Returns null as soon as one level of the board description is absent, which spares callers the
// walk; they test the result before use.
const nQVTNR100::tBoardAIFrontEndDescriptor* tAIChannelExpert::frontEnd() const {
  if (!board_ || !board_->ai || !board_->ai->converter) return nullptr;
  return board_->ai->converter->frontEnd;
}

// The channel has no attributes that take an argument, so the request goes straight to the next
// expert.
iAttribute* tAIChannelExpert::getAttribute(u32 id, u32 argument, tStatus2& status) {
  if (status.isFatal() || !next_) return nullptr;
  return next_->getAttribute(id, argument, status);
}

// Finds an attribute by ID, hiding those that the board or the channel's class does not support. A
// hidden or unknown ID leaves found null, and the search goes on in the next expert. A new
// attribute that depends on hardware needs a case here, because the default case exposes whatever
// the map holds.
iAttribute* tAIChannelExpert::getAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEnd();
  iAttribute* found = nullptr;
  switch (id) {
    case 6177:
      return &attr6177_;
    case 6440:
      return &attr6440_;
    case 8972: {
      const nQVTNR100::tBoardAIFeatureFlags* features = board_ && board_->ai ? board_->ai->transfers : nullptr;
      // Attribute 8972 is registered on every board, but can be reached through this method only
      // where the feature flag exposes it.
      if (features && features->fifoThresholdExposed) found = &attr8972_;
      break;
    }
    case 6147:
      if (fe && fe->filterCount > 0) found = attributeMap_.getAttribute(id, status);
      break;
    // Needs both the class-0 record of the board and a resistance channel; either one alone leaves
    // the attribute hidden.
    case 6273:
      if (fe && fe->class0Limits && terminal_.getChannelClass() == kChannelClassResistance)
        found = attributeMap_.getAttribute(id, status);
      break;
    case 135:
    case 148:
    case 6124:
    case 8661:
      // The bridge sub-expert registers these four on every board, so this test is what hides them
      // from other channels.
      if (fe && fe->class1Limits && terminal_.getChannelClass() == kChannelClassBridge)
        found = attributeMap_.getAttribute(id, status);
      break;
    case 6132:
    case 6133:
    case 6134:
    case 6139:
    case 6140:
    case 6275:
      if (fe && fe->excitation) found = attributeMap_.getAttribute(id, status);
      break;
    case 8649:
    case 8650:
    case 8654:
    case 8655:
    case 8657:
    case 8658:
    case 8659:
    case 8660:
    case 8853:
      // These attributes live in the wiring expert's own map, which does not exist before the
      // first request for one of them.
      ensureWiringSubExpert(status);
      if (status.isFatal()) return nullptr;
      found = wiring_->getAttributeMap().getAttribute(id, status);
      break;
    case 8677:
      ensureWiringSubExpert(status);
      if (status.isFatal()) return nullptr;
      // Besides the wiring expert, this attribute needs a class-1 record whose flag is 0.
      if (fe && fe->class1Limits && fe->class1Limits->flag == 0)
        found = wiring_->getAttributeMap().getAttribute(id, status);
      break;
    case 10676:
    case 10677:
      ensureWiringSubExpert(status);
      if (status.isFatal()) return nullptr;
      break;
    default:
      found = attributeMap_.getAttribute(id, status);
      break;
  }
  if (found) return found;
  return next_ ? next_->getAttribute(id, status) : nullptr;
}

// Writes the user's values in hash order, then those of the next expert in the chain. The walk
// ends at the first fatal status.
void tAIChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  if (const iAttributeHash* hash = attributeMap_.getHash()) {
    for (const u32* id = hash->begin(); id != hash->end() && status.isNotFatal(); ++id)
      if (iAttribute* attribute = attributeMap_.getAttribute(*id, status)) attribute->exportUserDesiredValue(writer, status);
  }
  // The walk above cannot reach 6440, because it is not registered in the map.
  attr6440_.exportUserDesiredValue(writer, status);
  if (next_) next_->exportUserDesiredValues(writer, status);
}

nQVORB100::tObject* tAIChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVORB100::isClassOf(c, nQVMSEL200::iInputProviderExpert::___classID))
    return static_cast<nQVMSEL200::iInputProviderExpert*>(this);
  if (nQVORB100::isClassOf(c, nQVSCI100::iSynchronousScanningProtocol::___classID)) {
    // Created on the first request and kept, so later callers share the same protocol. Until then
    // accessoryScans answers false.
    if (!scanningProtocol_) {
      scanningProtocol_ = nQVTNR100::newPlatformObject<nQVSCI100::tSynchronousScanningProtocol>(status, status);
      if (status.isFatal()) return nullptr;
      scanningProtocol_->setChannelName(name_, status);
      // The terminal expert learns of the protocol only after the channel name has been set.
      if (status.isNotFatal()) terminal_.setScanningProtocol(scanningProtocol_);
    }
    return static_cast<nQVSCI100::iSynchronousScanningProtocol*>(scanningProtocol_);
  }
  if (nQVORB100::isClassOf(c, nQVSCI100::iTrackHoldProtocol::___classID)) {
    if (!trackHoldProtocol_) {
      // A local status receives the allocation error, so a failure shows up as a null result and
      // leaves the caller's status unchanged.
      tStatus2 allocation;
      trackHoldProtocol_ = nQVTNR100::newPlatformObject<nQVSCI100::tTrackHoldProtocol>(allocation);
      if (!trackHoldProtocol_) return nullptr;
    }
    return static_cast<nQVSCI100::iTrackHoldProtocol*>(trackHoldProtocol_);
  }
  return tScalingChannelExpert::getInterface(c, status);
}

// Tells whether an attribute's flag is set, as markAllVerified does at the end of buildScanEntry.
// An attribute that cannot be found counts as unmarked, and the lookup error stays out of the
// caller's status.
bool tAIChannelExpert::isMarked(u32 id) {
  tStatus2 lookup;
  iAttribute* attribute = attributeMap_.getAttribute(id, lookup);
  return attribute && attribute->getFlag() != 0;
}

void tAIChannelExpert::getScalingParameters(const nQVTNR100::tExactInterval** interval, f64* gain, f64* offset,
                                            nQVMEL200::iChannelExpertScaler** scaler, nQVTNR100::f64kRange* range,
                                            tStatus2& status) {
  // Only readScaling can keep a result, so the settled answer is dropped here.
  bool settled = false;
  resolveScalingParameters(interval, gain, offset, scaler, range, settled, status);
}

// Works out interval, gain, offset and range from the current attributes. On the way it sets
// scalingChanged_ for each unmarked group and never clears it. The settled result tells
// readScaling whether the outcome may be reused.
void tAIChannelExpert::resolveScalingParameters(const nQVTNR100::tExactInterval** interval, f64* gain, f64* offset,
                                                nQVMEL200::iChannelExpertScaler** scaler, nQVTNR100::f64kRange* range,
                                                bool& settled, tStatus2& status) {
  const u32 channelClass = terminal_.getChannelClass();
  const nQVTNR100::tChannelDescriptor* descriptor = nullptr;
  if (status.isNotFatal()) descriptor = terminal_.findChannelDescriptor(terminal_.getPhysicalChannelName(), status);

  // The flags are read before verify runs, so settled reflects the state on entry.
  bool excitationMarked = true;
  for (u32 id : kExcitationIDs) excitationMarked = excitationMarked && isMarked(id);
  // A failed measurement lookup must not end the resolution at this point; the same lookup is
  // repeated below with the caller's status.
  tStatus2 dropped;
  const u32 measurementForExcitation = terminal_.getMeasurementIndex(dropped);
  if ((status.isFatal() || !excitationMarked) && descriptor)
    excitation_.verify(channelClass, measurementForExcitation, *descriptor, &interval_.scaleByExcitation(),
                       &interval_.requestFactor(), &interval_.resultFactor(), status);

  bool intervalMarked = true;
  for (u32 id : kIntervalIDs) intervalMarked = intervalMarked && isMarked(id);
  if (status.isFatal() || !intervalMarked) scalingChanged_ = 1;

  u32 terminalIndex = kUnknownTerminalConfigurationIndex;
  const i32 configuration = terminal_.terminalConfigurationAttribute().get(status);
  for (u32 i = 0; i < 4; ++i)
    if (kTerminalConfigurations[i] == configuration) terminalIndex = i;
  // For example, 10083 gives index 2, while a configuration outside the four leaves 5 and sets the
  // status code.
  if (terminalIndex == kUnknownTerminalConfigurationIndex) status.setCode(kStatusCatalogueCodeUnknown);

  // Index 4 is also what bridgeConfigurationIndexOf returns for an unlisted configuration, so a
  // failed status looks like no known bridge.
  const u32 bridgeIndex =
      status.isFatal() ? 4u : bridgeConfigurationIndexOf(bridge_.configurationAttribute().getUserDesiredValue());
  const u32 measurementIndex = terminal_.getMeasurementIndex(status);

  if (status.isNotFatal() && descriptor)
    interval_.resolveInterval(interval, gain, offset, channelClass, *this, bridgeIndex, *descriptor, measurementIndex,
                              terminalIndex, adcResolution_, range, status);

  bool filterMarked = true;
  for (u32 id : kFilterIDs) filterMarked = filterMarked && isMarked(id);
  if (status.isFatal() || !filterMarked) scalingChanged_ = 1;
  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEnd();
  // A board without a front end, or with a negative autoZero, has nothing to track here, so
  // attribute 5984 counts as marked and cannot force a rebuild.
  const bool autoZeroMarked = isMarked(5984) || !fe || fe->autoZero < 0;
  if (!autoZeroMarked) scalingChanged_ = 1;
  const bool offsetMarked = isMarked(6430);
  if (!offsetMarked) scalingChanged_ = 1;

  if (scaler) {
    linkParentOnce(status);
    *scaler = parentScaler_;
  }
  // One unmarked group, or a retrieval strategy on the terminal configuration or on either limit,
  // makes the result unfit for reuse. A strategy may supply another value on the next read.
  settled = excitationMarked && intervalMarked && filterMarked && autoZeroMarked && offsetMarked &&
            !terminal_.terminalConfigurationAttribute().getRetrievalStrategy() &&
            !interval_.highLimitAttribute().getRetrievalStrategy() &&
            !interval_.lowLimitAttribute().getRetrievalStrategy();
}

// Serves scaleValue and unscaleValue, which would otherwise resolve the full scaling for each
// value. The kept result is valid for a single attribute generation, so a new generation makes the
// next call resolve again.
void tAIChannelExpert::readScaling(f64& gain, f64& offset, nQVTNR100::f64kRange& range, tStatus2& status) {
  const u64 generation = nQVMEL200::tAttributeGeneration::current();
  if (keptScaling_.kept && keptScaling_.generation == generation) {
    gain = keptScaling_.gain;
    offset = keptScaling_.offset;
    range = keptScaling_.range;
    return;
  }
  // A status that already carries a code, even a warning, prevents keeping, since the result could
  // not be told from one obtained without trouble.
  const bool clean = status.getCode() == 0;
  bool settled = false;
  resolveScalingParameters(nullptr, &gain, &offset, nullptr, &range, settled, status);
  // The generation is compared once more because resolving can itself change attributes. A result
  // computed across such a change is returned to the caller but not reused.
  keptScaling_.kept =
      clean && settled && status.getCode() == 0 && generation == nQVMEL200::tAttributeGeneration::current();
  keptScaling_.generation = generation;
  keptScaling_.gain = gain;
  keptScaling_.offset = offset;
  keptScaling_.range = range;
}

// Handles a value that checkRange has rejected. Without coercion the value stays as it is and an
// error is raised, unless the status is already fatal. With coercion it moves to the nearer bound,
// or to 0.0 when the status is fatal or a needed bound is unset. In a range of -10 to 10, 12
// becomes 10 and -11 becomes -10.
void tAIChannelExpert::coerceToRange(const nQVTNR100::f64kRange& range, u32 coerce, f64& value, tStatus2& status) {
  if (!coerce) {
    if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineOutOfRange);
    return;
  }
  if (status.isFatal()) {
    value = 0.0;
    return;
  }
  const f64 minimum = boundOrRaise(range.low, status);
  if (status.isFatal()) {
    value = 0.0;
    return;
  }
  // Relies on the value being out of range: whatever is not below the minimum goes to the upper
  // bound, without a test against it.
  value = value < minimum ? minimum : boundOrRaise(range.high, status);
}

// An unset upper bound counts as a violation, while an unset lower bound is just not tested. A
// fatal status also leads to coerceToRange, which then yields 0.0 if coercion is on.
void tAIChannelExpert::checkRange(const nQVTNR100::f64kRange& range, u32 coerce, f64& value, tStatus2& status) {
  if (status.isFatal() || (range.low.known && value < range.low.value) || !range.high.known ||
      range.high.value < value)
    coerceToRange(range, coerce, value, status);
}

// Converts a raw sample to a scaled value. With divisor 16, gain 0.01 and offset 0.5, the sample
// 1600 becomes code 100 and then 1.5. The range applies to the scaled result, so it is checked
// last.
f64 tAIChannelExpert::scaleValue(f64 value, u32, u32 coerce, u32*, tStatus2& status) {
  if (status.isFatal()) return value;
  const f64 code = divisorInUse_ ? value / divisor_ : value;
  f64 gain = 0.0;
  f64 offset = 0.0;
  nQVTNR100::f64kRange range{};
  readScaling(gain, offset, range, status);
  f64 result = gain * code + offset;
  checkRange(range, coerce, result, status);
  addChannelNameToStatus(status);
  return result;
}

// Reverses scaleValue: with the same gain, offset and divisor, 1.5 gives code 100 and then 1600.
// The range is in scaled units, so here the check has to come before the conversion.
f64 tAIChannelExpert::unscaleValue(f64 value, u32, u32 coerce, u32*, tStatus2& status) {
  if (status.isFatal()) return value;
  f64 gain = 0.0;
  f64 offset = 0.0;
  nQVTNR100::f64kRange range{};
  readScaling(gain, offset, range, status);
  checkRange(range, coerce, value, status);
  f64 result = (value - offset) / gain;
  if (divisorInUse_) result *= divisor_;
  addChannelNameToStatus(status);
  return result;
}

// Returns the expression built by the last commitInputScaling, or null for a channel without
// conversion. The call consumes scalingChanged_, even when the caller passes no changed pointer.
// Calling it between a change and the commit would let that commit skip the rebuild.
nQVMSEL200::iInputExpression* tAIChannelExpert::getInputExpression(u32* changed, tStatus2& status) {
  if (status.isFatal() || noConversion_) return nullptr;
  if (scalingChanged_) {
    if (changed) *changed = 1;
    scalingChanged_ = 0;
  }
  return currentExpression_;
}

// Creates the wiring expert once, but computes its names on every call, so that they follow the
// terminal expert's current state.
void tAIChannelExpert::ensureWiringSubExpert(tStatus2& status) {
  if (status.isFatal()) return;
  if (!wiring_) {
    wiring_ = nQVTNR100::newPlatformObject<tAIWiringSubExpert>(status);
    if (!wiring_) return;
    wiring_->initialize(attributeMap_, attributeMap_.getOwner(), board_, status);
  }
  wiring_->computeNames(terminal_, status);
}
}  // namespace nQVTNX100

namespace nQVTNX100 {
namespace {
constexpr i32 kLine6177Differs = 683;
constexpr i32 kLine6284Differs = 695;
constexpr i32 kLine6283Differs = 711;
constexpr i32 kLineThresholdAboveFIFO = 753;
constexpr i32 kLine8972Differs = 758;
constexpr const char* kInlineSource = "source/qvmfxx/ai/tAIChannelExpert.ipp";
constexpr i32 kLineAutoZeroListMemory = 33;
constexpr i32 kLineAutoZeroRefused = 36;
constexpr i32 kLineAutoZeroUnknown = 64;
// Select how reportSharedValueMismatch writes the differing value into the error description.
constexpr u32 kForm1 = 1;
constexpr u32 kForm2 = 2;
constexpr i32 kAutoZeroOnce = 10164;
constexpr i32 kAutoZeroNone = 10230;
constexpr i32 kAutoZeroEverySample = 10244;
constexpr i32 kDifferentialFloating = 10083;
}  // namespace

// Stays false until getInterface has created the scanning protocol.
bool tAIChannelExpert::accessoryScans(tStatus2& status) {
  return scanningProtocol_ && scanningProtocol_->isAccessoryScanning(status);
}

// Sets the flag that isMarked reads on the attributes listed in the hash. Nothing is marked when
// the status is already fatal, so a failed verification is repeated next time.
void tAIChannelExpert::markAllVerified(tStatus2& status) {
  const iAttributeHash* hash = attributeMap_.getHash();
  if (!hash) return;
  for (const u32* id = hash->begin(); id != hash->end() && status.isNotFatal(); ++id)
    if (iAttribute* attribute = attributeMap_.getAttribute(*id, status)) attribute->setFlag(1);
}

void tAIChannelExpert::reportSharedValueMismatch(u32 id, i32 value, u32 form, i32 line, tStatus2& status) {
  if (status.isFatal()) return;
  nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
  // Trouble while filling the description is kept apart, so the caller still receives the mismatch
  // error itself.
  tStatus2 filling;
  description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, id);
  if (form == kForm1)
    nQVTNR100::nQVMORWEN_1_0::addEnumReportItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyValue, id, value, description,
                                                filling);
  else
    nQVTNR100::nQVMORWEN_1_0::addEnumValueItem(id, value, description, filling);
  nQVTNR100::raiseAtLine(status, kStatusFilterSettingsDiffer, kSource, line, &description);
}

// Checks settings that the channels of a task must share. It runs once per channel on the same
// shared record: the first channel taking part stores its values as references, and later ones are
// compared with them. The first mismatch is reported and ends the check.
void tAIChannelExpert::verifySharedChannelSettings(const tSharedChannelSettings& shared, tStatus2& status) {
  if (status.isFatal()) return;
  // A channel that leaves here, or at the accessory test below, does not clear firstChannel. The
  // next participating channel then supplies the references.
  if (attr8586_.get(status) == 0 || status.isFatal()) return;
  if (accessoryScans(status) || status.isFatal()) return;
  const u32 first = *shared.firstChannel;
  // Records the first channel's value, compares a later one's; true on a mismatch (reported).
  auto recordOrCompare = [&](u32 value, u32* reference, u32 id, u32 form, i32 line) {
    if (first) {
      *reference = value;
      return false;
    }
    if (value == *reference) return false;
    reportSharedValueMismatch(id, static_cast<i32>(value), form, line, status);
    return true;
  };
  // Noted before the comparison, so the record shows that a channel set the attribute even if its
  // value then mismatches.
  if (attr6177_.getState() != nQVMEL200::kStateDefault) *shared.anySet6177 = 1;
  if (recordOrCompare(static_cast<u32>(attr6177_.get(status)), shared.reference6177, 6177, kForm1, kLine6177Differs))
    return;
  if (attr6284_.getState() == nQVMEL200::kStateUserSet) *shared.anyUserSet6284 = 1;
  if (recordOrCompare(attr6284_.get(status), shared.reference6284, 6284, kForm2, kLine6284Differs)) return;
  filter_.verifySharedFilter(first, shared.anySet6146, shared.reference6146, status);
  if (status.isFatal()) return;
  if (attr6283_.getState() != nQVMEL200::kStateDefault) *shared.anySet6283 = 1;
  if (recordOrCompare(static_cast<u32>(attr6283_.get(status)), shared.reference6283, 6283, kForm1, kLine6283Differs))
    return;
  excitation_.checkSharedExcitation(first, shared.excitation, status);
  if (status.isFatal()) return;

  // The reference is stored on every board, while the comparison and the limit apply only where
  // the threshold is exposed.
  const u32 threshold = attr8972_.get(status);
  if (first) *shared.reference8972 = threshold;
  const nQVTNR100::tBoardAIFeatureFlags* features = board_ && board_->ai ? board_->ai->transfers : nullptr;
  if (features && features->fifoThresholdExposed) {
    if (attr8972_.getState() != nQVMEL200::kStateDefault) *shared.anySet8972 = 1;
    if (!first && threshold != *shared.reference8972) {
      reportSharedValueMismatch(8972, static_cast<i32>(threshold), kForm2, kLine8972Differs, status);
      return;
    }
    const nQVTNR100::tBoardAIFIFODescriptor* fifo = board_->ai->fifo;
    // The limit is the FIFO depth in samples: a depth of 8192 with 2-byte samples allows 4096, so
    // 4097 is refused. Testing the first channel is enough, since later ones must match it. A
    // sample width of 0 skips the test and with it a division by zero.
    if (first && fifo && fifo->sampleWidthBytes && threshold > fifo->depth / fifo->sampleWidthBytes) {
      const u32 limit = fifo->depth / fifo->sampleWidthBytes;
      nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
      tStatus2 filling;
      nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kReportUsageChannelName, name_, description, filling);
      description.addNewline(filling);
      description.addPropertyIDItem(nQVTNR100::nQVMORWEN_1_0::kReportKeyAttribute, 8972);
      description.addU32Item(nQVTNR100::nQVMORWEN_1_0::kReportKeyRejectedValue, threshold);
      description.addU32Item(nQVTNR100::nQVMORWEN_1_0::kReportKeyMaximum, limit);
      nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineThresholdAboveFIFO, &description);
    }
  }
  // The front-end input is recorded or compared even after an error above. A second status then
  // takes the outcome, so the call is not given one that is already fatal.
  tStatus2 frontEndStatus;
  terminal_.checkOrGetFrontEndInput(first, *shared.frontEndInput, status.isFatal() ? frontEndStatus : status);
  *shared.firstChannel = 0;
}

// Maps attribute 5984 to the scan entry's code: 10164 gives 2, 10230 gives 0 and 10244 gives 1.
// The two internal channels named below accept 10230 only. Failures return 0 as well, so callers
// must look at the status.
u32 tAIChannelExpert::getAutoZeroCode(tStatus2& status) {
  if (status.isFatal()) return 0;
  const tWideString& physical = terminal_.getPhysicalChannelName();
  const bool special = physical == tWideString(u"_cjtemp") || physical == tWideString(u"_aignd_vs_aignd");
  const i32 desired = attr5984_.getUserDesiredValue();
  if (!special) {
    switch (desired) {
      case kAutoZeroOnce:
        return 2;
      case kAutoZeroNone:
        return 0;
      case kAutoZeroEverySample:
        return 1;
      default:
        nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kInlineSource, kLineAutoZeroUnknown);
        return 0;
    }
  }
  // On an internal channel, a value the user did not set is replaced by 10230 without an error. A
  // user-set 10164, in contrast, goes on to the error below.
  if (attr5984_.getState() != nQVMEL200::kStateUserSet || desired == kAutoZeroNone) {
    attr5984_.setValue(kAutoZeroNone, status);
    return 0;
  }
  // The allowed values listed in the error description, here just one.
  nQVPAL100::tVector<i32> allowed;
  if (!allowed.push_back(kAutoZeroNone)) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kInlineSource, kLineAutoZeroListMemory);
    return 0;
  }
  tStatus2 filling;
  nQVTNR100::nQVMORWEN_1_0::tDiscreteRangeErrorDescription<i32> description(desired, 5984, allowed, filling);
  nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kInlineSource, kLineAutoZeroRefused, &description);
  return 0;
}

// Verifies the channel completely before filling the entry. After a failure in the first stages
// most of the entry is untouched, though resistanceConfiguration may have been written. Optional
// outputs may be null. A successful run also marks the attributes and decides noConversion_, on
// which commitInputScaling depends.
void tAIChannelExpert::buildScanEntry(tAIChannelScanDescription* entry, const tSharedChannelSettings& shared,
                                      nQVMEL200::iChannelExpertScaler** scaler, nQVTNR100::f64kRange* range,
                                      u32* thirdCode, u32* coupling, const nQVTNR100::tExactInterval** interval,
                                      tStatus2& status) {
  if (status.isFatal()) return;
  const u32 channelClass = terminal_.getChannelClass();
  const nQVTNR100::tChannelDescriptor* descriptor =
      terminal_.findChannelDescriptor(terminal_.getPhysicalChannelName(), status);
  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEnd();
  // Runs even if the excitation attributes are already marked, unlike the conditional call in
  // resolveScalingParameters.
  if (fe && fe->excitation && descriptor)
    excitation_.verify(channelClass, terminal_.getMeasurementIndex(status), *descriptor,
                       &interval_.scaleByExcitation(), &interval_.requestFactor(), &interval_.resultFactor(), status);
  const bool bridgeChannel = fe && fe->class1Limits && channelClass == kChannelClassBridge;
  u32 couplingFlag = 0;
  u32 autoZero = 0;
  u32 positive = kNoMuxCode;
  u32 negative = kNoMuxCode;
  u32 third = 0;
  // A placeholder that keeps the entry's interval from ever being null.
  const nQVTNR100::tExactInterval* selected = &kNullInterval;
  verifySharedChannelSettings(shared, status);
  if (status.isNotFatal()) terminal_.verifyTerminal(status);
  // Bridge channels skip this, because resolveBridgeInput settles their coupling together with the
  // input source.
  if (status.isNotFatal() && !bridgeChannel) couplingFlag = coupling_.getCouplingFlag(status);
  if (status.isNotFatal()) {
    if (fe && fe->class0Limits && channelClass == kChannelClassResistance)
      resistance_.verify(&entry->resistanceConfiguration,
                         static_cast<u32>(terminal_.measurementTypeAttribute().getUserDesiredValue()), status);
    // May rewrite attribute 5984 on the internal channels, so it comes before the scaling is
    // resolved.
    autoZero = getAutoZeroCode(status);
    if (status.isNotFatal()) getScalingParameters(&selected, nullptr, nullptr, scaler, range, status);
    if (!selected) selected = &kNullInterval;
    terminal_.getMuxCodes(terminal_.getPhysicalChannelName(), positive, negative, third, status);
  }
  if (status.isNotFatal()) {
    const nQVTNR100::tBoardADCDescriptor* adc = board_->ai->converter->adc;
    if (adc && adc->specialHandling == 0 && terminal_.terminalConfigurationAttribute().get(status) == kDifferentialFloating)
      interval_.resolutionAttribute().setValue(static_cast<f64>(adc->resolutionBits2), status);
    // Values for a channel that is not a bridge, the same as resolveBridgeInput gives without a
    // class-1 record.
    u32 bridgeIndex = 4;
    u32 bridgeValue = 0;
    u32 bridgeInput = 0;
    if (bridgeChannel)
      bridge_.resolveBridgeInput(&bridgeIndex, &bridgeValue, &bridgeInput, terminal_.frontEndInputAttribute(),
                                 coupling_.couplingAttribute(), status);
    filter_.getScanFields(&entry->filterCode, &entry->filterEnable, status);
    entry->measurementIndex = terminal_.getMeasurementIndex(status);
    entry->value104 = attr104_.get(status);
    entry->interval = selected;
    entry->negativeCode = negative;
    entry->positiveCode = positive;
    entry->thirdCode = third;
    entry->autoZeroCode = autoZero;
    entry->bridgeConfigurationIndex = bridgeIndex;
    entry->bridgeValue = bridgeValue;
    entry->bridgeInputFlag = bridgeInput;
    entry->excitation = shared.excitation ? *shared.excitation : nullptr;
    // For a bridge channel the field keeps what the caller put there; bridgeInputFlag carries the
    // bridge result.
    if (!bridgeChannel) entry->couplingFlag = couplingFlag;
    // Marking comes after the attributes have been verified and read. If a step above turned the
    // status fatal, nothing is marked.
    markAllVerified(status);
    // Without a positive multiplexer code there is nothing to convert: getInputExpression then
    // returns null and commitInputScaling leaves the data offset alone.
    noConversion_ = positive == kNoMuxCode ? 1 : 0;
    if (thirdCode) *thirdCode = third;
    if (interval) *interval = selected;
    // Read after resolveBridgeInput, which may have changed the coupling to match a user-set input
    // source.
    if (coupling) *coupling = static_cast<u32>(coupling_.couplingAttribute().get(status));
  }
  addChannelNameToStatus(status);
}

// Stores the sample time in attribute 8552. An unknown time becomes 0.0, and an active
// track-and-hold protocol replaces the given time with its own.
void tAIChannelExpert::setSampleTime(nQVTNR100::f64k time, tStatus2& status) {
  if (status.isFatal()) return;
  if (!time.known) time = nQVTNR100::f64k{0.0, 1};
  if (trackHoldProtocol_ && trackHoldProtocol_->isActive(status)) {
    const f64 held = trackHoldProtocol_->getSampleTime(status);
    if (status.isNotFatal()) time.value = held;
  }
  const f64 v = status.isFatal() ? 0.0 : time.value;
  attr8552_.set(v, status);
}

// Returns 1 when both channels would be scanned alike. Two accessory-scanned channels match
// without further comparison. If only one of them is, the answer is 0 even when the range,
// attribute 104, coupling and terminal agree.
u32 tAIChannelExpert::hasSameScanSettings(tAIChannelExpert& other, tStatus2& status) {
  if (status.isFatal()) return 0;
  const bool scansA = accessoryScans(status);
  const bool scansB = other.accessoryScans(status);
  if (scansA && scansB) return 1;
  if (!interval_.hasSameRange(other.interval_, status)) return 0;
  if (attr104_.get(status) != other.attr104_.get(status)) return 0;
  if (coupling_.couplingAttribute().get(status) != other.coupling_.couplingAttribute().get(status)) return 0;
  if (!terminal_.hasSameTerminal(other.terminal_, status)) return 0;
  return scansA == scansB ? 1 : 0;
}
}  // namespace nQVTNX100

namespace nQVTNX100 {
namespace {
constexpr i32 kLinePieceList1 = 1222;
constexpr u32 kModeFiltered = 2;
constexpr u32 kModeUnfiltered = 1;
}  // namespace

// Rebuilds the conversion of a running task at the data location already committed. The flag is
// forced because an unchanged location would otherwise let commitInputScaling return early. The
// advanced offset lands in a local copy and is dropped, so the other channels keep their places.
void tAIChannelExpert::recommitInputScaling(tStatus2& status) {
  if (status.isFatal() || noConversion_) return;
  u32 primitiveID = dataSpecification_.getPrimitiveID();
  u32 offset = dataSpecification_.getOffset();
  scalingChanged_ = 1;
  // Makes commitInputScaling write attribute 6448 as the expert's own value; it must be reset
  // afterwards, or later ordinary commits would do the same.
  running_ = 1;
  commitInputScaling(&primitiveID, &offset, status);
  running_ = 0;
}

// Places the channel's samples in the scan data and builds the expression that converts them. The
// offset runs from channel to channel: with 2-byte samples, a channel that finds 4 leaves 6 for
// the next. buildScanEntry has to come first, since it selects the interval and decides
// noConversion_.
void tAIChannelExpert::commitInputScaling(u32* primitiveID, u32* offset, tStatus2& status) {
  if (status.isFatal()) return;
  // Such a channel has no samples in the data, so the offset does not advance.
  if (noConversion_) {
    addChannelNameToStatus(status);
    return;
  }
  // Moved data needs a new input specification even if the scaling itself is the same.
  if (dataSpecification_.getPrimitiveID() != *primitiveID || dataSpecification_.getOffset() != *offset)
    scalingChanged_ = 1;
  const nQVTNR100::tBoardAIFrontEndDescriptor* fe = frontEnd();
  // On a board with auto zero, an unmarked attribute 5984 or the setting 10244 forces a rebuild on
  // every commit.
  if (!isMarked(5984) || attr5984_.get(status) == kAutoZeroEverySample)
    if (fe && fe->autoZero >= 0) scalingChanged_ = 1;
  if (!scalingChanged_) {
    *offset += sampleWidth_;
    // The offset has been advanced on this path too; without that, the following channels would
    // read the wrong samples.
    return;
  }
  if (scanningProtocol_) scanningProtocol_->setChannelOffset(*offset, status);
  if (retriever_ && status.isNotFatal()) {
    // Raw samples are divisor times the code, so the gain per raw step is that much smaller: code
    // width 0.16 with divisor 16 gives 0.01.
    const f64 g = divisorInUse_ ? interval_.getCodeWidth() / divisor_ : interval_.getCodeWidth();
    f64 o = interval_.getCodeOffset();
    if (attr6430_.getState() != nQVMEL200::kStateDefault) {
      retriever_->offsetAdjusted = 1;
      // Attribute 6430 counts in raw steps, so the gain converts it: 10 steps at a gain of 0.01
      // add 0.1 to the offset.
      o += g * attr6430_.get(status);
    } else {
      retriever_->offsetAdjusted = 0;
    }
    // Gain and offset are handed over together, or not at all if reading an attribute failed.
    if (status.isNotFatal()) {
      retriever_->gain = g;
      retriever_->offset = o;
    }
  }
  const u32 mode = filter_.enableAttribute().get(status) ? kModeFiltered : kModeUnfiltered;
  u32 positive = kNoMuxCode;
  u32 negative = kNoMuxCode;
  u32 third = 0;
  terminal_.getMuxCodes(terminal_.getPhysicalChannelName(), positive, negative, third, status);
  bool pieceWise = false;
  if (retriever_) {
    // appendCoefficients adds to the list, so the coefficients of an earlier commit must go first.
    coefficients_.clear();
    retriever_->appendCoefficients(coefficients_, reinterpret_cast<u64>(interval_.getSelectedInterval()), mode,
                                   terminal_.getPhysicalChannelName(), status);
    if (status.isFatal()) {
      *offset += sampleWidth_;
      // The offset still advances on this failure, as on the other paths of a channel that has
      // samples.
      addChannelNameToStatus(status);
      return;
    }
    const nQVTNR100::tBoardADCDescriptor* adc = board_->ai->converter->adc;
    const u32 product = board_->productID;
    pieceWise = deviceFlag_ == 0 && adc && adc->specialHandling == 0 &&
                terminal_.terminalConfigurationAttribute().get(status) == kDifferentialFloating &&
                !((product == 0x72CC || product == 0x72F3) && positive > 7);
    // Channels of this kind get two pieces: a constant up to code 32768 and a steeper line from
    // there on.
    if (pieceWise) {
      const u32 r = adc->resolutionBits2 & 0xFF;
      // The correction divides by mask & 0x7FFF, which is 0 above 15 bits.
      if (r > 15 || coefficients_.size() < 2) {
        ::nQVTNR100::raiseAtLine(status, kStatusUnsupportedCase, kSource, 0);
      } else {
        // For 12 bits the mask is 0xFFF8, and the slope is multiplied by 65528 / 32760, about
        // 2.0002.
        const u32 mask = (0xFFFFu << (15 - r)) & 0xFFFFu;
        const f64 c0 = coefficients_[0];
        coefficients_[1] *= f64(mask) / f64(mask & 0x7FFFu);
        // Uses the slope already corrected above, so that the line passes through c0 at code
        // 32768. The constant piece has the same value there, and the result does not jump between
        // the pieces.
        coefficients_[0] = c0 - coefficients_[1] * 32768.0;
        nQVPAL100::tVector<nQVPAL100::tVector<f64>> pieces;
        nQVPAL100::tVector<f64> first{c0, 0.0};
        nQVPAL100::tVector<f64> breakpoints{0.0, 32768.0};
        // Vector allocations report failure through a flag, not an exception, so they are all
        // tested here before the pieces are used.
        if (first.failed() || breakpoints.failed() || coefficients_.failed() || !pieces.push_back(first) ||
            !pieces.push_back(coefficients_))
          nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLinePieceList1);
        pieceWise_.setScalingValues(pieces, breakpoints, status);
      }
    } else {
      polynomial_.setScalingValues(coefficients_, status);
    }
    if (status.isNotFatal()) {
      // A copy, because the division below must affect only the list published in attribute 6448,
      // not the coefficients behind the expression. With an excitation of 10.0, a coefficient of
      // 0.5 is published as 0.05.
      nQVMEL200::tF64List list = coefficients_;
      if (fe && fe->class2Limits && fe->class2Limits->fixed && fe->class2Limits->excitation != 0.0)
        for (f64& c : list) c /= fe->class2Limits->excitation;
      if (list.failed()) {
        status.setCode(nQVPAL100::kStatusMemoryFull);
      } else if (running_) {
        // The running task holds the user's values: the list follows as the expert's own value.
        attr6448_.setValue(list, status);
      } else if (!(attr6448_.getState() == nQVMEL200::kStateUserDesired && attr6448_.getUserDesiredValue() == list &&
                   !attr6448_.getCommittalStrategy())) {
        // Skipped when the user's list already equals the new one and no committal strategy is
        // attached.
        attr6448_.set(list, status);
      }
      attr6448_.get(status);
    }
  }
  interval_.highLimitAttribute().get(status);
  // The sign of the low limit decides the sample type: -10 to 10 is read as signed, 0 to 10 as
  // unsigned. The two lines below can only turn signed off.
  bool isSigned = interval_.lowLimitAttribute().get(status) < 0.0;
  if (deviceFlag_ == 0 && board_->ai->flagE) isSigned = false;
  if (status.isFatal()) isSigned = false;
  dataSpecification_.setPrimitiveID(*primitiveID);
  dataSpecification_.setOffset(*offset);
  // Both the resolution and the sample width must fit 16 bits. A 12-bit converter delivering
  // 4-byte samples is therefore read as 32-bit data.
  const bool narrow = adcResolution_ <= 16 && sampleWidth_ <= 2;
  // Adding 1 relies on each signed type following its unsigned one in the enumeration.
  dataSpecification_.setDataType((narrow ? nQVMSEL200::kDataTypeU16 : nQVMSEL200::kDataTypeU32) + (isSigned ? 1 : 0));
  if (pieceWise) {
    pieceWise_.setInputPtr(&dataSpecification_);
    currentExpression_ = &pieceWise_;
  } else {
    polynomial_.setInputPtr(&dataSpecification_);
    currentExpression_ = &polynomial_;
  }
  // Comes after primitive ID, offset and data type are set, since the format is taken from that
  // specification.
  if (scanningProtocol_) scanningProtocol_->setDataFormat(dataSpecification_.getDataFormat(status), status);
  // With excitation scaling, a linear step is chained behind the polynomial or piecewise one and
  // multiplies its result by resultFactor. It must take the current expression as input before it
  // replaces it.
  if (interval_.scaleByExcitation()) {
    linear_.setInputPtr(currentExpression_);
    linear_.setScalingValues(interval_.resultFactor(), 0.0);
    currentExpression_ = &linear_;
  }
  *offset += sampleWidth_;
  addChannelNameToStatus(status);
}
}  // namespace nQVTNX100
