/*
 * Translates between the units a user sets on a module's analog-input channel and those of the
 * expert behind it, with the gain in attribute 6168 as the factor. configure wires the attributes
 * and keeps a link to the next expert's 6448. applyToNextExpert multiplies pending values by the
 * gain, pushes them down and sets inputScale_ to 1 / gain. readBackFromNextExpert divides the
 * settled values by the gain and uses that inputScale_, so it belongs after the apply.
 * getInputExpression hands out what the last read-back chose. A flag of 0 marks a value still to
 * be pushed.
 */
#include "qvtnru/accessories/tKCMAIChannelExpert.h"

#include <cmath>
#include <iterator>

#include "framework/mel/iChannelExpertScaler.h"
#include "framework/orb/tInterfaceClass.h"
#include "qvtnru/accessories/tKCMDataProvider.h"
#include "qvtnru/experts/expertStatus.h"
#include "qvtnru/support/raise.h"
#include "qvtnru/support/reportItems.h"
#include "qvtnru/support/tGenericStatusDescription.h"

namespace nQVTNX100 {
namespace {
using nQVMDBG100::tStatus2;
constexpr const char* kSource = "source/qvmfxx/kcm/tKCMAIChannelExpert";
// Passed to raiseAtLine with kSource as the reported position; being constants, they do not follow
// edits to this code.
constexpr i32 kLineScaledListCopy = 234;
constexpr i32 kLineReadBackListCopy = 414;
constexpr i32 kLineExcitationChanged = 481;
constexpr i32 kExcitationSourceInternal = 10200;

// Export order of the 20 exported attributes.
constexpr u32 kExportOrder[] = {4247, 6109, 6110, 6132, 6134, 6133, 6130, 6131, 6124, 6432,
                                6168, 6436, 6440, 1685, 2069, 2068, 6385, 7506, 135,  100};
// What the first-stage LP4X expert answers itself.
constexpr u32 kFirstStageIDs[] = {6168, 4247, 6109, 6110, 6440, 6448};

// Every entry that is not NaN put through `f`; -50352 at `line` when the copy fails.
template <class F>
nQVMEL200::tF64List transformed(const nQVMEL200::tF64List& list, F f, i32 line, tStatus2& status) {
  // Works on a copy, so the source list keeps its values. With a factor of 2, {1, NaN, 3} becomes
  // {2, NaN, 6}. After a failed copy the caller has to go by the status, not by the returned list.
  nQVMEL200::tF64List copy(list);
  if (copy.failed()) {
    nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, line);
    return copy;
  }
  for (f64& entry : copy)
    if (!std::isnan(entry)) entry = f(entry);
  return copy;
}
}  // namespace

tKCMAIChannelExpert::tKCMAIChannelExpert() = default;
tKCMAIChannelExpert::~tKCMAIChannelExpert() = default;

void tKCMAIChannelExpert::collectAttributes(nQVMEL200::tAttributeBase** out) {
  // A new attribute must be listed here and kAttributeCount raised with it. Too few entries would
  // leave null pointers at the end, which findAttribute dereferences.
  nQVMEL200::tAttributeBase* all[kAttributeCount] = {
      &attr4247_, &attr6109_, &attr6110_, &attr6132_, &attr6134_, &attr6133_, &attr6130_,
      &attr6131_, &attr6124_, &attr6432_, &attr6385_, &attr6168_, &attr6436_, &attr6440_,
      &attr1685_, &attr2069_, &attr2068_, &attr7506_, &attr135_,  &attr6448_, &attr100_};
  std::copy(std::begin(all), std::end(all), out);
}

nQVMEL200::tAttributeBase* tKCMAIChannelExpert::findAttribute(u32 id, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  nQVMEL200::tAttributeBase* all[kAttributeCount];
  collectAttributes(all);
  for (nQVMEL200::tAttributeBase* a : all)
    if (a->getID() == id) return a;
  return nullptr;
}

nQVMEL200::tAttributeBase* tKCMAIChannelExpert::getOwnAttribute(u32 id, tStatus2& status) {
  return findAttribute(id, status);
}

// Limits only the lookup. The other attributes still exist in the object, and
// exportUserDesiredValues still writes them because it goes through findAttribute.
nQVMEL200::tAttributeBase* tKCMLP4XfirstStageAIChannelExpert::getOwnAttribute(u32 id, tStatus2& status) {
  for (u32 answered : kFirstStageIDs)
    if (answered == id) return findAttribute(id, status);
  return nullptr;
}

void tKCMAIChannelExpert::exportUserDesiredValues(nQVORB100::iObjectWriter& writer, tStatus2& status) {
  if (status.isFatal()) return;
  tStatus2 lookup;
  // The result is dereferenced unchecked, so each id in kExportOrder must also be in
  // collectAttributes. The separate lookup status keeps an export error in status from turning a
  // later lookup into null.
  for (u32 id : kExportOrder) findAttribute(id, lookup)->exportUserDesiredValue(writer, status);
  if (next_) next_->exportUserDesiredValues(writer, status);
}

nQVORB100::tObject* tKCMAIChannelExpert::getInterface(const nQVORB100::tClass& c, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  if (nQVORB100::isClassOf(c, nQVMSEL200::iInputProviderExpert::___classID) ||
      nQVORB100::isClassOf(c, nQVMEL200::iChannelExpertScaler::___classID))
    return static_cast<nQVORB100::tObject*>(this);
  return nullptr;
}

void tKCMAIChannelExpert::configure(nQVORB100::tObject* owner, nPRD::IprdObjectEZPtr storage,
                                    nQVMEL200::iChannelExpert* next, const tWideString& name,
                                    const nQVMEL200::tPhysicalChannelConfiguration& configuration, u32 moduleType,
                                    tStatus2& status) {
  if (status.isFatal()) return;
  tKCMChannelExpert::configure(owner, storage, next, name, configuration, moduleType, status);
  nQVMEL200::tAttributeBase* all[kAttributeCount];
  collectAttributes(all);
  takeOwnership(all, kAttributeCount, status);
  attr6436_.setDefaultValue(tWideString(), status);
  attr6440_.setDefaultValue(nQVMEL200::tF64List(), status);
  runModuleInitializer(status);
  // Without a module row the link to the next expert's 6448 stays null, and readBackCoefficients
  // then does nothing.
  if (status.isFatal() || !moduleChannelRow_) return;
  attr6448_.setDefaultValue(nQVMEL200::tF64List(), status);
  nQVMEL200::iAttribute* found = next_ ? next_->getAttribute(kCoefficientsID, status) : nullptr;
  if (status.isNotFatal()) {
    nextCoefficients_ = nQVORB100::castTo<tList>(found);
    if (!nextCoefficients_) nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
  }
  const tWideString sensor(moduleChannelRow_->sensorARIClass());
  if (sensor.failed()) return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, 0);
  attr6436_.setValue(sensor, status);
}

f64 tKCMAIChannelExpert::gain(tStatus2& status) { return attr6168_.get(status); }

void tKCMAIChannelExpert::applyToNextExpert(tStatus2& status) {
  if (status.isFatal()) return;
  // Read once, so that the list, the range and the input scale all use the same factor.
  const f64 g = gain(status);
  if (attr6440_.getFlag() == 0) applyScaledList(g, status);
  // One changed end is enough to push both, because the order of the two products is only known
  // when both are computed.
  if (status.isNotFatal() && (attr6109_.getFlag() == 0 || attr6110_.getFlag() == 0)) applyRange(g, status);
  if (status.isNotFatal() && attr4247_.getFlag() == 0) {
    pushToNextAttribute(nextAttributeOf<i32>(next_, kInputTypeID, status), attr4247_.getUserDesiredValue(), status);
    if (status.isNotFatal()) attr4247_.setFlag(1);
  }
  // The scale turns the next expert's values back into module units: at gain 4 it multiplies by
  // 0.25. A gain of 0 has no reciprocal, so the earlier scale stays, and the read-back then
  // bypasses it.
  if (status.isNotFatal() && g != 0.0) inputScale_.setScalingValues(1.0 / g, 0.0);
  addChannelNameToStatus(status);
}

void tKCMAIChannelExpert::applyScaledList(f64 g, tStatus2& status) {
  const nQVMEL200::tF64List scaled =
      transformed(attr6440_.getUserDesiredValue(), [g](f64 v) { return v * g; }, kLineScaledListCopy, status);
  pushToNextAttribute(nextAttributeOf<nQVMEL200::tF64List>(next_, kScaledListID, status), scaled, status);
  // Set only after a successful push, so a failed list stays pending for the next apply.
  if (status.isNotFatal()) attr6440_.setFlag(1);
}

void tKCMAIChannelExpert::applyRange(f64 g, tStatus2& status) {
  const i32 index = tKCMDataProvider::getModuleChannelIndex(moduleType_, moduleChannelName_, status);
  // No index means no limits to check against: nothing is pushed and both flags keep their state.
  if (index < 0) return;
  nQVTNR100::f64kRange minimumLimits({0.0, 1}, {0.0, 1});
  f64 low = 0.0;
  f64 high = 0.0;
  if (tKCMDataProvider::findModuleLimits(moduleType_, u32(index), kRangeMinimumID, low, high))
    minimumLimits = nQVTNR100::f64kRange({low, 1}, {high, 1});
  // The maximum borrows the minimum's limits when the table has no entry of its own. With neither
  // entry both limits are [0, 0].
  nQVTNR100::f64kRange maximumLimits(minimumLimits);
  if (tKCMDataProvider::findModuleLimits(moduleType_, u32(index), kRangeMaximumID, low, high))
    maximumLimits = nQVTNR100::f64kRange({low, 1}, {high, 1});
  // The limits are in module units, so the check uses the user's values before the gain is
  // applied.
  verifyValueInRange(attr6109_, maximumLimits, status, kRangeMinimumID, 1);
  verifyValueInRange(attr6110_, minimumLimits, status, kRangeMaximumID, 1);
  if (status.isFatal()) return;
  const f64 a = g * attr6109_.getUserDesiredValue();
  const f64 b = g * attr6110_.getUserDesiredValue();
  // A negative gain reverses the ends, so they are sorted before the push. At gain -2 the range -1
  // to 3 gives a = -6 and b = 2, and the next expert gets minimum -6 and maximum 2.
  pushToNextAttribute(nextAttributeOf<f64>(next_, kRangeMaximumID, status), a > b ? a : b, status);
  pushToNextAttribute(nextAttributeOf<f64>(next_, kRangeMinimumID, status), a > b ? b : a, status);
  if (status.isFatal()) return;
  attr6110_.setFlag(1);
  attr6109_.setFlag(1);
}

void tKCMAIChannelExpert::readBackFromNextExpert(tStatus2& status) {
  if (status.isFatal()) return;
  const f64 g = gain(status);
  // An attribute the next expert does not offer is skipped, and the own value stays as it was.
  if (tI32* next = nextAttributeOf<i32>(next_, kInputTypeID, status)) attr4247_.setValue(next->get(status), status);
  if (tF64* next = nextAttributeOf<f64>(next_, kRangeMinimumID, status)) attr6110_.setValue(next->get(status) / g, status);
  if (tF64* next = nextAttributeOf<f64>(next_, kRangeMaximumID, status)) attr6109_.setValue(next->get(status) / g, status);
  if (tList* next = nextAttributeOf<nQVMEL200::tF64List>(next_, kScaledListID, status)) {
    const nQVMEL200::tF64List& settled = next->get(status);
    // Dividing a copy leaves the next expert's own list in its own units.
    const nQVMEL200::tF64List own = transformed(settled, [g](f64 v) { return v / g; }, kLineReadBackListCopy, status);
    attr6440_.setValue(own, status);
  }
  readBackInputExpression(g, status);
  readBackCoefficients(status);
  if (status.isNotFatal() && attr6132_.get(status) == kExcitationSourceInternal &&
      attr6133_.get(status) != attr6133_.getDefaultValue()) {
    nQVTNR100::nQVMORWEN_1_0::tGenericStatusDescription description;
    // Collects errors from building the description, so that they cannot displace the status
    // raised below.
    tStatus2 own;
    nQVTNR100::nQVMORWEN_1_0::addStringReportItem(kReportUsageChannelName, moduleChannelName_, description, own);
    nQVTNR100::raiseAtLine(status, kStatusValueOutOfRange, kSource, kLineExcitationChanged, &description);
  }
  addChannelNameToStatus(status);
}

void tKCMAIChannelExpert::readBackInputExpression(f64 g, tStatus2& status) {
  if (status.isFatal()) return;
  nQVORB100::tObject* object =
      next_ ? next_->queryInterface(nQVMSEL200::iInputProviderExpert::staticGetClass(), status) : nullptr;
  auto* provider = nQVORB100::castTo<nQVMSEL200::iInputProviderExpert>(object);
  if (!provider) {
    if (status.isNotFatal()) nQVTNR100::raiseAtLine(status, nQVORB100::kStatusWrongClass, kSource, 0);
    // inputInUse_ is not touched here, so it keeps the expression of an earlier read-back, or null
    // if there was none.
    return;
  }
  nQVMSEL200::iInputExpression* input = provider->getInputExpression(&expressionChanged_, status);
  // With gain 0 there is no usable 1 / gain, so the next expert's expression is used directly.
  // Otherwise inputScale_ is placed in front of it.
  if (g == 0.0) {
    inputInUse_ = input;
    return;
  }
  inputScale_.setInputPtr(input);
  inputInUse_ = &inputScale_;
}

// Sends the next expert's polynomial through the line m * v + b held in inputScale_. At gain 4, m
// is 0.25 and b is 0, so {1, 2} becomes {0.25, 0.5}.
void tKCMAIChannelExpert::readBackCoefficients(tStatus2& status) {
  if (status.isFatal() || !nextCoefficients_) return;
  const nQVMEL200::tF64List& next = nextCoefficients_->get(status);
  nQVMEL200::tF64List own;
  if (!own.resize(next.size(), 0.0))
    return nQVTNR100::raiseAtLine(status, nQVPAL100::kStatusMemoryFull, kSource, kLineReadBackListCopy);
  // An empty list has no constant term to add the offset to, so it is passed on empty.
  if (next.size() > 0) {
    const f64 m = inputScale_.getM();
    for (std::size_t i = 0; i < next.size(); ++i) own[i] = m * next[i];
    // The offset shifts only the constant term; the higher coefficients are just multiplied.
    own[0] = inputScale_.getB() + own[0];
  }
  attr6448_.setValue(own, status);
  if (status.isNotFatal()) attr6448_.setFlag(1);
}

// At gain 100 a value of 5 from the board becomes 0.05 for the user. With a fatal status the value
// comes back unconverted, so the caller must check the status.
f64 tKCMAIChannelExpert::scaleValue(f64 value, u32, u32, u32*, tStatus2& status) {
  if (status.isFatal()) return value;
  return value / gain(status);
}

f64 tKCMAIChannelExpert::unscaleValue(f64 value, u32, u32, u32*, tStatus2& status) {
  if (status.isFatal()) return value;
  return value * gain(status);
}

nQVMSEL200::iInputExpression* tKCMAIChannelExpert::getInputExpression(u32* changed, tStatus2& status) {
  if (status.isFatal()) return nullptr;
  // The caller may pass null when the flag is of no interest.
  if (changed) *changed = expressionChanged_;
  // May point at the member inputScale_, so the expression must not be used after this expert is
  // gone.
  return inputInUse_;
}
}  // namespace nQVTNX100
